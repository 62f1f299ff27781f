// The road from the decoder to the scene's vector: a picture the H.264
// stage wrote whole changes hands with the video target by a swap of
// storage (no copy), the coder decodes the next one into the spare block it
// got back, and pictures that a coder decodes the next frame against (the
// temporal XOR stage) are still copied. First with the real coder on the
// test thread, then through NativeVN against the test game server on
// loopback, with the engine thread decoding while the test thread (as the
// kite thread) takes pictures: every picture handed out is its own frame's,
// compared with ffmpeg's decode of the clip or with the frames sent.
#include "client/native/NativeVN.h"
#include "client/native/VideoTarget.h"
#include "coder/Decoder.h"
#include "osa/KiteThread.h"
#include "support/common/LogCapture.h"
#include "support/gameserver/GameServer.h"
#include "support/gameserver/GameServerSession.h"
#include "support/gameserver/VideoStream.h"
#include "NativeLoopbackSession.h"
#include "NativeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <thread>

namespace {

using namespace VorteluneConnection;
using gameserver::Bytes;
using std::chrono::milliseconds;

constexpr int kLocalPortOffset = 4; // the client binds the server's RTP port plus this

struct Stream {
    std::string method;
    int width = 0, height = 0;
    std::vector<Bytes> units; // one frame's coded bytes each
    std::vector<Bytes> expected; // the picture of each frame, RGBA
    bool exact = false; // lossless: the pictures must be equal
};

// An ffmpeg-made H.264 clip, its access units and ffmpeg's own decode.
const Stream& H264Stream() {
    static const Stream stream = [] {
        Stream s;
        gameserver::ClipOptions o;
        o.frames = 60;
        o.x264Params = "aud=1:keyint=20";
        s.width = o.width;
        s.height = o.height;
        s.method = "[I:[" + std::to_string(o.width) + "," + std::to_string(o.height) + ",1,3]][HD]";
        Bytes annexB;
        if (gameserver::MakeH264Clip(o, &annexB)) {
            s.units = gameserver::SplitAccessUnits(annexB);
            gameserver::ReferenceDecodeRGBA(annexB, o.width, o.height, &s.expected);
        }
        return s;
    }();
    return stream;
}

// Temporal XOR frames of a 16 x 16 RGBA picture: a key frame (flag 255 and
// the bytes) every 20 frames, else the XOR with the frame before (flag 0);
// a moving bar over a still background, so most of each delta is zero.
const Stream& XorStream() {
    static const Stream stream = [] {
        Stream s;
        s.width = s.height = 16;
        s.exact = true;
        s.method = "[I:[16,16,6,3]][TXD:6]";
        Bytes previous;
        for (int f = 0; f < 60; ++f) {
            Bytes picture(16 * 16 * 4);
            for (size_t i = 0; i < picture.size(); ++i) {
                const size_t x = (i / 4) % 16;
                picture[i] = x == static_cast<size_t>(f % 16) ? static_cast<uint8_t>(200 + f)
                                                               : static_cast<uint8_t>(i * 7 + i / 64);
            }
            Bytes unit{static_cast<uint8_t>(f % 20 == 0 ? 255 : 0)};
            for (size_t i = 0; i < picture.size(); ++i)
                unit.push_back(f % 20 == 0 ? picture[i] : static_cast<uint8_t>(picture[i] ^ previous[i]));
            s.units.push_back(unit);
            s.expected.push_back(picture);
            previous = picture;
        }
        return s;
    }();
    return stream;
}

// The largest and the mean difference of two pictures; a difference in
// size counts as the largest there is.
int MaxDifference(const Bytes& a, const Bytes& b, double* mean) {
    *mean = 0;
    if (a.size() != b.size())
        return 256;
    int max = 0;
    long sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int d = std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
        max = d > max ? d : max;
        sum += d;
    }
    *mean = a.empty() ? 0.0 : static_cast<double>(sum) / static_cast<double>(a.size());
    return max;
}

