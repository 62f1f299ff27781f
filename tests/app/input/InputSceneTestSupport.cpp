/*
 * Runs one native client against a test game server on loopback and turns synthetic window events
 * into the texts the game side decoded. SetUp prepares the scene, the server and its peer; Connect
 * then attaches a client and publishes it to the scene, after which Key, Mouse and Finger feed the
 * Director's dispatcher. The reading helpers share the `seen` index, so each text is handed out
 * once. TearDown takes the client back from the scene before deleting it.
 */
#include "InputSceneTestSupport.h"

#include "client/input/KeyState.h"
#include "kite/base/EventDispatcher.h"
#include "kite/platform/GLView.h"
#include "osa/KiteThread.h"
#include "osa/WORMCritSect.h"

#include <chrono>
#include <iostream>
#include <thread>

namespace inputtest {

using std::chrono::milliseconds;

namespace {
constexpr int kLocalPortOffset = 12;

gameserver::SessionOptions Options() {
    gameserver::SessionOptions o;
    o.minor = 1;
    o.patch = 0;
    o.maxPlayers = 1;
    return o;
}
} // namespace

void InputSceneTest::SetUp() {
    SceneTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // here.
    if (HasFatalFailure())
        return;
    MarkAsKiteThread();
    ClearEventKeystates();
    ASSERT_NE(makeScene(), nullptr);
    scene->inputClock = &clock;
    session = std::make_unique<gameserver::GameServerSession>(Options());
    peer = std::make_unique<gameserver::InputPeer>(*session, Options());
    // The peer's handler wraps the session's, and it is installed before Start so the server has
    // it from its first connection.
    server.SetFrameHandler(peer->Handler(session->Handler()));
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(session->StartRTP(0, kLocalPortOffset));
}

void InputSceneTest::TearDown() {
    if (HasFailure() && peer)
        for (const std::string& e : peer->EventTexts())
            std::cerr << "event " << e << "\n";
    if (scene != nullptr) {
        scene->inputClock = nullptr;
        // Under the write lock the scene loses its pointer first, so code reading it under the
        // lock cannot pick up the client deleted below.
        WORMCritSectScopeWrite lock(scene->nativeLock);
        scene->nativeSession = nullptr;
    }
    // Also covers a Connect that stopped at an assertion before publishing; when Connect never
    // ran, this deletes null, which does nothing.
    delete native;
    native = nullptr;
    ClearEventKeystates();
    if (session)
        session->Stop();
    server.Stop();
    SceneTest::TearDown();
}

void InputSceneTest::Connect(int style, const std::wstring& inputMap) {
    gameserver::InputSetup setup;
    setup.controlStyle = static_cast<uint16_t>(style);
    // Set before the client exists, because the peer applies it when the client identifies itself.
    peer->SetSetupOnIdentification(setup);
    VorteluneConnection::NativeVNSeams seams;
    // Must equal the offset given to StartRTP in SetUp.
    seams.rtpLocalPortOffset = kLocalPortOffset;
    native = new VorteluneConnection::NativeVN(L"vortelune://server=127.0.0.1&port=" + std::to_wstring(server.Port()),
                                               inputMap, GAME_STYLE_NONE, nullptr, 60.0f, KEYBOARD_TYPE_UNKNOWN,
                                               nullptr, seams);
    ASSERT_FALSE(native->HaveError());
    ASSERT_TRUE(session->WaitForClientId(milliseconds(3000)));
    const auto end = std::chrono::steady_clock::now() + milliseconds(3000);
    // The style arrives asynchronously, so it is polled every 2 ms for up to 3 s; the assertion
    // after the loop decides the outcome.
    while (native->inputTarget->GetControlStyle() != static_cast<unsigned>(style) &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(milliseconds(2));
    ASSERT_EQ(native->inputTarget->GetControlStyle(), static_cast<unsigned>(style));
    // Gives events caused by connecting time to arrive, then discards them, so a test's first read
    // starts from its own input.
    std::this_thread::sleep_for(milliseconds(60));
    NewEvents();
    {
        WORMCritSectScopeWrite lock(scene->nativeLock);
        scene->nativeSession = native;
    }
    scene->initTouch();
}

Texts InputSceneTest::NewEvents() {
    const Texts all = peer->EventTexts();
    // With `seen` at 3 and five texts recorded, this copies the last two and `seen` becomes 5.
    Texts out(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen, all.size())), all.end());
    seen = all.size();
    return out;
}

Texts InputSceneTest::WaitForEvents(size_t count, int limitMs) {
    // An absolute total: with 4 already seen and a count of 2, the wait ends at 6 events.
    const size_t want = seen + count;
    peer->WaitForEvents([&](const std::vector<gameserver::InputEvent>& e) { return e.size() >= want; },
                        milliseconds(limitMs));
    // Leaves time for surplus events, so an exact comparison in the test catches them too. A
    // timed-out wait is not reported here; the result is just shorter.
    std::this_thread::sleep_for(milliseconds(40));
    return NewEvents();
}

Texts InputSceneTest::EventsWithin(int ms) {
    std::this_thread::sleep_for(milliseconds(ms));
    return NewEvents();
}

void InputSceneTest::Key(kite2d::EventKeyboard::KeyCode code, bool pressed) {
    kite2d::EventKeyboard event(code, pressed);
    director->getEventDispatcher()->dispatchEvent(&event);
}

void InputSceneTest::Mouse(kite2d::EventMouse::MouseEventType type, float x, float y, int button) {
    kite2d::EventMouse event(type);
    event.setCursorPosition(x, y);
    event.setMouseButton(button);
    director->getEventDispatcher()->dispatchEvent(&event);
}

void InputSceneTest::Finger(kite2d::EventTouch::EventCode code, float x, float y, int id) {
    // The Touch lives in the fixture, so later events for an id continue from its earlier
    // position. The id indexes `fingers` and must be 0 to 3.
    kite2d::Touch& finger = fingers[id];
    // View coordinates count from the top of the frame.
    finger.setTouchData(id, x, director->getOpenGLView()->getFrameSize().height - y);
    kite2d::EventTouch event;
    event.setEventCode(code);
    event.addTouch(&finger);
    director->getEventDispatcher()->dispatchEvent(&event);
}

void InputSceneTest::LeftClick(float x, float y) {
    Finger(kite2d::EventTouch::EventCode::BEGAN, x, y);
    Mouse(kite2d::EventMouse::MouseEventType::MOUSE_DOWN, x, y, kite2d::EventMouse::BUTTON_LEFT);
    Finger(kite2d::EventTouch::EventCode::ENDED, x, y);
    Mouse(kite2d::EventMouse::MouseEventType::MOUSE_UP, x, y, kite2d::EventMouse::BUTTON_LEFT);
}

} // namespace inputtest
