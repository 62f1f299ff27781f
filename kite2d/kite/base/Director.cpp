/*
 * Runs the engine's frame loop and owns the services it needs. mainLoop() either carries out a
 * pending purge or restart or runs one frame in drawScene(), which measures time, updates the
 * scheduler, swaps in a waiting scene and renders. The scene calls work on a stack and only note
 * the next scene, which setNextScene() takes over during a frame; end() and restart() likewise
 * only set flags. reset() is the teardown shared by purge, restart and destructor. The matrix
 * stacks, which setProjection() fills, feed drawing and the coordinate conversions.
 */
#include "kite/base/Director.h"

#include "kite/2d/Scene.h"
#include "kite/2d/TransitionScene.h"
#include "kite/base/AsyncTaskPool.h"
#include "kite/base/AutoreleasePool.h"
#include "kite/base/Color.h"
#include "kite/base/Log.h"
#include "kite/base/Scheduler.h"
#include "kite/math/Vec3.h"
#include "kite/math/Vec4.h"

#include <cmath>
#include <limits>

namespace kite2d {

namespace {
// Initial capacity only; the scene stack grows past it when needed.
constexpr size_t kReservedScenes = 15;
// GL blend factors (the renderer's GL enum values).
constexpr uint32_t kGL_ZERO = 0;
constexpr uint32_t kGL_ONE = 1;
constexpr uint32_t kGL_ONE_MINUS_SRC_ALPHA = 0x0303;
// Texture2D::PixelFormat values.
constexpr int kPixelFormatRGBA8888 = 2;
constexpr int kPixelFormatRGBA4444 = 8;
constexpr int kPixelFormatRGB5A1 = 9;
} // namespace

const char* Director::EVENT_BEFORE_SET_NEXT_SCENE = "director_before_set_next_scene";
const char* Director::EVENT_AFTER_SET_NEXT_SCENE = "director_after_set_next_scene";
const char* Director::EVENT_AFTER_DRAW = "director_after_draw";
const char* Director::EVENT_AFTER_VISIT = "director_after_visit";
const char* Director::EVENT_BEFORE_UPDATE = "director_before_update";
const char* Director::EVENT_AFTER_UPDATE = "director_after_update";
const char* Director::EVENT_PROJECTION_CHANGED = "director_projection_changed";
const char* Director::EVENT_RESET = "director_reset";

Director* Director::s_SharedDirector = nullptr;
// Set by the destructor. From then on getInstance() returns null instead of building a second
// Director, until ClearAndReset() lifts the ban.
bool Director::s_isDestroyed = false;
// The running average of calculateMPF(), static and therefore carried over from one Director to
// the next.
float Director::s_prevSecondsPerFrame = 0.0f;

// The pointer is stored before init() runs, so code called from init() that asks for the instance
// gets this one instead of starting another creation.
Director* Director::getInstance() {
    if (s_SharedDirector == nullptr && !s_isDestroyed) {
        s_SharedDirector = new Director();
        s_SharedDirector->init();
    }
    return s_SharedDirector;
}

// Deletes the instance whatever its reference count. The destructor sets s_isDestroyed, so the
// flag can only be cleared after the delete; the next getInstance() then builds a fresh Director.
void Director::ClearAndReset() {
    delete s_SharedDirector;
    s_SharedDirector = nullptr;
    s_isDestroyed = false;
}

// Reads the static pointer rather than calling getInstance(), so that asking for the queue never
// creates a Director. The result is null before creation and after destruction.
KiteTaskQueueHandle kiteQueueOfCurrentDirector() {
    Director* director = Director::s_SharedDirector;
    if (director == nullptr || director->getScheduler() == nullptr)
        return nullptr;
    return director->getScheduler()->getKiteThreadQueue();
}

Director::Director() : _services(&directorServices()) {}

bool Director::init() {
    setDefaultValues();
    _runningScene = nullptr;
    _nextScene = nullptr;
    _notificationNode = nullptr;
    _scenesStack.reserve(kReservedScenes);
    _frameRate = 0.0f;
    _totalFrames = 0;
    _lastUpdate = _services->now();
    _secondsPerFrame = 1.0f;
    _paused = false;
    _purgeDirectorInNextLoop = false;
    _restartDirectorInNextLoop = false;
    _invalid = false;
    // A zero size makes setProjection() return early until setOpenGLView() supplies a real one.
    _winSizeInPoints = Size::ZERO;
    _openGLView = nullptr;
    _contentScaleFactor = 1.0f;

    _console = _services->newConsole();
    _scheduler = new Scheduler();
    _actionManager = _services->newActionManager();
    // The scheduler drives the actions from here on. reset() unschedules everything, so
    // restartDirector() has to repeat this registration.
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);
    _eventDispatcher = _services->newEventDispatcher();
    initTextureCache();
    initMatrixStack();
    _renderer = _services->newRenderer();
    _renderer->initializeRenderState();
    return true;
}

