/*
 * Builds a profiler over the test scene and drives it through the callbacks that real touches use.
 * SetUp prepares only the paths, so a test calls Make before it steps, presses or looks anything
 * up. Make hands the profiler the address of the fixture's clock, and Step and Press advance that
 * clock, so the profiler sees time pass as the test dictates. The group and entry pointers that
 * the lookups return belong to the profiler and end with it.
 */
#include "ProfilerOverlayTestSupport.h"

#include "kite/base/AutoreleasePool.h"
#include "kite/ui/Button.h"
#include "kite/platform/FileUtils.h"
#include "kite/platform/linux/FileUtilsLinux.h"

#include <cstdlib>

namespace profilertest {

using namespace kite2d;

// mktime fills in the day of the year; -1 lets it work out daylight saving for the date itself.
std::tm Day(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    std::mktime(&t);
    return t;
}

void ProfilerOverlayTest::SetUp() {
    WindowSceneTest::SetUp();
    // A fatal failure in the base SetUp returns from that function only, so without this check the
    // code below would run without a window.
    if (HasFatalFailure())
        return;
    auto* files = dynamic_cast<FileUtilsLinux*>(FileUtils::getInstance());
    ASSERT_NE(files, nullptr);
    files->setResourceDirectory(VL_RESOURCES_DIR);
    // Set before the first getWritablePath call below, so that the path is made under the
    // temporary folder.
    ASSERT_EQ(setenv("XDG_CACHE_HOME", cache.Path().c_str(), 1), 0);
    // The engine's writable path, made as the application's first use makes it.
    ASSERT_EQ(files->getWritablePath(), cache.Path() + "/vortelune/");
}

void ProfilerOverlayTest::TearDown() {
    if (profiler) {
        // Destroy needs the scene, so it runs before the base class tears that down.
        profiler->Destroy(scene);
        profiler.reset();
    }
    WindowSceneTest::TearDown();
}

void ProfilerOverlayTest::Make(bool realClipboard) {
    DebugGraphManager::Services services;
    services.clock = &clock;
    services.localTime = [] { return Day(2024, 3, 5); };
    // Without the real clipboard, copied text lands in a member that the test can read.
    if (!realClipboard)
        services.setClipboard = [this](const std::string& text) { clipboard = text; };
    profiler = std::make_unique<DebugGraphManager>(services);
    profiler->Setup(scene, Size(1280, 720));
    ASSERT_TRUE(profiler->IsSetUp());
}

void ProfilerOverlayTest::Step(const std::vector<uint32_t>& steps, CQVEngineClient* client,
                               const std::vector<uint32_t>& legacy) {
    clock.Advance(16);
    profiler->Update(legacy, steps, client);
}

void ProfilerOverlayTest::Press(ui::Button* button, uint32_t heldMs) {
    ASSERT_NE(button, nullptr);
    profiler->ButtonTouchedCallback(button, ui::Widget::TouchEventType::BEGAN);
    // Advancing between the two events is what makes the press last heldMs.
    clock.Advance(heldMs);
    profiler->ButtonTouchedCallback(button, ui::Widget::TouchEventType::ENDED);
}

void ProfilerOverlayTest::PressHeader(const std::string& name) {
    DebugGraphManager::group* g = Group(name);
    ASSERT_NE(g, nullptr) << name;
    g->ButtonTouchedCallback(g->Header(), ui::Widget::TouchEventType::BEGAN);
    g->ButtonTouchedCallback(g->Header(), ui::Widget::TouchEventType::ENDED);
}

DebugGraphManager::group* ProfilerOverlayTest::Group(const std::string& name) const {
    for (const auto& g : profiler->Groups())
        if (g->Name() == name)
            return g.get();
    return nullptr;
}

DebugGraphManager::entry* ProfilerOverlayTest::Entry(const std::string& name) const {
    for (const auto& g : profiler->Groups())
        for (const auto& e : g->Entries())
            if (e->Name() == name)
                return e.get();
    return nullptr;
}

Vec2 ProfilerOverlayTest::World(const Node* node) { return node->convertToWorldSpace(Vec2(0, 0)); }

std::string ProfilerOverlayTest::SessionFolder() const { return cache.Path() + "/vortelune/profiler/"; }

} // namespace profilertest
