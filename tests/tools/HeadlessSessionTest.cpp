// The headless session runner as a user runs it: its command line (--help,
// unknown options and bad values) and, against the test game server on
// loopback, its statistics line for a session that has no stream yet.
#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"
#include "support/gameserver/GameServer.h"
#include "support/gameserver/GameServerSession.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct RunResult {
    int status = -1;
    std::string out, err;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the runner with the arguments (already quoted where needed).
RunResult RunRunner(const std::string& arguments) {
    vltest::TempDir dir("runner");
    const std::string out = dir.File("out"), err = dir.File("err");
    std::string status;
    vltest::RunCommand(std::string("'") + VL_HEADLESS_SESSION + "' " + arguments + " >'" + out + "' 2>'" + err +
                           "'; echo $?",
                       &status);
    RunResult r;
    r.status = std::atoi(status.c_str());
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    return r;
}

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
    };
    for (const Case& c : cases) {
        const RunResult r = RunRunner(c.arguments);
        EXPECT_EQ(r.status, 2) << "'" << c.arguments << "'";
        EXPECT_TRUE(r.out.empty()) << "'" << c.arguments << "' wrote on standard output: " << r.out;
        EXPECT_NE(r.err.find(c.problem), std::string::npos) << "'" << c.arguments << "': " << r.err;
        EXPECT_NE(r.err.find("usage: "), std::string::npos) << "'" << c.arguments << "': " << r.err;
    }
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