void Director::setDefaultValues() {
    const DirectorConfiguration& config = _services->configuration();

    // The configuration holds frames per second, the loop works with seconds per frame: 60 becomes
    // about 0.0167.
    const float fps = config.getValue("kite2d.fps", Value(60)).asFloat();
    _oldAnimationInterval = _animationInterval = 1.0f / fps;

    _displayStats = config.getValue("kite2d.display_fps", Value(false)).asBool();

    // An unknown name matches no branch and leaves _projection as it was. The value is only stored
    // here; the matrices are built once a view is set.
    const std::string projection = config.getValue("kite2d.gl.projection", Value("3d")).asString();
    if (projection == "3d")
        _projection = Projection::_3D;
    else if (projection == "2d")
        _projection = Projection::_2D;
    else if (projection == "custom")
        _projection = Projection::CUSTOM;

    const std::string pixelFormat =
        config.getValue("kite2d.texture.pixel_format_for_png", Value("rgba8888")).asString();
    if (pixelFormat == "rgba8888")
        _services->subsystems().setDefaultAlphaPixelFormat(kPixelFormatRGBA8888);
    else if (pixelFormat == "rgba4444")
        _services->subsystems().setDefaultAlphaPixelFormat(kPixelFormatRGBA4444);
    else if (pixelFormat == "rgba5551")
        _services->subsystems().setDefaultAlphaPixelFormat(kPixelFormatRGB5A1);

    _services->subsystems().setPVRImagesHavePremultipliedAlpha(
        config.getValue("kite2d.texture.pvrv2_has_alpha_premultiplied", Value(false)).asBool());
}

// ---- services

void Director::setScheduler(Scheduler* scheduler) {
    // The early return and the order below keep reference counts right: the new object is retained
    // before the old one is released. The setters for the action manager and the event dispatcher
    // follow the same pattern.
    if (scheduler == _scheduler)
        return;
    if (scheduler != nullptr)
        scheduler->retain();
    if (_scheduler != nullptr)
        _scheduler->release();
    _scheduler = scheduler;
}

void Director::setActionManager(DirectorActionManager* actionManager) {
    if (actionManager == _actionManager)
        return;
    if (actionManager != nullptr)
        actionManager->retain();
    if (_actionManager != nullptr)
        _actionManager->release();
    _actionManager = actionManager;
}

void Director::setEventDispatcher(DirectorEventDispatcher* dispatcher) {
    if (dispatcher == _eventDispatcher)
        return;
    if (dispatcher != nullptr)
        dispatcher->retain();
    if (_eventDispatcher != nullptr)
        _eventDispatcher->release();
    _eventDispatcher = dispatcher;
}

// Overwrites the pointer without releasing a previous cache, so destroyTextureCache() must have
// run before a second call, as reset() sees to for restartDirector().
void Director::initTextureCache() { _textureCache = _services->newTextureCache(); }

void Director::destroyTextureCache() {
    // reset() runs twice when a purge ends in the destructor; the second pass finds null here and
    // does nothing.
    if (_textureCache == nullptr)
        return;
    _textureCache->waitForQuit();
    _textureCache->release();
    _textureCache = nullptr;
}

void Director::setOpenGLView(DirectorView* view) {
    if (view == _openGLView)
        return;
    _services->configuration().gatherGPUInfo();
    if (view != nullptr)
        view->retain();
    if (_openGLView != nullptr)
        _openGLView->release();
    _openGLView = view;
    if (_openGLView == nullptr)
        return;
    // The size has to be known before setGLDefaultValues(), which reapplies the stored projection;
    // with a zero size setProjection() would do nothing.
    _winSizeInPoints = _openGLView->getDesignResolutionSize();
    _isStatusLabelUpdated = true;
    setGLDefaultValues();
    _renderer->initGLView();
    // Events are not dispatched before a view exists.
    _eventDispatcher->setEnabled(true);
    _renderer->attachDefaultFrameBuffer(_openGLView->getGLView());
}