// The test's limits for a picture against the frame it should be: ffmpeg's
// own conversion to RGBA differs from ours by rounding only.
::testing::AssertionResult SamePicture(const Stream& s, const Bytes& got, int frame) {
    const Bytes& want = s.expected[static_cast<size_t>(frame - 1)];
    double mean = 0;
    const int max = MaxDifference(got, want, &mean);
    if (s.exact ? got == want : (max <= 12 && mean < 1.5))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "frame " << frame << ": " << got.size() << " bytes, largest difference "
                                         << max << " (mean " << mean << ") from the frame's " << want.size()
                                         << " bytes";
}

class Decoding {
public:
    explicit Decoding(const Stream& s) : m_stream(s) {
        m_coder.SetCoderClass(CODER_CLASS_VIDEO);
        m_ok = m_coder.Setup(s.method.c_str());
        CVideoBufferInfo info;
        info.width = info.fullWidth = s.width;
        info.height = info.fullHeight = s.height;
        info.decodedFormat = VIDEO_FORMAT_XRGB;
        info.dataFormat = VIDEO_FORMAT_CODED;
        m_ok = m_ok && m_input.Create(&info, 0);
    }
    bool Ok() const { return m_ok; }
    // Decodes frame (1..) and returns the coder's picture, or null.
    CVideoBuffer* Decode(int frame) {
        const Bytes& unit = m_stream.units[static_cast<size_t>(frame - 1)];
        m_input.OverwriteFromData(unit.data(), unit.size(), true);
        m_input.SetFrameNumber(frame);
        m_coder.Code(0, &m_input, CODE_FLAG_NONE);
        m_input.Flush();
        if (m_coder.EndFrame() != CR_READY)
            return nullptr;
        CDataBuffer* out = m_coder.GetOutput();
        if (out == nullptr || out->GetBufferKind() != DATA_KIND_VIDEO)
            return nullptr;
        CVideoBuffer* picture = static_cast<CVideoBuffer*>(out);
        picture->SetFrameNumber(frame);
        return picture;
    }

private:
    const Stream& m_stream;
    CDecoder m_coder;
    CVideoBuffer m_input;
    bool m_ok = false;
};

bool Take(CVNVideoTarget& target, std::vector<uint8_t>& out) {
    int width = 0, height = 0;
    float aspect = 0;
    bool typeZero = false;
    return target.GetNewFrameDetailsIfAvailable(&width, &height, &aspect, &typeZero, out, VIDEO_FORMAT_RGBA);
}

TEST(PictureHandOver, AnH264PictureChangesHandsAndTheNextIsDecodedIntoTheSpare) {
    const Stream& s = H264Stream();
    if (s.units.size() != 60 || s.expected.size() != 60)
        GTEST_SKIP() << "ffmpeg with libx264 could not make the clip";
    Decoding decoding(s);
    ASSERT_TRUE(decoding.Ok());
    CVNVideoTarget target;
    std::vector<uint8_t> out;
    CVideoBuffer* picture = nullptr;
    for (int f = 1; f <= 60; ++f) {
        picture = decoding.Decode(f);
        ASSERT_NE(picture, nullptr) << "frame " << f;
        ASSERT_TRUE(picture->IsWrittenWhole()) << "frame " << f;
        const uint8_t* decodedInto = picture->GetData();
        const size_t allocated = picture->GetAllocatedSize();
        target.DrawScreen(picture, FRAME_TYPE_DECODED);
        EXPECT_NE(picture->GetData(), decodedInto) << "frame " << f << ": the coder kept its block (a copy was made)";
        EXPECT_EQ(picture->GetAllocatedSize(), allocated) << "frame " << f << ": the spare is not the picture's size";
        // Every third picture is replaced before it is taken: its block goes
        // back to the coder as the next spare.
        if (f % 3 == 2)
            continue;
        ASSERT_TRUE(Take(target, out)) << "frame " << f;
        EXPECT_EQ(target.GetCurrentFrameNumber(), f);
        EXPECT_EQ(out.data(), decodedInto) << "frame " << f << ": not the block the coder decoded into";
        EXPECT_TRUE(SamePicture(s, out, f));
    }

    // The coder's block now holds no picture: drawn again without a decode,
    // it is not shown (the last picture stands).
    vltest::LogCapture log(WARNING);
    EXPECT_TRUE(picture->IsStorageTaken());
    target.DrawScreen(picture, FRAME_TYPE_DECODED);
    EXPECT_FALSE(Take(target, out)) << "a picture whose bytes were handed over was shown again";
    EXPECT_TRUE(log.Contains("was not written since its last picture was handed over"));
    EXPECT_TRUE(SamePicture(s, out, 60));
}

