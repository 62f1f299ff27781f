// NativeVN without a game server: the creation steps and their failures (the
// simulation switch and real URLs), the internal test card through the real
// video target, the stall rule on an injected clock, the new-frame callback
// and the diagnostics text. Runs in a developer build; sound goes to OpenAL
// Soft's null back end.
#include "client/native/DeveloperSwitches.h"
#include "client/native/NativeVN.h"
#include "support/common/LogCapture.h"
#include "support/common/ManualTimeProvider.h"
#include "support/controllers/ScriptedController.h"
#include "NativeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <memory>
#include <string>

namespace {

using namespace VorteluneConnection;
using nativetest::FrameRecorder;
using nativetest::WaitFor;

// Narrows one wide character at a time, which keeps ASCII text intact and is enough here: the
// result goes into failure messages and test names, never back into the client.
std::string N(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// The object receives the clock and the controller as plain pointers, so a test that passes one
// declares it before the object and lets it be destroyed after it.
std::unique_ptr<NativeVN> Make(const std::wstring& url, OSATimeProvider* clock = nullptr, const std::wstring& map = L"",
                               PlatformController* controller = nullptr) {
    NativeVNSeams seams;
    seams.clock = clock;
    return std::make_unique<NativeVN>(url, map, GAME_STYLE_NONE, controller, 60.0f, KEYBOARD_TYPE_UNKNOWN, nullptr,
                                      seams);
}

// Everything the failed object still answers comes from the defaults for
// missing members.
void ExpectAllReleased(NativeVN& native) {
    // The getters are called on an object whose creation failed, so the calls themselves are part
    // of the test: each must return its fallback instead of reaching through a target or engine
    // client that is gone.
    EXPECT_FALSE(native.IsConnected());
    EXPECT_EQ(native.inputTarget, nullptr);
    EXPECT_EQ(native.GetDiagnosticsJSON(), L"{}") << "engine client left";
    EXPECT_TRUE(native.HasConnectionFailed());
    EXPECT_FALSE(native.HasConnectionSucceeded());
    EXPECT_EQ(native.GetConnectionHealth(), -1) << "reporting target left";
    EXPECT_EQ(native.GetConnectionHealthAsString(), L"Unknown");
    EXPECT_EQ(native.GetDataDisplay(), nullptr);
    EXPECT_EQ(native.GetCurrentVideoFrame(), 0);
    EXPECT_EQ(native.GetLoopPause(), 0u);
    EXPECT_EQ(native.getDiagnosticsText(true, true, true, true, true, true), L"");
    const std::string stats = native.getDebugStats(1, 60, 2);
    EXPECT_EQ(stats.substr(stats.size() - 4), "??%\n") << stats;
    EXPECT_EQ(native.GetCursorDescription(), L"default");
    EXPECT_FALSE(native.IsTestcardRunning());
    EXPECT_EQ(native.GetSaveError(), "Save error: not connected");
    EXPECT_FALSE(native.SendSaveRequest(L"{}", 1));
}

// Plain pointers are enough because the cases below are built from string literals, which live as
// long as the program, however late the parameterised tests run.
struct FailureCase {
    const wchar_t* url;
    const wchar_t* code;
    const wchar_t* message;
    bool simulated; // "Simulated constructor failure" in the log
};

// GoogleTest finds this by argument-dependent lookup and prints the URL when a case fails; without
// it the struct would be shown as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << N(c.url); }

class CreationFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CreationFailure, LeavesItsCodeAndMessageWithEverythingReleased) {
    const FailureCase& c = GetParam();
    // Capturing has to start before Make, since the simulated failure is logged while the
    // constructor runs.
    vltest::LogCapture log;
    auto native = Make(c.url);
    EXPECT_TRUE(native->HaveError());
    // The expected code becomes a std::wstring so that the text is compared and not the address of
    // the literal.
    EXPECT_EQ(native->GetErrorCode(), std::wstring(c.code)) << N(c.url);
    EXPECT_EQ(native->GetError(), std::wstring(c.message)) << N(c.url);
    // Checks both directions: a simulated case must log the line, and a case that fails by another
    // route must not, which shows that the failure came from the step meant.
    EXPECT_EQ(log.Contains("Simulated constructor failure"), c.simulated) << log.Dump();
    ExpectAllReleased(*native);
    // Called by hand on an object that has already released its members, and followed by the
    // destructor, so cleaning up has to tolerate being run again.
    native->Shutdown(); // a second run finds nothing left
    native.reset();
    EXPECT_TRUE(log.Contains("NativeVN destroyed"));
}

// The real URLs are mostly near misses. "xserver" and "xport" must not pass for "server" and
// "port", a "server=" inside the value of another option does not count, and an empty server value
// counts as missing. A port that is present but unusable gets past the N09 check and fails as N10:
// 65536 is one above the largest port, 0 is no port to connect to, and "80x" has a digit prefix
// that must not be accepted as 80. A frame rate of 1001 is the first whole number over the limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreationFailure,
    ::testing::Values(
        FailureCase{L"vortelune://noServer&nativeCreationError=N01", L"N01", L"Couldn't create QV engine.", true},
        FailureCase{L"vortelune://noServer&nativeCreationError=N02", L"N02", L"Couldn't create video target.", true},
        FailureCase{L"vortelune://noServer&nativeCreationError=N03", L"N03", L"Couldn't create audio target.", true},
        FailureCase{L"vortelune://noServer&nativeCreationError=N04", L"N04", L"Couldn't create reporting target.",
                    true},
        FailureCase{L"vortelune://noServer&nativeCreationError=N05", L"N05", L"Couldn't create input target.", true},
        FailureCase{L"vortelune://server=1.2.3.4&port=9&nativeCreationError=N07", L"N07",
                    L"Couldn't show internal test card", true},
        FailureCase{L"vortelune://noServer&nativeCreationError=N08", L"N08", L"Couldn't find server option in URL.",
                    false},
        FailureCase{L"vortelune://noServer&nativeCreationError=N09", L"N09", L"Couldn't find port option in URL.",
                    false},
        FailureCase{L"vortelune://noServer&nativeCreationError=N10", L"N10", L"QV engine setup failed.", false},
        // Real URLs.
        FailureCase{L"vortelune://thereIsNoServerInThisURL", L"N08", L"Couldn't find server option in URL.", false},
        FailureCase{L"vortelune://xserver=evil&port=7000", L"N08", L"Couldn't find server option in URL.", false},
        FailureCase{L"vortelune://startGame?note=server=evil&port=7000", L"N08", L"Couldn't find server option in URL.",
                    false},
        FailureCase{L"vortelune://port=7000&server=", L"N08", L"Couldn't find server option in URL.", false},
        FailureCase{L"vortelune://server=127.0.0.1", L"N09", L"Couldn't find port option in URL.", false},
        FailureCase{L"vortelune://server=127.0.0.1&xport=7000", L"N09", L"Couldn't find port option in URL.", false},
        FailureCase{L"vortelune://server=127.0.0.1&port=65536", L"N10", L"QV engine setup failed.", false},
        FailureCase{L"vortelune://server=127.0.0.1&port=80x", L"N10", L"QV engine setup failed.", false},
        FailureCase{L"vortelune://server=127.0.0.1&port=0", L"N10", L"QV engine setup failed.", false},
        FailureCase{L"vortelune://server=127.0.0.1%3A1&port=2", L"N10", L"QV engine setup failed.", false},
        FailureCase{L"vortelune://server=127.0.0.1%00&port=2", L"N10", L"QV engine setup failed.", false},
        FailureCase{L"vortelune://server=not.an.address&port=7000", L"N10", L"QV engine setup failed.", false},
        // The test card's frame rate: a finite number from 0 to 1000.
        FailureCase{L"vortelune://noServer&frameRate=abc", L"N07", L"Couldn't show internal test card", false},
        FailureCase{L"vortelune://noServer&frameRate=1001", L"N07", L"Couldn't show internal test card", false},
        FailureCase{L"vortelune://noServer&frameRate=-5", L"N07", L"Couldn't show internal test card", false},
        FailureCase{L"vortelune://noServer&frameRate=inf", L"N07", L"Couldn't show internal test card", false},
        FailureCase{L"noServer&frameRate=nan", L"N07", L"Couldn't show internal test card", false}),
    [](const ::testing::TestParamInfo<FailureCase>& info) {
        // The index keeps the names unique where a code occurs more than once: N08 is the seventh
        // and the tenth case, giving N08_6 and N08_9.
        return N(info.param.code) + "_" + std::to_string(info.index);
    });

