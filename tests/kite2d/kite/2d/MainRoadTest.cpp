// The main road end to end: the client engine connects to the test game
// server on loopback (TCP, then RTP on the port the server names, with the
// test-only local port offset), the server streams an H.264 clip that
// ffmpeg with libx264 made at test time, the engine decodes it into the
// native client's video target, and the kite thread takes each picture out
// of the target's mailbox, refreshes a sprite's texture with updateWithData
// and lets the Director draw it in the engine's 1280 x 720 window on Mesa
// under a private Xvfb. The window is read back before each swap and must
// show the coder's picture byte for byte; the coder's picture is checked
// against ffmpeg's own decode of the clip.
//
// The server sends a frame only once the previous one is on screen, so
// every decoded picture is shown (the mailbox keeps only the newest).

#include "kite/2d/Sprite.h"
#include "kite/renderer/Texture2D.h"

#include "WindowSceneTestSupport.h"
#include "client/native/VideoTarget.h"
#include "coder/DataBufferInfo.h"
#include "engine/QVEngineClient.h"
#include "support/common/LogCapture.h"
#include "support/gameserver/GameServer.h"
#include "support/gameserver/GameServerSession.h"
#include "support/gameserver/VideoStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <thread>

using namespace kite2d;
using namespace windowscene;

