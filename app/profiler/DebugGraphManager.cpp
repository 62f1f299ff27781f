// The overlay's set-up, per-step recording and teardown.
#include "app/profiler/DebugGraphManager.h"

#include "app/profiler/DebugGraphNodes.h"
#include "app/profiler/ProfilerEngineColumns.h"
#include "app/profiler/ProfilerEngineSource.h"
#include "app/profiler/ProfilerGraphPixels.h"

#include "kite/2d/Label.h"
#include "kite/2d/Sprite.h"
#include "kite/platform/FileUtils.h"
#include "kite/renderer/Texture2D.h"
#include "kite/ui/Button.h"
#include "log/QVLog.h"
#include "osa/OSAClock.h"
#include "osa/OSATimeProvider.h"

#include <algorithm>
#include <cstdio>
#include <new>

using namespace vortelune::profiler;
using kite2d::Vec2;

namespace {

constexpr int kTopZ = 100;
constexpr int kLegacyZ = 102;
constexpr float kGraphX = 192;
constexpr int kLastColumn = kGraphColumns - 1;
// An arrow held this long scrolls on its own.
constexpr uint32_t kArrowRepeatMs = 251;

// The built-in rows of the overlay: a group row (column 0) starts a group,
// each entry row is the next entry of the current group.
struct TableRow {
    const char* name;
    int column; // 0: a group
    int kind;
    float low;
    float high;
};

// The order here is the order on screen. Kinds 4 and 7 also take the two columns after their own,
// so 28 and 29 belong to Display FPS, and 21 and 22 to Video Efficiency. Setup looks for the name
// "QV Engine" to open that group.
constexpr TableRow kTable[] = {
    {"Input", 0, 0, 0, 0},
    {"Message Processed", 1, 1, 1, 17},
    {"Emulator Pickup", 2, 1, 1, 17},
    {"Frame Generated", 3, 1, 1, 17},
    {"Frame Received", 4, 1, 1, 150},
    {"Frame Display", 5, 1, 1, 17},
    {"Client Video", 0, 0, 0, 0},
    {"First pkt queued", 7, 1, 1, 17},
    {"Last pkt queued", 8, 1, 1, 17},
    {"Frame ready", 9, 1, 1, 17},
    {"Frame submitted", 10, 1, 1, 17},
    {"Frame decoded", 11, 1, 1, 17},
    {"Frame to video", 12, 1, 1, 17},
    {"Frame to texture", 13, 1, 1, 17},
    {"GL draw begin", 14, 1, 1, 17},
    {"GL buffer preswap", 15, 1, 1, 17},
    {"GL buffer swap", 16, 1, 1, 17},
    {"QV Engine", 0, 0, 0, 0},
    {"Display FPS", 27, 4, 1, 62},
    {"Video Efficiency", 20, 7, 0, 100},
    {"Codec FPS", 18, 3, 1, 62},
    {"Burstiness", 23, 1, 1, 17},
    {"Ping Avg", 24, 1, 20, 200},
    {"Connection", 17, 5, 0, 1},
    {"Input Lag", 30, 2, 1, 17},
    {"Video Lag", 31, 1, 1, 17},
    {"Packets Lost", 19, 5, 0, 10000},
    {"Time Last Input", 32, 5, 0, 50000},
};

void Retain(kite2d::Node* node) {
    if (node != nullptr)
        node->retain();
}

} // namespace

// With empty services, Now falls back to the accurate timer and Folder to the platform's writable
// path.
DebugGraphManager::DebugGraphManager() : DebugGraphManager(Services()) {}

DebugGraphManager::DebugGraphManager(Services services) : m_services(std::move(services)) {}

// Releases the nodes without calling SaveSession; keeping the recording is up to Destroy.
DebugGraphManager::~DebugGraphManager() { ReleaseNodes(); }

// Callers subtract these times as uint32_t, which stays right when the counter wraps: from
// 4294967290 to 4 is 10 ms.
uint32_t DebugGraphManager::Now() const {
    return m_services.clock != nullptr ? m_services.clock->GetTimeMS() : OSA_ReadAccurateMillisecondTimer();
}

ProfilerSessionFolder DebugGraphManager::Folder() const {
    const std::string base =
        m_services.writablePath ? *m_services.writablePath : kite2d::FileUtils::getInstance()->getWritablePath();
    return ProfilerSessionFolder(base, m_services.localTime);
}

