// Frame pacing of the main loop and the game picture: how long each Director
// frame waits, the upload of the newest decoded picture into the game
// texture, and the display-step times of the lag statistics. Kite thread,
// except newFrameAvailableCallback.

#include "app/scene/VorteluneScene.h"

#include "app/overlays/ConnectionStrengthIndicator.h"
#include "app/overlays/ControllerReadGate.h"
#include "app/overlays/TouchButtonManager.h"
#include "app/overlays/VirtualJoystick.h"
#include "app/overlays/VirtualKeyboardSprites.h"
#include "app/scene/NativeUIMetrics.h"

#include "kite/2d/Sprite.h"
#include "kite/base/Director.h"
#include "kite/platform/GLView.h"
#include "kite/renderer/Texture2D.h"
#include "kite/ui/EditBox.h"

#include "client/controller/PlatformController.h"
#include "client/native/NativeVN.h"
#include "log/QVLog.h"
#include "log/QVLogTopics.h"
#include "osa/OSAClock.h"

#include <cmath>
#include <string>

using VorteluneConnection::NativeFrameGeometry;
using VorteluneConnection::NativeVN;

namespace {

// Feeds decoded pictures into the game texture and times the main loop around them. A frame number
// runs through it: newFrameAvailable queues an upload, UploadGameFrame sets uploadedFrame once the
// texture holds the picture, and bufferHasSwapped copies that to displayedFrame, so while the two
// differ a picture still waits to be shown. redrawMode picks the uploader: a queued task in the
// free mode, DoLoopPause at its deadline in the tied mode; SetSwapInterval chooses by whether
// vsync is in force. nativeSession is used only under a read hold of nativeLock.
constexpr float kDefaultMonitorFPS = 60.0f;

// Deadlines on a wrapping 32-bit ms clock: reached when the difference, read
// as signed, is not negative.
bool reached(uint32_t now, uint32_t deadline) { return static_cast<int32_t>(now - deadline) >= 0; }

// False for NaN, infinity, zero and negative values, so a value that passes can be divided by.
bool usable(float value) { return std::isfinite(value) && value > 0.0f; }

} // namespace

// ---- pacing

float VorteluneScene::MonitorFPS() {
    // A missing director or view counts as rate 0, which the last line turns into the default; the
    // result is therefore finite and at least 1.
    kite2d::Director* director = kite2d::Director::getInstance();
    kite2d::GLView* view = director ? director->getOpenGLView() : nullptr;
    const float fps = view ? view->getMonitorFPS() : 0.0f;
    // Xvfb reports no refresh rate at all.
    return std::isfinite(fps) && fps >= 1.0f ? fps : kDefaultMonitorFPS;
}

// Length of one loop pause in whole milliseconds, the fraction cut off. At 60 Hz the long wait is
// 1000 / (60 / 1.5) = 25 ms and the short one 1000 / 60 = 16 ms. It is an upper limit: DoLoopPause
// stops waiting once a picture is ready to draw.
uint32_t VorteluneScene::FreeSwapWaitMs(int state, float monitorFps) {
    // The rate is a parameter, so it is checked here too: 0 or NaN would give a wait that has no
    // defined conversion to an integer.
    const float fps = std::isfinite(monitorFps) && monitorFps >= 1.0f ? monitorFps : kDefaultMonitorFPS;
    bool longWait = true;
    switch (state) {
    case NOT_RUNNING:
    case CONNECTED_PRE_AUDIO:
    case SHOWING_INTRO_ANIM_GO:
    case STARTED_START_PRESSED:
    case STARTED_RUNNING: longWait = true; break;
    case READY_TO_START:
    case SHOWING_INTRO_ANIM_COUNT:
    case STARTED_PAUSED:
    case CHALLENGE_COMPLETE: longWait = false; break;
    // An unknown state is logged and keeps the long wait set at the top.
    default: QVLogLine(ERROR, "Unrecognised state %d in vblank calculation", state); break;
    }
    const float wait = longWait ? 1000.0f / (fps / 1.5f) : 1000.0f / fps;
    return static_cast<uint32_t>(wait);
}

