#pragma once
// kite2d::Director: the one frame owner. It runs the engine one frame at a
// time (mainLoop, called by the application's loop), owns the scheduler and
// the collaborators reached through DirectorServices (renderer, action
// manager, event dispatcher, texture cache, console), holds the GL view, the
// running scene and the scene stack, keeps the model-view, projection and
// texture matrix stacks and sets the projection from the design size.
//
// Drawing follows the frames-to-draw count: 0 (the start) draws nothing, -1
// draws every frame, n > 0 draws the next n frames. A value set during one
// frame is copied into the draw flag at the end of that frame, so it governs
// the frames after it. A frame that is not drawn still polls events, updates
// the scheduler, switches scenes, visits the scene and runs the whole
// kite-thread task queue; it does not clear, push or pop the model-view
// matrix or swap buffers.
//
// getInstance() makes and initialises the Director on first use; end()
// purges it in the next mainLoop, after which getInstance() answers null
// until ClearAndReset(). Kite thread only; other threads reach the kite
// thread through the scheduler's task queue handle, never through here.

#include "kite/base/DirectorServices.h"
#include "kite/base/KiteThreadTaskQueue.h"
#include "kite/base/Ref.h"
#include "kite/base/SetIntervalReason.h"
#include "kite/math/Mat4.h"
#include "kite/math/Size.h"
#include "kite/math/Vec2.h"

#include <chrono>
#include <cstdint>
#include <stack>
#include <thread>
#include <vector>

namespace kite2d {

class Scheduler;
class Scene;
class Node;
struct Color4F;

enum class MATRIX_STACK_TYPE {
    MATRIX_STACK_MODELVIEW = 0,
    MATRIX_STACK_PROJECTION = 1, // projection stack 0
    MATRIX_STACK_TEXTURE = 2,
};

class Director : public Ref {
public:
    static const char* EVENT_BEFORE_SET_NEXT_SCENE; // "director_before_set_next_scene"
    static const char* EVENT_AFTER_SET_NEXT_SCENE; // "director_after_set_next_scene"
    static const char* EVENT_AFTER_DRAW; // "director_after_draw"
    static const char* EVENT_AFTER_VISIT; // "director_after_visit"
    static const char* EVENT_BEFORE_UPDATE; // "director_before_update"
    static const char* EVENT_AFTER_UPDATE; // "director_after_update"
    static const char* EVENT_PROJECTION_CHANGED; // "director_projection_changed"
    static const char* EVENT_RESET; // "director_reset"

    enum class Projection { _2D = 0, _3D = 1, CUSTOM = 2, DEFAULT = _3D };

    // The instance (made and initialised on the first call); null once the
    // Director has been destroyed, until ClearAndReset.
    static Director* getInstance();
    // Deletes the instance if any and allows a new one.
    static void ClearAndReset();

    ~Director() override;

    // ---- frame loop

    // A pending purge or restart, else one frame and the autorelease pool's
    // clear.
    void mainLoop();
    void drawScene();
    void calculateDeltaTime();
    float getDeltaTime() const { return _deltaTime; }
    void setNextDeltaTimeZero(bool nextDeltaTimeZero) { _nextDeltaTimeZero = nextDeltaTimeZero; }
    // One queued kite-thread task unless paused; true when more remain.
    bool doSchedulerTask();
    // The whole queue unless paused.
    void doSchedulerTasks();

    // -1 every frame, 0 none, n > 0 the next n frames. Anything below -1 is
    // refused (false, count unchanged).
    bool setFramesToDraw(int framesToDraw);
    int getFramesToDraw() const { return _framesToDraw; }
    // Whether the current frame is drawn.
    bool isDrawingFrame() const { return _drawThisFrame != 0; }

    void updateFrameRate();
    void calculateMPF();
    void showStats() {}
    float getFrameRate() const { return _frameRate; }
    float getSecondsPerFrame() const { return _secondsPerFrame; }
    uint32_t getTotalFrames() const { return _totalFrames; }
    bool isDisplayStats() const { return _displayStats; }
    void setDisplayStats(bool displayStats) { _displayStats = displayStats; }

    // ---- services

    Scheduler* getScheduler() const { return _scheduler; }
    void setScheduler(Scheduler* scheduler);
    ActionManager* getActionManager() const { return _actionManager->getActionManager(); }
    void setActionManager(DirectorActionManager* actionManager);
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher->getEventDispatcher(); }
    void setEventDispatcher(DirectorEventDispatcher* dispatcher);
    Renderer* getRenderer() const { return _renderer->getRenderer(); }
    TextureCache* getTextureCache() const { return _textureCache ? _textureCache->getTextureCache() : nullptr; }
    Console* getConsole() const { return _console->getConsole(); }
    void initTextureCache();
    void destroyTextureCache();

    // The GL view (retained).
    void setOpenGLView(DirectorView* view);
    GLView* getOpenGLView() const { return _openGLView ? _openGLView->getGLView() : nullptr; }
    DirectorView* getView() const { return _openGLView; }

    void setGLDefaultValues();
    void setAlphaBlending(bool on);
    void setDepthTest(bool on);
    void setClearColor(const Color4F& clearColor);
    void purgeCachedData();

    float getContentScaleFactor() const { return _contentScaleFactor; }
    void setContentScaleFactor(float scaleFactor);
    // The GL view calls it when its design resolution changes (no statistics
    // labels are drawn; the flag is kept for them).
    void setStatsLabelsNeedUpdate() { _isStatusLabelUpdated = true; }
    // The GL view sets the window size to its new design resolution (then
    // re-applies the projection through setProjection).
    void setWinSizeInPoints(const Size& size) { _winSizeInPoints = size; }
    void setNotificationNode(Node* node);
    Node* getNotificationNode() const { return _notificationNode; }

