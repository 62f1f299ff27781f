// The bundled test game server's command line as a user meets it: --help
// explains every option with its unit, the control styles, the LISTEN line
// and that it serves one client per run; bad command lines end with status
// 2, the problem named and the usage on standard error. (Its sessions are
// in HeadlessNativeSessionTest.cpp.)
#include "support/common/RunCommand.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using RunResult = vltest::ProgramOutput;

// The arguments are one string holding the whole command line, so a caller quotes inside it where
// needed: "--seconds ''" is meant as an option followed by an empty value, not as an option
// without one.
RunResult RunServer(const std::string& arguments) { return vltest::RunProgram(VL_TEST_GAME_SERVER, arguments); }

// Help is a successful run: status 0, the text on standard output and nothing on standard error,
// the reverse of a bad command line.
TEST(TestGameServerCommandLine, HelpExplainsTheOptionsTheListenLineAndOneClientPerRun) {
    const RunResult r = RunServer("--help");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    // Each part is matched character for character, including the column spacing, the ranges and
    // the defaults, so rewording or realigning the help text means changing it here too. The order
    // of the parts is not checked, as every search starts at the beginning of the output.
    const char* const parts[] = {
        "usage: ",
        "--seconds N       how long to run, 1 to 3600 seconds (default 30)",
        "--port P          the TCP port to listen on, 0 to 65535 (default 0: any free port)",
        "--video WxH       stream an H.264 clip of W x H pixels",
        "--loss P          percent (0 to 100, decimals allowed) of the RTP video packets never sent",
        "--frame-loss P    percent of the video frames lost whole",
        "--duplicate P     percent of the RTP video packets sent twice",
        "--reorder P       percent of the RTP video packets swapped with their neighbour",
        "--seed N          seed of the random impairments",
        "--cha-after S     send the challenge's end (game event CHA with the score) S seconds",
        "challengeStyle=intro",
        "--input STYLE     send an input setup with this control style (0 to 11",
        "8, 9 digital joystick and keys",
        "\"LISTEN <tcp port> RTP <rtp port> OFFSET <n>\"",
        "--rtp-port-offset <n>",
        "\"server: input p0 k36+\"",
        "It serves one client per run",
    };
    // EXPECT rather than ASSERT, so one run reports every missing part.
    for (const char* part : parts)
        EXPECT_NE(r.out.find(part), std::string::npos) << "expected '" << part << "' in:\n" << r.out;
}

// The numeric cases sit mostly just past a limit: 0 seconds under 1, 101 percent over 100, style
// 12 over 11. "--audio --seconds" puts the missing value behind a valid option.
TEST(TestGameServerCommandLine, BadCommandLinesNameTheProblemWithStatus2) {
    struct Case {
        const char* arguments;
        // Looked for anywhere in standard error, so other text may stand around it.
        const char* problem;
    } cases[] = {
        {"--loss", "missing value after --loss"},
        {"--audio --seconds", "missing value after --seconds"},
        {"--frobnicate", "unknown option --frobnicate"},
        {"extra", "unexpected argument 'extra'"},
        {"--seconds 0", "--seconds takes 1 to 3600"},
        {"--seconds ''", "--seconds takes 1 to 3600"},
        {"--loss 101", "--loss takes a percentage, 0 to 100"},
        {"--reorder -1", "--reorder takes a percentage, 0 to 100"},
        {"--input 12", "--input takes a control style, 0 to 11"},
        {"--input eight", "--input takes a control style, 0 to 11"},
        {"--seed x", "--seed takes a number"},
        {"--video 8x8", "--video takes WxH, 16x16 to 1920x1080"},
    };
    for (const Case& c : cases) {
        const RunResult r = RunServer(c.arguments);
        EXPECT_EQ(r.status, 2) << c.arguments << "\n" << r.out << r.err;
        // Empty standard output shows that the command line was refused before the server
        // announced a port.
        EXPECT_TRUE(r.out.empty()) << c.arguments << ": no LISTEN line expected, got " << r.out;
        EXPECT_NE(r.err.find(c.problem), std::string::npos) << c.arguments << ": expected '" << c.problem << "' in\n"
                                                            << r.err;
        EXPECT_NE(r.err.find("usage: "), std::string::npos) << c.arguments << "\n" << r.err;
    }
}

} // namespace