// The caller gets a retained button, or null when MakeButton gives none. A new button also belongs
// in the list in ReleaseNodes, which clears the listener holding `this` and drops the reference.
kite2d::ui::Button* DebugGraphManager::MakeToolbarButton(const std::string& image, const std::string& name, bool zoom) {
    kite2d::ui::Button* button = MakeButton(image, zoom);
    if (button == nullptr)
        return nullptr;
    button->retain();
    button->setName(name);
    button->addTouchEventListener(
        [this](kite2d::Ref* sender, TouchEventType type) { ButtonTouchedCallback(sender, type); });
    return button;
}

void DebugGraphManager::Setup(kite2d::Node* scene, const kite2d::Size& nativeUISize) {
    // A second call while the overlay exists does nothing, so the tree is not built twice.
    if (m_titleBar != nullptr || scene == nullptr)
        return;
    m_titleBar = MakeSprite("profilerTitleBar.png");
    // All rows hang from the title bar, so without it nothing is built. Update, OnTouch, OnResize
    // and ToggleVisibility test for it and return.
    if (m_titleBar == nullptr) {
        QVLogLine(ERROR, "Profiler: no title bar, the overlay is not shown");
        return;
    }
    m_titleBar->retain();
    m_titleBar->setName("profilerTitleBar");
    m_titleBar->setAnchorPoint(Vec2(0, 0));
    // Counted from the top of the screen: a height of 720 puts the bar's lower edge at 672.
    m_titleBar->setPosition(Vec2(32, nativeUISize.height - 48));
    scene->addChild(m_titleBar, kTopZ);
    m_titleLabel = MakeLabel("Profiler", 16, Vec2(16, 6));
    Retain(m_titleLabel);
    Attach(m_titleBar, m_titleLabel, kTopZ);

    // Rows: each header below the previous group's last row.
    group* current = nullptr;
    for (const TableRow& row : kTable) {
        if (row.column == 0) {
            // LastRow is asked while the groups are still collapsed, so each header hangs from the
            // header before it. Opening a group later moves the next one through RelinkBelow.
            kite2d::Node* above = current != nullptr ? current->LastRow() : m_titleBar;
            // Entries and listeners keep raw pointers to their group; holding groups by unique_ptr
            // keeps those addresses fixed while the vector grows.
            m_groups.push_back(std::make_unique<group>(this, static_cast<int>(m_groups.size()), row.name));
            current = m_groups.back().get();
            Attach(above, current->Header(), kTopZ);
        } else if (current != nullptr) {
            current->AddEntry(row.name, row.column, row.kind, row.low, row.high);
        }
    }

    // Toolbar: the play button below the last group, the rest in a row to
    // its right (an anchor x of -1 is one button width right of the parent).
    m_playButton = MakeToolbarButton("profilerPause.png", "profilerPlay", true);
    m_pauseButton = MakeToolbarButton("profilerPlay.png", "profilerPlay", true);
    // Both buttons get the same anchor and position because TogglePaused puts one in the other's
    // place.
    for (kite2d::ui::Button* b : {m_playButton, m_pauseButton})
        if (b != nullptr) {
            b->setAnchorPoint(Vec2(0, 1));
            b->setPosition(Vec2(0, 0));
        }
    // The play button alone joins the tree here. The pause button stays without a parent until the
    // first TogglePaused.
    Attach(m_groups.empty() ? static_cast<kite2d::Node*>(m_titleBar) : m_groups.back()->LastRow(), m_playButton, kTopZ);
    m_modeButton = MakeToolbarButton("profilerMode.png", "profilerMode", true);
    m_leftButton = MakeToolbarButton("profilerLeft.png", "profilerLeft", true);
    m_rightButton = MakeToolbarButton("profilerRight.png", "profilerRight", true);
    m_fileSelectButton = MakeToolbarButton("profilerFileSelect.png", "profilerFileSelect", true);
    // Each button hangs from the one before it. `previous` skips a missing button, so the next one
    // closes the gap.
    kite2d::Node* previous = m_playButton;
    for (kite2d::ui::Button* b : {m_modeButton, m_leftButton, m_rightButton, m_fileSelectButton}) {
        if (b == nullptr)
            continue;
        b->setAnchorPoint(Vec2(-1, 0));
        b->setPosition(Vec2(0, 0));
        Attach(previous, b, kTopZ);
        previous = b;
    }
    m_widthButton = MakeToolbarButton("profilerMinimised.png", "profilerMinimised", true);
    m_scaleButton = MakeToolbarButton("profilerScale.png", "profilerScale", true);
    m_closeButton = MakeToolbarButton("profilerClose.png", "profilerClose", true);
    if (m_widthButton != nullptr) {
        // An anchor x of -13 moves the button 13 of its own widths to the right: 312 pixels for a
        // button 24 wide.
        m_widthButton->setAnchorPoint(Vec2(-13, 0));
        Attach(m_titleBar, m_widthButton, kTopZ);
    }
    if (m_scaleButton != nullptr) {
        m_scaleButton->setAnchorPoint(Vec2(-14, 0));
        Attach(m_titleBar, m_scaleButton, kTopZ);
    }
    if (m_closeButton != nullptr) {
        m_closeButton->setAnchorPoint(Vec2(-1, 0));
        // Hangs from the scale button and so sits one button width to its right.
        Attach(m_scaleButton, m_closeButton, kTopZ);
    }

    m_scrubber = MakeSprite("profilerScrubber.png");
    if (m_scrubber != nullptr) {
        m_scrubber->retain();
        m_scrubber->setName("profilerScrubber");
        // With the top edge as anchor, the vertical scale set in Update stretches the scrubber
        // downwards over the rows.
        m_scrubber->setAnchorPoint(Vec2(0, 1));
        m_scrubber->setVisible(false);
        Attach(m_titleBar, m_scrubber, kTopZ);
        m_scrubberLabel = MakeLabel("Profiler", 16, Vec2(2, 0));
        Retain(m_scrubberLabel);
        Attach(m_scrubber, m_scrubberLabel, 1);
    }

    m_desktop = MakeToolbarButton("profilerDesktop.png", "profilerDesktop", true);
    if (m_desktop != nullptr) {
        m_desktop->setPosition(Vec2(64, 64));
        m_desktop->setScale(0.5f);
        m_desktop->setVisible(false);
        // Added to the scene and not to the title bar, because it has to be visible just when the
        // title bar is hidden.
        scene->addChild(m_desktop, kTopZ);
    }

    SetupLegacyMode(m_titleBar);

    // The stamps of the recorded rows count from this moment.
    m_setupTime = Now();
    m_stepCounter = 0;
    // Update records nothing while the history has no rows, so this is what starts the recording.
    m_history.ResetLive(kLiveRows);
    m_historyUnsaved = true;
    // Comes after the toolbar is attached: expanding the last group moves the play button from its
    // header to its last entry.
    for (const auto& g : m_groups)
        if (g->Name() == "QV Engine")
            g->ToggleExpanded();
}

