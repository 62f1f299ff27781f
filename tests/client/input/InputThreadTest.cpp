// The input target with its polling thread running (built under
// ThreadSanitizer in the sanitizer pass): UI-thread keys and buttons, new
// maps, mode changes, suspensions and clears from the owner's thread, pause
// signals, gamepads changing, and input setups arriving on the engine
// thread from the test server, all at once; then a stop and a destruction
// in the middle of a poll. Also: suspending controller polling waits for a
// scan in progress, and the input thread is recorded per target.
#include "InputTargetSupport.h"

#include "engine/QVEngineClient.h"
#include "support/gameserver/GameServer.h"
#include "support/gameserver/GameServerSession.h"
#include "support/gameserver/InputPeer.h"

#include <chrono>
#include <future>
#include <thread>

using namespace inputtest;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

namespace {

// Both ends use this one offset: the session when it starts RTP and the client before its Setup
// call.
constexpr int kLocalPortOffset = 6;

class Engine : public CQVEngineClient {
public:
    // A failed ASSERT returns from the test before its explicit StopThread, so the destructor
    // stops the engine thread as well. On the normal path this is a second call.
    ~Engine() override { StopThread(); }
};

// Runs the predicate on the calling thread about once a millisecond. The extra check after the
// deadline counts a condition that came true during the last sleep.
bool WaitFor(const std::function<bool()>& pred, int ms = 3000) {
    const auto end = Clock::now() + milliseconds(ms);
    while (Clock::now() < end) {
        if (pred())
            return true;
        std::this_thread::sleep_for(milliseconds(1));
    }
    return pred();
}

std::unique_ptr<CVNInputTarget> NewTarget(CQVInputSink* sink, PlatformController* pad, const std::wstring& map) {
    auto t = std::make_unique<CVNInputTarget>(sink, map, GAME_STYLE_NONE, pad, KEYBOARD_TYPE_ANSI,
                                              INPUT_PARSER_ERROR_POLICY_RECOVER);
    // Style 8 differs from the 6 that the test server sends first, so a later wait for 6 cannot be
    // satisfied by this local setup.
    t->OnInputSetup(SetupWithStyle(8));
    return t;
}

} // namespace

class InputThread : public ::testing::Test {
protected:
    // The key state belongs to the process, so an earlier test may have left keys held. The
    // callback goes first, so that clearing those keys cannot call into a target that no longer
    // exists.
    void SetUp() override {
        setKeyChangeCallback(nullptr, nullptr);
        ClearEventKeystates();
    }
    void TearDown() override { ClearEventKeystates(); }
};