void Director::setGLDefaultValues() {
    setAlphaBlending(true);
    setDepthTest(false);
    setProjection(_projection);
}

// With blending on, the result is source + destination * (1 - source alpha), which expects colours
// already multiplied by their alpha. Source 0.5 with alpha 0.5 over destination 1.0 gives 0.5 +
// 0.5 = 1.0. Switched off, the source simply replaces the destination.
void Director::setAlphaBlending(bool on) {
    if (on)
        _renderer->setBlendFunc(kGL_ONE, kGL_ONE_MINUS_SRC_ALPHA);
    else
        _renderer->setBlendFunc(kGL_ONE, kGL_ZERO);
}

void Director::setDepthTest(bool on) { _renderer->setDepthTest(on); }

void Director::setClearColor(const Color4F& clearColor) { _renderer->setClearColor(clearColor); }

void Director::purgeCachedData() {
    DirectorSubsystems& subsystems = _services->subsystems();
    subsystems.purgeFontCaches();
    if (_openGLView != nullptr) {
        subsystems.removeUnusedSpriteFrames();
        if (_textureCache != nullptr) {
            _textureCache->removeUnusedTextures();
            log("%s\n", _textureCache->getCachedTextureInfo().c_str());
        }
    }
    subsystems.purgeFileCaches();
}

void Director::setContentScaleFactor(float scaleFactor) {
    if (scaleFactor == _contentScaleFactor)
        return;
    _contentScaleFactor = scaleFactor;
    _isStatusLabelUpdated = true;
}

// The notification node is not on the scene stack, so this method itself sends it the enter, exit
// and cleanup calls that scenes get from setNextScene(). Passing null only takes the current node
// out.
void Director::setNotificationNode(Node* node) {
    if (_notificationNode != nullptr) {
        _notificationNode->onExitTransitionDidStart();
        _notificationNode->onExit();
        _notificationNode->cleanup();
        _notificationNode->release();
    }
    _notificationNode = node;
    if (node == nullptr)
        return;
    _notificationNode->onEnter();
    _notificationNode->onEnterTransitionDidFinish();
    _notificationNode->retain();
}

// ---- sizes and coordinates

Size Director::getWinSizeInPixels() const {
    return Size(_winSizeInPoints.width * _contentScaleFactor, _winSizeInPoints.height * _contentScaleFactor);
}

Size Director::getVisibleSize() const { return _openGLView ? _openGLView->getVisibleSize() : Size::ZERO; }

Vec2 Director::getVisibleOrigin() const { return _openGLView ? _openGLView->getVisibleOrigin() : Vec2::ZERO; }

// Eye distance at which the plane z = 0 just about fills the 60 degree view of the 3D projection.
// For a height of 640 it is about 553.4, and 2 * 553.4 * tan(30 degrees) shows about 639 points.
float Director::getZEye() const { return _winSizeInPoints.height / 1.1566f; }

// Undoes the projection: the UI point, with y growing downwards, is mapped to clip space from -1
// to 1 and sent through the inverse matrix. At a width of 480, x = 240 becomes 0; y = 0 becomes 1,
// the top edge. A view must be set.
Vec2 Director::convertToGL(const Vec2& point) {
    Mat4 transform;
    Mat4::multiply(getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION),
                   getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), &transform);
    // The clip depth of the plane z = 0.
    const float zClip = transform.m[14] / transform.m[15];
    const Size glSize = _openGLView->getDesignResolutionSize();
    Vec4 clipCoord(2.0f * point.x / glSize.width - 1.0f, 1.0f - 2.0f * point.y / glSize.height, zClip, 1.0f);
    Mat4 inverse = transform.getInversed();
    Vec4 glCoord;
    inverse.transformVector(clipCoord, &glCoord);
    // Under a perspective matrix the transformed w is generally not 1, so x and y are only valid
    // after dividing by it.
    const float factor = 1.0f / glCoord.w;
    return Vec2(glCoord.x * factor, glCoord.y * factor);
}