TEST(NativeVN, SimulationCodesThatFailNoStep) {
    vltest::LogCapture log;
    // N06 only gives the input target a map that does not parse.
    auto n06 = Make(L"vortelune://noServer&frameRate=0&nativeCreationError=N06", nullptr, L"map { }");
    EXPECT_FALSE(n06->HaveError()) << N(n06->GetErrorCode());
    // The log counts the map ("InvalidInputMap", not the 7 of the one given).
    EXPECT_TRUE(log.Contains("inputMap '(15 characters)'")) << log.Dump();
    // N02's check belongs to the step "novideo" skips; N11 is no code.
    auto n02 = Make(L"vortelune://noServer&frameRate=0&novideo=1&nativeCreationError=N02");
    EXPECT_FALSE(n02->HaveError()) << N(n02->GetErrorCode());
    // Creation succeeds and yet there is no display, which confirms that the video step was
    // skipped and not merely passed.
    EXPECT_EQ(n02->GetDataDisplay(), nullptr);
    EXPECT_TRUE(log.Contains("No video target requested, so none created"));
    auto n11 = Make(L"vortelune://noServer&frameRate=0&nativeCreationError=N11");
    EXPECT_FALSE(n11->HaveError());
    // Whole codes: "N0" is not "N01".
    auto partial = Make(L"vortelune://noServer&frameRate=0&nativeCreationError=N0");
    EXPECT_FALSE(partial->HaveError());
}

