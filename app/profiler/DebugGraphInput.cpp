// The overlay's buttons, pointer drags and the scrolled view of the history.
#include "app/profiler/DebugGraphManager.h"

#include "app/profiler/DebugGraphNodes.h"

#include "kite/2d/Sprite.h"
#include "kite/base/NodeSearch.h"
#include "kite/base/Touch.h"
#include "kite/math/Rect.h"
#include "kite/ui/Button.h"

#include <algorithm>

using namespace vortelune::profiler;
using kite2d::Vec2;

namespace {

constexpr int kTopZ = 100;
constexpr int kLastColumn = kGraphColumns - 1;
// A press released within this many ms is one step of the scrubber.
constexpr uint32_t kArrowTapMs = 249;

} // namespace

// Moves the end of the shown history by `steps` rows and redraws each entry's graph from it; 0
// redraws the view where it is. With no rows there is nothing to read, so it returns at once.
void DebugGraphManager::ScrollScrubHead(int steps) {
    if (m_history.rowCount == 0)
        return;
    m_history.MoveViewEnd(steps, m_viewingLoaded);
    uint32_t row = m_history.FirstShownRow();
    for (int column = 0; column < static_cast<int>(kGraphColumns); ++column) {
        const uint32_t* values = m_history.Row(row);
        for (const auto& g : m_groups)
            for (const auto& e : g->Entries())
                e->UpdateTextureColumn(column, values[e->Column()]);
        // The history is a ring. With 1000 rows and a first shown row of 900, column 99 reads row
        // 999 and column 100 reads row 0.
        if (++row >= m_history.rowCount)
            row = 0;
    }
    // The upload waits until all columns are drawn, so each texture is sent once per scroll and
    // not once per column.
    for (const auto& g : m_groups)
        for (const auto& e : g->Entries())
            e->Upload();
}

// Swaps the play and pause buttons in the tree and flips the state. If either button is missing
// the swap is left out, but pausing still works.
void DebugGraphManager::TogglePaused() {
    kite2d::ui::Button* from = m_paused ? m_pauseButton : m_playButton;
    kite2d::ui::Button* to = m_paused ? m_playButton : m_pauseButton;
    if (from != nullptr && to != nullptr) {
        // Read before Detach, which takes the button off this parent.
        kite2d::Node* parent = from->getParent();
        Detach(from);
        Attach(parent, to, kTopZ);
        // The arrows and the file button hang from the mode button, so moving it takes the rest of
        // the toolbar along.
        Detach(m_modeButton);
        Attach(to, m_modeButton, kTopZ);
    }
    m_paused = !m_paused;
    // Update goes on recording while paused, so the view is set to the newest row both ways. On
    // resuming, the graphs missed those steps and are redrawn in full.
    m_history.viewEnd = m_history.latestRow;
    if (!m_paused)
        ScrollScrubHead(0);
}

void DebugGraphManager::SetWidthFactor(int factor) {
    m_widthFactor = factor;
    for (const auto& g : m_groups)
        g->SetGraphScaleX(factor);
    if (m_legacyBars != nullptr)
        m_legacyBars->setScaleX(static_cast<float>(factor));
    // The key is a child of the bars and would stretch with them; the inverse cancels that, as 0.5
    // does for a factor of 2.
    if (m_legacyKey != nullptr)
        m_legacyKey->setScaleX(1.0f / static_cast<float>(factor));
}