// The forward counterpart of convertToGL() for a point on the plane z = 0; it also needs a view.
// After the division by w, clip (0, 0) lands in the middle of the design resolution and clip y = 1
// lands on UI y = 0.
Vec2 Director::convertToUI(const Vec2& point) {
    Mat4 transform;
    Mat4::multiply(getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION),
                   getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), &transform);
    Vec4 clipCoord;
    transform.transformVector(Vec4(point.x, point.y, 0.0f, 1.0f), &clipCoord);
    const float factor = 1.0f / clipCoord.w;
    clipCoord.x *= factor;
    clipCoord.y *= factor;
    const Size glSize = _openGLView->getDesignResolutionSize();
    return Vec2(glSize.width * (clipCoord.x * 0.5f + 0.5f), glSize.height * (-clipCoord.y * 0.5f + 0.5f));
}

// ---- projection

void Director::setProjection(Projection projection) {
    const Size size = _winSizeInPoints;
    // Without a size the call has no effect at all: the requested projection is not stored and no
    // event goes out.
    if (size.width == 0.0f || size.height == 0.0f)
        return;
    if (_openGLView != nullptr)
        _openGLView->setViewPortInPoints(0, 0, size.width, size.height);

    switch (projection) {
    case Projection::_2D: {
        Mat4 orthographic;
        // One unit equals one point, with the origin in the lower left corner and room for depths
        // from -1024 to 1024.
        Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -1024, 1024, &orthographic);
        loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, orthographic);
        loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        break;
    }
    case Projection::_3D: {
        const float zeye = getZEye();
        Mat4 perspective, lookAt, combined;
        // The far plane lies half a screen height behind z = 0. With height 640 the eye is at
        // about 553.4 and the far distance is about 873.4, so content is visible from z = -320 up
        // to about 543.4, where the near distance of 10 cuts it off.
        Mat4::createPerspective(60, size.width / size.height, 10, zeye + size.height / 2, &perspective);
        const Vec3 eye(size.width / 2, size.height / 2, zeye), center(size.width / 2, size.height / 2, 0.0f),
            up(0.0f, 1.0f, 0.0f);
        Mat4::createLookAt(eye, center, up, &lookAt);
        // The camera transform is folded into the projection matrix, which lets the model-view
        // stack start from identity.
        Mat4::multiply(perspective, lookAt, &combined);
        loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, combined);
        loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        break;
    }
    // The matrices stay as they are. The projection is still recorded and the event below still
    // sent, so a listener can load its own matrix.
    case Projection::CUSTOM: break;
    }
    _projection = projection;
    _renderer->setProjectionMatrixDirty();
    dispatch(EVENT_PROJECTION_CHANGED, this);
}

void Director::setViewport() {
    if (_openGLView != nullptr)
        _openGLView->setViewPortInPoints(0, 0, _winSizeInPoints.width, _winSizeInPoints.height);
}

// ---- matrix stacks

void Director::initMatrixStack() {
    // std::stack has no clear(), hence the popping. Afterwards each stack holds one identity
    // matrix; the load, multiply and push methods use top() unchecked and rely on at least one
    // entry being there.
    while (!_modelViewMatrixStack.empty())
        _modelViewMatrixStack.pop();
    _projectionMatrixStackList.clear();
    while (!_textureMatrixStack.empty())
        _textureMatrixStack.pop();
    _modelViewMatrixStack.push(Mat4::IDENTITY);
    std::stack<Mat4> projectionStack;
    projectionStack.push(Mat4::IDENTITY);
    _projectionMatrixStackList.push_back(projectionStack);
    _textureMatrixStack.push(Mat4::IDENTITY);
}

void Director::resetMatrixStack() { initMatrixStack(); }

// The matrix methods that take a stack type use projection stack 0, so stackCount must be at least
// 1 before they are called again.
void Director::initProjectionMatrixStack(size_t stackCount) {
    _projectionMatrixStackList.clear();
    std::stack<Mat4> projectionStack;
    projectionStack.push(Mat4::IDENTITY);
    for (size_t i = 0; i < stackCount; ++i)
        _projectionMatrixStackList.push_back(projectionStack);
}

