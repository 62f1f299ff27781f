/*
 * Checks how settings get from an ini file into the engine, and what applies when the file, a key
 * or a number is absent. Most tests run Setup with a file name, stop the thread that it started,
 * and then read the values back through the engine. The last one passes settings objects straight
 * to ReadControlInfo and starts no thread. Transmit queue limits are also followed out to the
 * connections, whether they were added before or after Setup.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace enginetest;

// The directory comes from a macro set by the build, so the tests do not depend on the working
// directory.
const std::string kFixture = std::string(QV_ENGINE_TEST_DATA_DIR) + "/engine.ini";

TEST(EngineSettings, EmptyNameReadsNoFileAndEveryValueIsItsDefault) {
    CaptureLog log;
    TestEngine engine;
    ASSERT_TRUE(engine.Setup(""));
    engine.StopThread();
    EXPECT_EQ(engine.GetTransmitBufferLimit(), 500);
    tQVAdaptiveBandwidthParameters ab = engine.GetSettings().AdaptiveBandwidth();
    // -1 stands for a value that was not configured, which keeps it apart from a real 0.
    EXPECT_EQ(ab.measurePeriod, -1);
    EXPECT_EQ(ab.minIncreasePeriod, -1);
    EXPECT_FLOAT_EQ(ab.packetLossThreshold, -1.0f);
    EXPECT_FALSE(engine.GetSettings().CoderStatsDump(true).Enabled());
    EXPECT_EQ(engine.GetSettings().CoderStatsDump(false).mode, "w+t");
    EXPECT_EQ(log.Count("IniName:", "IMPORTANT"), 1);
    EXPECT_EQ(log.Count("m_iTransmitBufferLimit:500", "IMPORTANT"), 1);
    EXPECT_EQ(log.Count("m_iTCPPackets:0", "IMPORTANT"), 1);
}

TEST(EngineSettings, ValuesComeFromTheIniFileAndTheFirstNameStays) {
    TestEngine engine;
    ASSERT_TRUE(engine.Setup(kFixture.c_str()));
    engine.StopThread();
    EXPECT_STREQ(engine.GetIniName(), kFixture.c_str());
    EXPECT_EQ(engine.GetTransmitBufferLimit(), 1234);
    tQVAdaptiveBandwidthParameters ab = engine.GetSettings().AdaptiveBandwidth();
    EXPECT_EQ(ab.measurePeriod, 2000);
    EXPECT_EQ(ab.minIncreasePeriod, 500);
    EXPECT_FLOAT_EQ(ab.packetLossThreshold, 0.25f);
    tQVCoderStatsDump video = engine.GetSettings().CoderStatsDump(true);
    EXPECT_TRUE(video.Enabled());
    EXPECT_EQ(video.file, "/tmp/video-stats.txt");
    EXPECT_EQ(video.mode, "w+t");
    EXPECT_FALSE(engine.GetSettings().CoderStatsDump(false).Enabled());

    long lives = 0;
    EXPECT_TRUE(engine.ReadAppSettingLong(0, 0, "Game", "Lives", "9", &lives));
    EXPECT_EQ(lives, 3);
    // The default is passed as text and converted like a value from the file. It is used for a
    // missing key only: a key whose text is not a number gives 0, not 9.
    EXPECT_TRUE(engine.ReadAppSettingLong(0, 0, "Game", "Missing", "9", &lives));
    EXPECT_EQ(lives, 9);
    EXPECT_TRUE(engine.ReadAppSettingLong(0, 0, "Game", "Name", "9", &lives));
    EXPECT_EQ(lives, 0) << "a text that is not a number converts to 0";
    EXPECT_FALSE(engine.ReadAppSettingLong(1, 0, "Game", "Lives", "9", &lives)) << "no application records";
    EXPECT_FALSE(engine.ReadAppSettingLong(2, 0, "Game", "Lives", "9", &lives));
    EXPECT_FALSE(engine.ReadAppSettingLong(0, 0, nullptr, "Lives", "9", &lives));

    char buffer[5];
    std::memset(buffer, 'x', sizeof buffer);
    // The result is the full length of the value, 11, although the 5-byte buffer takes just 4
    // characters and the terminator. A result not below the buffer size therefore tells the caller
    // that the text was cut.
    EXPECT_EQ(engine.ReadAppSettingString(0, 0, "Game", "Name", "", buffer, sizeof buffer), 11);
    EXPECT_STREQ(buffer, "Spac");
    // A null default is refused with -1, while a missing application record gives 0, so the two
    // can be told apart.
    EXPECT_EQ(engine.ReadAppSettingString(0, 0, "Game", "Name", nullptr, buffer, sizeof buffer), -1);
    EXPECT_EQ(engine.ReadAppSettingString(1, 0, "Game", "Name", "", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "Spac") << "buffer untouched without an application record";
}

// The limit has to reach connections by two routes: Setup passes it to those already listed, and
// AddConnection gives it to later ones.
TEST(EngineSettings, TransmitBufferMaxBoundsTheQueuesOfEveryConnection) {
    FakeConnection early, late; // outlive the engine, which lists them
    TestEngine engine;
    tEngineConnectInfo first;
    first.m_pConnection = &early;
    engine.AddConnection(&first);
    EXPECT_EQ(early.GetTransmitQueueLimit(), QV_CONN_TRANSMIT_QUEUE_LIMIT) << "unread before Setup: the default";
    ASSERT_TRUE(engine.Setup(kFixture.c_str()));
    tEngineConnectInfo second;
    second.m_pConnection = &late;
    engine.AddConnection(&second);
    engine.StopThread();
    EXPECT_EQ(early.GetTransmitQueueLimit(), 1234) << "listed when Setup read the setting";
    EXPECT_EQ(late.GetTransmitQueueLimit(), 1234) << "added afterwards";
}

// A file that cannot be opened does not make Setup fail; the limit is the same 500 as with an
// empty name.
TEST(EngineSettings, MissingFileFallsBackToDefaults) {
    TestEngine engine;
    ASSERT_TRUE(engine.Setup("/nonexistent/engine.ini"));
    engine.StopThread();
    EXPECT_EQ(engine.GetTransmitBufferLimit(), 500);
}

TEST(EngineSettings, ControlInfoFromSettings) {
    TestEngine engine;
    engine.MarkTerminating();
    engine.SetMaxPlayers(2);

    // With nothing configured only control bit 0 is on. It is not among the analogue bits 0x1FF0,
    // so the analogue button mask stays 0.
    CQVEngineSettings empty;
    tQVPacketInputSetup s;
    engine.ReadControlInfo(empty, s);
    EXPECT_EQ(s.maxPlayers, 2);
    EXPECT_EQ(s.controlsMask, 1);
    EXPECT_EQ(s.controlStyle, 1);
    EXPECT_EQ(s.joystickMask[0], 0xFFFF);
    EXPECT_EQ(s.joystickMask[1], 0);
    EXPECT_EQ(s.joystickMask[2], 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s.analogueRelativeSpeed[i], 0) << "axis " << i;
    EXPECT_EQ(s.analogueButtonMask, 0);
    EXPECT_EQ(s.flags, 0);
    EXPECT_EQ(s.cursorType, 0);

    CQVEngineSettings fromFile;
    fromFile.LoadFromFile(kFixture.c_str());
    tQVPacketInputSetup t;
    engine.ReadControlInfo(fromFile, t);
    // The file's 0x20 becomes 0x21 in the packet, but the joystick and analogue masks are worked
    // out from 0x20 alone. Adding bit 0 earlier would change their input.
    EXPECT_EQ(t.controlsMask, 0x21) << "bit 0 added after the masks were made";
    EXPECT_EQ(t.joystickMask[0], 0x6000);
    EXPECT_EQ(t.analogueRelativeSpeed[0], 300);
    EXPECT_EQ(t.analogueRelativeSpeed[1], 0);
    EXPECT_EQ(t.analogueButtonMask, 0xFFFF) << "0x20 is one of the analogue bits 0x1FF0";
}

} // namespace
