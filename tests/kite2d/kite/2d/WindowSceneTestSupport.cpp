/*
 * Creates one GL window on first request and shares it between tests, while each test gets a
 * freshly reset Director and its own scene. SharedView brings up the X server, creates the view
 * and keeps it in g_view; SetUp attaches that view to the Director and starts a CaptureScene. From
 * then on frame() runs one main loop, during which the scene copies the back buffer into its
 * picture for CountOff and save to read. The view outlives the tests and is released by the global
 * environment, after the Director.
 */
#include "WindowSceneTestSupport.h"

#include "kite/base/AutoreleasePool.h"
#include "kite/base/DirectorServices.h"
#include "kite/platform/GLViewImpl.h"
#include "kite/renderer/Texture2D.h"

#include "support/xserver/PrivateXServer.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <new>

namespace windowscene {

using namespace kite2d;

namespace {

// Holds one retained reference once SharedView succeeds. A failed attempt leaves it null, so the
// next caller tries again.
GLViewImpl* g_view = nullptr;

// Keeps Mesa's driver libraries loaded to the end of the process: the view
// terminates GLFW when it goes, which would unload the driver before
// LeakSanitizer looks at what the driver's globals hold.
void pinGLDriver() {
    // RTLD_NOLOAD makes dlopen match only libraries that are already loaded, and RTLD_NODELETE
    // then keeps them mapped whatever is closed later.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            // A std::string must not be built from a null pointer, hence the fallback.
            const std::string path = info->dlpi_name != nullptr ? info->dlpi_name : "";
            if (path.find("_dri.so") != std::string::npos || path.find("libGLX_mesa") != std::string::npos ||
                path.find("libgallium") != std::string::npos || path.find("libglapi") != std::string::npos)
                dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            // A nonzero result would end the walk at this library.
            return 0;
        },
        nullptr);
}

// Takes the Director and then the view down at the end of the binary, with
// the context still current for the Director's GL objects.
class ViewTeardown : public ::testing::Environment {
public:
    void TearDown() override {
        if (g_view == nullptr)
            return;
        Director::ClearAndReset();
        PoolManager::getInstance()->getCurrentPool()->clear();
        g_view->release();
        g_view = nullptr;
    }
};

::testing::Environment* const g_teardown = ::testing::AddGlobalTestEnvironment(new ViewTeardown);

} // namespace

GLViewImpl* SharedView(std::string* why) {
    if (g_view != nullptr)
        return g_view;
    if (!vltest::EnsureXServer(why))
        return nullptr;
    setDirectorServices(nullptr);
    Director::ClearAndReset();
    GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
    // A window's buffer format is fixed when it is made, so the attributes have to be set before
    // createWithRect.
    GLView::setGLContextAttrs(attrs);
    GLViewImpl* view = GLViewImpl::createWithRect("Vortelune", Rect(0, 0, kWidth, kHeight), 1.0f, false);
    if (view == nullptr) {
        if (why)
            *why = "GLViewImpl::createWithRect made no window";
        return nullptr;
    }
    // Our own reference is taken before the pool is cleared, so the view stays alive whatever the
    // pool lets go.
    view->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    // This has to follow window creation: the pinning finds only a driver that is already loaded.
    pinGLDriver();
    g_view = view;
    return g_view;
}

void CaptureScene::bufferSwapReady() {
    picture = vltest::ReadPixels(0, 0, kWidth, kHeight);
    ++swaps;
}

void WindowSceneTest::SetUp() {
    std::string why;
    GLViewImpl* view = SharedView(&why);
    ASSERT_NE(view, nullptr) << why;
    Director::ClearAndReset();
    director = Director::getInstance();
    director->setOpenGLView(view);
    director->setProjection(Director::Projection::_2D);
    director->setClearColor(Color4F(0, 0, 0, 1));
    director->setFramesToDraw(-1);
    scene = new CaptureScene();
    scene->init();
    director->runWithScene(scene);
    // A new Director leaves its first frame undrawn; the scene enters in it.
    director->mainLoop();
}

void WindowSceneTest::TearDown() {
    // The scene is null when SetUp stopped for want of a view, since TearDown runs even then.
    if (scene)
        scene->release();
    scene = nullptr;
    PoolManager::getInstance()->getCurrentPool()->clear();
    Director::ClearAndReset();
    director = nullptr;
}

bool WindowSceneTest::frame() {
    // With 3 swaps before the loop, 4 afterwards means drawn; still 3 means the Director skipped
    // the drawing.
    const int swaps = scene->swaps;
    director->mainLoop();
    return scene->swaps == swaps + 1;
}

Texture2D* WindowSceneTest::texture(int w, int h, const std::vector<uint8_t>& rgba) {
    auto* made = new (std::nothrow) Texture2D();
    if (made == nullptr)
        return nullptr;
    // Handing the texture to the pool before the upload means the failure path below needs no
    // cleanup.
    made->autorelease();
    if (!made->initWithData(rgba.data(), static_cast<ssize_t>(rgba.size()), Texture2D::PixelFormat::RGBA8888, w, h,
                            Size(static_cast<float>(w), static_cast<float>(h))))
        return nullptr;
    return made;
}

Texture2D* WindowSceneTest::solid(int w, int h, vltest::Rgba colour) {
    // The cast makes the whole product size_t, so large sizes do not overflow int. A 2 x 1 texture
    // gets 8 bytes, filled from offsets 0 and 4.
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = colour.r;
        rgba[i + 1] = colour.g;
        rgba[i + 2] = colour.b;
        rgba[i + 3] = colour.a;
    }
    return texture(w, h, rgba);
}

void WindowSceneTest::save(const std::string& name) const {
    if (const char* dir = std::getenv("VL_SAVE_PICTURES"))
        vltest::SavePNG(scene->picture, std::string(dir) + "/" + name + ".png");
}

// Both ends are inclusive, so a full row is 0 to kWidth - 1. Rows go upward from y0, which makes
// the first miss the leftmost one in the lowest failing row. The increment happens only for a
// miss, and `first` is tested last, so a null `first` still counts correctly; without a miss it is
// left untouched.
int CountOff(const vltest::PixelBlock& block, int x0, int y0, int x1, int y1, vltest::Rgba colour, int tolerance,
             vltest::Rgba* first) {
    int off = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (!vltest::Near(block.at(x, y), colour, tolerance) && off++ == 0 && first)
                *first = block.at(x, y);
    return off;
}

} // namespace windowscene