// Duplicates the top matrix, so that later loads and multiplications touch only the copy and
// popMatrix() brings the former state back.
void Director::pushMatrix(MATRIX_STACK_TYPE type) {
    switch (type) {
    case MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW: _modelViewMatrixStack.push(_modelViewMatrixStack.top()); break;
    case MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION: pushProjectionMatrix(0); break;
    case MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE: _textureMatrixStack.push(_textureMatrixStack.top()); break;
    }
}

// Must be paired with an earlier push: popping the last entry leaves top() undefined for the next
// user of that stack.
void Director::popMatrix(MATRIX_STACK_TYPE type) {
    switch (type) {
    case MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW: _modelViewMatrixStack.pop(); break;
    case MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION: popProjectionMatrix(0); break;
    case MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE: _textureMatrixStack.pop(); break;
    }
}

void Director::loadIdentityMatrix(MATRIX_STACK_TYPE type) { loadMatrix(type, Mat4::IDENTITY); }

void Director::loadMatrix(MATRIX_STACK_TYPE type, const Mat4& mat) {
    switch (type) {
    case MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW: _modelViewMatrixStack.top() = mat; break;
    case MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION: loadProjectionMatrix(mat, 0); break;
    case MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE: _textureMatrixStack.top() = mat; break;
    }
}

void Director::multiplyMatrix(MATRIX_STACK_TYPE type, const Mat4& mat) {
    switch (type) {
    case MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW: _modelViewMatrixStack.top().multiply(mat); break;
    case MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION: multiplyProjectionMatrix(mat, 0); break;
    case MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE: _textureMatrixStack.top().multiply(mat); break;
    }
}

// Returns a reference to the live top entry, not a snapshot: a later load or multiplication shows
// through it, and a pop ends its life. Copy the matrix to keep it.
const Mat4& Director::getMatrix(MATRIX_STACK_TYPE type) const {
    switch (type) {
    case MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION: return getProjectionMatrix(0);
    case MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE: return _textureMatrixStack.top();
    case MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW: break;
    }
    return _modelViewMatrixStack.top();
}

// The index is not checked in these methods; it must be below the number of stacks set up by
// initProjectionMatrixStack() or initMatrixStack().
void Director::pushProjectionMatrix(size_t index) {
    _projectionMatrixStackList[index].push(_projectionMatrixStackList[index].top());
}

void Director::popProjectionMatrix(size_t index) { _projectionMatrixStackList[index].pop(); }

void Director::loadProjectionIdentityMatrix(size_t index) { _projectionMatrixStackList[index].top() = Mat4::IDENTITY; }

void Director::loadProjectionMatrix(const Mat4& mat, size_t index) { _projectionMatrixStackList[index].top() = mat; }

void Director::multiplyProjectionMatrix(const Mat4& mat, size_t index) {
    _projectionMatrixStackList[index].top().multiply(mat);
}

const Mat4& Director::getProjectionMatrix(size_t index) const { return _projectionMatrixStackList[index].top(); }

// ---- scenes

void Director::runWithScene(Scene* scene) {
    // The scene is only queued here; it is entered when a later drawScene() reaches
    // setNextScene().
    pushScene(scene);
    startAnimation(SetIntervalReason::BY_ENGINE);
}

void Director::pushScene(Scene* scene) {
    // The scene being covered stays on the stack and can come back, so it will get its exit calls
    // but no cleanup.
    _sendCleanupToScene = false;
    scene->retain();
    _scenesStack.push_back(scene);
    _nextScene = scene;
}

void Director::replaceScene(Scene* scene) {
    if (_runningScene == nullptr) {
        runWithScene(scene);
        return;
    }
    if (scene == _nextScene)
        return;
    // A scene still waiting to be swapped in is dropped in favour of the new one, so it gets its
    // cleanup here; setNextScene() will never see it.
    if (_nextScene != nullptr) {
        if (_nextScene->isRunning())
            _nextScene->onExit();
        _nextScene->cleanup();
        _nextScene = nullptr;
    }
    _sendCleanupToScene = true;
    // Retaining first keeps the count above zero even if the new scene is already the top one. A
    // replaced scene that is still running survives its release, because _runningScene holds a
    // separate reference.
    scene->retain();
    Scene* replaced = _scenesStack.back();
    _scenesStack.back() = scene;
    replaced->release();
    _nextScene = scene;
}