// Builds the second display mode: bars drawn into one texture, with a key and a mode button of its
// own. If the texture or the sprite cannot be made, the rest of this mode is left out.
void DebugGraphManager::SetupLegacyMode(kite2d::Sprite* titleBar) {
    m_legacyPixels.assign(static_cast<size_t>(kLegacyWidth) * kLegacyHeight, kLegacyBackground);
    m_legacyTexture = new (std::nothrow) kite2d::Texture2D();
    if (m_legacyTexture != nullptr &&
        !m_legacyTexture->initWithData(m_legacyPixels.data(), static_cast<ssize_t>(m_legacyPixels.size() * 4),
                                       kite2d::Texture2D::PixelFormat::RGBA8888, kLegacyWidth, kLegacyHeight,
                                       kite2d::Size(kLegacyWidth, kLegacyHeight))) {
        m_legacyTexture->release();
        m_legacyTexture = nullptr;
    }
    if (m_legacyTexture == nullptr)
        return;
    m_legacyTexture->setAliasTexParameters();
    m_legacyBars = kite2d::Sprite::createWithTexture(m_legacyTexture);
    if (m_legacyBars == nullptr)
        return;
    m_legacyBars->retain();
    m_legacyBars->setName("BarsSprite");
    m_legacyBars->setAnchorPoint(Vec2(0, 1));
    m_legacyBars->setPosition(Vec2(0, 0));
    m_legacyBars->setVisible(false);
    // The higher z draws the bars over the title bar's other children.
    Attach(titleBar, m_legacyBars, kLegacyZ);
    m_legacyKey = MakeSprite("graphkey.png");
    if (m_legacyKey != nullptr) {
        m_legacyKey->retain();
        m_legacyKey->setName("BarsKey");
        m_legacyKey->setAnchorPoint(Vec2(0, 1));
        m_legacyKey->setPosition(Vec2(0, 0));
        Attach(m_legacyBars, m_legacyKey, 1);
    }
    m_legacyModeButton = MakeToolbarButton("profilerMode.png", "profilerMode", true);
    if (m_legacyModeButton != nullptr) {
        m_legacyModeButton->setAnchorPoint(Vec2(0, 1));
        m_legacyModeButton->setPosition(Vec2(0, 0));
        // Hangs from the bars, directly or through the key, so it appears and disappears with them
        // and can switch back to the rows.
        Attach(m_legacyKey != nullptr ? static_cast<kite2d::Node*>(m_legacyKey) : m_legacyBars, m_legacyModeButton,
               kTopZ);
    }
}

