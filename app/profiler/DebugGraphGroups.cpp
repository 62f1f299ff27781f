// The overlay's groups and entries: the rows that hang below the title bar,
// their labels and graphs.
#include "app/profiler/DebugGraphManager.h"

#include "app/profiler/DebugGraphNodes.h"
#include "app/profiler/ProfilerGraphPixels.h"

#include "engine/QVEngineClient.h"
#include "kite/2d/Label.h"
#include "kite/2d/Sprite.h"
#include "kite/renderer/Texture2D.h"
#include "kite/ui/Button.h"

#include <cstdio>
#include <new>

using namespace vortelune::profiler;
using kite2d::Vec2;

namespace {

constexpr int kTopZ = 100;
// Left edge of the graph inside a bar, right of the name and value labels. The overlay's scrubber
// and pointer code use the same 192, so the three must change together.
constexpr float kGraphX = 192;

// value followed by a unit ("ms", "fps", "%").
std::string WithUnit(uint32_t value, const char* unit) { return std::to_string(value) + unit; }

} // namespace

// ---------------------------------------------------------------- entry

DebugGraphManager::entry::entry(group* owner, int index, const char* name, int column, int kind, float low, float high)
    : m_owner(owner), m_index(index), m_name(name), m_column(column), m_kind(kind), m_low(low), m_high(high) {
    // Builds the whole row once. The bar is the parent of the labels and of the graph, so moving
    // or detaching the bar takes the rest with it. The bar, value label, graph and min/max label
    // are retained because later calls use them directly; the name label is not used again here.
    m_bar = MakeSprite("profilerEntryBar.png");
    if (m_bar != nullptr) {
        m_bar->retain();
        m_bar->setName("profilerEntryBar");
        // Anchoring the top left corner at the parent's origin, its bottom left, hangs the bar
        // directly under whatever row it is attached to.
        m_bar->setAnchorPoint(Vec2(0, 1));
        m_bar->setPosition(Vec2(0, 0));
    }
    m_nameLabel = MakeLabel(name, 12, Vec2(16, 8), "debugGraph");
    Attach(m_bar, m_nameLabel, kTopZ);
    m_valueLabel = MakeLabel("60", 12, Vec2(148, 8), "debugGraph");
    if (m_valueLabel != nullptr)
        m_valueLabel->retain();
    Attach(m_bar, m_valueLabel, kTopZ);

    // Kinds 1 to 7 get a pixel buffer and a graph; any other kind has an empty buffer, which
    // UpdateTextureColumn checks for.
    if (kind >= 1 && kind <= 7) {
        m_pixels.assign(static_cast<size_t>(kGraphWidth) * kGraphHeight, kEmptyColour);
        // The first and last pixel rows form the frame lines; the rows between them start out
        // empty.
        for (int x = 0; x < kGraphWidth; ++x) {
            m_pixels[x] = kFrameColour;
            m_pixels[static_cast<size_t>(kGraphHeight - 1) * kGraphWidth + x] = kFrameColour;
        }
        m_texture = new (std::nothrow) kite2d::Texture2D();
        // The byte count is four per pixel, as RGBA8888 needs. When the texture cannot be made the
        // row still works with its labels: Upload and Update test m_texture.
        if (m_texture != nullptr && !m_texture->initWithData(m_pixels.data(), static_cast<ssize_t>(m_pixels.size() * 4),
                                                             kite2d::Texture2D::PixelFormat::RGBA8888, kGraphWidth,
                                                             kGraphHeight, kite2d::Size(kGraphWidth, kGraphHeight))) {
            m_texture->release();
            m_texture = nullptr;
        }
        if (m_texture != nullptr) {
            m_texture->setAliasTexParameters();
            m_graph = kite2d::Sprite::createWithTexture(m_texture);
        }
        if (m_graph != nullptr) {
            m_graph->retain();
            m_graph->setName("debugGraph");
            m_graph->setAnchorPoint(Vec2(0, 0));
            m_graph->setPosition(Vec2(kGraphX, 0));
            Attach(m_bar, m_graph, kTopZ);
        }
    }
    // These two kinds also show a minimum and a maximum, which Update reads from the two history
    // columns after m_column.
    if (kind == 4 || kind == 7) {
        m_minMaxLabel = MakeLabel("", 12, Vec2(195, 13), "debugGraph");
        if (m_minMaxLabel != nullptr)
            m_minMaxLabel->retain();
        Attach(m_bar, m_minMaxLabel, kTopZ);
    }
}