// The stack must not be empty. The popped scene stays alive through _runningScene if it is the
// running one, and setNextScene() later exits and cleans it up. Popping the last scene ends the
// Director instead.
void Director::popScene() {
    Scene* top = _scenesStack.back();
    _scenesStack.pop_back();
    top->release();
    if (_scenesStack.empty()) {
        end();
        return;
    }
    _sendCleanupToScene = true;
    _nextScene = _scenesStack.back();
}

void Director::popToRootScene() { popToSceneStackLevel(1); }

// Keeps the lowest `level` scenes. With A, B, C, D stacked, D running and level 2, D is only taken
// off the stack, C is cleaned up and released here, and B becomes the next scene. Level 0 ends the
// Director; a negative level or one not below the stack size changes nothing.
void Director::popToSceneStackLevel(int level) {
    if (level == 0) {
        end();
        return;
    }
    if (level < 0 || static_cast<size_t>(level) >= _scenesStack.size())
        return;
    // The running scene gets no exit or cleanup here, since setNextScene() does both when it swaps
    // the scene out; doing it here too would send the calls twice.
    if (_scenesStack.back() == _runningScene) {
        _scenesStack.back()->release();
        _scenesStack.pop_back();
    }
    while (_scenesStack.size() > static_cast<size_t>(level)) {
        Scene* current = _scenesStack.back();
        if (current->isRunning())
            current->onExit();
        current->cleanup();
        _scenesStack.pop_back();
        current->release();
    }
    _nextScene = _scenesStack.back();
    _sendCleanupToScene = true;
}

// Needs a non-null _nextScene, which drawScene() checks. The outgoing scene is fully exited before
// the new one is entered, and is cleaned up only after a replace or pop, not after a push.
void Director::setNextScene() {
    dispatch(EVENT_BEFORE_SET_NEXT_SCENE, this);
    const bool runningIsTransition = dynamic_cast<TransitionScene*>(_runningScene) != nullptr;
    const bool nextIsTransition = dynamic_cast<TransitionScene*>(_nextScene) != nullptr;

    // A transition that comes in takes care of the outgoing scene itself.
    if (!nextIsTransition && _runningScene != nullptr) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        if (_sendCleanupToScene)
            _runningScene->cleanup();
    }
    // Gives back the reference taken when this scene became the running one. It is separate from
    // the stack's reference, so a scene may leave the stack while it is still on screen.
    if (_runningScene != nullptr)
        _runningScene->release();
    _runningScene = _nextScene;
    _nextScene->retain();
    _nextScene = nullptr;

    // After a transition the new scene has been entered by it.
    if (!runningIsTransition && _runningScene != nullptr) {
        _runningScene->onEnter();
        _runningScene->onEnterTransitionDidFinish();
    }
    dispatch(EVENT_AFTER_SET_NEXT_SCENE, this);
}

// ---- animation

void Director::startAnimation(SetIntervalReason reason) {
    // Restarts the time base and records the calling thread as the kite thread.
    // setAnimationInterval() also comes through here, so a change of interval gives one frame with
    // a zero delta.
    _lastUpdate = _services->now();
    _invalid = false;
    _kiteThreadId = std::this_thread::get_id();
    _services->subsystems().setAnimationInterval(_animationInterval, reason);
    // The time spent stopped is no frame time.
    _nextDeltaTimeZero = true;
}

// Only sets a flag: mainLoop() stops drawing but still tests for a pending purge or restart first,
// so both work while stopped.
void Director::stopAnimation() { _invalid = true; }

void Director::setAnimationInterval(float interval, SetIntervalReason reason) {
    _animationInterval = interval;
    // While stopped, the interval is just stored; the next startAnimation() applies it.
    if (!_invalid) {
        stopAnimation();
        startAnimation(reason);
    }
}

void Director::pause() {
    // A second pause must not get past this point, or it would save the slow 0.25 second interval
    // as the one to restore. While paused, drawScene() still renders at that pace but leaves out
    // the scheduler update.
    if (_paused)
        return;
    _oldAnimationInterval = _animationInterval;
    // Slow the loop while paused.
    setAnimationInterval(1.0f / 4.0f, SetIntervalReason::BY_DIRECTOR_PAUSE);
    _paused = true;
}

void Director::resume() {
    if (!_paused)
        return;
    setAnimationInterval(_oldAnimationInterval, SetIntervalReason::BY_ENGINE);
    _paused = false;
    _deltaTime = 0.0f;
    _nextDeltaTimeZero = true;
}