namespace {

// The client binds the server's RTP port number plus this (both ends share
// one host).
constexpr int kLocalPortOffset = 2;
constexpr int kFrames = 8;

bool WaitFor(const std::function<bool()>& done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

struct Clip {
    std::vector<gameserver::Bytes> units;
    std::vector<gameserver::Bytes> reference;
};

const Clip& HDClip() {
    static Clip clip;
    static bool made = false;
    if (!made) {
        made = true;
        gameserver::ClipOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.frames = kFrames;
        options.x264Params = "aud=1:keyint=4";
        gameserver::Bytes stream;
        if (gameserver::MakeH264Clip(options, &stream)) {
            clip.units = gameserver::SplitAccessUnits(stream);
            gameserver::ReferenceDecodeRGBA(stream, kWidth, kHeight, &clip.reference);
        }
    }
    return clip;
}

class MainRoadTest : public WindowSceneTest {
protected:
    void SetUp() override {
        const Clip& clip = HDClip();
        if (clip.units.size() != static_cast<size_t>(kFrames) || clip.reference.size() != static_cast<size_t>(kFrames))
            GTEST_SKIP() << "ffmpeg with libx264 could not make the clip";
        WindowSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        server.SetFrameHandler(session.Handler());
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(session.StartRTP(0, kLocalPortOffset));
        client.SetVideoTarget(&video);
        client.SetRTPLocalPortOffset(kLocalPortOffset);
    }
    void TearDown() override {
        if (HasFailure())
            for (const std::string& line : log.Lines())
                std::cerr << line << "\n";
        client.StopThread();
        client.SetVideoTarget(nullptr);
        session.Stop();
        server.Stop();
        if (director)
            WindowSceneTest::TearDown();
    }

    // Kite thread: the newest decoded picture, when one waits, onto the
    // sprite's texture (a new texture when its size changes), then one
    // Director frame. True when a picture of the stream was shown.
    bool showNextPicture() {
        int width = 0, height = 0;
        float aspect = 0.0f;
        bool decoded = false;
        if (!video.GetNewFrameDetailsIfAvailable(&width, &height, &aspect, &decoded, pixels, VIDEO_FORMAT_RGBA))
            return false;
        if (!decoded || width <= 0 || height <= 0)
            return false; // the disconnect picture
        if (texture == nullptr || texture->getPixelsWide() != width || texture->getPixelsHigh() != height) {
            texture = WindowSceneTest::texture(width, height, pixels);
            if (texture == nullptr)
                return false;
            if (sprite == nullptr) {
                sprite = Sprite::createWithTexture(texture);
                scene->addChild(sprite);
            } else {
                sprite->setTexture(texture);
                sprite->setTextureRect(Rect(0, 0, static_cast<float>(width), static_cast<float>(height)));
            }
            sprite->setPosition(kWidth / 2.0f, kHeight / 2.0f);
        } else if (!texture->updateWithData(pixels.data(), 0, 0, width, height)) {
            return false;
        }
        shownWidth = width;
        shownHeight = height;
        return frame();
    }

    // Window pixels that differ from the picture handed over (its first row
    // at the window's top), with the first one described.
    int differences(std::string* first) const {
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t* p = &pixels[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4];
                const vltest::Rgba expected{p[0], p[1], p[2], p[3]};
                const vltest::Rgba seen = scene->picture.at(x, y);
                if (seen != expected && wrong++ == 0)
                    *first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + vltest::ToString(seen) +
                             ", expected " + vltest::ToString(expected);
            }
        return wrong;
    }

    vltest::LogCapture log;
    gameserver::GameServer server;
    gameserver::GameServerSession session;
    VorteluneConnection::CVNVideoTarget video;
    CQVEngineClient client;
    std::vector<uint8_t> pixels;
    Texture2D* texture = nullptr; // autoreleased, held by the sprite
    Sprite* sprite = nullptr; // a child of the scene
    int shownWidth = 0, shownHeight = 0;
};

TEST_F(MainRoadTest, EachDecodedPictureOfTheStreamShowsInTheWindowAsTheCoderMadeIt) {
    const Clip& clip = HDClip();
    ASSERT_TRUE(client.Setup(("127.0.0.1:" + server.PortText()).c_str()));
    ASSERT_TRUE(session.WaitForClientId(std::chrono::milliseconds(5000)));
    ASSERT_TRUE(WaitFor([&] { return session.ServerSideDone() && session.ClientAddressKnown(); }, 5000))
        << "the RTP hello handshake";
    gameserver::VideoStreamer streamer(session, gameserver::VideoTransport::RTP);
    ASSERT_TRUE(streamer.SendSetup(0, kWidth, kHeight,
                                   "[I:[" + std::to_string(kWidth) + "," + std::to_string(kHeight) + ",1,3]][HD]"));
    // The setup travels over TCP; the stream's coder must exist before the
    // first frame comes over RTP.
    ASSERT_TRUE(WaitFor([&] { return log.Count("AllocateCoder: Coder inserted at") >= 1; }, 5000));

    for (int f = 1; f <= kFrames; ++f) {
        ASSERT_TRUE(streamer.SendFrame(static_cast<uint16_t>(f), clip.units[static_cast<size_t>(f - 1)]));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        bool shown = false;
        while (!shown && std::chrono::steady_clock::now() < end) {
            // The Director's frame also runs while nothing new has come, as
            // the application's loop does.
            if (!(shown = showNextPicture() && video.GetCurrentFrameNumber() == f)) {
                director->mainLoop();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        ASSERT_TRUE(shown) << "frame " << f << " never reached the window (last: " << video.GetCurrentFrameNumber()
                           << ")";
        ASSERT_EQ(shownWidth, kWidth);
        ASSERT_EQ(shownHeight, kHeight);
        save("main_road_" + std::to_string(f));

        std::string first;
        EXPECT_EQ(differences(&first), 0)
            << "frame " << f << ": the window differs from the coder's picture at " << first;

        // The coder's picture is the stream's: against ffmpeg's decode.
        const gameserver::Bytes& reference = clip.reference[static_cast<size_t>(f - 1)];
        ASSERT_GE(pixels.size(), reference.size());
        int maxDifference = 0;
        long sum = 0;
        for (size_t i = 0; i < reference.size(); ++i) {
            const int d = std::abs(static_cast<int>(pixels[i]) - static_cast<int>(reference[i]));
            maxDifference = std::max(maxDifference, d);
            sum += d;
        }
        const double mean = static_cast<double>(sum) / static_cast<double>(reference.size());
        EXPECT_LE(maxDifference, 12) << "frame " << f << " (mean " << mean << ")";
        EXPECT_LT(mean, 1.5) << "frame " << f;
    }
    client.StopThread(); // the counters are the engine thread's
    EXPECT_EQ(client.GetFramesDecoded(), static_cast<unsigned>(kFrames));
    EXPECT_EQ(client.GetPacketsLost(), 0u);
}

} // namespace
