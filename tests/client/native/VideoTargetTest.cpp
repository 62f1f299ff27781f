// The video target and its mailbox: what DrawScreen stores, how the kite
// thread takes the newest frame out in each pixel format, and the callbacks.
#include "client/native/FrameConversion.h"
#include "client/native/VideoTarget.h"
#include "coder/DataBuffer.h"
#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using VorteluneConnection::CVNVideoTarget;
using Bytes = std::vector<uint8_t>;

std::string Show(const Bytes& b) {
    std::string s;
    for (size_t i = 0; i < b.size() && i < 24; ++i)
        s += std::to_string(b[i]) + (i + 1 < b.size() ? " " : "");
    return b.size() > 24 ? s + " ..." : s;
}

// A picture of format, width x height whose bytes are `pixels` (which may be
// shorter or longer than the format's size: the buffer takes what it gets).
struct Picture {
    CVideoBuffer buffer;
    Picture(int format, int width, int height, const Bytes& pixels, int frame) {
        CVideoBufferInfo info;
        info.dataFormat = info.decodedFormat = format;
        info.width = info.fullWidth = width;
        info.height = info.fullHeight = height;
        EXPECT_TRUE(buffer.Create(&info, pixels.size() ? pixels.size() : 1));
        if (!pixels.empty())
            std::copy(pixels.begin(), pixels.end(), buffer.GetData());
        buffer.SetDataSize(pixels.size());
        buffer.SetFrameNumber(frame);
    }
};

void Draw(CVNVideoTarget& target, Picture& p, FRAME_TYPE type = FRAME_TYPE_DECODED) {
    target.DrawScreen(&p.buffer, type);
}

struct Taken {
    bool ok = false;
    int width = -1, height = -1;
    float aspect = -1;
    bool typeZero = false;
};

Taken Take(CVNVideoTarget& target, Bytes& out, eVideoFormat format = VIDEO_FORMAT_RGBA) {
    Taken t;
    t.ok = target.GetNewFrameDetailsIfAvailable(&t.width, &t.height, &t.aspect, &t.typeZero, out, format);
    return t;
}