// Height of the rows below the title bar, before the overall scale. A collapsed group counts as
// one row. After Setup it is 1 + 1 + (1 + 10) = 13 rows, as QV Engine is open with its ten
// entries.
float DebugGraphManager::TotalHeight() const {
    float total = 0;
    for (const auto& g : m_groups)
        total += kRowHeight * (g->IsExpanded() ? 1 + static_cast<float>(g->Entries().size()) : 1);
    return total;
}

void DebugGraphManager::Update(const std::vector<uint32_t>& legacy, const std::vector<uint32_t>& steps,
                               ProfilerEngineSource& source) {
    // The lambda captures the arguments by reference, so it has to run before WithEngineClient
    // returns. The client is used inside the callback and not kept.
    source.WithEngineClient([&](CQVEngineClient* client) { Update(legacy, steps, client); });
}

// One step of the overlay: record a row, place the scrubber, refresh the entries and the legacy
// bars, then handle a held arrow. Recording does not depend on the pause state.
void DebugGraphManager::Update(const std::vector<uint32_t>& legacy, const std::vector<uint32_t>& steps,
                               CQVEngineClient* client) {
    if (m_titleBar == nullptr || m_history.rowCount == 0)
        return;
    const uint32_t now = Now();
    const uint32_t row = m_history.Record(steps.data(), steps.size(), now - m_setupTime);
    // Completes the row just recorded. It has to come before the entries are updated, since they
    // read their columns from this row.
    FillEngineColumns(client, m_history.Row(row));

    const float total = TotalHeight();
    // Taps change the column without a check of their own; clamping here keeps the ScrubbedRow
    // calls below in range.
    m_scrubColumn = std::clamp(m_scrubColumn, 0, kLastColumn);
    if (m_scrubber != nullptr) {
        // In the normal mode column 100 at width factor 2 lies at 392. In legacy mode the column
        // is taken as a fraction of the legacy width, and the bars start at the title bar's left
        // edge, so no offset is added.
        const float x = m_legacyOn ? static_cast<float>(m_scrubColumn * m_widthFactor) / kLastColumn * kLegacyWidth
                                   : static_cast<float>(m_scrubColumn * m_widthFactor) + kGraphX;
        m_scrubber->setPosition(Vec2(x, 0));
        const float height = m_scrubber->getContentSize().height;
        // Stretches the picture over all rows; a picture without height keeps scale 1 and avoids a
        // division by zero.
        const float scaleY = height > 0 ? total / height : 1;
        m_scrubber->setScale(1, scaleY);
        m_scrubber->setVisible(m_paused);
        if (m_paused && m_scrubberLabel != nullptr) {
            // The time since Setup of the row under the scrubber as minutes, seconds and
            // milliseconds: 65432 reads 01:05:432.
            const uint32_t ms = m_history.stamps[m_history.ScrubbedRow(m_scrubColumn)];
            char text[48];
            std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(ms / 60000),
                          static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000));
            m_scrubberLabel->setString(text);
            // The label is a child of the stretched scrubber, so the inverse scale gives its text
            // the normal height again.
            m_scrubberLabel->setScale(1, scaleY > 0 ? 1 / scaleY : 1);
        }
    }
    const uint32_t shown = m_paused ? m_history.ScrubbedRow(m_scrubColumn) : row;

    // Counts on while paused too, so the value labels that take turns still follow the scrubber.
    ++m_stepCounter;
    for (const auto& g : m_groups) {
        for (const auto& e : g->Entries())
            e->Update(m_stepCounter, m_paused, shown);
        g->ClearDirty();
    }
    // The legacy bars have no redraw from the history, so steps that pass while paused leave no
    // column in them.
    if (!m_paused)
        UpdateLegacy(legacy);

    // The arrow stays held until its button reports ENDED or CANCELED. Once the delay has passed,
    // each step moves the scrubber by four columns.
    if (m_heldArrow != nullptr && now - m_heldSince >= kArrowRepeatMs) {
        if (m_heldArrow == m_leftButton) {
            m_scrubColumn -= 4;
            // At an edge the scrubber stops and the view moves instead: from column 2, a step to
            // -2 becomes column 0 and two rows back.
            if (m_scrubColumn < 0) {
                m_scrubColumn = 0;
                ScrollScrubHead(-2);
            }
        } else if (m_heldArrow == m_rightButton) {
            m_scrubColumn += 4;
            if (m_scrubColumn >= static_cast<int>(kGraphColumns)) {
                m_scrubColumn = kLastColumn;
                ScrollScrubHead(2);
            }
        }
    }
}