// The option names help to diagnose a session, while their values may be credentials. The test
// therefore fixes the whole log line and then searches the rest of the log for the values as well.
TEST(NativeVN, CreationLogNamesTheOptionsWithoutTheirValuesAndPrintsTheController) {
    vltest::LogCapture log;
    auto native = Make(L"vortelune://noServer&frameRate=0&authToken=s3cr3t&sas=SharedAccessSignature%20sr%3Dx"
                       L"&sig=v4lue1&credential=v4lue2&pwd=v4lue3&pass=v4lue4&userId=v4lue5",
                       nullptr, L"map { }");
    ASSERT_FALSE(native->HaveError());
    std::string line;
    // rfind with start position 0 can match at the very beginning and nowhere else, so this is a
    // "starts with" test. If no message matches, the line stays empty and the comparison below
    // fails.
    for (const std::string& m : log.Messages())
        if (m.rfind("NativeVN created with url", 0) == 0)
            line = m;
    // The leading noServer is kept, and the options follow by name in the order of the URL. The
    // map is given by its length, 7 for "map { }", and the null controller prints as (nil).
    EXPECT_EQ(line, "NativeVN created with url 'vortelune://noServer?{frameRate, authToken, sas, sig, credential, pwd, "
                    "pass, userId}', inputMap '(7 characters)' , controller (nil)");
    // Looks through every captured message, not just the creation line. One shared prefix covers
    // the five numbered values, and the start of the sas value covers that one.
    for (const char* value : {"s3cr3t", "SharedAccess", "v4lue"})
        EXPECT_FALSE(log.Contains(value)) << value << "\n" << log.Dump();
}

TEST(NativeVN, TestCardSessionStatus) {
    auto native = Make(L"vortelune://noServer&frameRate=0");
    ASSERT_FALSE(native->HaveError()) << N(native->GetErrorCode());
    // The message of the last step stays; HaveError reads the code.
    EXPECT_EQ(native->GetError(), L"Couldn't show internal test card");
    EXPECT_TRUE(native->IsConnected());
    EXPECT_TRUE(native->IsStreamLive());
    EXPECT_TRUE(native->IsTestcardRunning());
    EXPECT_FLOAT_EQ(native->GetTestcardFrameRate(), 0.0f);
    EXPECT_NE(native->inputTarget, nullptr);
    EXPECT_NE(native->GetDataDisplay(), nullptr);
    // Filled beforehand so that the check below proves the call wrote empty strings; variables
    // that started empty would pass even if it left them alone.
    std::string server = "x", session = "x", game = "x", user = "x", request = "x";
    native->GetSessionInfo(server, session, game, user, request);
    // The joined text is empty exactly when all five parts are, so one comparison covers them.
    EXPECT_EQ(server + session + game + user + request, "") << "no ids without a server";
    EXPECT_EQ(native->GetDiagnosticsJSON().front(), L'{');
    native->ClearError();
    EXPECT_EQ(native->GetError(), L"");
    // This URL has neither the scheme prefix nor a frameRate option. It is still accepted as a
    // test card session, and the rate reads 60.
    auto defaults = Make(L"noServer");
    ASSERT_FALSE(defaults->HaveError());
    EXPECT_FLOAT_EQ(defaults->GetTestcardFrameRate(), 60.0f);
}

