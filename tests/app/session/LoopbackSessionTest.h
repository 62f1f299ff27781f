#pragma once
// A session on loopback: the main scene's native client connects to the test
// game server, which streams an H.264 clip made by ffmpeg (moving test
// pattern) with sound. Header-only, for the tests that link the game-server
// video and audio support.
//
// Test thread only, but for the streaming thread of startStreaming.

#include "SessionTestSupport.h"

#include "client/native/NativeVN.h"

#include "support/gameserver/AudioStream.h"
#include "support/gameserver/GameServer.h"
#include "support/gameserver/GameServerSession.h"
#include "support/gameserver/VideoStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace sessiontest {

class LoopbackSessionTest : public SessionTest {
protected:
    static constexpr int kClipFrames = 60;

    // The client binds the server's RTP port plus `localPortOffset` (each
    // test program its own, so they can run side by side); frames are sent
    // every `frameMs`.
    LoopbackSessionTest(int localPortOffset, int frameMs) : m_localPortOffset(localPortOffset), m_frameMs(frameMs) {}

    void SetUp() override {
        SessionTest::SetUp();
        if (HasFatalFailure())
            return;
        gameserver::ClipOptions o;
        o.frames = kClipFrames;
        o.x264Params = "aud=1:keyint=30";
        gameserver::Bytes annexB;
        if (!gameserver::MakeH264Clip(o, &annexB))
            GTEST_SKIP() << "ffmpeg with libx264 could not make the clip";
        units = gameserver::SplitAccessUnits(annexB);
        ASSERT_EQ(units.size(), static_cast<size_t>(kClipFrames));
        ASSERT_TRUE(sound.Encoder().Ok());
        server.SetFrameHandler(frameHandler());
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(session.StartRTP(0, m_localPortOffset));
        const int offset = m_localPortOffset;
        VorteluneScene::SetNativeClientFactoryForTests([offset](const std::wstring& url, const std::wstring& map,
                                                                GameStyle style, PlatformController* controller,
                                                                float fps, KeyboardType keyboard, COSAEvent* health) {
            VorteluneConnection::NativeVNSeams seams;
            seams.rtpLocalPortOffset = offset;
            return new VorteluneConnection::NativeVN(url, map, style, controller, fps, keyboard, health, seams);
        });
    }
    // What answers the client's frames; a fixture may layer a peer of its
    // own over the session's (called once, in SetUp).
    virtual gameserver::FrameLink::FrameHandler frameHandler() { return session.Handler(); }
    void TearDown() override {
        stopStreaming();
        SessionTest::TearDown();
        VorteluneScene::SetNativeClientFactoryForTests(nullptr);
        session.Stop();
        server.Stop();
    }
    // Frames 1, 2, ... every frameMs (the clip over and over; it starts with
    // a key frame), each with 20 ms of sound, until stopStreaming.
    void startStreaming() {
        ASSERT_TRUE(video.SendSetup(0, 320, 240, "[I:[320,240,1,3]][HD]"));
        ASSERT_TRUE(sound.SendSetup());
        streamer = std::thread([this] {
            const auto start = std::chrono::steady_clock::now();
            for (uint16_t f = 1; !stop.load() && f < 1000; ++f) {
                video.SendFrame(f, units[static_cast<size_t>(f - 1) % units.size()]);
                sound.SendPackets(sound.Encoder().EncodeAll(std::vector<int16_t>(960 * 2, 800)), false, 2);
                sent.store(f);
                std::this_thread::sleep_until(start + std::chrono::milliseconds(m_frameMs * f));
            }
        });
    }
    void stopStreaming() {
        stop.store(true);
        if (streamer.joinable())
            streamer.join();
    }

    gameserver::GameServer server;
    gameserver::GameServerSession session;
    gameserver::VideoStreamer video{session};
    gameserver::AudioStreamer sound{session};
    std::vector<gameserver::Bytes> units;
    std::thread streamer;
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0}; // the last frame number sent

private:
    const int m_localPortOffset;
    const int m_frameMs;
};

} // namespace sessiontest
