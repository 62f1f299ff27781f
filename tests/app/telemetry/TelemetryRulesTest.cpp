// The telemetry commands' rules that need no scene: the page's level names,
// the address rule, logMessage's one line,
// testLogging's lines and the records' pause flags.

#include "app/scene/VorteluneScene.h"

#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Names match by exact case, and whatever is not in the list, the empty name included, gets 4, the
// same as INFO. The numbers do not follow the page's order of severity: INFO maps to 4, above WARN
// with 3.
TEST(TelemetryLevels, PageLevelNamesMapExactly) {
    const struct {
        const char* name;
        int level;
    } cases[] = {{"FATAL", 7}, {"ERROR", 6}, {"WARN", 3}, {"INFO", 4},  {"DEBUG", 2},
                 {"TRACE", 1}, {"warn", 4},  {"", 4},     {"Fatal", 4}, {"WARNING", 4}};
    for (const auto& c : cases)
        EXPECT_EQ(VorteluneScene::MapUILogLevel(c.name), c.level) << "name '" << c.name << "'";
}

TEST(TelemetryAddresses, OnlyHttpsOrLoopbackHttp) {
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://hub.example.net/logs", true},
        {"HTTPS://hub.example.net", true},
        {"http://127.0.0.1:8086/write?db=x", true},
        {"http://127.1.2.3/", true},
        {"http://localhost:5000", true},
        {"http://[::1]:80/x", true},
        {"http://hub.example.net/logs", false},
        {"http://127.0.0.1.evil.net/", false},
        {"http://127.0.0.1@evil.net/", false},
        {"http://1270.0.0.1/", false},
        {"ftp://127.0.0.1/", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"", false},
        {"127.0.0.1:8086", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VorteluneScene::IsAllowedTelemetryAddress(c.url), c.allowed) << "url '" << c.url << "'";
}

TEST(TelemetryLogMessage, OneLineAtTheMappedLevelNeverAFormat) {
    vltest::LogCapture log;
    // Unescaped, the message holds "%s", "%n" and real line breaks. The percent signs must come
    // out as plain text, and the breaks as the visible characters \n and \r, so that one message
    // stays one line.
    VorteluneScene::LogUIMessage(L"vortelune://logMessage?level=FATAL&message=a%25s%25n%0Afake%20line%0D%0Aend");
    VorteluneScene::LogUIMessage(L"vortelune://logMessage?message=plain");
    const auto lines = log.Lines();
    // Two messages must give two lines; the ASSERT also guards the indexing below.
    ASSERT_EQ(lines.size(), 2u) << log.Dump();
    EXPECT_NE(lines[0].find("CRITICAL"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("UI : a%s%n\\nfake line\\r\\nend"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find('\n'), std::string::npos);
    // Without a level parameter the message goes out as IMPORTANT, the level for an empty name.
    EXPECT_NE(lines[1].find("IMPORTANT"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("UI : plain"), std::string::npos) << lines[1];
}

TEST(TelemetryTestLogging, EveryLevelBetweenTheMarkers) {
    // Capturing from NONE up lets the level 0 line through as well.
    vltest::LogCapture log(NONE);
    VorteluneScene::SendTestLogMessage();
    const auto messages = log.Messages();
    // At least the opening marker and eight level lines; this also keeps front() from being called
    // on an empty list.
    ASSERT_GE(messages.size(), 9u) << log.Dump();
    EXPECT_NE(messages.front().find("Begin Logging Message Test"), std::string::npos) << messages.front();
    EXPECT_TRUE(log.Contains("Test Log Message Level: 0 / NONE")) << log.Dump();
    EXPECT_TRUE(log.Contains("Test Log Message Level: 7 / CRITICAL")) << log.Dump();
    EXPECT_EQ(log.Count("Test Log Message Level: "), 8u) << log.Dump();
    EXPECT_TRUE(log.Contains("End Logging Message Test : Issued 8 messages at increasing log levels")) << log.Dump();
}

// A pause makes the record unreliable however long it has lasted. After a change the record stays
// unreliable while now minus stateTime is below 5000, so exactly 5000 is reliable again. The last
// case relies on unsigned subtraction: 0x100 - 0xFFFFF000 wraps to 0x1100, which is 4352 ms and
// still inside the window.
TEST(TelemetryPauseFlags, PausedAndTheFiveSecondsAfterAPauseChange) {
    const struct {
        VorteluneScene::StartGameStage state;
        uint32_t stateTime, now;
        bool paused, unreliable;
    } cases[] = {
        {VorteluneScene::STARTED_PAUSED, 0, 60000, true, true},
        {VorteluneScene::STARTED_RUNNING, 10000, 13000, false, true}, // paused ended 3 s ago
        {VorteluneScene::STARTED_RUNNING, 10000, 16000, false, false}, // 6 s ago
        {VorteluneScene::STARTED_RUNNING, 10000, 15000, false, false}, // exactly 5 s
        {VorteluneScene::STARTED_RUNNING, 0xFFFFF000u, 0x00000100u, false, true}, // across the wrap
    };
    for (const auto& c : cases) {
        bool paused = false, unreliable = false;
        VorteluneScene::MetricsPauseFlags(c.state, c.stateTime, c.now, &paused, &unreliable);
        EXPECT_EQ(paused, c.paused) << "state " << c.state << " now " << c.now;
        EXPECT_EQ(unreliable, c.unreliable) << "state " << c.state << " now " << c.now;
    }
}

} // namespace
