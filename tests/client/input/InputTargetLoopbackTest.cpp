// The input target on the real engine client against the test game server
// on loopback: the server sends its input setup and maximum players, the
// target is polled on the test thread with a manual clock and a scripted
// controller, and the server decodes what arrives with its own codec (over
// TCP, and inside the RTP input histories of a 2.3.0 server). Keys, a key
// mapped to a joystick button, the gamepad start tap, a coin from another
// player's map, and scripted gamepads in every control style.
#include "InputTargetSupport.h"

#include "engine/QVEngineClient.h"
#include "support/common/LogCapture.h"
#include "support/gameserver/GameServer.h"
#include "support/gameserver/GameServerSession.h"
#include "support/gameserver/InputPeer.h"

#include <chrono>
#include <functional>
#include <iostream>
#include <thread>

using namespace inputtest;
using std::chrono::milliseconds;

namespace {

constexpr int kLocalPortOffset = 4;

bool WaitFor(const std::function<bool()>& pred, int ms = 3000) {
    for (int i = 0; i < ms / 2; ++i) {
        if (pred())
            return true;
        std::this_thread::sleep_for(milliseconds(2));
    }
    return pred();
}

class Engine : public CQVEngineClient {
public:
    ~Engine() override { StopThread(); }
};

gameserver::SessionOptions Version(uint8_t minor, uint8_t patch, uint8_t players) {
    gameserver::SessionOptions o;
    o.minor = minor;
    o.patch = patch;
    o.maxPlayers = players;
    return o;
}

class Loopback : public ::testing::Test {
protected:
    // A 2.1.0 server: input over TCP only, in order, one player.
    virtual gameserver::SessionOptions Options() const { return Version(1, 0, 1); }

    void SetUp() override {
        setKeyChangeCallback(nullptr, nullptr);
        ClearEventKeystates();
        options = Options();
        session = std::make_unique<gameserver::GameServerSession>(options);
        peer = std::make_unique<gameserver::InputPeer>(*session, options);
        server.SetFrameHandler(peer->Handler(session->Handler()));
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(session->StartRTP(0, kLocalPortOffset));
        client.SetRTPLocalPortOffset(kLocalPortOffset);
    }
    void TearDown() override {
        if (HasFailure()) {
            for (const std::string& e : peer->EventTexts())
                std::cerr << "event " << e << "\n";
            std::cerr << log.Dump();
        }
        client.StopThread();
        client.SetInputTarget(nullptr);
        if (target)
            target->Disconnect();
        target.reset();
        session->Stop();
        server.Stop();
        ClearEventKeystates();
    }
    // Connects a target with this map; the server's setup names `style`.
    void Connect(const std::wstring& map, uint16_t style) {
        gameserver::InputSetup setup;
        setup.controlStyle = style;
        setup.maxPlayers = options.maxPlayers;
        peer->SetSetupOnIdentification(setup);
        target = std::make_unique<CVNInputTarget>(&client, map, GAME_STYLE_NONE, &pad, KEYBOARD_TYPE_ANSI,
                                                  INPUT_PARSER_ERROR_POLICY_RECOVER);
        target->SetTimeProvider(&clock);
        // Anything but the server's, so its arrival shows.
        target->OnInputSetup(SetupWithStyle(99));
        client.SetInputTarget(target.get());
        ASSERT_TRUE(client.Setup(("127.0.0.1:" + server.PortText()).c_str()));
        ASSERT_TRUE(session->WaitForClientId(milliseconds(3000)));
        ASSERT_TRUE(WaitFor([&] { return target->GetControlStyle() == style; })) << "the server's input setup";
    }
    void UseStyle(uint16_t style) {
        gameserver::InputSetup setup;
        setup.controlStyle = style;
        ASSERT_TRUE(peer->SendInputSetup(setup));
        ASSERT_TRUE(WaitFor([&] { return target->GetControlStyle() == style; }));
    }
    void Poll(int times = 1) {
        bool back, start, stick, tab, debug;
        for (int i = 0; i < times; ++i)
            target->PollGameInputs(back, start, stick, tab, debug);
    }
    void Step(uint32_t ms) {
        clock.Advance(ms);
        Poll();
    }
    // A marker through the engine itself (player 3's second joystick), sent
    // after everything before it: once it has arrived, so has the rest.
    void Fence() {
        fence = !fence;
        client.SubmitJoystickInput(3, 1, static_cast<eQVDigitalJoystick>(0x8000), fence);
        // Fences alternate, so the n-th is the ((n + 1) / 2)-th of its text.
        const size_t n = ++fences;
        ASSERT_TRUE(peer->WaitForEvent(fence ? "p3 j1 +0x8000" : "p3 j1 -0x8000", milliseconds(3000), (n + 1) / 2))
            << "the fence did not arrive";
    }
    // What the game saw since the last call, fences left out.
    Texts NewEvents() {
        Texts all = peer->EventTexts();
        Texts out;
        for (size_t i = seen; i < all.size(); ++i)
            if (all[i].rfind("p3 j1 ", 0) != 0)
                out.push_back(all[i]);
        seen = all.size();
        return out;
    }

