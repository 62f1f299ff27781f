// kite2d::log: lines reach the system logger at level NONE as "Kite: <text>",
// the text is never formatted twice, and nothing passes the destinations this
// system registers (WARNING and above).

#include "kite/base/Log.h"

#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EngineLogTest, FormatsOnceAndHandsTheTextToTheLoggerAtNone) {
    vltest::LogCapture capture(NONE);
    kite2d::log("texture %s is %dx%d", "hud.png", 64, 32);
    // The text itself carries conversions: they must arrive literally.
    kite2d::log("%s", "100%d done %s");
    EXPECT_EQ(capture.Messages(), (std::vector<std::string>{"Kite: texture hud.png is 64x32", "Kite: 100%d done %s"}))
        << capture.Dump();
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_NE(capture.Lines()[0].find(" NONE : QVLog : Kite: "), std::string::npos) << capture.Lines()[0];
}

TEST(EngineLogTest, EmptyFormatGivesTheTrimmedPrefix) {
    vltest::LogCapture capture(NONE);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-zero-length"
    kite2d::log("");
#pragma GCC diagnostic pop
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"Kite:"});
}

TEST(EngineLogTest, LongTextIsCutNotOverrun) {
    vltest::LogCapture capture(NONE);
    const std::string huge(20000, 'x');
    kite2d::log("%s", huge.c_str());
    ASSERT_EQ(capture.Messages().size(), 1u);
    // The engine keeps 16,383 characters; the logger then keeps its 4,095.
    const std::string message = capture.Messages()[0];
    EXPECT_EQ(message.size(), 4095u);
    EXPECT_EQ(message.substr(0, 8), "Kite: xx");
}

TEST(EngineLogTest, NothingPassesDestinationsAboveNone) {
    vltest::LogCapture warnings(WARNING);
    kite2d::log("dropped %d", 1);
    EXPECT_EQ(warnings.Messages(), std::vector<std::string>{});
}

} // namespace
