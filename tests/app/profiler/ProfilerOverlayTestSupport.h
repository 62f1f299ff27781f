#pragma once
// The profiler overlay on the engine's own window (the shared 1280 x 720
// view of the scene tests), with its pictures from the build's resources,
// an injected millisecond clock, the local time fixed at 5 March 2024 and a
// temporary XDG cache for its session files.
//
// Test thread only.

#include "WindowSceneTestSupport.h"

#include "app/profiler/DebugGraphManager.h"

#include "support/common/ManualTimeProvider.h"
#include "support/common/TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace profilertest {

std::tm Day(int year, int month, int day);

class ProfilerOverlayTest : public windowscene::WindowSceneTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A manager on the test's services, set up over the scene.
    void Make(bool realClipboard = false);
    // One presented frame's step: the clock moves 16 ms first.
    void Step(const std::vector<uint32_t>& steps = {}, CQVEngineClient* client = nullptr,
              const std::vector<uint32_t>& legacy = std::vector<uint32_t>(15, 0));
    // A touch ended on the button (began first, ended `heldMs` later).
    void Press(kite2d::ui::Button* button, uint32_t heldMs = 50);
    // A touch ended on a group's header.
    void PressHeader(const std::string& group);
    DebugGraphManager::group* Group(const std::string& name) const;
    DebugGraphManager::entry* Entry(const std::string& name) const;
    // The node's bottom-left corner in window points.
    static kite2d::Vec2 World(const kite2d::Node* node);
    // $XDG_CACHE_HOME/vortelune/profiler/
    std::string SessionFolder() const;

    vltest::TempDir cache{"profiler-cache"};
    vltest::ManualTimeProvider clock{50000};
    std::string clipboard;
    std::unique_ptr<DebugGraphManager> profiler;
};

} // namespace profilertest