    vltest::LogCapture log{INFO};
    gameserver::SessionOptions options;
    gameserver::GameServer server;
    std::unique_ptr<gameserver::GameServerSession> session;
    std::unique_ptr<gameserver::InputPeer> peer;
    vltest::ScriptedController pad;
    vltest::ManualTimeProvider clock{20000};
    Engine client;
    std::unique_ptr<CVNInputTarget> target;
    bool fence = false;
    size_t fences = 0;
    size_t seen = 0;
};

} // namespace

TEST_F(Loopback, KeysArriveAsTheirCodes) {
    Connect(L"", 8);
    notifyKeyPressed(QVK_SPACE);
    Poll();
    notifyKeyReleased(QVK_SPACE);
    Poll();
    notifyKeyPressed(QVK_F5);
    Poll();
    Fence();
    EXPECT_EQ(NewEvents(), (Texts{"p0 k95+", "p0 k95-", "p0 k66+"}));

    // A press and a release within one poll arrive in two polls.
    target->ReceiveKeyEvent('M', 0, true);
    target->ReceiveKeyEvent('M', 0, false);
    Fence();
    EXPECT_EQ(NewEvents(), Texts{"p0 k48+"});
    Poll();
    Fence();
    EXPECT_EQ(NewEvents(), (Texts{"p0 k48-"}));
    EXPECT_EQ(peer->DecodeFailures(), 0u);
}

TEST_F(Loopback, ASpaceMappedToJoystickButtonA) {
    Connect(L"map { k.SPACE -> j1.b.a; }", 8);
    notifyKeyPressed(QVK_SPACE);
    Poll();
    notifyKeyReleased(QVK_SPACE);
    Poll();
    Fence();
    EXPECT_EQ(NewEvents(), (Texts{"p0 j0 +0x10", "p0 j0 -0x10"}));
}

TEST_F(Loopback, AReleasedGamepadStartIsAStartPressAfterTheTap) {
    Connect(L"", 0);
    pad.Connect(0);
    Poll();
    pad.SetGamepad(0, Pad(VLINPUT_GAMEPAD_START));
    Poll();
    pad.SetGamepad(0, Pad(0));
    Poll(2);
    Step(100);
    Fence();
    EXPECT_EQ(NewEvents(), Texts{}) << "nothing while held and during the 100 ms tap";
    Step(1);
    Fence();
    EXPECT_EQ(NewEvents(), Texts{"p0 start+"});
    Step(50);
    Fence();
    EXPECT_EQ(NewEvents(), Texts{});
    Step(1);
    Fence();
    EXPECT_EQ(NewEvents(), Texts{"p0 start-"});
}

namespace {

// A 2.3.0 server naming four players: after the handshake input travels
// inside indexed histories over RTP.
class LoopbackRTP : public Loopback {
protected:
    gameserver::SessionOptions Options() const override { return Version(3, 0, 4); }
};

} // namespace

TEST_F(LoopbackRTP, CoinFromPlayerTwosMapArrivesForPlayerZero) {
    Connect(L"p3: map { j1.b.x -> coin; }", 8);
    ASSERT_TRUE(WaitFor([&] { return target->GetCurrentMaxPlayers() == 4; })) << "the server's maximum";
    ASSERT_TRUE(log.WaitFor("RTP handshake successful from my side.", 5000));
    pad.Connect(2);
    Poll();
    pad.SetGamepad(2, Pad(VLINPUT_GAMEPAD_X));
    Poll();
    pad.SetGamepad(2, Pad(VLINPUT_GAMEPAD_X | VLINPUT_GAMEPAD_A));
    Poll();
    pad.SetGamepad(2, Pad(0));
    Poll();
    target->ReceiveKeyEvent('E', 0, true);
    ASSERT_TRUE(peer->WaitForEvent("p0 k40+", milliseconds(3000)));
    EXPECT_EQ(NewEvents(), (Texts{"p0 coin+", "p2 j0 +0x10", "p0 coin-", "p2 j0 -0x10", "p0 k40+"}));
    EXPECT_GT(peer->HistoryEntries(), 0u) << "decoded from the RTP histories";
    EXPECT_EQ(peer->DecodeFailures(), 0u);
}