// Runs one queued task, then sleeps and runs tasks in turn until the wake-up time or, in the free
// mode, until an uploaded picture waits to be drawn. Without a session it returns before running a
// task.
void VorteluneScene::DoLoopPause() {
    // 1. The kite thread scans the controllers in these states; in 4 to 6
    // the native client's polling thread does.
    if (platformController != nullptr &&
        (state == NOT_RUNNING || state == CONNECTED_PRE_AUDIO || state == READY_TO_START || state == STARTED_PAUSED))
        platformController->PollAllControllers();

    // 2.
    {
        // The braces drop the lock before the tasks and sleeps that follow; held through them, it
        // would keep a writer out for the whole pause.
        WORMCritSectScopeRead hold(nativeLock);
        if (nativeSession == nullptr)
            return;
    }

    auto now = [this] { return pacingClock ? pacingClock->GetTimeMS() : OSA_ReadAccurateMillisecondTimer(); };
    // Taken before the first task runs, because a task may replace or destroy this scene.
    const std::weak_ptr<void> alive = lifeToken();
    kite2d::Director* director = kite2d::Director::getInstance();
    // True makes the loop below go straight to the next task instead of sleeping. With no director
    // it is false and the loop only waits.
    auto runOneTask = [director] { return director != nullptr && director->doSchedulerTask(); };
    // With frame 8 uploaded and 7 displayed this holds until bufferHasSwapped sets displayedFrame
    // to 8. In the tied mode it is false, so there the wait runs to its deadline.
    auto pictureWaiting = [this] {
        return redrawMode.load() == REDRAW_MODE_FREE_SWAP && uploadedFrame != displayedFrame;
    };
    // newFrameAvailable queues nothing in the tied mode, so the picture has to be fetched from
    // here.
    auto uploadIfTied = [this, &alive] {
        if (redrawMode.load() == REDRAW_MODE_TIED_SWAP && isStillTheScene(alive))
            UpdateGameTexture();
    };

    // 3.
    bool haveWakeUp = false;
    // The sum may wrap: 0xFFFFFFF0 plus 25 is 9. At 0xFFFFFFF8 the difference to 9 is negative
    // when read as signed, so reached still says no.
    uint32_t wakeUp = 0;
    if (redrawMode.load() == REDRAW_MODE_FREE_SWAP) {
        wakeUp = now() + FreeSwapWaitMs(state, MonitorFPS());
        haveWakeUp = true;
    } else {
        // The lock was released after step 2, so the session may be gone by now. haveWakeUp then
        // stays false and the pause ends without sleeping.
        WORMCritSectScopeRead hold(nativeLock);
        if (nativeSession != nullptr) {
            wakeUp = now() + nativeSession->GetLoopPause();
            haveWakeUp = true;
        }
    }

    // 4.
    bool moreTasks = runOneTask();

    // When a picture already waits after the first task, neither branch runs and the pause ends at
    // once.
    if (!haveWakeUp) {
        // 5.
        uploadIfTied();
    } else if (!pictureWaiting()) {
        // 6.
        for (;;) {
            // One clock reading serves both the test and the subtraction below. With a second
            // reading the deadline could pass in between, and wakeUp - t would wrap to a sleep of
            // weeks.
            const uint32_t t = now();
            if (reached(t, wakeUp)) {
                uploadIfTied();
                break;
            }
            if (pictureWaiting())
                break;
            // Sleeps only after a call that reported no further task. If the event cuts the sleep
            // short, the next turn reads the clock again and waits for the rest.
            if (!moreTasks) {
                const uint32_t wait = wakeUp - t;
                if (pacingClock != nullptr)
                    pacingClock->OnWait(wait);
                wakeEvent.WaitEvent(wait);
            }
            moreTasks = runOneTask();
            // The task just run may have ended this scene, and then its members must not be
            // touched.
            if (!isStillTheScene(alive))
                return;
        }
    }

    // 7.
    if (!isStillTheScene(alive))
        return;
    // Placed anew at every pause, not only at an upload, so a resized window or a keyboard that
    // appears moves the picture even while no new one arrives.
    WORMCritSectScopeRead hold(nativeLock);
    if (nativeSession != nullptr)
        ScaleGameToScreen(frameGeometry);
}

