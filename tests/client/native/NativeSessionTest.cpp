// NativeVN against the test game-server peer on loopback: the session URL
// connects it, the stream's H.264 pictures come out of the hand-over as XRGB
// and match ffmpeg's decode of the clip, the sound plays on OpenAL Soft's
// null back end, the diagnostics text fills in, and when the peer goes the
// disconnect picture arrives and, after the stall time on the injected
// clock, the session reports N12.
#include "client/native/NativeVN.h"
#include "osa/KiteThread.h"
#include "support/common/LogCapture.h"
#include "support/common/ManualTimeProvider.h"
#include "support/gameserver/AudioStream.h"
#include "support/gameserver/GameServer.h"
#include "support/gameserver/GameServerSession.h"
#include "support/gameserver/VideoStream.h"
#include "NativeLoopbackSession.h"
#include "NativeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>

namespace {

using namespace VorteluneConnection;
using gameserver::Bytes;
using nativetest::FrameRecorder;
using std::chrono::milliseconds;

// Both sides need this same number: SetUp passes it to StartServer and Connect puts it into the
// client's seams. If the two differed, the peer would not be started for the local port the client
// uses.
constexpr int kLocalPortOffset = 2; // the client binds the server's RTP port plus this
constexpr int kFrames = 12;

// Narrows each wide character to one char, which keeps ASCII only. It serves the failure messages;
// the comparisons in the tests stay on wide strings.
std::string N(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// Compares the common length, but divides the sum by the size of a, so the mean is only meaningful
// for buffers of equal size. With a = {10, 20} and b = {13, 20} it returns 3 and sets the mean to
// 1.5. An empty a gives 0 for both.
int MaxDifference(const std::vector<uint8_t>& a, const Bytes& b, double* mean) {
    int max = 0;
    long sum = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int d = std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
        max = d > max ? d : max;
        sum += d;
    }
    *mean = a.empty() ? 0.0 : static_cast<double>(sum) / static_cast<double>(a.size());
    return max;
}

// The value of a row "label" + 12 spaces + value; empty when absent.
std::wstring RowValue(const std::wstring& text, const std::wstring& label) {
    const std::wstring start = label + L"            ";
    // The leading newline ties the label to the start of a line, so a label that merely ends
    // another word is not matched. The first line has no newline before it and gets its own test
    // below. For "A\nFoo", 12 spaces and "7", rfind gives 1, the row starts at 2 and the value at
    // 2 + 15 = 17.
    size_t at = text.rfind(L"\n" + start);
    at = text.compare(0, start.size(), start) == 0 ? 0 : (at == std::wstring::npos ? at : at + 1);
    if (at == std::wstring::npos)
        return std::wstring();
    const size_t from = at + start.size();
    // On a last row without a newline, find returns npos; the count is then huge and substr cuts
    // it to the end of the text.
    return text.substr(from, text.find(L'\n', from) - from);
}

class NativeSession : public ::testing::Test, protected nativetest::NativeLoopbackSession {
protected:
    void SetUp() override {
        gameserver::ClipOptions o;
        o.frames = kFrames;
        // keyint=6 allows at most six pictures from one key picture to the next, so the twelve
        // frames also cover a key picture in mid-stream.
        o.x264Params = "aud=1:keyint=6";
        Bytes annexB;
        if (!gameserver::MakeH264Clip(o, &annexB))
            GTEST_SKIP() << "ffmpeg with libx264 could not make the clip";
        units = gameserver::SplitAccessUnits(annexB);
        // The test sends units[f - 1] as frame f and compares it with reference[f - 1], so one
        // access unit per picture is a precondition, not a detail.
        ASSERT_EQ(units.size(), static_cast<size_t>(kFrames));
        ASSERT_TRUE(gameserver::ReferenceDecodeRGBA(annexB, o.width, o.height, &reference));
        ASSERT_TRUE(sound.Encoder().Ok());
        // A failed ASSERT inside StartServer returns only from that function. As the last step it
        // leaves nothing in SetUp to run on, and gtest then skips the test body.
        StartServer(kLocalPortOffset);
    }
    // gtest calls this even when SetUp skipped or failed, so EndSession has to cope with a client
    // that was never made and a server that was never started.
    void TearDown() override { EndSession(); }
    // The extra text is appended to the URL as it stands, so it must bring its own leading "&".
    // The ASSERTs leave only this function, which is why the caller wraps it in
    // ASSERT_NO_FATAL_FAILURE.
    void Connect(const std::wstring& extra = L"") {
        NativeVNSeams seams;
        seams.clock = &clock;
        seams.rtpLocalPortOffset = kLocalPortOffset;
        const std::wstring url = L"vortelune://server=127.0.0.1&port=" + std::to_wstring(server.Port()) + extra;
        native = std::make_unique<NativeVN>(url, L"", GAME_STYLE_NONE, nullptr, 60.0f, KEYBOARD_TYPE_UNKNOWN, nullptr,
                                            seams);
        ASSERT_FALSE(native->HaveError()) << N(native->GetErrorCode()) << " " << N(native->GetError());
        native->SetNewFrameAvailableCallback(&FrameRecorder::Callback, &frames);
        ASSERT_TRUE(session.WaitForClientId(milliseconds(3000)));
    }
    // The kite thread's loop: a hand-over every 1/60 s, woken early by the
    // new-frame callback; true once a frame of that number came out.
    bool HandOverUntil(uint32_t frame, int timeoutMs, NativeFrameGeometry* geometry) {
        // The deadline uses real time. The injected clock moves only on Advance, so a limit
        // measured on it would never run out here.
        const auto end = std::chrono::steady_clock::now() + milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            frames.wake.WaitEvent(16);
            const NativeFrameGeometry g = native->WaitForVideoFrame(pixels, VIDEO_FORMAT_RGBA);
            // Returning at once keeps that frame's picture in pixels for the caller to compare;
            // another hand-over could replace it. On a timeout the geometry is left unwritten.
            if (g.frameNumber == frame) {
                *geometry = g;
                return true;
            }
        }
        return false;
    }

