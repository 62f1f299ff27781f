// The headless session runner as a user runs it: its command line (--help,
// unknown options and bad values) and, against the test game server on
// loopback, its statistics line for a session that has no stream yet.
#include "support/common/Loopback.h"
#include "support/common/RunCommand.h"
#include "support/gameserver/GameServer.h"
#include "support/gameserver/GameServerSession.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using RunResult = vltest::ProgramOutput;

// Runs the runner with the arguments (already quoted where needed).
RunResult RunRunner(const std::string& arguments) { return vltest::RunProgram(VL_HEADLESS_SESSION, arguments); }

TEST(HeadlessSessionCommandLine, HelpPrintsTheUsageAndSucceeds) {
    for (const char* help : {"--help", "-h", "127.0.0.1:1 --help"}) {
        const RunResult r = RunRunner(help);
        EXPECT_EQ(r.status, 0) << help;
        EXPECT_NE(r.out.find("usage: "), std::string::npos) << help << ": " << r.out;
        EXPECT_NE(r.out.find("--rtp-port-offset N"), std::string::npos) << "every option explained";
        EXPECT_TRUE(r.err.empty()) << help << ": " << r.err;
    }
}

TEST(HeadlessSessionCommandLine, UsageErrorsGoToStandardErrorWithStatus2) {
    struct Case {
        const char* arguments;
        const char* problem;
    } cases[] = {
        {"", "no server address"},
        {"--bogus", "unknown option or missing value: --bogus"},
        {"127.0.0.1:1 --bogus", "unknown option or missing value: --bogus"},
        {"127.0.0.1:1 --seconds", "unknown option or missing value: --seconds"},
        {"127.0.0.1:1 --seconds 0", "--seconds"},
        {"127.0.0.1:1 --seconds 5x", "--seconds"},
        {"127.0.0.1:1 --seconds 3601", "--seconds"},
        {"127.0.0.1:1 --rtp-port-offset 3", "must be even"},
        {"127.0.0.1:1 --rtp-port-offset 2000", "must be even"},
        {"127.0.0.1:1 --png-every 0", "--png-every"},
        {"127.0.0.1:1 127.0.0.1:2", "only one server address"},
        // Refused before "Connecting to ...".
        {"127.0.0.1:notaport", "the port 'notaport' of '127.0.0.1:notaport' is not a number from 1 to 65535"},
        {"127.0.0.1:0", "the port '0' of '127.0.0.1:0' is not a number from 1 to 65535"},
        {"127.0.0.1", "'127.0.0.1' has no port"},
        {"localhost:80", "the address 'localhost' of 'localhost:80' is not an IPv4 address"},
    };
    for (const Case& c : cases) {
        const RunResult r = RunRunner(c.arguments);
        EXPECT_EQ(r.status, 2) << "'" << c.arguments << "'";
        EXPECT_TRUE(r.out.empty()) << "'" << c.arguments << "' wrote on standard output: " << r.out;
        EXPECT_NE(r.err.find(c.problem), std::string::npos) << "'" << c.arguments << "': " << r.err;
        EXPECT_NE(r.err.find("usage: "), std::string::npos) << "'" << c.arguments << "': " << r.err;
    }
}

// Nothing listens, or the peer closes the connection before it identifies
// itself: status 1 at once, with the reason.
TEST(HeadlessSessionCommandLine, AFailedOrRefusedSessionEndsWithStatus1) {
    // Bound but not listening: connects are refused, and no other test can
    // take the port meanwhile.
    uint16_t closed = 0;
    const int holder = vltest::BindLoopbackSocket(SOCK_STREAM, 0, &closed);
    ASSERT_GE(holder, 0);
    const RunResult failed = RunRunner("127.0.0.1:" + std::to_string(closed) + " --seconds 30");
    EXPECT_EQ(failed.status, 1) << failed.out << failed.err;
    EXPECT_NE(failed.out.find("Could not connect to 127.0.0.1:" + std::to_string(closed)), std::string::npos)
        << failed.out;
    EXPECT_EQ(failed.out.find("Stopping after 30 s"), std::string::npos) << failed.out;
    close(holder);

    gameserver::GameServer server;
    server.SetFrameHandler([](gameserver::FrameLink& link, const gameserver::Frame&) { link.ShutdownWrite(); });
    ASSERT_TRUE(server.Start());
    const RunResult refused = RunRunner("127.0.0.1:" + server.PortText() + " --seconds 30");
    server.Stop();
    EXPECT_EQ(refused.status, 1) << refused.out << refused.err;
    EXPECT_NE(refused.out.find("The server closed the connection before identifying itself"), std::string::npos)
        << refused.out;
    EXPECT_EQ(refused.out.find("Stopping after 30 s"), std::string::npos) << refused.out;
}

// A server that identifies, pings and runs the hello handshake but sends no
// stream: the frame rates have no sample, and the line says so.
TEST(HeadlessSessionStatistics, RatesWithoutASampleReadAsADash) {
    constexpr int kOffset = 2;
    gameserver::GameServer server;
    gameserver::GameServerSession session;
    server.SetFrameHandler(session.Handler());
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(session.StartRTP(0, kOffset));
    const RunResult r = RunRunner("127.0.0.1:" + server.PortText() + " --seconds 3 --diagnostics --rtp-port-offset " +
                                  std::to_string(kOffset));
    session.Stop();
    server.Stop();
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
        if (line.find("] Ping ") != std::string::npos)
            lines.push_back(line);
    ASSERT_GE(lines.size(), 2u) << r.out;
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("inf"), std::string::npos) << line;
        EXPECT_NE(line.find("video - fps decoded"), std::string::npos) << line;
        EXPECT_NE(line.find("audio - fps"), std::string::npos) << line;
    }
    EXPECT_NE(r.out.find("decode time -"), std::string::npos) << "no decode timed: " << r.out;
}

} // namespace