TEST_F(InputThread, EverythingAtOnceAgainstTheEngineAndAPromptStopMidPoll) {
    gameserver::SessionOptions options;
    options.maxPlayers = 2;
    gameserver::GameServer server;
    gameserver::GameServerSession session(options);
    gameserver::InputPeer peer(session, options);
    server.SetFrameHandler(peer.Handler(session.Handler()));
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(session.StartRTP(0, kLocalPortOffset));

    // Sent after the server's identification, so once it has arrived the
    // engine knows the server's version (input sent before that goes in the
    // oldest packet form).
    gameserver::InputSetup first;
    first.controlStyle = 6;
    first.maxPlayers = 2;
    // Has to be set before the client connects, because the identification that triggers it is
    // part of connecting.
    peer.SetSetupOnIdentification(first);
    // The pad and the client are declared before the target, which holds pointers to both, so they
    // outlive it when the test unwinds.
    vltest::ScriptedController pad;
    pad.Connect(0);
    pad.Connect(1);
    Engine client;
    client.SetRTPLocalPortOffset(kLocalPortOffset);
    std::unique_ptr<CVNInputTarget> target = NewTarget(&client, &pad, L"map { k.A -> delay(5+5, k.B); }");
    client.SetInputTarget(target.get());
    ASSERT_TRUE(client.Setup(("127.0.0.1:" + server.PortText()).c_str()));
    ASSERT_TRUE(session.WaitForClientId(milliseconds(3000)));
    // Seeing 6 replace the local 8 shows that the server's setup has travelled through the engine
    // to the target before the load begins.
    ASSERT_TRUE(WaitFor([&] { return target->GetControlStyle() == 6; }));
    ASSERT_TRUE(target->startThread());
    EXPECT_FALSE(target->startThread()) << "one thread per target";

    std::atomic<bool> stop{false};
    std::thread ui([&] {
        // The four loops are paced to overlap: their sleeps alone add up to at least 120 ms here,
        // 120 ms for the owner, 150 ms for the gamepads and 120 ms for the setups.
        for (int i = 0; i < 400 && !stop; ++i) {
            target->ReceiveKeyEvent('A' + (i % 26), 0, (i % 2) == 0);
            // Each player gets a press and then a release: player 0 at i = 0 and 2, player 1 at i
            // = 1 and 3, and so on.
            target->ReceiveStartButtonEvent(i % 2, (i % 4) < 2);
            target->ReceiveCoinButtonEvent(-1, (i % 3) == 0);
            target->ReceiveFireButtonEvent(1 + (i % 32), (i % 2) == 1);
            (i % 2 ? notifyKeyPressed : notifyKeyReleased)(static_cast<eQVKeyCode>(QVK_A + (i % 5)));
            target->SetVirtualJoystickState(Pad(static_cast<uint16_t>(i & 0xF)));
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    std::thread owner([&] {
        for (int i = 0; i < 120 && !stop; ++i) {
            switch (i % 6) {
            case 0:
                // This case sees only multiples of 6, so the maps alternate: i = 0 and 12 load the
                // cycle map, i = 6 and 18 the vkeymap one.
                target->ResetMapper(i % 12 ? L"vkeymap { k.A -> k.B; }" : L"map { cycle k.C, k.D -> [k.E]; }");
                break;
            case 1: target->SetInputMapperMode(static_cast<InputMapperMode>(i % 2)); break;
            // The suspension lasts until the next step resumes it, so the calls below the switch
            // also run once while it is in force.
            case 2: target->SuspendGameControllerPoll(); break;
            case 3:
                // The scene scans while the target is suspended.
                pad.PollAllControllers();
                target->ResumeGameControllerPoll();
                break;
            case 4: target->ClearInputs(ALL_INPUT_FORMS); break;
            case 5:
                (i % 4 ? target->SuspendKeyboardPoll() : target->ResumeKeyboardPoll());
                // Here i is 5, 11, 17, 23, with remainders 1, 3, 1, 3 by 4, so the pause signal
                // goes on and off in turn.
                target->SubmitPauseSignal(-1, (i % 4) == 1);
                break;
            }
            bool back, start, stickFlag, tab, debug;
            target->PollGameInputs(back, start, stickFlag, tab, debug);
            (void)target->GetPlayerGamepads(i % 2);
            (void)target->GetCurrentMappings(0);
            (void)target->GetVirtualKeyboardJoystickState();
            target->UpdateFrameGeometry(640, 480, 4.0f / 3.0f);
            std::this_thread::sleep_for(milliseconds(1));
        }
        // The held reads further down need a target that is scanning, so everything is lifted
        // here. The last step, i = 119, does leave the keyboard poll suspended.
        target->ResumeGameControllerPoll();
        target->ResumeKeyboardPoll();
        target->SubmitPauseSignal(-1, false);
    });
    std::thread gamepads([&] {
        for (int i = 0; i < 300 && !stop; ++i) {
            // One button bit at a time, with even bits on gamepad 0 and odd bits on gamepad 1. The
            // product i * 211 passes 32767 at i = 156 (32916) and wraps to -32620, so both signs
            // occur.
            pad.SetGamepad(i % 2, Pad(static_cast<uint16_t>(1u << (i % 16)), static_cast<int16_t>(i * 211),
                                      static_cast<int16_t>(-i * 97), 0, 0, static_cast<uint8_t>(i), 0));
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    for (int i = 0; i < 40; ++i) {
        gameserver::InputSetup setup;
        setup.controlStyle = static_cast<uint16_t>(i % 12);
        setup.maxPlayers = 2;
        ASSERT_TRUE(peer.SendInputSetup(setup)); // delivered on the engine thread
        std::this_thread::sleep_for(milliseconds(3));
    }
    ui.join();
    owner.join();
    gamepads.join();
    EXPECT_EQ(pad.Overlaps(), 0) << "the target and the scene never scanned at once";
    // Guards against a pass in which the polling thread hardly ran while the other threads were
    // busy.
    EXPECT_GT(target->GetPollCount(), 50u);

    // A poll held in the middle of reading a gamepad: stopping waits only
    // for that poll, and the destructor does not deadlock either.
    pad.HoldReads(true);
    // From here the polling thread is known to be inside a read, so the stop below has to meet a
    // poll in progress.
    ASSERT_TRUE(pad.WaitForHeldRead(milliseconds(3000)));
    std::future<void> stopping = std::async(std::launch::async, [&] { target->stopThread(); });
    // Gives the other thread time to enter stopThread and wait there before the read is let go.
    std::this_thread::sleep_for(milliseconds(20));
    // The clock starts at the release, so the one-second limit measures only what the stop needs
    // after the poll can finish.
    const auto released = Clock::now();
    pad.HoldReads(false);
    ASSERT_EQ(stopping.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the stop hung";
    EXPECT_LT(Clock::now() - released, std::chrono::seconds(1));

    ASSERT_TRUE(target->startThread()) << "a stopped target starts again";
    pad.HoldReads(true);
    ASSERT_TRUE(pad.WaitForHeldRead(milliseconds(3000)));
    std::future<void> destroying = std::async(std::launch::async, [&] {
        // The engine thread is still running, so it must lose its pointer to the target before the
        // target is destroyed.
        client.SetInputTarget(nullptr);
        target.reset();
    });
    std::this_thread::sleep_for(milliseconds(20));
    pad.HoldReads(false);
    ASSERT_EQ(destroying.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the destructor hung";

    client.StopThread();
    session.Stop();
    server.Stop();
    // Read after the client, session and server have been stopped, so that input from the whole
    // run is covered.
    for (const gameserver::Bytes& b : peer.FailedPayloads())
        ADD_FAILURE() << "undecodable input: " << gameserver::Describe({0, b});
}

TEST_F(InputThread, SuspendingControllerPollingWaitsForTheScanInProgress) {
    RecordingSink sink;
    vltest::ScriptedController pad;
    pad.Connect(0);
    std::unique_ptr<CVNInputTarget> target = NewTarget(&sink, &pad, L"");
    ASSERT_TRUE(target->startThread());
    ASSERT_TRUE(WaitFor([&] { return pad.Reads() > 0; }));

    pad.HoldReads(true);
    ASSERT_TRUE(pad.WaitForHeldRead(milliseconds(3000)));
    // The call is expected to block, so it runs on its own thread while this one keeps control of
    // the held read.
    std::future<bool> suspending = std::async(std::launch::async, [&] { return target->SuspendGameControllerPoll(); });
    EXPECT_EQ(suspending.wait_for(milliseconds(50)), std::future_status::timeout)
        << "returned while the polling thread was still reading the controller";
    pad.HoldReads(false);
    ASSERT_EQ(suspending.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // The result is false for this first suspension, made when polling had not been suspended
    // before.
    EXPECT_FALSE(suspending.get());

    // From here the scene owns the controller.
    const size_t reads = pad.Reads();
    const uint64_t polls = target->GetPollCount();
    // Six more polls must pass with the controller suspended. The thread keeps looping, so an
    // unchanged read count means it skips the controller, not that it stopped.
    ASSERT_TRUE(WaitFor([&] { return target->GetPollCount() > polls + 5; }));
    for (int i = 0; i < 20; ++i)
        pad.PollAllControllers();
    // Only gamepad 0 is connected, so each of the 20 scans makes one read. A single read by the
    // target would make the total too high.
    EXPECT_EQ(pad.Reads(), reads + 20) << "only the scene's reads";
    EXPECT_EQ(pad.Overlaps(), 0);
    target->ResumeGameControllerPoll();
    // The last reads were made by this thread, so another reader's id proves that the polling
    // thread has gone back to the controller.
    ASSERT_TRUE(WaitFor([&] { return pad.LastReader() != std::this_thread::get_id(); }));
    target->stopThread();
}

TEST_F(InputThread, TheInputThreadIsRecordedPerTargetAndForgottenWhenItEnds) {
    RecordingSink sink;
    vltest::ScriptedController padA, padB;
    padA.Connect(0);
    std::unique_ptr<CVNInputTarget> a = NewTarget(&sink, &padA, L"");
    std::unique_ptr<CVNInputTarget> b = NewTarget(&sink, &padB, L"");
    std::atomic<int> seen{0};
    // Both flags start at the opposite of the expected value, so the checks cannot pass unless the
    // hook has run.
    std::atomic<bool> aIsInput{false}, bIsInput{true};
    // The hook sits on A's controller only, so A's polling thread is the one that asks both
    // targets.
    padA.SetReadHook([&] {
        aIsInput = a->IsThisInputThread();
        bIsInput = b->IsThisInputThread();
        ++seen;
    });
    // B starts first, so it already has an input thread of its own when A's thread puts the
    // question to it.
    ASSERT_TRUE(b->startThread());
    ASSERT_TRUE(a->startThread());
    ASSERT_TRUE(WaitFor([&] { return seen.load() > 3; }));
    EXPECT_TRUE(aIsInput.load()) << "on A's polling thread";
    EXPECT_FALSE(bIsInput.load()) << "A's thread is not B's input thread";
    EXPECT_FALSE(a->IsThisInputThread()) << "the test thread";
    padA.SetReadHook(nullptr);
    a->stopThread();
    b->stopThread();
    std::atomic<bool> later{true};
    // A new thread may be given the id of one that has ended, so a target that kept the old id
    // could mistake this thread for its own.
    std::thread([&] { later = a->IsThisInputThread() || b->IsThisInputThread(); }).join();
    EXPECT_FALSE(later.load()) << "forgotten once the thread ended";
}