TEST(NativeVN, TestCardPictureIsHandedOverAsXRGB) {
    vltest::ManualTimeProvider clock(5000);
    auto native = Make(L"vortelune://noServer&frameRate=0", &clock);
    ASSERT_FALSE(native->HaveError());
    std::vector<uint8_t> pixels;
    const NativeFrameGeometry g = native->WaitForVideoFrame(pixels, VIDEO_FORMAT_RGBA);
    EXPECT_EQ(g.width, 192u);
    EXPECT_EQ(g.height, 240u);
    // The aspect is width over height: 192 / 240 = 0.8.
    EXPECT_FLOAT_EQ(g.aspect, 0.8f);
    EXPECT_EQ(g.frameNumber, 1u);
    EXPECT_FALSE(g.frameTypeZero) << "the test card's frames are type 2";
    // Compared inside EXPECT_TRUE so that a mismatch reports the size instead of printing both
    // pixel vectors in full.
    EXPECT_TRUE(pixels == nativetest::TestcardPicture()) << "the test card's picture, " << pixels.size() << " bytes";
    // Nothing new: the same geometry, the picture untouched.
    pixels.assign(3, 7);
    const NativeFrameGeometry again = native->WaitForVideoFrame(pixels, VIDEO_FORMAT_RGBA);
    EXPECT_EQ(again.frameNumber, 1u);
    EXPECT_EQ(pixels.size(), 3u);
    // The second call found no new picture and counts as one skipped frame; the first, which
    // delivered the picture, adds nothing.
    EXPECT_EQ(native->GetSkippedFrameCount(), 1u);
}

// With novideo no picture can ever arrive, so the starting geometry can be read without racing the
// test card.
TEST(NativeVN, BeforeAnyFrameTheInitialGeometry) {
    auto native = Make(L"vortelune://noServer&frameRate=0&novideo=1");
    ASSERT_FALSE(native->HaveError());
    std::vector<uint8_t> pixels;
    const NativeFrameGeometry g = native->WaitForVideoFrame(pixels, VIDEO_FORMAT_RGBA);
    EXPECT_EQ(g.width, 320u);
    EXPECT_EQ(g.height, 256u);
    EXPECT_FLOAT_EQ(g.aspect, 1.25f);
    // All bits set means that no frame has been received yet, which keeps this state apart from a
    // real frame number such as the 1 of the first picture.
    EXPECT_EQ(g.frameNumber, 0xFFFFFFFFu);
    EXPECT_TRUE(pixels.empty());
}

// The stall rule on the injected clock: 10000 ms without a frame are
// tolerated, 10001 ms close the connection, a paused minute is no stall.
class Stall : public ::testing::Test {
protected:
    // A fatal failure in here makes GoogleTest skip the test body, so the tests can use the object
    // and its input target without checking them again.
    void SetUp() override {
        native = Make(L"vortelune://noServer&frameRate=0", &clock);
        ASSERT_FALSE(native->HaveError());
        // Taking the picture now starts the wait at 1000. Rate 0 draws no second picture that
        // could restart it, so from here the injected clock alone decides the outcome.
        Frame(); // the test card's only picture, at 1000
        ASSERT_EQ(native->GetCurrentVideoFrame(), 1);
    }
    // Stands for one UI frame. The stall is detected inside WaitForVideoFrame, so advancing the
    // clock has no visible effect until this is called.
    NativeFrameGeometry Frame() { return native->WaitForVideoFrame(pixels, VIDEO_FORMAT_RGBA); }
    void Pause(bool paused) { native->inputTarget->SubmitPauseSignal(0, paused); }

