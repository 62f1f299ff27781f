#pragma once
// A native client on loopback to the test game server's session layer, for
// the fixtures of the session tests: the server and its RTP side started
// on the kite thread (the test's), the client made by the test, and at the
// end the client gone before the server, with the client's log printed when
// the test failed.

#include "client/native/NativeVN.h"
#include "osa/KiteThread.h"
#include "support/common/LogCapture.h"
#include "support/gameserver/GameServer.h"
#include "support/gameserver/GameServerSession.h"
#include "support/gameserver/VideoStream.h"
#include "NativeTestSupport.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>

namespace nativetest {

class NativeLoopbackSession {
protected:
    // From the fixture's SetUp; rtpPortOffset: the client binds the server's
    // RTP port plus this (each binary its own, so binaries run side by side).
    void StartServer(int rtpPortOffset) {
        MarkAsKiteThread();
        server.SetFrameHandler(session.Handler());
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(session.StartRTP(0, rtpPortOffset));
    }
    // From the fixture's TearDown.
    void EndSession() {
        if (native)
            native->SetNewFrameAvailableCallback(nullptr, nullptr);
        native.reset();
        if (::testing::Test::HasFailure())
            for (const std::string& l : log.Lines())
                if (l.find(" NONE : ") == std::string::npos)
                    std::cerr << l << "\n";
        session.Stop();
        server.Stop();
    }

    vltest::LogCapture log{INFO};
    gameserver::GameServer server;
    gameserver::GameServerSession session;
    gameserver::VideoStreamer video{session};
    FrameRecorder frames;
    std::unique_ptr<VorteluneConnection::NativeVN> native;
};

} // namespace nativetest