// Only noted here and in bufferSwapReady; bufferHasSwapped records both times, since it is the one
// that knows whether the frame showed a new picture.
void VorteluneScene::directorDrawBegin() { drawBeginTime = OSA_ReadAccurateMillisecondTimer(); }

void VorteluneScene::bufferSwapReady() {
    swapReadyTime = OSA_ReadAccurateMillisecondTimer();
    if (beforeSwapForTests)
        beforeSwapForTests();
}

void VorteluneScene::bufferHasSwapped() {
    WORMCritSectScopeRead hold(nativeLock);
    if (nativeSession == nullptr)
        return;
    // The two earlier times are recorded once per picture, at the first swap after its upload.
    // With 8 uploaded and 7 displayed both go to frame 8; at the next swap the numbers are equal
    // and this is skipped.
    if (uploadedFrame != displayedFrame) {
        displayedFrame = uploadedFrame;
        nativeSession->RecordFrameEvent(displayedFrame, GL_DRAW_BEGIN, drawBeginTime);
        nativeSession->RecordFrameEvent(displayedFrame, GL_BUFFER_PRESWAP, swapReadyTime);
    }
    // The engine client says whether this swap completed the frame's record
    // (false for an old frame); only a completed record feeds the lag graph.
    CQVEngineClient* engine = nativeSession->GetEngineClient();
    const bool completed = engine != nullptr && engine->RecordFrameEventTime(displayedFrame, GL_BUFFER_SWAP,
                                                                             OSA_ReadAccurateMillisecondTimer());
    if (completed && showLagGraph)
        UpdateLagBarTexture();
}

void VorteluneScene::draw(kite2d::Renderer* renderer, const kite2d::Mat4& transform, uint32_t flags) {
    if (virtualJoystick != nullptr)
        virtualJoystick->Draw();
    kite2d::Scene::draw(renderer, transform, flags);
    // At most one update waits in the queue. Loop pauses that run no task
    // (before a session exists) would otherwise leave a backlog that later
    // loops work off two or three at a time, and the overlays would step
    // more than once in one frame. The task holds the token until it has
    // run or been dropped.
    if (!perFrameUpdatePending.expired())
        return;
    // The char is never read; only the lifetime counts. The member is weak, so after draw returns
    // the task's copy alone keeps it from expiring.
    const std::shared_ptr<void> pending = std::make_shared<char>(0);
    perFrameUpdatePending = pending;
    const std::weak_ptr<void> alive = lifeToken();
    PerformFunctionInKiteThread([this, alive, pending] {
        if (isStillTheScene(alive))
            RunPerFrameUpdate();
    });
}

void VorteluneScene::RunPerFrameUpdate() {
    UpdateVKeyboard();
    UpdateHUD();
    UpdateFrame();
    if (controllerDebug.IsShown()) {
        // The session's polling thread may be scanning the same controllers:
        // the view reads between its scans.
        WORMCritSectScopeRead hold(nativeLock);
        // The lock above keeps the session, and with it the input target, in place while the view
        // reads. Without a session the gate holds null and is not passed on.
        InputTargetReadGate gate(nativeSession != nullptr ? nativeSession->inputTarget : nullptr);
        controllerDebug.Update(platformController, nativeSession != nullptr ? &gate : nullptr);
    }
}

// ---- new pictures

void VorteluneScene::newFrameAvailableCallback(uint16_t frame, void* /*userData*/) {
    // Finds the scene through the global getter and not the user data, so a picture that arrives
    // when there is no scene is dropped.
    if (VorteluneScene* scene = getVorteluneScene())
        scene->newFrameAvailable(frame);
}