    // Members are destroyed in reverse order, so the object goes before the clock it points to.
    // Keep the clock declared first.
    vltest::ManualTimeProvider clock{1000};
    std::unique_ptr<NativeVN> native;
    std::vector<uint8_t> pixels;
};

TEST_F(Stall, TenSecondsAreToleratedOneMoreMillisecondIsNot) {
    vltest::LogCapture log;
    // The clock moves from 1000 to 11000, exactly 10000 ms after the picture; the single
    // millisecond added further down makes it 11001 and crosses the limit.
    clock.Advance(10000);
    Frame();
    EXPECT_TRUE(native->IsConnected()) << "10000 ms is still tolerated";
    EXPECT_FALSE(native->HaveError());
    clock.Advance(1);
    const NativeFrameGeometry g = Frame();
    EXPECT_FALSE(native->IsConnected());
    EXPECT_EQ(native->GetErrorCode(), NATIVE_ERROR_CONNECTION_CLOSED);
    EXPECT_EQ(native->GetError(), L"The connection to the server has been closed (Code 00)");
    EXPECT_TRUE(log.Contains("WaitForVideoFrame: Excessive wait for frame. Reporting connection closed."));
    EXPECT_EQ(g.frameNumber, 1u) << "the last frame's geometry";
    // For good: later calls return the stored geometry and poll nothing.
    const uint32_t skipped = native->GetSkippedFrameCount();
    Frame();
    EXPECT_EQ(native->GetSkippedFrameCount(), skipped);
    EXPECT_FALSE(native->IsStreamLive() && native->IsConnected());
}

TEST_F(Stall, APausedMinuteRaisesNothingAndTheCountRestartsAfter) {
    Pause(true);
    ASSERT_TRUE(native->IsPaused());
    // Sixty steps of 1000 ms take the clock from 1000 to 61000, six times the limit, with a UI
    // frame at every step as in a running scene.
    for (int i = 0; i < 60; ++i) {
        clock.Advance(1000);
        Frame();
    }
    EXPECT_TRUE(native->IsConnected());
    EXPECT_FALSE(native->HaveError());
    Pause(false);
    // The clock is now at 71000. Measured from the picture at 1000 the wait would be 70000 ms;
    // measured from the end of the pause at 61000 it is 10000 and still tolerated, and 71001 is
    // not.
    clock.Advance(10000);
    Frame();
    EXPECT_TRUE(native->IsConnected()) << "the count restarted when the pause ended";
    clock.Advance(1);
    Frame();
    EXPECT_EQ(native->GetErrorCode(), NATIVE_ERROR_CONNECTION_CLOSED);
}

TEST_F(Stall, AClockThatGoesBackRestartsTheCount) {
    // The time since the picture is now 500 - 1000, which in unsigned arithmetic would wrap to an
    // enormous wait and close the connection at once.
    clock.Set(500); // before the last frame
    Frame();
    // The count runs from 500, so 10500 is tolerated and 10501 closes. Had it still run from 1000,
    // the wait at 10501 would be 9501 ms and nothing would happen.
    clock.Advance(10000);
    Frame();
    EXPECT_TRUE(native->IsConnected());
    clock.Advance(1);
    Frame();
    EXPECT_EQ(native->GetErrorCode(), NATIVE_ERROR_CONNECTION_CLOSED);
}

TEST(NativeVN, WithoutAVideoTargetNoPictureIsOverdue) {
    vltest::ManualTimeProvider clock(1000);
    auto native = Make(L"vortelune://noServer&frameRate=30&novideo=1", &clock);
    ASSERT_FALSE(native->HaveError());
    std::vector<uint8_t> pixels;
    // Thirty steps of 1000 ms are three times the limit that closes a session with a video target.
    for (int i = 0; i < 30; ++i) {
        clock.Advance(1000);
        native->WaitForVideoFrame(pixels, VIDEO_FORMAT_RGBA);
    }
    EXPECT_TRUE(native->IsConnected());
    EXPECT_FALSE(native->HaveError());
}

