// The headless runner with a session URL, as a user runs it: the test card
// counted at its frame rate (and exactly one picture at rate 0), creation
// errors printed with their codes and the client's reason (the test card's
// and the simulated ones too: the runner is a release build), failed and
// refused sessions ending with status 1, and sessions with the test game
// server on loopback (the server as its own program: one client per run, the
// frame rate while the pictures came).
#include "support/common/Loopback.h"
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
#include <sys/socket.h>
#include <unistd.h>

namespace {

using RunResult = vltest::ProgramOutput;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

RunResult RunRunner(const std::string& arguments) {
    return vltest::RunProgram(VL_HEADLESS_SESSION, arguments, "ALSOFT_DRIVERS=null");
}

std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The number after "label" in the summary line; -1 when absent.
long Figure(const std::string& out, const std::string& label) {
    const size_t at = out.find(label);
    return at == std::string::npos ? -1 : std::strtol(out.c_str() + at + label.size(), nullptr, 10);
}

TEST(HeadlessNativeSession, TestCardPicturesAreCountedAtTheirRate) {
    const RunResult r = RunRunner("'vortelune://noServer&frameRate=30' --seconds 2");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The first picture taken: frame 1, or a later one when the card skipped
    // frames it was late for on a loaded machine.
    EXPECT_NE(r.out.find("Picture 192 x 240 (aspect 0.800), frame "), std::string::npos) << r.out;
    const long pictures = Figure(r.out, "pictures handed over: ");
    EXPECT_GE(pictures, 40) << r.out;
    EXPECT_LE(pictures, 70) << r.out;

    const RunResult still = RunRunner("'vortelune://noServer&frameRate=0' --seconds 1");
    EXPECT_EQ(still.status, 0) << still.out << still.err;
    EXPECT_EQ(Figure(still.out, "pictures handed over: "), 1) << still.out;
    EXPECT_EQ(Figure(still.out, "frames announced: "), 1) << still.out;
}

// --frame-steps: a line per picture handed over with the engine's seven step
// times, first packet to the video target, in order (the test card records
// them all).
TEST(HeadlessNativeSession, FrameStepsOfEveryPictureHandedOver) {
    const RunResult r = RunRunner("'vortelune://noServer&frameRate=30' --seconds 1 --frame-steps");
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

TEST(HeadlessNativeSession, CreationErrorsArePrintedWithTheirCodesAndTheClientsReason) {
    struct Case {
        const char* arguments;
        const char* line;
        const char* reason; // the client's own line behind the code; null: none printed
    } cases[] = {
        {"'vortelune://server=127.0.0.1'", "code N09: Couldn't find port option in URL.", nullptr},
        {"'vortelune://xserver=127.0.0.1&port=5'", "code N08: Couldn't find server option in URL.", nullptr},
        {"'vortelune://server=127.0.0.1&port=70000'", "code N10: QV engine setup failed.",
         "NativeVN: the port (5 characters) is not a decimal number from 1 to 65535"},
        {"'vortelune://server=127.0.0.1&port=abc'", "code N10: QV engine setup failed.",
         "NativeVN: the port (3 characters) is not a decimal number from 1 to 65535"},
        {"'vortelune://server=localhost&port=5'", "code N10: QV engine setup failed.",
         "Setup: 'localhost:5' is not an IPv4 address and port 1-65535"},
        {"'vortelune://noServer&frameRate=fast'", "code N07: Couldn't show internal test card", nullptr},
        {"'vortelune://noServer&nativeCreationError=N03'", "code N03: Couldn't create audio target.", nullptr},
    };
    for (const Case& c : cases) {
        const RunResult r = RunRunner(c.arguments);
        EXPECT_EQ(r.status, 1) << c.arguments << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find(std::string("The session could not be created: ") + c.line), std::string::npos)
            << c.arguments << "\n"
            << r.out;
        if (c.reason != nullptr) {
            EXPECT_NE(r.out.find(std::string("Reason (the client's log): ") + c.reason), std::string::npos)
                << c.arguments << "\n"
                << r.out;
        }
    }
}

// Nothing listens at the address, or a server takes the connection and
// closes it before a picture: status 1 at once, not status 0 after the
// client's 10 s stall (its "code N12").
TEST(HeadlessNativeSession, AFailedOrRefusedSessionEndsAtOnceWithStatus1) {
    // Bound but not listening: connects are refused, and no other test can
    // take the port meanwhile.
    uint16_t closed = 0;
    const int holder = vltest::BindLoopbackSocket(SOCK_STREAM, 0, &closed);
    ASSERT_GE(holder, 0);
    const RunResult failed =
        RunRunner("'vortelune://server=127.0.0.1&port=" + std::to_string(closed) + "' --seconds 30");
    EXPECT_EQ(failed.status, 1) << failed.out << failed.err;
    EXPECT_NE(failed.out.find("Could not connect to the game server at 127.0.0.1:" + std::to_string(closed)),
              std::string::npos)
        << failed.out;
    EXPECT_EQ(failed.out.find("code N12"), std::string::npos) << "waited for the stall:\n" << failed.out;
    close(holder);

    // A peer that closes every connection it takes.
    gameserver::GameServer server;
    server.SetFrameHandler([](gameserver::FrameLink& link, const gameserver::Frame&) { link.ShutdownWrite(); });
    ASSERT_TRUE(server.Start());
    const RunResult refused = RunRunner("'vortelune://server=127.0.0.1&port=" + server.PortText() + "' --seconds 30");
    server.Stop();
    EXPECT_EQ(refused.status, 1) << refused.out << refused.err;
    EXPECT_NE(refused.out.find("closed the connection before identifying itself"), std::string::npos) << refused.out;
    EXPECT_EQ(refused.out.find("code N12"), std::string::npos) << "waited for the stall:\n" << refused.out;
}

TEST(HeadlessNativeSession, UsageAndHelp) {
    const RunResult help = RunRunner("'vortelune://noServer' --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--rtp-port-offset N"), std::string::npos) << help.out;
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

// The bundled test game server as its own program, with two clients: the
// first gets the stream, whose summary gives the frame rate while the
// pictures came (not over the client's stall after the server stopped),
// and ends with status 0 on the server's end of stream; the second is
// refused at once and ends with status 1, with no flood of lines about its
// missing audio decoder.
TEST(HeadlessNativeSession, TheTestGameServerServesOneClientAndRefusesTheNext) {
    vltest::TempDir dir("one-client");
    const std::string server = VL_TEST_GAME_SERVER, runner = VL_HEADLESS_SESSION;
    const std::string script =
        "export ALSOFT_DRIVERS=null; cd '" + dir.Path() + "'; '" + server +
        "' --video 160x120 --audio --seconds 5 >server.log 2>&1 & s=$!; "
        "for i in $(seq 150); do grep -q '^LISTEN ' server.log && break; sleep 0.1; done; "
        "read -r _ tcp _ _ _ offset < <(grep -m1 '^LISTEN ' server.log); "
        "url=\"vortelune://server=127.0.0.1&port=$tcp\"; "
        "'" +
        runner +
        "' \"$url\" --rtp-port-offset \"$offset\" --seconds 25 >first.out 2>&1 & f=$!; "
        "for i in $(seq 150); do grep -q 'The stream is live' first.out && break; sleep 0.1; done; "
        "'" +
        runner +
        "' \"$url\" --rtp-port-offset \"$offset\" --seconds 25 --log >second.out 2>&1; "
        "echo $? >second.status; wait $f; echo $? >first.status; wait $s";
    ASSERT_TRUE(vltest::RunCommand("bash -c " + Quoted(script), nullptr)) << ReadFile(dir.File("server.log"));
    const std::string serverLog = ReadFile(dir.File("server.log")), first = ReadFile(dir.File("first.out")),
                      second = ReadFile(dir.File("second.out"));

    EXPECT_EQ(std::atoi(ReadFile(dir.File("second.status")).c_str()), 1) << second;
    EXPECT_NE(second.find("closed the connection before identifying itself"), std::string::npos) << second;
    EXPECT_NE(serverLog.find("server: refused another client"), std::string::npos) << serverLog;
    size_t noDecoder = 0;
    for (size_t at = second.find("Could not find an audio decoder"); at != std::string::npos;
         at = second.find("Could not find an audio decoder", at + 1))
        ++noDecoder;
    EXPECT_LE(noDecoder, 1u) << second;

    EXPECT_EQ(std::atoi(ReadFile(dir.File("first.status")).c_str()), 0) << first << serverLog;
    EXPECT_NE(first.find("The stream is live"), std::string::npos) << first;
    EXPECT_NE(first.find("The session ended: code N12"), std::string::npos) << first;
    // About 30 a second while the server streamed; over the whole run with
    // the stall it would be about a third of that.
    const size_t at = first.find("pictures handed over: ");
    ASSERT_NE(at, std::string::npos) << first;
    const double rate = std::strtod(first.c_str() + first.find('(', at) + 1, nullptr);
    EXPECT_GE(rate, 15.0) << first;
    EXPECT_LE(rate, 40.0) << first;
    EXPECT_NE(first.find(" a second over the "), std::string::npos) << first;
}

} // namespace