void DebugGraphManager::UpdateLegacy(const std::vector<uint32_t>& values) {
    if (m_legacyTexture == nullptr)
        return;
    // DrawLegacyColumn gets a bare pointer without a length, so a shorter vector is logged and
    // skipped before the picture is shifted.
    if (values.size() < kLegacyValues) {
        QVLogLine(ERROR, "Attempt to graph lag stats without enough steps (%d, not %d)",
                  static_cast<int>(values.size()), static_cast<int>(kLegacyValues));
        return;
    }
    ShiftLeftOnePixel(m_legacyPixels.data(), kLegacyWidth, kLegacyHeight);
    DrawLegacyColumn(m_legacyPixels.data(), values.data());
    m_legacyTexture->updateWithData(m_legacyPixels.data(), 0, 0, kLegacyWidth, kLegacyHeight);
}

// The origin is at the bottom, so adding the change in height keeps the distance to the top edge:
// from 720 to 1080, a bar at 672 moves to 1032.
void DebugGraphManager::OnResize(const kite2d::Size& oldSize, const kite2d::Size& newSize) {
    if (m_titleBar == nullptr)
        return;
    const Vec2 at = m_titleBar->getPosition();
    m_titleBar->setPosition(Vec2(at.x, at.y + (newSize.height - oldSize.height)));
}

void DebugGraphManager::ToggleVisibility() {
    if (m_titleBar == nullptr)
        return;
    // The old state is read once, so the title bar and the desktop button end up as opposites.
    const bool shown = m_titleBar->isVisible();
    m_titleBar->setVisible(!shown);
    if (m_desktop != nullptr)
        m_desktop->setVisible(shown);
}

// Saves an unsaved recording before anything is taken down, then releases the nodes.
void DebugGraphManager::Destroy(kite2d::Node* scene) {
    if (m_historyUnsaved)
        SaveSession();
    CloseFileList();
    m_viewingLoaded = false;
    ReleaseNodes();
    (void)scene; // every node was taken off its parent, the scene included
}

// Shared by Destroy and the destructor. The order runs from children to parents, with the title
// bar last.
void DebugGraphManager::ReleaseNodes() {
    CloseFileList();
    // Rows first: they hang from the title bar and from one another.
    while (!m_groups.empty())
        m_groups.pop_back();
    // Takes the addresses of the members, so that DropNode works on the members themselves and not
    // on copies of them.
    for (kite2d::ui::Button** b :
         {&m_playButton, &m_pauseButton, &m_modeButton, &m_leftButton, &m_rightButton, &m_fileSelectButton,
          &m_widthButton, &m_scaleButton, &m_closeButton, &m_legacyModeButton, &m_desktop}) {
        // The listener holds a raw pointer to this manager and must not outlive it in a button
        // that is still referenced elsewhere.
        if (*b != nullptr)
            (*b)->addTouchEventListener(nullptr);
        DropNode(*b);
    }
    DropNode(m_legacyKey);
    DropNode(m_legacyBars);
    if (m_legacyTexture != nullptr)
        m_legacyTexture->release();
    m_legacyTexture = nullptr;
    DropNode(m_scrubberLabel);
    DropNode(m_scrubber);
    DropNode(m_titleLabel);
    DropNode(m_titleBar);
    // Puts the view state back to its start, so a later Setup begins unpaused, in the normal mode
    // and at scale 1.
    m_paused = false;
    m_legacyOn = false;
    m_draggingOverlay = false;
    m_draggingScrubber = false;
    m_heldArrow = nullptr;
    m_scrubColumn = 0;
    m_overallScale = 1;
    m_widthFactor = 1;
}

kite2d::ui::Button* DebugGraphManager::ToolbarButton(const std::string& name) const {
    // The play and pause buttons share this name, so the one in the tree is the answer.
    // "profilerMode" is shared as well, but the legacy button is not in the list below.
    if (name == "profilerPlay")
        return AttachedPlayButton();
    for (kite2d::ui::Button* b : {m_modeButton, m_leftButton, m_rightButton, m_fileSelectButton, m_widthButton,
                                  m_scaleButton, m_closeButton, m_desktop})
        if (b != nullptr && b->getName() == name)
            return b;
    return nullptr;
}