// Deferred to the next mainLoop(), because the call may come from a scene or callback inside the
// current frame, which still uses the Director.
void Director::end() { _purgeDirectorInNextLoop = true; }

void Director::restart() { _restartDirectorInNextLoop = true; }

void Director::reset() {
    if (_runningScene != nullptr) {
        _runningScene->onExit();
        _runningScene->cleanup();
        _runningScene->release();
    }
    _runningScene = nullptr;
    _nextScene = nullptr;

    // Sent before the listeners are removed below; otherwise nobody would receive it.
    dispatch(EVENT_RESET, nullptr);

    _scheduler->unscheduleAll();
    _eventDispatcher->removeAllEventListeners();

    if (_notificationNode != nullptr) {
        _notificationNode->onExit();
        _notificationNode->cleanup();
        _notificationNode->release();
    }
    _notificationNode = nullptr;

    // Drops the stack's own references. The running scene's extra reference was already released
    // above.
    for (Scene* scene : _scenesStack)
        scene->release();
    _scenesStack.clear();
    stopAnimation();

    DirectorSubsystems& subsystems = _services->subsystems();
    subsystems.purgeFontCaches();
    subsystems.shutdownSceneGraphCaches();
    _renderer->destroyProgramCaches();
    // The texture cache's loader thread reads files through FileUtils: it is
    // stopped (and the cache gone) before FileUtils goes.
    destroyTextureCache();
    subsystems.destroyFileUtils();
    AsyncTaskPool::destroyInstance();
    subsystems.destroyUserDefault();
    _renderer->invalidateStateCache();
    _renderer->finalizeRenderState();
}

void Director::purgeDirector() {
    reset();
    if (_openGLView != nullptr) {
        _openGLView->end();
        _openGLView->release();
        _openGLView = nullptr;
    }
    // Nothing may touch a member after this line. The view pointer is already null, so the
    // destructor does not release the view again.
    release(); // the instance's own reference: destroys it
}

// Rebuilds what reset() tore down: render state, texture cache, the action manager's registration
// and the running loop. The scene stack stays empty, so a scene has to be run again afterwards.
void Director::restartDirector() {
    reset();
    _renderer->initializeRenderState();
    initTextureCache();
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);
    PoolManager::getInstance()->getCurrentPool()->clear();
    startAnimation(SetIntervalReason::BY_ENGINE);
}

Director::~Director() {
    s_isDestroyed = true;
    // Comes first because it still uses the scheduler, event dispatcher and renderer that are
    // released or deleted below.
    reset();
    if (_scheduler != nullptr)
        _scheduler->release();
    if (_actionManager != nullptr)
        _actionManager->release();
    _renderer->releaseDefaultFrameBuffer();
    // Still held when the Director is deleted without a purge (ClearAndReset).
    if (_openGLView != nullptr) {
        _openGLView->release();
        _openGLView = nullptr;
    }
    delete _renderer;
    delete _console;
    if (_eventDispatcher != nullptr)
        _eventDispatcher->release();
    _services->configuration().destroyInstance();
    // Until here getInstance still answers with this dying Director.
    s_SharedDirector = nullptr;
}

// ---- frame loop

