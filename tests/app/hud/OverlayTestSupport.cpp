#include "OverlayTestSupport.h"

#include "app/scene/NativeUIMetrics.h"
#include "kite/2d/Node.h"
#include "kite/base/DirectorServices.h"
#include "kite/platform/linux/FileUtilsLinux.h"

#include <chrono>
#include <cstdlib>

namespace overlaytest {

using namespace kite2d;

namespace {

// The built-in services with a frame clock that moves only when told.
class SteppedClockServices : public DirectorServices {
public:
    std::chrono::steady_clock::time_point now() override { return m_now; }
    void Advance(std::chrono::microseconds step) { m_now += step; }

private:
    std::chrono::steady_clock::time_point m_now{std::chrono::hours(1)};
};

SteppedClockServices g_clock;
std::chrono::microseconds g_step{0};

} // namespace

std::string ResourcesDir() { return VL_RESOURCES_DIR; }

void NodeLayerHost::AddChildLayer(Node* node, SCREEN_LAYERS layer, const std::string& name) {
    ++adds;
    if (node == nullptr || parent == nullptr || node->getParent() == parent)
        return;
    if (name.empty())
        parent->addChild(node, layer);
    else
        parent->addChild(node, layer, name);
}

void NodeLayerHost::RemoveChildLayer(Node* node, bool cleanup) {
    ++removes;
    if (node && parent)
        parent->removeChild(node, cleanup);
}

void OverlayWindowTest::SetUp() {
    // Mesa's llvmpipe draws on the calling thread: its own rasteriser threads
    // sync inside the uninstrumented driver, which ThreadSanitizer (these
    // binaries run threads of ours beside GL) reads as races. Before the
    // first context only; a value set outside is kept.
    setenv("LP_NUM_THREADS", "0", 0);
    std::string why;
    // The shared view is made first: its first making resets the services.
    ASSERT_NE(windowscene::SharedView(&why), nullptr) << why;
    setDirectorServices(&g_clock);
    windowscene::WindowSceneTest::SetUp();
    if (HasFatalFailure())
        return;
    UseResources(ResourcesDir());
    host.parent = scene;
    FixFrameTime(1.0f / 64.0f);
    // The overlays place themselves for the picture the tests read back.
    FakeNativeUIParameters(Size(windowscene::kWidth, windowscene::kHeight), 0, FAKE_UI_NO_TOUCH);
}

void OverlayWindowTest::TearDown() {
    windowscene::WindowSceneTest::TearDown();
    setDirectorServices(nullptr);
    ResetNativeUIParametersForTests();
}

void OverlayWindowTest::FixFrameTime(float dt) {
    g_step = std::chrono::microseconds(static_cast<long long>(dt * 1e6f + 0.5f));
}

void OverlayWindowTest::Frames(int count) {
    for (int i = 0; i < count; ++i) {
        g_clock.Advance(g_step);
        frame();
    }
}

void OverlayWindowTest::UseResources(const std::string& dir) {
    auto* files = dynamic_cast<FileUtilsLinux*>(FileUtils::getInstance());
    ASSERT_NE(files, nullptr);
    files->setResourceDirectory(dir);
    files->purgeCachedEntries();
}

} // namespace overlaytest