// The number is only logged. The queued task takes whatever picture the session hands over when it
// runs, so several calls can end in one upload.
void VorteluneScene::newFrameAvailable(uint16_t frame) {
    QVLogLine(static_cast<QVLogLevel>(LOG_ENGINE_TRACE), "New frame available: %d", frame);
    // The application's new-frame hook does nothing on this platform.
    // Not on the kite thread: only the atomic mode is read here, and the
    // task finds the scene again when it runs.
    // One upload waits in the queue at most: the frame loop runs one task a
    // frame while a picture waits, so a task per picture would pile up
    // whenever pictures come faster than frames are drawn, and every page
    // command queued behind them would wait longer and longer.
    const RedrawMode mode = redrawMode.load();
    // The exchange stands last, so the flag is set only when the mode calls for a task, and of two
    // callers at once just one sees false and queues.
    if ((mode == REDRAW_MODE_UNSET || mode == REDRAW_MODE_FREE_SWAP) && !uploadQueued.exchange(true)) {
        const bool queued = PerformFunctionInKiteThread([] {
            if (VorteluneScene* scene = getVorteluneScene()) {
                // Cleared before the upload: a picture that arrives during it can queue the next
                // task. Cleared afterwards, that call would be lost.
                scene->uploadQueued = false;
                scene->UpdateGameTexture();
            }
        });
        // Left set after a refused task, the flag would block later uploads.
        if (!queued)
            uploadQueued = false;
    }
}

void VorteluneScene::UpdateGameTexture() {
    // Held through the upload too, because UploadGameFrame gets the bare session pointer.
    WORMCritSectScopeRead hold(nativeLock);
    if (nativeSession == nullptr)
        return;
    // 1.
    frameGeometry = nativeSession->WaitForVideoFrame(frameBuffer, VIDEO_FORMAT_RGBA);
    // 2.
    QVLogLine(TRACE, "Updating Frame... %d x %d", static_cast<int>(frameGeometry.width),
              static_cast<int>(frameGeometry.height));
    UploadGameFrame(frameGeometry, nativeSession);
}

// Returns true only when a new picture reached the texture. A repeated number or an empty buffer
// is normal and returns false without a log line; a null native only skips the time record.
bool VorteluneScene::UploadGameFrame(const NativeFrameGeometry& g, NativeVN* native) {
    // 3.
    if (g.frameNumber == uploadedFrame || frameBuffer.empty())
        return false;
    // Widened before multiplying, so large sizes cannot wrap in 32 bits. A 1920 x 1080 picture
    // needs 8294400 bytes.
    const uint64_t expected = static_cast<uint64_t>(g.width) * g.height * 4;
    if (g.width == 0 || g.height == 0 || frameBuffer.size() != expected) {
        // refusedFrame limits the log to one line for a bad frame that is offered again and again.
        if (g.frameNumber != refusedFrame)
            QVLogLine(ERROR, "Frame %u skipped: %zu bytes for %u x %u pixels", g.frameNumber, frameBuffer.size(),
                      g.width, g.height);
        refusedFrame = g.frameNumber;
        return false;
    }
    const int width = static_cast<int>(g.width), height = static_cast<int>(g.height);
    // 4.
    bool updated = false;
    // The texture is reused only at exactly the same size. A failed update leaves updated false
    // and leads to a new texture as well.
    if (gameTexture != nullptr && gameTexture->getPixelsWide() == width && gameTexture->getPixelsHigh() == height)
        updated = gameTexture->updateWithData(frameBuffer.data(), 0, 0, width, height);
    if (!updated) {
        // 5.
        const uint64_t before =
            gameTexture ? static_cast<uint64_t>(gameTexture->getPixelsWide()) * gameTexture->getPixelsHigh() * 4 : 0;
        QVLogLine(IMPORTANT, "Frame buffer size changed from %d to %d (%d x %d)", static_cast<int>(before),
                  static_cast<int>(expected), width, height);
        // Made before the old texture is given up. On failure the old picture stays and
        // uploadedFrame is unchanged, so the same frame is tried again at the next call.
        kite2d::Texture2D* texture = createTexture(frameBuffer, g);
        if (texture == nullptr)
            return false;
        if (gameSprite != nullptr) {
            // The sprite leaves the old texture before the scene releases it. The rect must follow
            // the new size, as onTouch divides by it.
            gameSprite->setTexture(texture);
            gameSprite->setTextureRect(kite2d::Rect(0, 0, static_cast<float>(width), static_cast<float>(height)));
        }
        if (gameTexture != nullptr)
            gameTexture->release();
        // Takes over the reference that createTexture returned, hence no retain.
        gameTexture = texture;
        ScaleGameToScreen(g);
    }
    // 6.
    if (uploadedFrame == 0)
        QVLogLine(IMPORTANT, "Frame invalid timer stopped, because valid frame arrived");
    uploadedFrame = static_cast<uint16_t>(g.frameNumber);
    if (native != nullptr)
        native->RecordFrameEvent(uploadedFrame, FRAME_SET_TO_TEXTURE, OSA_ReadAccurateMillisecondTimer());
    return true;
}