// The nodes hanging from the bar go first and the bar last. The texture was made with new, so the
// release here gives back this object's own reference.
DebugGraphManager::entry::~entry() {
    DropNode(m_minMaxLabel);
    DropNode(m_valueLabel);
    DropNode(m_graph);
    if (m_texture != nullptr)
        m_texture->release();
    m_texture = nullptr;
    DropNode(m_bar);
}

// The kind picks the unit, so 16 reads "16ms" for kind 1 and "16%" for kind 6. Kind 5 has no unit
// and goes by column: 19 and 32 are plain numbers, 17 is the name of a connection type, and other
// columns give an empty text.
std::string DebugGraphManager::entry::ValueText(const uint32_t* row) const {
    const uint32_t value = row[m_column];
    switch (m_kind) {
    case 1:
    case 2: return WithUnit(value, "ms");
    case 3:
    case 4: return WithUnit(value, "fps");
    case 5:
        if (m_column == 32 || m_column == 19)
            return std::to_string(value);
        if (m_column == 17)
            return CQVEngineClient::GetConnectionTypeString(static_cast<CONNECTION_PROTOCOL>(value));
        return "";
    case 6:
    case 7: return WithUnit(value, "%");
    default: return "";
    }
}

// Called once per recorded step with the row to show: the newest one, or the scrubbed one while
// paused. The value label follows that row in both cases, but the graph and the min/max text stand
// still while paused.
void DebugGraphManager::entry::Update(uint32_t stepCounter, bool paused, uint32_t row) {
    const uint32_t* values = m_owner->Manager()->m_history.Row(row);
    // Kinds 2 and 5, and those without a graph, refresh their label at each step. The others take
    // turns by index: entry 4 refreshes when stepCounter % 3 is 1, as do entries 1 and 7.
    const bool everyStep = m_kind == 2 || m_kind == 5 || m_kind < 1 || m_kind > 7;
    // Neighbouring labels refresh on different frames.
    if (m_valueLabel != nullptr && (everyStep || stepCounter % 3 == static_cast<uint32_t>(m_index) % 3))
        m_valueLabel->setString(ValueText(values));
    if (paused)
        return;
    if (m_texture != nullptr) {
        // The shift has to come first: it moves the older values one pixel left, and the new value
        // is then drawn over the last column.
        ShiftLeftOnePixel(m_pixels.data(), kGraphWidth, kGraphHeight);
        UpdateTextureColumn(kGraphWidth - 1, values[m_column]);
        Upload();
    }
    // Display FPS sits in column 27, so its minimum is read from 28 and its maximum from 29. The
    // test keeps both reads inside the row.
    if (m_minMaxLabel != nullptr && m_column + 2 < static_cast<int>(kHistoryColumns)) {
        char text[64];
        std::snprintf(text, sizeof text, "Min %u, Max %u", values[m_column + 1], values[m_column + 2]);
        m_minMaxLabel->setString(text);
    }
}

// Draws into the pixel buffer alone; nothing shows until Upload. This lets ScrollScrubHead redraw
// all columns and send the texture once. Without a buffer, or for a column outside the graph, the
// value comes back unchanged.
float DebugGraphManager::entry::UpdateTextureColumn(int column, uint32_t value) {
    if (m_pixels.empty() || column < 0 || column >= kGraphWidth)
        return static_cast<float>(value);
    return DrawGraphColumn(m_pixels.data(), column, value, m_low, m_high, m_kind);
}

void DebugGraphManager::entry::Upload() {
    if (m_texture != nullptr)
        m_texture->updateWithData(m_pixels.data(), 0, 0, kGraphWidth, kGraphHeight);
}

// ---------------------------------------------------------------- group