// A stream whose pictures are smaller than its frame (240 rows of a
// 256-row frame): the rows below the picture are black in every picture
// handed out, even when the block the coder decodes into last held another
// picture (here one of bright bytes, handed to the scene and come back as
// the coder's spare).
TEST(PictureHandOver, TheFrameBeyondASmallerPictureIsBlack) {
    const Stream& clip = H264Stream();
    if (clip.units.size() != 60 || clip.expected.size() != 60)
        GTEST_SKIP() << "ffmpeg with libx264 could not make the clip";
    Stream s = clip;
    s.height = 256;
    s.method = "[I:[320,256,1,3]][HD]";
    Decoding decoding(s);
    ASSERT_TRUE(decoding.Ok());
    CVNVideoTarget target;
    const size_t frameBytes = 320u * 256 * 4, pictureBytes = 320u * 240 * 4;
    std::vector<uint8_t> out;
    CVideoBuffer bright;
    ASSERT_TRUE(bright.CreateFromRawData(VIDEO_FORMAT_RGBA, 256, 320, std::vector<uint8_t>(frameBytes, 0xEE).data()));
    bright.SetFrameNumber(100);
    target.DrawScreen(&bright, FRAME_TYPE_DISCONNECTED);
    ASSERT_TRUE(Take(target, out));
    for (int f = 1; f <= 12; ++f) {
        CVideoBuffer* picture = decoding.Decode(f);
        ASSERT_NE(picture, nullptr) << "frame " << f;
        target.DrawScreen(picture, FRAME_TYPE_DECODED);
        ASSERT_TRUE(Take(target, out)) << "frame " << f;
        ASSERT_EQ(out.size(), frameBytes) << "frame " << f;
        const Bytes top(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(pictureBytes));
        EXPECT_TRUE(SamePicture(clip, top, f));
        const long black = std::count(out.begin() + static_cast<std::ptrdiff_t>(pictureBytes), out.end(), 0);
        EXPECT_EQ(black, static_cast<long>(frameBytes - pictureBytes)) << "frame " << f << ": bytes below the picture";
    }
}

TEST(PictureHandOver, APictureTheCoderDecodesAgainstIsCopiedAndTheStreamDecodesOn) {
    const Stream& s = XorStream();
    Decoding decoding(s);
    ASSERT_TRUE(decoding.Ok());
    CVNVideoTarget target;
    std::vector<uint8_t> out;
    for (int f = 1; f <= 60; ++f) {
        CVideoBuffer* picture = decoding.Decode(f);
        ASSERT_NE(picture, nullptr) << "frame " << f;
        EXPECT_FALSE(picture->IsWrittenWhole()) << "frame " << f;
        const uint8_t* decodedInto = picture->GetData();
        target.DrawScreen(picture, FRAME_TYPE_DECODED);
        EXPECT_EQ(picture->GetData(), decodedInto) << "frame " << f << ": the coder lost the frame it decodes against";
        if (f % 3 == 2)
            continue;
        ASSERT_TRUE(Take(target, out)) << "frame " << f;
        EXPECT_NE(out.data(), decodedInto) << "frame " << f;
        EXPECT_TRUE(SamePicture(s, out, f));
        // The scene's bytes are its own: scribbling on them changes nothing
        // the coder decodes against.
        std::fill(out.begin(), out.end(), 0xA5);
    }
}