// The caller owns the returned reference. An empty pixel buffer is allowed and gives a black
// texture of the given size; one of the wrong length gives null.
kite2d::Texture2D* VorteluneScene::createTexture(const std::vector<uint8_t>& pixels, const NativeFrameGeometry& g) {
    const uint64_t expected = static_cast<uint64_t>(g.width) * g.height * 4;
    // The side limit also bounds the byte count: 16384 x 16384 x 4 is 2^30, which fits the signed
    // types used below.
    if (g.width == 0 || g.height == 0 || g.width > 16384 || g.height > 16384 ||
        (!pixels.empty() && pixels.size() != expected)) {
        QVLogLine(ERROR, "createTexture: %zu bytes for %u x %u pixels; no texture", pixels.size(), g.width, g.height);
        return nullptr;
    }
    const int width = static_cast<int>(g.width), height = static_cast<int>(g.height);
    // No picture yet: black, never undefined memory.
    const std::vector<uint8_t> black = pixels.empty() ? std::vector<uint8_t>(expected, 0) : std::vector<uint8_t>();
    const std::vector<uint8_t>& bytes = pixels.empty() ? black : pixels;
    auto* texture = new (std::nothrow) kite2d::Texture2D();
    if (texture == nullptr)
        return nullptr;
    if (!texture->initWithData(bytes.data(), static_cast<ssize_t>(bytes.size()), kite2d::TexturePixelFormat::RGBA8888,
                               width, height, kite2d::Size(static_cast<float>(width), static_cast<float>(height)))) {
        QVLogLine(ERROR, "createTexture: the %d x %d texture could not be made", width, height);
        texture->release();
        return nullptr;
    }
    texture->setAliasTexParameters();
    return texture;
}

// ---- placing the picture

void VorteluneScene::ScaleGameToScreen(const NativeFrameGeometry& g) {
    // 1.
    const kite2d::Size ui = GetNativeUISize();
    // 2.
    if (virtualKeyboard != nullptr)
        virtualKeyboard->Recalculate(ui);
    // 3.
    RecalculateNativeGameView(ui, g);
    // 4.
    if (static_cast<int>(ui.width) != static_cast<int>(visibleSizeCache.width) ||
        static_cast<int>(ui.height) != static_cast<int>(visibleSizeCache.height)) {
        // Sizes are compared as whole numbers, so a change from 1280.2 to 1280.7 moves no overlay.
        challengeHUD.RecalculatePosition(ui);
        tournamentHUD.RecalculatePosition(ui);
        recalculateDebugItemPosition(ui);
        challengeAnimation.Recalculate(ui);
        avatarDisplay.Recalculate(ui);
        if (touchButtons != nullptr)
            touchButtons->Recalculate(ui);
        if (connectionIndicator != nullptr)
            connectionIndicator->Recalculate(ui);
        // Needs the old size as well, so the cache is overwritten only after this call.
        profiler.OnResize(visibleSizeCache, ui);
        visibleSizeCache = ui;
    }
    // 5.
    kite2d::Director* director = kite2d::Director::getInstance();
    kite2d::GLView* view = director ? director->getOpenGLView() : nullptr;
    // Outside the size check, because the frame can change while the UI size stays. A frame 1080
    // high over a UI height of 720 gives 1.5.
    if (nativeNode != nullptr && view != nullptr && usable(ui.height))
        nativeNode->setScale(view->getFrameSize().height / ui.height);
}