    // The client gets a pointer to this clock but lives in the base class, whose members are
    // destroyed later. EndSession therefore has to reset the client before the fixture goes.
    vltest::ManualTimeProvider clock{1000};
    gameserver::AudioStreamer sound{session};
    std::vector<Bytes> units, reference;
    std::vector<uint8_t> pixels;
};

TEST_F(NativeSession, PlaysTheStreamAndReportsN12WhenThePeerGoes) {
    ASSERT_NO_FATAL_FAILURE(Connect(L"&sessionId=s%20one&userId=u1&gameid=g7&requestId=r9&authToken=t0ps3cret"));
    std::string server_, sessionId, gameId, userId, requestId;
    native->GetSessionInfo(server_, sessionId, gameId, userId, requestId);
    EXPECT_EQ(server_ + "|" + sessionId + "|" + gameId + "|" + userId + "|" + requestId, "127.0.0.1|s one|g7|u1|r9");
    EXPECT_TRUE(nativetest::WaitFor([&] { return native->HasConnectionSucceeded(); }, 3000));
    EXPECT_FALSE(native->HasConnectionFailed());
    native->unmute();

    ASSERT_TRUE(video.SendSetup(0, 320, 240, "[I:[320,240,1,3]][HD]"));
    ASSERT_TRUE(sound.SendSetup());
    for (int f = 1; f <= kFrames; ++f) {
        ASSERT_TRUE(video.SendFrame(static_cast<uint16_t>(f), units[static_cast<size_t>(f - 1)]));
        ASSERT_TRUE(sound.SendPackets(sound.Encoder().EncodeAll(std::vector<int16_t>(480 * 2 * 2, 800)), false, 2));
        NativeFrameGeometry g;
        // Waiting for each frame before sending the next keeps sender and client in step, so a
        // picture cannot be overtaken before it was compared.
        ASSERT_TRUE(HandOverUntil(static_cast<uint32_t>(f), 5000, &g)) << "frame " << f;
        EXPECT_EQ(g.width, 320u);
        EXPECT_EQ(g.height, 240u);
        EXPECT_TRUE(g.frameTypeZero) << "stream frames carry their frame flag";
        ASSERT_EQ(pixels.size(), 320u * 240 * 4);
        double mean = 0;
        const int max = MaxDifference(pixels, reference[static_cast<size_t>(f - 1)], &mean);
        EXPECT_LE(max, 12) << "frame " << f << " mean " << mean;
        // The mean catches what the maximum lets through: a shift of 2 on every byte stays below
        // 12 but fails here.
        EXPECT_LT(mean, 1.5) << "frame " << f;
    }
    EXPECT_TRUE(native->IsConnected());
    EXPECT_TRUE(nativetest::WaitFor([&] { return native->IsStreamLive(); }, 3000)) << "sound and pictures arrived";
    EXPECT_FALSE(log.Contains("t0ps3cret")) << "the token reached the log";

    // Live diagnostics text, filled in by the engine.
    const std::wstring text = native->getDiagnosticsText(false, true, true, false, true, false);
    for (const wchar_t* label :
         {L"PingAverage", L"VidFPSAvg", L"ConnectionType", L"PacketsReceived", L"VidTotalBytes", L"QVLib Server"}) {
        const std::wstring value = RowValue(text, label);
        EXPECT_FALSE(value.empty()) << N(label) << " in\n" << N(text);
        EXPECT_EQ(value.find(L'%'), std::wstring::npos) << N(label) << ": " << N(value);
    }
    EXPECT_EQ(RowValue(text, L"ConnectionType"), L"TCP") << "no RTP data in this test";
    EXPECT_EQ(native->GetDiagnosticsJSON().front(), L'{');

    // The peer goes: its disconnect picture comes through the hand-over
    // (1280 x 720, from format 1), then no more frames.
    session.Stop();
    server.Stop();
    const auto end = std::chrono::steady_clock::now() + milliseconds(5000);
    NativeFrameGeometry g;
    // The stream's pictures are 320 wide, so a width of 1280 tells the disconnect picture from a
    // late stream frame.
    while (std::chrono::steady_clock::now() < end) {
        frames.wake.WaitEvent(16);
        g = native->WaitForVideoFrame(pixels, VIDEO_FORMAT_RGBA);
        if (g.width == 1280)
            break;
    }
    ASSERT_EQ(g.width, 1280u) << "the disconnect picture";
    EXPECT_EQ(g.height, 720u);
    EXPECT_FALSE(g.frameTypeZero);
    EXPECT_EQ(pixels.size(), 1280u * 720 * 4);
    // The limit is exclusive: at exactly 10000 ms the session still counts as connected, and one
    // more millisecond closes it. The time is looked at during a hand-over, so each Advance needs
    // a WaitForVideoFrame after it.
    clock.Advance(10000);
    native->WaitForVideoFrame(pixels, VIDEO_FORMAT_RGBA);
    EXPECT_TRUE(native->IsConnected());
    clock.Advance(1);
    native->WaitForVideoFrame(pixels, VIDEO_FORMAT_RGBA);
    EXPECT_FALSE(native->IsConnected());
    EXPECT_EQ(native->GetErrorCode(), NATIVE_ERROR_CONNECTION_CLOSED);
    const std::wstring message = native->GetError();
    EXPECT_TRUE(message == L"The connection to the server has been closed (Code 00)" ||
                message == L"The connection to the server has been closed (Code 01)")
        << N(message);
}

TEST_F(NativeSession, NoServerListeningFailsTheConnectionButNotTheCreation) {
    // SetUp has started a server, so its port is read before the stop; afterwards the number
    // points at a port where that server no longer listens.
    const uint16_t port = server.Port();
    session.Stop();
    server.Stop();
    NativeVNSeams seams;
    seams.clock = &clock;
    auto lone = std::make_unique<NativeVN>(L"vortelune://server=127.0.0.1&port=" + std::to_wstring(port), L"",
                                           GAME_STYLE_NONE, nullptr, 60.0f, KEYBOARD_TYPE_UNKNOWN, nullptr, seams);
    if (lone->HaveError()) {
        // The engine opens its connection at once and may see the refusal then.
        EXPECT_EQ(lone->GetErrorCode(), NATIVE_ERROR_ENGINE_SETUP);
        return;
    }
    EXPECT_TRUE(nativetest::WaitFor([&] { return lone->HasConnectionFailed(); }, 5000));
    EXPECT_FALSE(lone->HasConnectionSucceeded());
}

} // namespace