void DebugGraphManager::ButtonTouchedCallback(kite2d::Ref* sender, TouchEventType type) {
    // Buttons whose picture is missing are null members, so a null sender would match one of them
    // in the comparisons below.
    if (m_titleBar == nullptr || sender == nullptr)
        return;
    if (type == TouchEventType::BEGAN) {
        if (sender == m_leftButton || sender == m_rightButton) {
            m_heldArrow = static_cast<kite2d::ui::Button*>(sender);
            // ENDED uses this time to tell a tap from a hold, and Update uses it to start the
            // repeated scrolling.
            m_heldSince = Now();
        }
        return;
    }
    if (type == TouchEventType::CANCELED) {
        // The finger slid off: the arrow is not held any more.
        if (sender == m_heldArrow)
            m_heldArrow = nullptr;
        return;
    }
    if (type != TouchEventType::ENDED)
        return;

    if (sender == m_playButton || sender == m_pauseButton) {
        TogglePaused();
    } else if (sender == m_widthButton) {
        // The width goes 1, 2, 3 and back to 1.
        SetWidthFactor(m_widthFactor >= 3 ? 1 : m_widthFactor + 1);
    } else if (sender == m_scaleButton) {
        // The scale goes 1, 1.5, 2 and back to 1: from 1.5 the sum is exactly 2, which is still
        // allowed.
        m_overallScale = m_overallScale + 0.5f > 2.0f ? 1.0f : m_overallScale + 0.5f;
        m_titleBar->setScale(m_overallScale);
    } else if (sender == m_closeButton) {
        if (m_desktop != nullptr)
            m_desktop->setVisible(true);
        m_titleBar->setVisible(false);
    } else if (sender == m_desktop) {
        m_desktop->setVisible(false);
        m_titleBar->setVisible(true);
    } else if (sender == m_modeButton || sender == m_legacyModeButton) {
        m_legacyOn = !m_legacyOn;
        if (m_legacyBars != nullptr)
            m_legacyBars->setVisible(m_legacyOn);
        // The other groups and the toolbar hang below the first header, so hiding it hides them
        // all. The way back is m_legacyModeButton, which hangs from the legacy bars.
        if (!m_groups.empty() && m_groups.front()->Header() != nullptr)
            m_groups.front()->Header()->setVisible(!m_legacyOn);
    } else if (sender == m_leftButton || sender == m_rightButton) {
        const bool tap = sender == m_heldArrow && Now() - m_heldSince <= kArrowTapMs;
        m_heldArrow = nullptr;
        // May leave the column at -1 or past the end; the next Update clamps it before using it.
        if (tap)
            m_scrubColumn += sender == m_leftButton ? -1 : 1;
    } else if (sender == m_fileSelectButton) {
        MakeFileSelector();
    } else {
        for (size_t i = 0; i < m_fileList.size(); ++i)
            if (sender == m_fileList[i].button) {
                LoadSession(i);
                break;
            }
    }
}

// Tells whether a world point lies on the overlay, rows included, or on the desktop button that
// stands in for it while hidden.
bool DebugGraphManager::CoversPoint(float x, float y) const {
    const Vec2 at(x, y);
    if (m_titleBar != nullptr && m_titleBar->isVisible() &&
        kite2d::utils::getCascadeBoundingBox(m_titleBar).containsPoint(at))
        return true;
    if (m_desktop != nullptr && m_desktop->isVisible()) {
        // Testing in the button's own space accounts for its position and scale. The left and
        // bottom edges count as inside, the right and top ones do not.
        const Vec2 local = m_desktop->convertToNodeSpace(at);
        const kite2d::Size size = m_desktop->getContentSize();
        if (local.x >= 0 && local.y >= 0 && local.x < size.width && local.y < size.height)
            return true;
    }
    return false;
}

void DebugGraphManager::OnTouch(kite2d::Touch* touch, kite2d::Event* /*event*/, int phase) {
    if (touch == nullptr || m_titleBar == nullptr)
        return;
    // Phase 1 starts a drag and -1 ends both kinds; any other phase continues what has started.
    // One press may start both drags.
    if (phase == -1) {
        m_draggingOverlay = false;
        m_draggingScrubber = false;
        return;
    }
    const Vec2 at = touch->getLocation();
    const kite2d::Rect box = kite2d::utils::getCascadeBoundingBox(m_titleBar);
    if (phase == 1 && box.containsPoint(at))
        m_draggingOverlay = true;
    if (m_draggingOverlay)
        m_titleBar->setPosition(m_titleBar->getPosition() + touch->getDelta());

    const float total = TotalHeight();
    kite2d::Rect area = box;
    area.size.width *= static_cast<float>(m_widthFactor);
    area.origin.y -= (total - kRowHeight) * m_overallScale;
    area.size.height += total * m_overallScale;
    if (phase == 1 && area.containsPoint(at))
        m_draggingScrubber = true;
    if (!m_draggingScrubber)
        return;
    // Turns the pointer into a graph column by undoing position, scale, graph offset and width.
    // With the title bar at x 32, scale 1 and width factor 2, a pointer at 424 gives (392 - 192) /
    // 2 = 100.
    const float column =
        ((at.x - m_titleBar->getPosition().x) / m_overallScale - 192.0f) / static_cast<float>(m_widthFactor);
    m_scrubColumn = static_cast<int>(std::clamp(column, 0.0f, static_cast<float>(kLastColumn)));
    // Uses the unclamped column, so a pointer beyond either end of the graph keeps scrolling, one
    // row per touch event.
    if (column < 30)
        ScrollScrubHead(-1);
    else if (column > 289)
        ScrollScrubHead(1);
}