namespace {

// What a scripted pad sends through one control style.
struct StyleCase {
    uint16_t style;
    bool forced; // the map's forceanalogue
    enum Sticks { Nothing, Digital, Analogue, AnalogueOverridden, Both } sticks;
    bool dpad; // the d-pad as switches
    bool triggerButton; // a trigger as the shoulder button
};

int Edge(int raw) {
    return CVNInputTarget::ConvertQVFloatToAnalogue(CVNInputTarget::ConvertVLInputToQVAnalogue(raw, 7849, 1.0f));
}

} // namespace

TEST_F(Loopback, GamepadsThroughEveryControlStyle) {
    const StyleCase cases[] = {
        {0, false, StyleCase::Nothing, false, true},
        {1, false, StyleCase::Digital, true, true},
        {2, false, StyleCase::Digital, true, true},
        {3, false, StyleCase::Nothing, false, true}, // the stick moves the mouse cursor
        {4, false, StyleCase::AnalogueOverridden, false, false},
        {5, false, StyleCase::AnalogueOverridden, false, false},
        {6, false, StyleCase::Both, true, false},
        {7, false, StyleCase::Nothing, false, true},
        {8, false, StyleCase::Digital, true, true},
        {9, false, StyleCase::Digital, true, true},
        {10, false, StyleCase::Nothing, false, true},
        {11, false, StyleCase::Nothing, true, true}, // d-pad digital, stick the cursor
        {1, true, StyleCase::AnalogueOverridden, false, false},
        {8, true, StyleCase::AnalogueOverridden, false, false},
        {11, true, StyleCase::Analogue, false, false},
    };
    Connect(L"", 0);
    pad.Connect(0);
    for (const StyleCase& c : cases) {
        SCOPED_TRACE("style " + std::to_string(c.style) + (c.forced ? " forced" : ""));
        UseStyle(c.style);
        target->ResetMapper(c.forced ? L"map { forceanalogue = true; }" : L"");
        Poll(3);
        Fence();
        NewEvents();

        const VLINPUT_GAMEPAD script[] = {
            Pad(VLINPUT_GAMEPAD_DPAD_UP), Pad(0), Pad(0, 7849), Pad(0, 7850), Pad(0, 32767), Pad(0),
            Pad(0, 0, 0, 0, 0, 0, 255),   Pad(0),
        };
        for (const VLINPUT_GAMEPAD& g : script) {
            pad.SetGamepad(0, g);
            Poll();
        }
        Poll();
        Fence();

        Texts expected;
        auto add = [&](std::initializer_list<const char*> t) { expected.insert(expected.end(), t.begin(), t.end()); };
        auto axis = [&](int a, int v) { expected.push_back("p0 a" + std::to_string(a) + "=" + std::to_string(v)); };
        const bool analogue =
            c.sticks == StyleCase::Analogue || c.sticks == StyleCase::AnalogueOverridden || c.sticks == StyleCase::Both;
        // d-pad up, then released.
        if (c.dpad)
            add({"p0 j0 +0x1", "p0 j0 -0x1"});
        if (c.sticks == StyleCase::AnalogueOverridden) {
            // A held direction drives the stick, one poll behind the switch.
            axis(1, 32767);
        }
        // The stick at the dead zone, just past it, fully right, centred.
        if (c.sticks == StyleCase::Digital) {
            add({"p0 j0 +0x8", "p0 j0 -0x8"});
        } else if (analogue) {
            axis(0, Edge(7849));
            if (c.sticks == StyleCase::AnalogueOverridden)
                axis(1, 0);
            if (Edge(7850) != Edge(7849))
                axis(0, Edge(7850));
            axis(0, 32767);
            axis(0, 0);
        }
        // Style 3's mouse is absolute: the stick moves the cursor by 0.005 x
        // value^3 a poll on a picture of unknown size (dead zone, just past
        // it, fully right), sent as mouse axis 0. Style 10's is relative and
        // moves no pixel on such a picture.
        if (c.style == 3)
            add({"p0 a0=-32763", "p0 a0=-32758", "p0 a0=-32431"});
        // The right trigger fully pressed, then released; without a digital
        // joystick the buttons are the mouse's too.
        const bool mouseButtons = c.style == 3 || c.style == 10;
        if (c.triggerButton && mouseButtons)
            add({"p0 j0 +0x200", "p0 ab +0x200", "p0 j0 -0x200", "p0 ab -0x200"});
        else if (c.triggerButton)
            add({"p0 j0 +0x200", "p0 j0 -0x200"});
        if (analogue) {
            axis(5, 32767);
            axis(5, -32768);
        }
        EXPECT_EQ(NewEvents(), expected);
    }
    EXPECT_EQ(peer->DecodeFailures(), 0u);
}