    // ---- sizes and coordinates (points)

    const Size& getWinSize() const { return _winSizeInPoints; }
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getZEye() const;
    // Between view coordinates (origin top left) and GL coordinates through
    // the current projection and model-view; need a view.
    Vec2 convertToGL(const Vec2& point);
    Vec2 convertToUI(const Vec2& point);

    // ---- projection

    // Nothing while the window size is zero (no view yet).
    void setProjection(Projection projection);
    Projection getProjection() const { return _projection; }
    void setViewport();

    // ---- matrix stacks

    void initMatrixStack();
    void resetMatrixStack();
    void initProjectionMatrixStack(size_t stackCount);
    size_t getProjectionMatrixStackSize() const { return _projectionMatrixStackList.size(); }
    void pushMatrix(MATRIX_STACK_TYPE type);
    void popMatrix(MATRIX_STACK_TYPE type);
    void loadIdentityMatrix(MATRIX_STACK_TYPE type);
    void loadMatrix(MATRIX_STACK_TYPE type, const Mat4& mat);
    void multiplyMatrix(MATRIX_STACK_TYPE type, const Mat4& mat);
    const Mat4& getMatrix(MATRIX_STACK_TYPE type) const;
    void pushProjectionMatrix(size_t index);
    void popProjectionMatrix(size_t index);
    void loadProjectionIdentityMatrix(size_t index);
    void loadProjectionMatrix(const Mat4& mat, size_t index);
    void multiplyProjectionMatrix(const Mat4& mat, size_t index);
    const Mat4& getProjectionMatrix(size_t index) const;

    // ---- scenes

    Scene* getRunningScene() const { return _runningScene; }
    bool isSendCleanupToScene() const { return _sendCleanupToScene; }
    // Scenes are retained on the stack; the top is (or becomes) the running one.
    void runWithScene(Scene* scene);
    void pushScene(Scene* scene);
    void replaceScene(Scene* scene);
    // Empties to an end() of the Director.
    void popScene();
    void popToRootScene();
    // Level 0 ends the Director; a level at or above the stack size does
    // nothing.
    void popToSceneStackLevel(int level);
    size_t getSceneStackSize() const { return _scenesStack.size(); }
    // Run by the frame when a next scene is set.
    void setNextScene();

    // ---- animation

    virtual void startAnimation(SetIntervalReason reason);
    void startAnimation() { startAnimation(SetIntervalReason::BY_ENGINE); }
    void stopAnimation();
    void setAnimationInterval(float interval) { setAnimationInterval(interval, SetIntervalReason::BY_GAME); }
    virtual void setAnimationInterval(float interval, SetIntervalReason reason);
    float getAnimationInterval() const { return _animationInterval; }
    // A paused Director runs no scheduler update and no task queue; it draws
    // as the count says.
    void pause();
    void resume();
    bool isPaused() const { return _paused; }
    bool isValid() const { return !_invalid; }
    std::thread::id getKiteThreadId() const { return _kiteThreadId; }
    // Purge / restart in the next mainLoop.
    void end();
    void restart();

protected:
    Director();
    bool init();
    void setDefaultValues();
    void reset();
    void purgeDirector();
    void restartDirector();

private:
    friend KiteTaskQueueHandle kiteQueueOfCurrentDirector();
    void dispatch(const char* eventName, void* userData);
    static double microsecondsBetween(std::chrono::steady_clock::time_point from,
                                      std::chrono::steady_clock::time_point to);

    static Director* s_SharedDirector;
    static bool s_isDestroyed;
    static float s_prevSecondsPerFrame;

    DirectorServices* _services;
    bool _purgeDirectorInNextLoop = false;
    bool _restartDirectorInNextLoop = false;
    std::stack<Mat4> _modelViewMatrixStack;
    std::vector<std::stack<Mat4>> _projectionMatrixStackList;
    std::stack<Mat4> _textureMatrixStack;
    Scheduler* _scheduler = nullptr;
    DirectorActionManager* _actionManager = nullptr;
    DirectorEventDispatcher* _eventDispatcher = nullptr;
    float _deltaTime = 0.0f;
    DirectorView* _openGLView = nullptr;
    DirectorTextureCache* _textureCache = nullptr;
    float _animationInterval = 1.0f;
    float _oldAnimationInterval = 1.0f;
    bool _displayStats = false;
    float _frameRate = 60.0f;
    bool _paused = false;
    int _drawThisFrame = 0;
    int _framesToDraw = 0;
    uint32_t _totalFrames = 0;
    float _secondsPerFrame = 1.0f;
    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr; // points into the stack, not retained of its own
    bool _sendCleanupToScene = false;
    std::vector<Scene*> _scenesStack;
    std::chrono::steady_clock::time_point _lastUpdate{};
    bool _nextDeltaTimeZero = false;
    // 3D unless the configuration names another kind: an unrecognised
    // setting keeps this.
    Projection _projection = Projection::_3D;
    Size _winSizeInPoints;
    float _contentScaleFactor = 1.0f;
    Node* _notificationNode = nullptr;
    DirectorRenderer* _renderer = nullptr;
    DirectorConsole* _console = nullptr;
    bool _isStatusLabelUpdated = true;
    std::thread::id _kiteThreadId;
    bool _invalid = true;
};

// The current Director's task-queue handle, or null when there is none;
// never makes a Director. Kite thread.
KiteTaskQueueHandle kiteQueueOfCurrentDirector();

} // namespace kite2d
