// The headless runner with a session URL, as a user runs it: the test card
// counted at its frame rate (and exactly one picture at rate 0), creation
// errors printed with their codes, the developer switches refused without
// --developer, and a session with the test game server on loopback.
#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"
#include "support/gameserver/GameServer.h"
#include "support/gameserver/GameServerSession.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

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

RunResult RunRunner(const std::string& arguments) {
    vltest::TempDir dir("native-runner");
    const std::string out = dir.File("out"), err = dir.File("err");
    std::string status;
    vltest::RunCommand("ALSOFT_DRIVERS=null '" + std::string(VL_HEADLESS_SESSION) + "' " + arguments + " >'" + out +
                           "' 2>'" + err + "'; echo $?",
                       &status);
    RunResult r;
    r.status = std::atoi(status.c_str());
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    return r;
}

// The number after "label" in the summary line; -1 when absent.
long Figure(const std::string& out, const std::string& label) {
    const size_t at = out.find(label);
    return at == std::string::npos ? -1 : std::strtol(out.c_str() + at + label.size(), nullptr, 10);
}

TEST(HeadlessNativeSession, TestCardPicturesAreCountedAtTheirRate) {
    const RunResult r = RunRunner("'vortelune://noServer&frameRate=30' --developer --seconds 2");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The first picture taken: frame 1, or a later one when the card skipped
    // frames it was late for on a loaded machine.
    EXPECT_NE(r.out.find("Picture 192 x 240 (aspect 0.800), frame "), std::string::npos) << r.out;
    const long pictures = Figure(r.out, "pictures handed over: ");
    EXPECT_GE(pictures, 40) << r.out;
    EXPECT_LE(pictures, 70) << r.out;

    const RunResult still = RunRunner("'vortelune://noServer&frameRate=0' --developer --seconds 1");
    EXPECT_EQ(still.status, 0) << still.out << still.err;
    EXPECT_EQ(Figure(still.out, "pictures handed over: "), 1) << still.out;
    EXPECT_EQ(Figure(still.out, "frames announced: "), 1) << still.out;
}

// --frame-steps: a line per picture handed over with the engine's seven step
// times, first packet to the video target, in order (the test card records
// them all).
TEST(HeadlessNativeSession, FrameStepsOfEveryPictureHandedOver) {
    const RunResult r = RunRunner("'vortelune://noServer&frameRate=30' --developer --seconds 1 --frame-steps");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const long pictures = Figure(r.out, "pictures handed over: ");
    long lines = 0;
    for (size_t at = r.out.find("Frame steps "); at != std::string::npos; at = r.out.find("Frame steps ", at + 1)) {
        unsigned frame = 0, t[7] = {};
        ASSERT_EQ(std::sscanf(r.out.c_str() + at, "Frame steps %u: %u %u %u %u %u %u %u", &frame, &t[0], &t[1], &t[2],
                              &t[3], &t[4], &t[5], &t[6]),
                  8)
            << r.out.substr(at, 80);
        EXPECT_NE(t[0], 0u) << "frame " << frame;
        for (int s = 1; s < 7; ++s)
            EXPECT_LE(t[s - 1], t[s]) << "frame " << frame << " step " << s;
        ++lines;
    }
    EXPECT_GT(pictures, 0) << r.out;
    EXPECT_EQ(lines, pictures) << r.out;
}

TEST(HeadlessNativeSession, CreationErrorsArePrintedWithTheirCodes) {
    struct Case {
        const char* arguments;
        const char* line;
    } cases[] = {
        {"'vortelune://server=127.0.0.1'", "code N09: Couldn't find port option in URL."},
        {"'vortelune://xserver=127.0.0.1&port=5'", "code N08: Couldn't find server option in URL."},
        {"'vortelune://server=127.0.0.1&port=70000'", "code N10: QV engine setup failed."},
        {"'vortelune://noServer&frameRate=fast' --developer", "code N07: Couldn't show internal test card"},
        {"'vortelune://noServer&nativeCreationError=N03' --developer", "code N03: Couldn't create audio target."},
        // A release build without --developer refuses the test card.
        {"'vortelune://noServer'", "code N07: Couldn't show internal test card"},
    };
    for (const Case& c : cases) {
        const RunResult r = RunRunner(c.arguments);
        EXPECT_EQ(r.status, 1) << c.arguments << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find(std::string("The session could not be created: ") + c.line), std::string::npos)
            << c.arguments << "\n"
            << r.out;
    }
    EXPECT_NE(RunRunner("'vortelune://noServer'").out.find("add --developer"), std::string::npos);
}

TEST(HeadlessNativeSession, UsageAndHelp) {
    const RunResult help = RunRunner("'vortelune://noServer' --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--developer"), std::string::npos) << help.out;
    const RunResult bad = RunRunner("'vortelune://noServer' --seconds 0");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("usage: "), std::string::npos) << bad.err;
}

TEST(HeadlessNativeSession, ConnectsToTheTestGameServer) {
    gameserver::GameServer server;
    gameserver::GameServerSession session;
    server.SetFrameHandler(session.Handler());
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(session.StartRTP(0, 2));
    const RunResult r =
        RunRunner("'vortelune://server=127.0.0.1&port=" + server.PortText() + "' --rtp-port-offset 2 --seconds 2");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Connected to the game server"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("(the disconnect picture)"), std::string::npos) << r.out;
    EXPECT_TRUE(session.ClientId().has_value());
    session.Stop();
    server.Stop();
}

} // namespace