// Fits the picture into the free part of the screen with its aspect kept. It reads the keyboard's
// place, so ScaleGameToScreen lays the keyboard out first.
void VorteluneScene::RecalculateNativeGameView(const kite2d::Size& ui, const NativeFrameGeometry& g) {
    // A picture or screen of no size would scale by infinity or NaN.
    if (!usable(ui.height) || !usable(ui.width) || g.height == 0 || g.width == 0 || !usable(g.aspect))
        return;
    // 1. The space above a shown virtual keyboard.
    kite2d::Size view = ui;
    // The node's position is its centre. With a UI height of 720, a keyboard 240 high at y 120
    // leaves 720 - 120 - 120 = 480. A result outside 0 to 720 leaves the full screen in use.
    if (kite2d::Node* keyboard = virtualKeyboardNode()) {
        const float k = keyboard->getContentSize().height * keyboard->getScaleY();
        const float h = ui.height - keyboard->getPositionY() - k / 2;
        if (h < ui.height && h > 0)
            view = kite2d::Size(ui.width, h);
    }
    // 2., 3.
    const float displayWidth = static_cast<float>(g.height) * g.aspect;
    // The smaller factor makes both sides fit. A 640 x 480 picture of aspect 4:3 on 1280 x 720 has
    // factors 2 and 1.5; 1.5 gives 960 x 720 with bars at the sides.
    const float scaleX = view.width / displayWidth;
    const float scaleY = view.height / static_cast<float>(g.height);
    const float scale = scaleX < scaleY ? scaleX : scaleY;
    // 4.
    if (ui.width != lastGameViewUI.width || ui.height != lastGameViewUI.height) {
        // Logged only when the UI size changes, since this method runs at every loop pause.
        kite2d::Director* director = kite2d::Director::getInstance();
        const kite2d::Size pixels = director ? director->getWinSizeInPixels() : kite2d::Size();
        QVLogLine(IMPORTANT,
                  "Game View Dimensions: Visible Size %f x %f, Screen size %f x %f, geometry %f x %d, scale %f, %f, "
                  "pixels %f x %f, using %f",
                  ui.width, ui.height, view.width, view.height, displayWidth, static_cast<int>(g.height), scaleX,
                  scaleY, pixels.width, pixels.height, scale);
        lastGameViewUI = ui;
    }
    if (gameSprite == nullptr)
        return;
    // 5., 6.
    gameSprite->setScale(displayWidth / static_cast<float>(g.width) * scale, scale);
    // Y grows upwards, so the free part ends at the top edge: 480 free of 720 puts the centre at
    // 720 - 240 = 480.
    gameSprite->setPosition(view.width / 2, ui.height - view.height / 2);
}

// A node without a parent is not on screen and counts as no keyboard. The node set for tests goes
// first.
kite2d::Node* VorteluneScene::virtualKeyboardNode() const {
    kite2d::Node* node = virtualKeyboardNodeForTests;
    if (node == nullptr && virtualKeyboard != nullptr)
        node = virtualKeyboard->GetBase();
    return node != nullptr && node->getParent() != nullptr ? node : nullptr;
}

// ---- swap interval

void VorteluneScene::SetSwapInterval(int interval) {
    const std::weak_ptr<void> alive = lifeToken();
    PerformFunctionInKiteThread([this, alive, interval] {
        if (!isStillTheScene(alive))
            return;
        // 1.
        redrawMode.store(REDRAW_MODE_TIED_SWAP);
        if (interval == 0)
            QVLogLine(IMPORTANT, "SetSwapInterval : Disable vsync requested");
        // 2.
        kite2d::Director* director = kite2d::Director::getInstance();
        kite2d::GLView* view = director ? director->getOpenGLView() : nullptr;
        // Stays 0 without a view, which leads to the free mode below.
        int inForce = 0;
        if (view != nullptr) {
            // The view is told only on or off, so an interval of 2 asks for the same as 1. What
            // the next call reports, not the request, decides the mode.
            view->setSwapInterval(static_cast<uint8_t>(interval) != 0);
            inForce = view->setSwapIntervalBody() ? 1 : 0;
        }
        // 3.
        if (inForce <= 0) {
            QVLogLine(IMPORTANT, "SetSwapInterval : reporting vsync disabled - setting redraw strategy as appropriate");
            redrawMode.store(REDRAW_MODE_FREE_SWAP);
        } else {
            QVLogLine(IMPORTANT, "SetSwapInterval : reporting vsync enabled with swapInterval of %d", inForce);
        }
        // 4.
        if (swapIntervalEditBox != nullptr)
            swapIntervalEditBox->setText(std::to_string(interval).c_str());
        // Keeps the requested interval, even when vsync turned out not to be in force.
        swapInterval = interval;
    });
}