TEST(NativeVN, AFrameBeforeTheCallbackIsAnnouncedWhenItIsSet) {
    auto native = Make(L"vortelune://noServer&frameRate=0");
    ASSERT_FALSE(native->HaveError());
    FrameRecorder frames;
    native->SetNewFrameAvailableCallback(&FrameRecorder::Callback, &frames);
    // Read straight after the call with no waiting, so the announcement of the earlier frame has
    // to be made before SetNewFrameAvailableCallback returns.
    EXPECT_EQ(frames.Frames(), std::vector<uint16_t>{1});
    // The recorder is declared after the object and is destroyed first, so it must be unregistered
    // before the test ends or the object would keep a pointer to a dead recorder.
    native->SetNewFrameAvailableCallback(nullptr, nullptr);
    FrameRecorder later;
    native->SetNewFrameAvailableCallback(&FrameRecorder::Callback, &later);
    EXPECT_EQ(later.Count(), 0u) << "announced once";
    native->SetNewFrameAvailableCallback(nullptr, nullptr);
}

// The test card at 30 frames a second on the real clock: every frame drawn
// is announced in order, never faster than that rate; at rate 0 exactly one.
// A loaded machine (or a sanitizer) makes frames late, and late frames are
// skipped, so below the rate only "it keeps drawing" holds here; the
// schedule itself is checked on a fake clock in TestcardScheduleTest.
TEST(NativeVN, TestCardRate) {
    vltest::LogCapture log;
    FrameRecorder frames;
    // Taken before the object is created, so the measured time covers every frame drawn and the
    // computed rate cannot come out too high because of a late start.
    const auto start = std::chrono::steady_clock::now();
    auto native = Make(L"vortelune://noServer&frameRate=30");
    ASSERT_FALSE(native->HaveError());
    native->SetNewFrameAvailableCallback(&FrameRecorder::Callback, &frames);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // Ends the recording before the time is taken and the list is copied, so that both describe
    // the same stretch of drawing.
    native->SetNewFrameAvailableCallback(nullptr, nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::vector<uint16_t> seen = frames.Frames();
    for (size_t i = 1; i < seen.size(); ++i)
        ASSERT_EQ(seen[i], seen[i - 1] + 1) << "frame " << i;
    // At full speed about 45 frames in 1.5 s give 30 a second. The bound of 40 leaves room for the
    // first picture and for timing jitter, and the minimum of 5 allows for a very slow machine.
    const double rate = static_cast<double>(seen.size()) / seconds;
    EXPECT_GE(seen.size(), 5u) << seen.size() << " frames in " << seconds << " s";
    EXPECT_LT(rate, 40.0) << seen.size() << " frames in " << seconds << " s";
    // Destroying the object must end its drawing thread, which logs the line expected next. That
    // is the first of the two such lines counted further down.
    native.reset();
    EXPECT_TRUE(log.Contains("Ending Internal Testcard Thread"));

    FrameRecorder one;
    auto still = Make(L"vortelune://noServer&frameRate=0");
    ASSERT_FALSE(still->HaveError());
    still->SetNewFrameAvailableCallback(&FrameRecorder::Callback, &one);
    // The second line has to appear while the object is still alive: at rate 0 the thread finishes
    // by itself after its one picture.
    ASSERT_TRUE(WaitFor([&] { return log.Count("Ending Internal Testcard Thread") == 2; }, 3000)) << log.Dump();
    // Gives a wrongly repeated announcement time to arrive; checking at once could miss it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(one.Count(), 1u);
    EXPECT_TRUE(still->IsTestcardRunning()) << "the card stays up with its one picture";
}

// The controller requests each UI frame's poll leaves: back and the debug
// statistics are read once per press, from a scripted gamepad.
TEST(NativeVN, ControllerRequestsOncePerPress) {
    // Declared before the object, so it outlives everything that reads the pads through the
    // pointer passed to Make.
    vltest::ScriptedController pads;
    pads.Connect(0);
    pads.ApplyNow();
    auto native = Make(L"vortelune://noServer&frameRate=0", nullptr, L"", &pads);
    ASSERT_FALSE(native->HaveError());
    std::vector<uint8_t> pixels;
    // Sets the complete button state, so press(0) releases everything and pressing one button lets
    // go of the one before. A failed ASSERT in here leaves just this lambda, not the test.
    auto press = [&](uint16_t buttons) {
        VLINPUT_GAMEPAD g;
        g.wButtons = buttons;
        pads.SetGamepad(0, g);
        pads.ApplyNow();
        // Two polls later the polling thread has seen it.
        const uint64_t polls = native->inputTarget->GetPollCount();
        // One further poll would not be enough: it may have begun before the new state was
        // applied. The second one starts after that and must see it.
        ASSERT_TRUE(WaitFor([&] { return native->inputTarget->GetPollCount() >= polls + 2; }, 5000));
    };
    // UI frames until the request reads true (the polling thread sees the
    // pad within a few milliseconds).
    auto frameUntil = [&](const std::function<bool()>& read) {
        // Up to 500 rounds with a pause of 2 ms allow at least a second. The loop stops at the
        // first true, because reading a request uses it up and another read would spoil the
        // once-per-press checks.
        for (int i = 0; i < 500; ++i) {
            native->WaitForVideoFrame(pixels, VIDEO_FORMAT_RGBA);
            if (read())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    };
    // A UI frame a few milliseconds after the last, as the scene's are.
    auto frame = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        native->WaitForVideoFrame(pixels, VIDEO_FORMAT_RGBA);
    };
    auto back = [&] { return native->ReadControllerBack(); };
    auto debug = [&] { return native->ReadControllerDebug(); };

    press(VLINPUT_GAMEPAD_BACK);
    ASSERT_TRUE(frameUntil(back)) << "a held back button reads true once";
    // The true of this press was consumed above, so any further true while the button stays down
    // would be a repeat.
    for (int i = 0; i < 20; ++i) {
        frame();
        ASSERT_FALSE(native->ReadControllerBack()) << "still held, UI frame " << i;
    }
    press(0);
    for (int i = 0; i < 20; ++i) {
        frame();
        ASSERT_FALSE(native->ReadControllerBack()) << "the release is absorbed";
    }
    // Pressing again after the release shows that the request is armed anew by letting go, and is
    // not spent for the whole session.
    press(VLINPUT_GAMEPAD_BACK);
    EXPECT_TRUE(frameUntil(back)) << "pressed again";

    press(VLINPUT_GAMEPAD_LEFT_THUMB);
    ASSERT_TRUE(frameUntil(debug)) << "the debug statistics button";
    for (int i = 0; i < 20; ++i) {
        frame();
        ASSERT_FALSE(native->ReadControllerDebug()) << "once per press";
    }
    EXPECT_EQ(native->ReadControllerKeyboard(), 0) << "the empty map needs no virtual keyboard";
    EXPECT_FALSE(native->ReadHostControllerStart());
    native.reset();
}

TEST(NativeVN, DiagnosticsTextOfATestCardSession) {
    auto native = Make(L"vortelune://noServer&frameRate=0");
    ASSERT_FALSE(native->HaveError());
    // With all six switches off the text shrinks to the two version lines, which is why exactly
    // two line ends are counted below.
    const std::wstring versions = native->getDiagnosticsText(false, false, false, false, false, false);
    // Position 0 requires the text to begin with this label; a match further on would fail.
    ASSERT_EQ(versions.find(L"QVLib Client            "), 0u) << N(versions);
    EXPECT_NE(versions.find(L"\nQVLib Server            "), std::wstring::npos) << N(versions);
    EXPECT_EQ(versions.find(L'%'), std::wstring::npos) << "placeholders filled in: " << N(versions);
    EXPECT_EQ(std::count(versions.begin(), versions.end(), L'\n'), 2);
    // The cached template: the same layout again.
    EXPECT_EQ(native->getDiagnosticsText(false, false, false, false, false, false), versions);
    const std::wstring video = native->getDiagnosticsText(true, false, true, false, false, false);
    EXPECT_NE(video.find(L"VidDecodeFPSAvg            "), std::wstring::npos) << N(video);
    EXPECT_EQ(video.find(L'%'), std::wstring::npos) << N(video);

    // No frame rate yet (the card drew one picture): "??%" rather than a
    // division by zero.
    EXPECT_EQ(native->getDebugStats(12, 60, 34), "Tick: \n12\nGame Frame: \n34\nHealth: \nNone\nController map: "
                                                 "\n\nFPS: \n60\nSkippedFrames: \n0\nFPS %: \n??%\n");
}

} // namespace