void Director::mainLoop() {
    // A purge wins over a restart when both are pending. Each flag is cleared before the work;
    // after purgeDirector() the object is gone and could not be written to.
    if (_purgeDirectorInNextLoop) {
        _purgeDirectorInNextLoop = false;
        purgeDirector();
    } else if (_restartDirectorInNextLoop) {
        _restartDirectorInNextLoop = false;
        restartDirector();
    } else if (!_invalid) {
        drawScene();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

void Director::drawScene() {
    // The whole frame follows the value the previous frame left.
    const bool drawn = _drawThisFrame != 0;

    if (_runningScene != nullptr) {
        // Pacing: the main scene waits here for its wake-up time.
        _runningScene->DoLoopPause();
        if (_runningScene != nullptr)
            _runningScene->directorDrawBegin();
    }
    // Measured after the pacing wait, so the wait counts towards this frame's delta.
    calculateDeltaTime();

    if (_openGLView != nullptr)
        _openGLView->pollEvents();

    if (!_paused) {
        dispatch(EVENT_BEFORE_UPDATE, this);
        _scheduler->update(_deltaTime);
        dispatch(EVENT_AFTER_UPDATE, this);
    }

    if (drawn) {
        _renderer->clear();
        _renderer->clearAllFrameBuffers();
    } else if (!_paused) {
        // Frames that are not drawn work the whole kite-thread queue off.
        _scheduler->doKiteThreadTasks();
    }

    // Swapping after the update lets a scene requested by a callback in this frame appear in the
    // same frame, and no scene is replaced in the middle of its visit.
    if (_nextScene != nullptr)
        setNextScene();

    // The matching pop further down tests the same constant, so a call to setFramesToDraw() during
    // the frame cannot unbalance the stack.
    if (drawn)
        pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);

    if (_runningScene != nullptr) {
        _renderer->resetDrawCounters();
        if (_openGLView != nullptr)
            _openGLView->renderScene(_runningScene, _renderer->getRenderer());
        dispatch(EVENT_AFTER_VISIT, this);
    }

    if (_notificationNode != nullptr)
        _notificationNode->visit(_renderer->getRenderer(), Mat4::IDENTITY, 0);

    updateFrameRate();

    if (_runningScene != nullptr)
        _renderer->render();

    dispatch(EVENT_AFTER_DRAW, this);

    if (drawn)
        popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);

    _totalFrames++;

    if (_openGLView != nullptr && drawn) {
        if (_runningScene != nullptr)
            _runningScene->bufferSwapReady();
        _openGLView->swapBuffers();
        if (_runningScene != nullptr)
            _runningScene->bufferHasSwapped();
    }

    if (_displayStats)
        calculateMPF();

    // After setFramesToDraw(2) the current frame keeps its old setting, the next two are drawn
    // (the count goes 2, 1, 0) and then drawing stops. -1 is never counted down and draws without
    // end; 0 stops drawing from the next frame.
    _drawThisFrame = _framesToDraw;
    if (_framesToDraw != 0 && _framesToDraw != -1)
        _framesToDraw--;
}

bool Director::setFramesToDraw(int framesToDraw) {
    // Below -1 the end-of-frame count-down would run on towards overflow.
    if (framesToDraw < -1) {
        log("Director::setFramesToDraw: %d refused (-1, 0 or a positive count)", framesToDraw);
        return false;
    }
    _framesToDraw = framesToDraw;
    return true;
}

// Runs a single queued task, unlike doSchedulerTasks(), which works through the queue. Both leave
// the tasks waiting while paused.
bool Director::doSchedulerTask() {
    if (_paused)
        return false;
    return _scheduler->doKiteThreadTask();
}

void Director::doSchedulerTasks() {
    if (!_paused)
        _scheduler->doKiteThreadTasks();
}

double Director::microsecondsBetween(std::chrono::steady_clock::time_point from,
                                     std::chrono::steady_clock::time_point to) {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(to - from).count());
}

void Director::calculateDeltaTime() {
    const auto now = _services->now();
    // The first frame after a start or resume gets 0, so time spent stopped does not reach the
    // timers. Otherwise 16667 microseconds become 0.016667 seconds, and a clock reading that went
    // backwards counts as 0.
    if (_nextDeltaTimeZero) {
        _nextDeltaTimeZero = false;
        _deltaTime = 0.0f;
    } else {
        // No upper clamp: a stall gives a long frame (the scheduler caps the
        // timers' catch-up).
        _deltaTime = static_cast<float>(microsecondsBetween(_lastUpdate, now) / 1000000.0);
        if (_deltaTime < 0.0f)
            _deltaTime = 0.0f;
    }
    _lastUpdate = now;
}

void Director::updateFrameRate() {
    // A zero delta, as in the first frame after a start, gives infinity instead of a division by
    // zero.
    _frameRate = _deltaTime > 0.0f ? 1.0f / _deltaTime : std::numeric_limits<float>::infinity();
}

void Director::calculateMPF() {
    const auto now = _services->now();
    _secondsPerFrame =
        0.1f * static_cast<float>(microsecondsBetween(_lastUpdate, now) / 1000000.0) + 0.9f * s_prevSecondsPerFrame;
    s_prevSecondsPerFrame = _secondsPerFrame;
}

void Director::dispatch(const char* eventName, void* userData) {
    _eventDispatcher->dispatchCustomEvent(eventName, userData);
}

} // namespace kite2d