struct FormatCase {
    const char* name;
    int format;
    int width, height;
    Bytes in;
    Bytes expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class PixelFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(PixelFormat, HandsOverXRGB) {
    const FormatCase& c = GetParam();
    CVNVideoTarget target;
    Picture p(c.format, c.width, c.height, c.in, 7);
    Draw(target, p);
    Bytes out = {1, 2, 3};
    const Taken t = Take(target, out);
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(out, c.expected) << c.name << ": got " << Show(out) << ", expected " << Show(c.expected);
    EXPECT_EQ(t.width, c.width);
    EXPECT_EQ(t.height, c.height);
    EXPECT_EQ(target.GetCurrentFrameNumber(), 7);
}

INSTANTIATE_TEST_SUITE_P(Cases, PixelFormat,
                         ::testing::Values(
                             // Format 6 byte for byte, the vector resized to exactly its length.
                             FormatCase{"rgba", 6, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
                             // Format 1: blue, green, red, unread -> red, green, blue, 255.
                             FormatCase{
                                 "xrgb", 1, 2, 1, {10, 20, 30, 99, 40, 50, 60, 0}, {30, 20, 10, 255, 60, 50, 40, 255}},
                             FormatCase{"rgb24", 2, 2, 1, {10, 20, 30, 40, 50, 60}, {30, 20, 10, 255, 60, 50, 40, 255}},
                             FormatCase{"rgb16 white", 4, 1, 1, {0xFF, 0xFF}, {248, 252, 248, 255}},
                             FormatCase{"rgb16 red", 4, 1, 1, {0x00, 0xF8}, {248, 0, 0, 255}},
                             FormatCase{"rgb16 green", 4, 1, 1, {0xE0, 0x07}, {0, 252, 0, 255}},
                             FormatCase{"rgb16 blue", 4, 1, 1, {0x1F, 0x00}, {0, 0, 248, 255}},
                             FormatCase{"rgb15 white", 5, 1, 1, {0xFF, 0x7F}, {248, 248, 248, 255}},
                             FormatCase{"rgb15 top bit ignored", 5, 1, 1, {0xFF, 0xFF}, {248, 248, 248, 255}},
                             FormatCase{"rgb15 red", 5, 1, 1, {0x00, 0x7C}, {248, 0, 0, 255}},
                             FormatCase{"rgb15 green", 5, 1, 1, {0xE0, 0x03}, {0, 248, 0, 255}},
                             // Format 3 has no packed pixel: the picture stays zero.
                             FormatCase{"coded", 3, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8}, Bytes(8, 0)},
                             // A frame shorter than its size: converted while it lasts, the rest
                             // of the picture zero (format 1: the 255 it is filled with first).
                             FormatCase{"short rgb24", 2, 2, 1, {10, 20, 30}, {30, 20, 10, 255, 0, 0, 0, 0}},
                             FormatCase{"short xrgb", 1, 2, 1, {10, 20, 30, 0}, {30, 20, 10, 255, 255, 255, 255, 255}},
                             FormatCase{"short rgba", 6, 2, 1, {1, 2, 3, 4}, {1, 2, 3, 4, 0, 0, 0, 0}}),
                         [](const ::testing::TestParamInfo<FormatCase>& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

// Every 16-bit word of both layouts, against the bit fields taken apart
// another way (shifts of the whole word, not the byte arithmetic).
TEST(PixelFormat, EverySixteenBitWord) {
    for (int format : {4, 5}) {
        Bytes in;
        for (uint32_t w = 0; w < 65536; ++w) {
            in.push_back(static_cast<uint8_t>(w & 0xFF));
            in.push_back(static_cast<uint8_t>(w >> 8));
        }
        Bytes out;
        VorteluneConnection::ConvertFrameToRGBX(in.data(), in.size(), format, 256, 256, out);
        ASSERT_EQ(out.size(), 65536u * 4);
        for (uint32_t w = 0; w < 65536; ++w) {
            uint32_t r, g, b;
            if (format == 4) {
                r = (w >> 11) & 31;
                g = (w >> 5) & 63;
                b = w & 31;
                r <<= 3;
                g <<= 2;
            } else {
                r = (w >> 10) & 31;
                g = (w >> 5) & 31;
                b = w & 31;
                r <<= 3;
                g <<= 3;
            }
            b = (b << 3) & 0xFF;
            const uint8_t* o = &out[w * 4];
            ASSERT_TRUE(o[0] == r && o[1] == g && o[2] == b && o[3] == 255)
                << "format " << format << " word " << w << ": got " << int(o[0]) << " " << int(o[1]) << " " << int(o[2])
                << " " << int(o[3]) << ", expected " << r << " " << g << " " << b << " 255";
        }
    }
}

TEST(VideoTarget, FormatRequestsOtherThanXRGBAreRefusedAndUseTheFrameUp) {
    vltest::LogCapture log;
    CVNVideoTarget target;
    Picture p(6, 1, 1, {1, 2, 3, 4}, 3);
    Bytes out = {9};
    Draw(target, p);
    EXPECT_FALSE(Take(target, out, VIDEO_FORMAT_RGB).ok);
    EXPECT_TRUE(log.Contains("GetCurrentFramePixels: You can only have the output in XRGB format, not 2"))
        << log.Dump();
    EXPECT_EQ(out, Bytes{9});
    EXPECT_FALSE(Take(target, out).ok) << "the refused frame was used up";

    // Format 1 is handed out only for a format-1 frame.
    Draw(target, p);
    EXPECT_FALSE(Take(target, out, VIDEO_FORMAT_XRGB).ok);
    EXPECT_TRUE(log.Contains("GetCurrentFramePixels: This converts the image to QV_FORMAT_JSXRGB ONLY, not 1"))
        << log.Dump();
    Picture x(1, 1, 1, {10, 20, 30, 40}, 4);
    Draw(target, x);
    EXPECT_TRUE(Take(target, out, VIDEO_FORMAT_XRGB).ok);
    EXPECT_EQ(out, (Bytes{10, 20, 30, 40}));
}

TEST(VideoTarget, EmptyFrameLeavesThePictureAlone) {
    CVNVideoTarget target;
    Picture p(6, 4, 4, {}, 12);
    Draw(target, p);
    Bytes out = {5, 6};
    const Taken t = Take(target, out);
    EXPECT_TRUE(t.ok);
    EXPECT_EQ(out, (Bytes{5, 6}));
    EXPECT_EQ(target.GetCurrentFrameNumber(), 12);
}

// The mailbox holds one frame: the newest replaces an untaken one, and each
// carries its own size and aspect, whatever the stream geometry says.
TEST(VideoTarget, NewestFrameWinsAndCarriesItsOwnSize) {
    CVNVideoTarget target;
    target.SetFrameGeometry(2, 1, 0.0f);
    Picture small(6, 2, 1, Bytes(8, 1), 1);
    Picture large(6, 3, 2, Bytes(24, 2), 2);
    Draw(target, small);
    Draw(target, large);
    Bytes out;
    Taken t = Take(target, out);
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(target.GetCurrentFrameNumber(), 2);
    EXPECT_EQ(t.width, 3);
    EXPECT_EQ(t.height, 2);
    EXPECT_FLOAT_EQ(t.aspect, 1.5f);
    EXPECT_EQ(out, Bytes(24, 2));
    EXPECT_FALSE(Take(target, out).ok);

    // A frame of the stream's size takes the stream's aspect.
    target.SetFrameGeometry(2, 1, 1.25f);
    Draw(target, small);
    t = Take(target, out);
    EXPECT_FLOAT_EQ(t.aspect, 1.25f);
    EXPECT_EQ(out.size(), 8u);
}

TEST(VideoTarget, FrameTypesAndVideoReceived) {
    CVNVideoTarget target;
    Picture p(6, 1, 1, {1, 2, 3, 4}, 1);
    Bytes out;
    Draw(target, p, FRAME_TYPE_DISCONNECTED);
    EXPECT_FALSE(target.WasVideoReceived()) << "the disconnect picture is no video";
    EXPECT_FALSE(Take(target, out).typeZero);
    Draw(target, p, FRAME_TYPE_DECODED_NO_FLAG);
    EXPECT_TRUE(target.WasVideoReceived());
    EXPECT_FALSE(Take(target, out).typeZero);
    Draw(target, p, FRAME_TYPE_DECODED);
    EXPECT_TRUE(Take(target, out).typeZero);
    Draw(target, p, FRAME_TYPE_DISCONNECTED);
    EXPECT_TRUE(target.WasVideoReceived()) << "once received, it stays so";
}

TEST(VideoTarget, CallbacksAndTheirDataGoTogether) {
    CVNVideoTarget target;
    struct Seen {
        std::vector<int> frames;
        void* data = nullptr;
    } seen;
    target.SetFrameReadyCallback(
        [](uint16_t frame, void* data) {
            Seen* s = static_cast<Seen*>(data);
            s->frames.push_back(frame);
            s->data = data;
        },
        &seen);
    Picture p(6, 1, 1, {1, 2, 3, 4}, 41);
    Draw(target, p);
    target.DrawScreen(nullptr, FRAME_TYPE_DECODED); // logged and ignored
    EXPECT_EQ(seen.frames, std::vector<int>{41});
    EXPECT_EQ(seen.data, &seen);
    target.SetFrameReadyCallback(nullptr, &seen);
    Draw(target, p);
    EXPECT_EQ(seen.frames.size(), 1u);

    int dropped = -1;
    target.ReportFrameDropped(5); // nothing set: nothing happens
    target.SetFrameDroppedCallback([](uint16_t frame, void* data) { *static_cast<int*>(data) = frame; }, &dropped);
    target.ReportFrameDropped(6);
    EXPECT_EQ(dropped, 6);
}

// A drawing thread and the kite thread: every picture taken is whole (one
// frame's bytes, never a mix) and once the callback is cleared it is never
// called again.
TEST(VideoTarget, DrawingThreadAndKiteThread) {
    CVNVideoTarget target;
    std::atomic<int> calls{0};
    target.SetFrameReadyCallback([](uint16_t, void* data) { ++*static_cast<std::atomic<int>*>(data); }, &calls);
    std::atomic<bool> stop{false};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::thread drawer([&] {
        for (int i = 1; !stop.load() && std::chrono::steady_clock::now() < end; ++i) {
            const int side = 8 + i % 5;
            Picture p(6, side, side, Bytes(static_cast<size_t>(side * side * 4), static_cast<uint8_t>(i)), i);
            Draw(target, p);
        }
    });
    Bytes out;
    int taken = 0;
    while (taken < 500 && std::chrono::steady_clock::now() < end) {
        Taken t;
        t.ok =
            target.GetNewFrameDetailsIfAvailable(&t.width, &t.height, &t.aspect, &t.typeZero, out, VIDEO_FORMAT_RGBA);
        if (!t.ok) {
            std::this_thread::yield();
            continue;
        }
        ++taken;
        ASSERT_EQ(out.size(), static_cast<size_t>(t.width * t.height * 4));
        const uint8_t v = static_cast<uint8_t>(target.GetCurrentFrameNumber());
        ASSERT_EQ(std::count(out.begin(), out.end(), v), static_cast<long>(out.size()))
            << "frame " << target.GetCurrentFrameNumber() << " mixed with another";
    }
    target.SetFrameReadyCallback(nullptr, nullptr);
    const int after = calls.load();
    stop = true;
    drawer.join();
    EXPECT_GT(taken, 0);
    EXPECT_EQ(calls.load(), after) << "a callback after it was cleared";
}

// The drawing thread reuses one picture, as the coder does, while the kite
// thread takes frames and holds each for an "upload" during which two more
// frames are stored: the bytes it holds stay that frame's. No frame is
// handed out twice or after a newer one, and once drawing ends the newest
// frame is handed out, once.
TEST(VideoTarget, AHandedOutPictureStaysWholeWhileNewerFramesArrive) {
    constexpr int kSide = 64, kLast = 3000;
    CVNVideoTarget target;
    std::atomic<int> drawn{0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto inTime = [&] { return std::chrono::steady_clock::now() < end; };
    std::thread drawer([&] {
        Picture p(6, kSide, kSide, Bytes(kSide * kSide * 4, 0), 0);
        for (int i = 1; i <= kLast && inTime(); ++i) {
            std::fill(p.buffer.GetData(), p.buffer.GetData() + p.buffer.GetDataSize(), static_cast<uint8_t>(i));
            p.buffer.SetFrameNumber(i);
            Draw(target, p);
            drawn = i;
        }
    });
    Bytes out;
    int last = 0, held = 0;
    bool whole = true, ordered = true;
    while (drawn.load() < kLast && inTime() && whole && ordered) {
        if (!Take(target, out).ok) {
            std::this_thread::yield();
            continue;
        }
        const int frame = target.GetCurrentFrameNumber();
        ordered = frame > last;
        EXPECT_TRUE(ordered) << "frame " << frame << " handed out after frame " << last;
        last = frame;
        const int until = std::min(drawn.load() + 2, kLast);
        while (drawn.load() < until && inTime())
            std::this_thread::yield();
        const long same = std::count(out.begin(), out.end(), static_cast<uint8_t>(frame));
        whole = out.size() == size_t(kSide * kSide * 4) && same == static_cast<long>(out.size());
        EXPECT_TRUE(whole) << "frame " << frame << ": " << same << " of " << out.size()
                           << " bytes still its own after frames up to " << drawn.load() << " were stored";
        ++held;
    }
    drawer.join();
    ASSERT_EQ(drawn.load(), kLast) << "the drawing thread did not finish in time";
    EXPECT_GT(held, 0);
    if (last != kLast) {
        ASSERT_TRUE(Take(target, out).ok);
        EXPECT_EQ(target.GetCurrentFrameNumber(), kLast) << "the newest frame wins";
        EXPECT_EQ(out, Bytes(kSide * kSide * 4, static_cast<uint8_t>(kLast)));
    }
    EXPECT_FALSE(Take(target, out).ok) << "every frame is taken once";
}

} // namespace
