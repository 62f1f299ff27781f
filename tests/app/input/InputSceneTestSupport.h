#pragma once
// The scene's input tests: the real scene on the engine's window, a session
// connected on loopback to the test game server in a control style the test
// picks, published as the scene's native client; events made as the GLFW
// view makes them and sent through the Director's event dispatcher; what
// the game gets as the peer's decoded texts ("p0 k36+", "p0 a0=0").
//
// Test thread only (it is the kite thread).

#include "app/scene/SceneTestSupport.h"

#include "client/native/NativeVN.h"
#include "kite/base/EventKeyboard.h"
#include "kite/base/EventMouse.h"
#include "kite/base/EventTouch.h"
#include "kite/base/Touch.h"
#include "support/common/ManualTimeProvider.h"
#include "support/gameserver/GameServer.h"
#include "support/gameserver/GameServerSession.h"
#include "support/gameserver/InputPeer.h"

#include <memory>
#include <string>
#include <vector>

namespace inputtest {

using Texts = std::vector<std::string>;

class InputSceneTest : public scenetest::SceneTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A session on the peer in `style` with `inputMap`, given to the scene
    // (nativeSession); the scene's touch and mouse listeners installed.
    void Connect(int style, const std::wstring& inputMap);
    // The peer's events since the last call.
    Texts NewEvents();
    // Waits until `count` more events arrived (bounded), then a little
    // more, and answers them.
    Texts WaitForEvents(size_t count, int limitMs = 3000);
    // Events arriving within `ms` (for "nothing arrives").
    Texts EventsWithin(int ms);

    void Key(kite2d::EventKeyboard::KeyCode code, bool pressed);
    // Window pixels from the bottom left, as the GLFW view gives them.
    void Mouse(kite2d::EventMouse::MouseEventType type, float x, float y, int button);
    void Finger(kite2d::EventTouch::EventCode code, float x, float y, int id = 0);
    // A left click as the GLFW view sends it: touch 0, then the mouse.
    void LeftClick(float x, float y);

    vltest::ManualTimeProvider clock{5000};
    gameserver::GameServer server;
    std::unique_ptr<gameserver::GameServerSession> session;
    std::unique_ptr<gameserver::InputPeer> peer;
    VorteluneConnection::NativeVN* native = nullptr; // the scene's while published
    kite2d::Touch fingers[4];
    size_t seen = 0;
};

} // namespace inputtest