DebugGraphManager::group::group(DebugGraphManager* manager, int index, const char* name)
    : m_manager(manager), m_index(index), m_name(name) {
    // The header is the row's button and the parent of its extension and label. Without it the
    // constructor stops early, and the other methods test for the null header where they use it.
    m_header = MakeButton("profilerGroupBar.png", false);
    if (m_header == nullptr)
        return;
    m_header->retain();
    m_header->setAnchorPoint(Vec2(0, 1));
    m_header->setPosition(Vec2(0, 0));
    m_header->addTouchEventListener(
        [this](kite2d::Ref* sender, TouchEventType type) { ButtonTouchedCallback(sender, type); });
    m_extension = MakeSprite("profilerGroupBar.png");
    if (m_extension != nullptr) {
        m_extension->retain();
        m_extension->setFlippedX(true);
        // Zero width hides the extension until SetGraphScaleX gives it a size.
        m_extension->setScale(0, 1);
        Attach(m_header, m_extension, 1);
    }
    m_nameLabel = MakeLabel(name, 16, Vec2(16, 6));
    Attach(m_header, m_nameLabel, kTopZ);
}

DebugGraphManager::group::~group() {
    // Entries hang from one another: drop the chain from its end.
    while (!m_entries.empty())
        m_entries.pop_back();
    DropNode(m_extension);
    // The listener holds a raw pointer to this group, so it is cleared before the group goes away,
    // in case the button is still referenced elsewhere.
    if (m_header != nullptr)
        m_header->addTouchEventListener(nullptr);
    DropNode(m_header);
}

DebugGraphManager::entry* DebugGraphManager::group::AddEntry(const char* name, int column, int kind, float low,
                                                             float high) {
    // Each bar hangs from the bar before it. The first one stays without a parent until
    // ToggleExpanded attaches it to the header, which brings in the whole chain at once.
    const int index = static_cast<int>(m_entries.size());
    m_entries.push_back(std::make_unique<entry>(this, index, name, column, kind, low, high));
    entry* made = m_entries.back().get();
    if (index > 0)
        Attach(m_entries[index - 1]->Bar(), made->Bar(), kTopZ);
    return made;
}

// The node that the next group or the toolbar hangs from: the last entry's bar while expanded,
// otherwise the header.
kite2d::Node* DebugGraphManager::group::LastRow() const {
    if (m_expanded && !m_entries.empty() && m_entries.back()->Bar() != nullptr)
        return m_entries.back()->Bar();
    return m_header;
}

void DebugGraphManager::group::ButtonTouchedCallback(kite2d::Ref* sender, TouchEventType type) {
    if (type == TouchEventType::ENDED && sender == m_header && !m_entries.empty())
        ToggleExpanded();
}

void DebugGraphManager::group::ToggleExpanded() {
    if (m_entries.empty())
        return;
    // Attaching or detaching the first bar shows or hides all entries, since the others hang from
    // it.
    kite2d::Node* first = m_entries.front()->Bar();
    if (!m_expanded) {
        m_expanded = true;
        m_dirty = true;
        Attach(m_header, first, kTopZ);
    } else {
        m_expanded = false;
        Detach(first);
    }
    // Must follow the change of m_expanded, which LastRow reads. On collapsing, what lies below
    // still hangs from the detached chain until this call moves it to the header.
    RelinkBelow();
}

void DebugGraphManager::group::RelinkBelow() {
    const auto& groups = m_manager->m_groups;
    // Group 1 of 3 moves the header of group 2, which carries everything further down; the last
    // group moves the play or pause button and the toolbar with it.
    kite2d::Node* below = static_cast<size_t>(m_index) + 1 < groups.size()
                              ? static_cast<kite2d::Node*>(groups[m_index + 1]->Header())
                              : static_cast<kite2d::Node*>(m_manager->AttachedPlayButton());
    if (below == nullptr)
        return;
    // A node has one parent at a time, so it leaves the old row before joining the new one.
    Detach(below);
    Attach(LastRow(), below, kTopZ);
}

void DebugGraphManager::group::SetGraphScaleX(int factor) {
    if (m_extension != nullptr && m_header != nullptr) {
        m_extension->setAnchorPoint(Vec2(0, 0));
        m_extension->setPosition(Vec2(m_header->getContentSize().width, 0));
        // Covers the extra width of the stretched graphs: factors 1, 2 and 3 give scales of 0,
        // 0.625 and 1.25, starting at the header's right edge.
        m_extension->setScale(static_cast<float>(factor - 1) * 0.625f, 1);
    }
    for (const auto& e : m_entries)
        if (e->Graph() != nullptr)
            e->Graph()->setScaleX(static_cast<float>(factor));
}