// NativeVN on loopback: the server sends the frames with little gaps while
// the test thread, as the kite thread, takes pictures as they come.
class PictureHandOverSession : public ::testing::TestWithParam<const Stream* (*)()>,
                               protected nativetest::NativeLoopbackSession {
protected:
    void SetUp() override { StartServer(kLocalPortOffset); }
    void TearDown() override { EndSession(); }
};

const Stream* H264() { return &H264Stream(); }
const Stream* Xor() { return &XorStream(); }

TEST_P(PictureHandOverSession, EveryPictureHandedOutIsItsOwnFrameWhileTheEngineDecodes) {
    const Stream& s = *GetParam()();
    if (s.units.size() != 60 || s.expected.size() != 60)
        GTEST_SKIP() << "ffmpeg with libx264 could not make the clip";
    NativeVNSeams seams;
    seams.rtpLocalPortOffset = kLocalPortOffset;
    const std::wstring url = L"vortelune://server=127.0.0.1&port=" + std::to_wstring(server.Port());
    native =
        std::make_unique<NativeVN>(url, L"", GAME_STYLE_NONE, nullptr, 60.0f, KEYBOARD_TYPE_UNKNOWN, nullptr, seams);
    ASSERT_FALSE(native->HaveError());
    native->SetNewFrameAvailableCallback(&nativetest::FrameRecorder::Callback, &frames);
    ASSERT_TRUE(session.WaitForClientId(milliseconds(3000)));
    ASSERT_TRUE(video.SendSetup(0, static_cast<int16_t>(s.width), static_cast<int16_t>(s.height), s.method));

    // Bursts of three frames, 0 to 1 ms apart: in a burst pictures replace
    // each other in the mailbox, or the kite thread holds one while the
    // engine thread stores the next. The next burst waits for a take of
    // this one's frames, so every burst is seen whatever the threads' speeds.
    std::atomic<bool> sent{false};
    std::atomic<uint32_t> taken{0};
    std::thread sender([&] {
        for (int f = 1; f <= 60; ++f) {
            if (!video.SendFrame(static_cast<uint16_t>(f), s.units[static_cast<size_t>(f - 1)]))
                return;
            std::this_thread::sleep_for(std::chrono::microseconds((f * 700) % 1000));
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (f % 3 == 0 && f < 60 && taken.load() < static_cast<uint32_t>(f - 2) &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        sent = true;
    });
    std::vector<uint8_t> pixels;
    uint32_t last = 0;
    int handed = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (last != 60 && std::chrono::steady_clock::now() < end) {
        frames.wake.WaitEvent(2);
        const NativeFrameGeometry g = native->WaitForVideoFrame(pixels, VIDEO_FORMAT_RGBA);
        if (g.frameNumber == last || g.frameNumber == 0xFFFFFFFF)
            continue;
        ASSERT_GT(g.frameNumber, last) << "an older frame after a newer one";
        ASSERT_LE(g.frameNumber, 60u);
        last = g.frameNumber;
        ++handed;
        EXPECT_EQ(g.width, static_cast<uint32_t>(s.width));
        EXPECT_TRUE(SamePicture(s, pixels, static_cast<int>(last)));
        taken = last;
    }
    sender.join();
    EXPECT_TRUE(sent.load()) << "the server could not send every frame";
    EXPECT_EQ(last, 60u) << "the newest frame was not handed out";
    EXPECT_GE(handed, 20) << "one picture of each burst at least";
    EXPECT_FALSE(log.Contains("the last frame's buffer changed")) << "the temporal XOR stage lost its frame";
    EXPECT_TRUE(native->IsConnected());
}

INSTANTIATE_TEST_SUITE_P(Streams, PictureHandOverSession, ::testing::Values(&H264, &Xor),
                         [](const ::testing::TestParamInfo<const Stream* (*)()>& info) {
                             return std::string(info.param == &H264 ? "H264" : "TemporalXOR");
                         });

} // namespace
