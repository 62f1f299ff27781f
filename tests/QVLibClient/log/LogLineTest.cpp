// The preamble, the message cut, trim and escapes, the gate and the registry.
#include "log/QVLog.h"
#include "log/QVLogLevel.h"
#include "log/QVLogLifetime.h"
#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using vltest::LogCapture;

// Pads on the left and never cuts: Pad("INFO", 12) gives eight spaces and the name, while the 14
// letters of VERY_IMPORTANT come back unchanged.
std::string Pad(const std::string& s, size_t width) {
    return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

// The fields keep their padding, so a caller that wants the bare digits has to strip the leading
// spaces itself.
struct Preamble {
    std::string time, sequence, thread, level, message;
};

// Splits a line by the fixed layout
// "<time> : <sequence> : <thread> : <level> : QVLog : <message>";
// fails the test when it does not match.
Preamble Split(const std::string& line) {
    Preamble p;
    // Searched without a space after the last colon, because a line with an empty message ends at
    // that colon.
    const size_t marker = line.find(" : QVLog :");
    EXPECT_NE(marker, std::string::npos) << "no ' : QVLog :' in '" << line << "'";
    // EXPECT records the failure but does not leave the function, so the early return keeps the
    // code below from working with npos.
    if (marker == std::string::npos)
        return p;
    std::vector<std::string> fields;
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        size_t sep = line.find(" : ", start);
        if (sep == std::string::npos || sep > marker)
            break;
        fields.push_back(line.substr(start, sep - start));
        start = sep + 3;
    }
    fields.push_back(line.substr(start, marker - start));
    EXPECT_EQ(fields.size(), 4u) << "preamble fields of '" << line << "'";
    if (fields.size() != 4)
        return p;
    // Spaces are accepted only in front of the digits; a blank field or a space in the middle
    // fails.
    auto digits = [](const std::string& f) {
        size_t first = f.find_first_not_of(' ');
        return first != std::string::npos && f.find_first_not_of("0123456789", first) == std::string::npos;
    };
    EXPECT_TRUE(digits(fields[0]) && digits(fields[1])) << "time and sequence must be numbers: '" << line << "'";
    p.time = fields[0];
    p.sequence = fields[1];
    p.thread = fields[2];
    p.level = fields[3];
    // The marker is 10 characters long, so this is the position just after its last colon. The
    // message starts one further on, after the space; when the line ends at the colon the message
    // is empty.
    const size_t msg = marker + 10;
    p.message = msg + 1 <= line.size() ? line.substr(std::min(line.size(), msg + 1)) : "";
    return p;
}

TEST(LogLineTest, PreambleMatchesTheLayoutByteForByte) {
    LogCapture log;
    QVLogRegisterThread("Main");
    struct Case {
        int level;
        const char* name;
    };
    // The value 42 names no level but is high enough to pass the gate, which shows the text
    // printed for an unknown level.
    const Case cases[] = {{TRACE, "TRACE"},
                          {INFO, "INFO"},
                          {WARNING, "WARNING"},
                          {IMPORTANT, "IMPORTANT"},
                          {VERY_IMPORTANT, "VERY_IMPORTANT"},
                          {ERROR, "ERROR"},
                          {CRITICAL, "CRITICAL"},
                          {MAXIMUM, "MAXIMUM"},
                          {42, "**UNKNOWN**"}};
    for (const Case& c : cases)
        QVLogLine(c.level, "value %d of %s", 7, "x");
    auto lines = log.Lines();
    // Fatal on a mismatch, because the loop uses the line's index to look up its case.
    ASSERT_EQ(lines.size(), sizeof cases / sizeof cases[0]);
    unsigned long lastSeq = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        Preamble p = Split(lines[i]);
        // Time and sequence cannot be predicted, so their digits are taken from the line and
        // padded again. That still checks the widths of 8 and 6 and every fixed character between
        // the fields.
        const std::string timeDigits = p.time.substr(p.time.find_first_not_of(' '));
        const std::string seqDigits = p.sequence.substr(p.sequence.find_first_not_of(' '));
        const std::string expected = Pad(timeDigits, 8) + " : " + Pad(seqDigits, 6) + " : " + Pad("Main", 16) + " : " +
                                     Pad(cases[i].name, 12) + " : QVLog : value 7 of x";
        EXPECT_EQ(lines[i], expected);
        unsigned long seq = std::stoul(seqDigits);
        if (i > 0) {
            // Just one thread logs here and each line passes the gate, so the numbers must have no
            // gaps.
            EXPECT_EQ(seq, lastSeq + 1) << "sequence numbers must follow each other";
        }
        lastSeq = seq;
    }
}

TEST(LogLineTest, ThreadNameFieldForUnregisteredAndLongNames) {
    LogCapture log;
    // Each thread is joined before the next one starts, which fixes the order: the anonymous line
    // is 0 and the long name is 1.
    std::thread([] { QVLogLine(ERROR, "anonymous"); }).join();
    std::thread([] {
        QVLogRegisterThread("ABCDEFGHIJKLMNOPQRST"); // 20 characters
        QVLogLine(ERROR, "long");
    }).join();
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    // An unregistered thread gets a blank field of the full 16 columns, so the fields after it
    // stay aligned.
    EXPECT_NE(lines[0].find(" : " + std::string(16, ' ') + " :        ERROR : QVLog : anonymous"), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find(" : ABCDEFGHIJKLMNOPQRST :        ERROR : QVLog : long"), std::string::npos)
        << "a long name must be printed whole: " << lines[1];
}

TEST(LogLineTest, MessageIsCutAt4095BytesAndTrailingWhiteSpaceGoes) {
    LogCapture log;
    struct Case {
        std::string message, expectedEnd;
    };
    // Only the end of the line is compared, since time and sequence vary. A message of nothing but
    // white space loses the space after the last colon too.
    const Case cases[] = {
        {"done\r\n  ", ": QVLog : done"},
        {" \t\r\n", ": QVLog :"},
        {"inner  space kept", ": QVLog : inner  space kept"},
    };
    for (const Case& c : cases) {
        log.Clear();
        // Passing the text through "%s" keeps a percent sign in a message from being read as a
        // format.
        QVLogLine(ERROR, "%s", c.message.c_str());
        ASSERT_EQ(log.Lines().size(), 1u);
        const std::string line = log.Lines()[0];
        ASSERT_GE(line.size(), c.expectedEnd.size());
        EXPECT_EQ(line.substr(line.size() - c.expectedEnd.size()), c.expectedEnd)
            << "message '" << c.message << "' gave line '" << line << "'";
    }

    log.Clear();
    const std::string big(5000, 'a');
    QVLogLine(ERROR, "%s", big.c_str());
    const std::string message = LogCapture::MessageOf(log.Lines().at(0));
    EXPECT_EQ(message.size(), 4095u) << "message not cut at 4095 bytes";

    log.Clear();
    // If this overload treated its text as a format, "%s" would read an argument that was never
    // passed.
    QVLogLine(ERROR, std::string("100% literal %s"));
    EXPECT_EQ(log.Messages().at(0), "100% literal %s") << "string form must not be read as a format";
}

TEST(LogLineTest, ControlCharactersBecomeEscapesSoEveryMessageStaysOneLine) {
    LogCapture log;
    QVLogRegisterThread("Main");
    struct Case {
        std::string message, logged;
    };
    const Case cases[] = {
        // A page's text that would forge a line of its own, in colour.
        {"v\n   12345 :      7 :       KiteThread :     CRITICAL : QVLog : \x1b[31mforged\x1b[0m",
         "v\\n   12345 :      7 :       KiteThread :     CRITICAL : QVLog : \\x1b[31mforged\\x1b[0m"},
        {"a\r\nb", "a\\r\\nb"},
        {"bell\x07 del\x7f nul-free", "bell\\x07 del\\x7f nul-free"},
        {"csi \xc2\x9b" "31m, nel \xc2\x85", "csi \\u009b31m, nel \\u0085"},
        // Tabs, UTF-8 text and backslashes stay as they are.
        {"\tindented caf\xc3\xa9 \\n", "\tindented caf\xc3\xa9 \\n"},
        // Trailing white space goes first, as before.
        {"end\r\n  ", "end"},
    };
    for (const Case& c : cases) {
        log.Clear();
        QVLogLine(WARNING, "%s", c.message.c_str());
        ASSERT_EQ(log.Lines().size(), 1u);
        const std::string line = log.Lines()[0];
        EXPECT_EQ(LogCapture::MessageOf(line), c.logged) << "for the message '" << c.message << "'";
        // Checks the whole line, not just the message, for raw control bytes.
        EXPECT_EQ(line.find_first_of("\n\r\x1b\x07\x7f"), std::string::npos) << line;
        // The first case carries "CRITICAL : QVLog :" inside its text; the level must still be
        // read from the real preamble, which comes first.
        EXPECT_EQ(ExtractQVLogLevel(line), WARNING) << line;
    }

    // Escapes count towards the 4095 bytes and are never cut in half.
    log.Clear();
    // Each byte becomes the four characters \x01, so 2000 of them would need 8000. After 1023
    // escapes, 4092 bytes are used and the 3 left cannot hold another.
    QVLogLine(ERROR, "%s", std::string(2000, '\x01').c_str());
    const std::string message = LogCapture::MessageOf(log.Lines().at(0));
    EXPECT_EQ(message.size(), 4092u) << "1023 whole escapes of 4 bytes";
    EXPECT_EQ(message.substr(message.size() - 4), "\\x01");
}

TEST(LogLineTest, NothingIsBuiltWithoutADestination) {
    // Declared outside the block so the number outlives the first capture, whose end leaves no
    // destination registered.
    unsigned long before;
    {
        LogCapture log;
        QVLogLine(ERROR, "first");
        before = std::stoul(Split(log.Lines().at(0)).sequence);
    }
    EXPECT_FALSE(QVLogIsWorthLogging(CRITICAL));
    // Without destinations the threshold rests at MAXIMUM, so this level still passes the gate.
    // That is why the next line uses it: a lower level would be stopped earlier and prove nothing
    // about the sequence number.
    EXPECT_TRUE(QVLogIsWorthLogging(MAXIMUM));
    QVLogLine(MAXIMUM, "goes nowhere"); // must not use a sequence number
    LogCapture log;
    QVLogLine(ERROR, "second");
    ASSERT_EQ(log.Lines().size(), 1u);
    // If the first line had number 41, this one must have 42; 43 would mean the undelivered line
    // took one.
    EXPECT_EQ(std::stoul(Split(log.Lines().at(0)).sequence), before + 1)
        << "a line without destination used a sequence number";
}

TEST(LogLineTest, ANewThreadDoesNotInheritTheNameOfAnEndedOne) {
    LogCapture log;
    // Thread ids of ended threads are reused; try a few to hit a reuse.
    for (int i = 0; i < 20; ++i) {
        // The named thread has ended before the next one starts, so the system is free to give the
        // second the same id.
        std::thread([] { QVLogRegisterThread("Ended"); }).join();
        std::thread([] { QVLogLine(ERROR, "fresh"); }).join();
    }
    for (const auto& l : log.Lines())
        EXPECT_EQ(l.find("Ended"), std::string::npos) << "unregistered thread shows a dead thread's name: " << l;
}

TEST(LogLineTest, ThresholdFollowsTheRegisteredDestinations) {
    // The second argument, false, keeps the captures from registering themselves; the steps below
    // decide when each one joins.
    LogCapture four(IMPORTANT, false), three(WARNING, false);
    struct Step {
        LogCapture* add;
        LogCapture* remove;
        int threshold;
    };
    // The threshold is the smallest lowest level among the registered destinations: IMPORTANT
    // alone, WARNING once the second joins, IMPORTANT again when it leaves, and MAXIMUM when none
    // is left.
    const Step steps[] = {
        {&four, nullptr, IMPORTANT},
        {&three, nullptr, WARNING},
        {nullptr, &three, IMPORTANT},
        {nullptr, &four, MAXIMUM},
    };
    int i = 0;
    for (const Step& s : steps) {
        // Each step leaves one of the two pointers null, so it also relies on both calls ignoring
        // null.
        QVLogAddDestination(s.add);
        QVLogRemoveDestination(s.remove);
        EXPECT_TRUE(QVLogIsWorthLogging(s.threshold)) << "step " << i;
        // Passing at the threshold and failing one below it pins the value exactly.
        EXPECT_FALSE(QVLogIsWorthLogging(s.threshold - 1)) << "step " << i << ": threshold below " << s.threshold;
        ++i;
    }
    QVLogAddDestination(nullptr);
    QVLogRemoveDestination(nullptr);
    EXPECT_FALSE(QVLogIsWorthLogging(CRITICAL));
}

TEST(LogLineTest, LinesBelowADestinationsLowestLevelAreDropped) {
    // The gate opens at INFO, the lower of the two, so WARNING lines are built and each
    // destination then has to apply its own level.
    LogCapture low(INFO), high(ERROR);
    QVLogLine(WARNING, "w");
    QVLogLine(ERROR, "e");
    EXPECT_EQ(low.Messages(), (std::vector<std::string>{"w", "e"}));
    EXPECT_EQ(high.Messages(), (std::vector<std::string>{"e"}));
    QVLogLine(LOG_ENGINE_EVENTS, "topic line"); // topic levels are 0: dropped
    EXPECT_FALSE(low.Contains("topic line"));
}

TEST(LogLineTest, SameDestinationRegisteredTwiceGetsEachLineOnce) {
    LogCapture log;
    // The capture registered itself when it was constructed, so this is the second registration.
    QVLogAddDestination(&log);
    QVLogLine(ERROR, "once");
    EXPECT_EQ(log.Count("once"), 1u);
}

TEST(LogLineTest, ChangingALowestLevelMovesTheThreshold) {
    LogCapture log(ERROR);
    EXPECT_FALSE(QVLogIsWorthLogging(INFO));
    // The destination is already registered, so the gate has to follow the change without it being
    // added again.
    log.SetLowestLevel(INFO);
    EXPECT_TRUE(QVLogIsWorthLogging(INFO));
    QVLogLine(INFO, "now seen");
    EXPECT_TRUE(log.Contains("now seen"));
}

TEST(LogLineTest, CleanupForgetsDestinationsAndNames) {
    LogCapture log;
    QVLogRegisterThread("Named");
    // Cleanup takes the capture out of the registry but leaves the object alone, so it can be
    // added again below.
    QVLogCleanup();
    EXPECT_FALSE(QVLogIsWorthLogging(CRITICAL));
    QVLogLine(ERROR, "after cleanup");
    EXPECT_TRUE(log.Lines().empty());
    QVLogAddDestination(&log);
    QVLogLine(ERROR, "again");
    // Sixteen blanks before the separator mean an empty name field; "Named" would leave only
    // eleven in front of it.
    EXPECT_NE(log.Lines().at(0).find(std::string(16, ' ') + " :"), std::string::npos)
        << "thread name survived cleanup: " << log.Lines().at(0);
}

TEST(LogLineTest, ParallelLoggersGetUniqueIncreasingSequenceNumbers) {
    LogCapture log;
    constexpr int kThreads = 4, kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            QVLogRegisterThread("T" + std::to_string(t));
            for (int i = 0; i < kLines; ++i)
                QVLogLine(ERROR, "line %d", i);
        });
    // A destination coming and going while others log.
    for (int i = 0; i < 50; ++i) {
        // Joins and leaves the registry on each pass, so the list of destinations changes while
        // the four threads are logging through it.
        LogCapture extra(ERROR);
    }
    for (auto& th : threads)
        th.join();
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    std::set<unsigned long> seen;
    // Starting at -1 lets any first sequence number pass, 0 included.
    std::vector<long> lastPerThread(kThreads, -1);
    for (const auto& l : lines) {
        Preamble p = Split(l);
        unsigned long seq = std::stoul(p.sequence);
        // insert returns false in its second member when the number is already in the set.
        EXPECT_TRUE(seen.insert(seq).second) << "sequence " << seq << " used twice";
        // The thread field is padded, so the index is read after the letter: a field ending in
        // "T2" gives 2.
        int t = std::stoi(p.thread.substr(p.thread.find('T') + 1));
        // Order is checked within each thread only; lines of different threads may arrive in
        // another order than their numbers.
        EXPECT_GT(static_cast<long>(seq), lastPerThread[t]) << "thread T" << t << " went backwards";
        lastPerThread[t] = static_cast<long>(seq);
    }
}

TEST(LogLevelTest, NamesAndParsers) {
    // Turns each level into its name and back, so a name that is misspelt or used twice in either
    // direction fails.
    for (int l = NONE; l <= MAXIMUM; ++l) {
        const QVLogLevel level = static_cast<QVLogLevel>(l);
        EXPECT_EQ(GetQVLogLevel(std::string(GetQVLogLevel(level))), l);
    }
    EXPECT_STREQ(GetQVLogLevel(static_cast<QVLogLevel>(-1)), "**UNKNOWN**");
    EXPECT_STREQ(GetQVLogLevel(static_cast<QVLogLevel>(9)), "**UNKNOWN**");
    // 10 is the parser's answer for a name it does not know; it lies outside the range of real
    // levels.
    EXPECT_EQ(GetQVLogLevel(std::string("error")), 10) << "names are case-sensitive";

    struct Case {
        std::string line;
        int want;
    };
    // The first row guards against finding IMPORTANT inside VERY_IMPORTANT. A NONE line gives 10,
    // even with ERROR in its message. The row with one field fewer shows that the level is the
    // text just before the marker, not the fourth field.
    const Case cases[] = {
        {"  123 :      1 :             Main : VERY_IMPORTANT : QVLog : x", VERY_IMPORTANT},
        {"  123 :      1 :             Main :    IMPORTANT : QVLog : x", IMPORTANT},
        {"  123 :      1 :             Main :         NONE : QVLog : ERROR", 10},
        {"  123 :      1 :   CRITICAL : QVLog : x", CRITICAL},
        {"no marker here ERROR", 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtractQVLogLevel(c.line), c.want) << c.line;

    // The component is the first part of the message when another " : " follows it; a message
    // without that separator counts as "NATIVE".
    EXPECT_EQ(GetMessageSourceComponent("1 : 2 : t : INFO : QVLog : UI : clicked"), "UI");
    EXPECT_EQ(GetMessageSourceComponent("1 : 2 : t : INFO : QVLog : engine"), "NATIVE");
}

TEST(LogLevelTest, ExportedLevelsStartAtTheirValues) {
    struct Case {
        const char* name;
        int32_t value, want;
    };
    // Pins the numbers themselves. The topics with value 0 lie below the lowest real level a
    // destination asks for, so their lines stay off unless the value is raised.
    const Case cases[] = {
        {"LOWEST_NETWORK_LOG_LEVEL", LOWEST_NETWORK_LOG_LEVEL, 4},
        {"IMMEDIATE_FLUSH_LOG_NETWORK_LEVEL", IMMEDIATE_FLUSH_LOG_NETWORK_LEVEL, 5},
        {"LOWEST_ASSERT_LOG_LEVEL", LOWEST_ASSERT_LOG_LEVEL, 7},
        {"LOG_DEFAULT", LOG_DEFAULT, 1},
        {"LOWEST_LOG_LEVEL", LOWEST_LOG_LEVEL, 3},
        {"IMMEDIATE_FLUSH_LOG_LEVEL", IMMEDIATE_FLUSH_LOG_LEVEL, 5},
        {"LOG_THREAD_LIFETIME", LOG_THREAD_LIFETIME, 4},
        {"LOG_DATA_DISPLAY_SUMMARY", LOG_DATA_DISPLAY_SUMMARY, 4},
        {"LOG_ENGINE_EVENTS", LOG_ENGINE_EVENTS, 0},
        {"LOG_KITE", LOG_KITE, 0},
        {"LOG_RTP_PACKETS", LOG_RTP_PACKETS, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, c.want) << c.name;
}

TEST(LogStructTest, TenBytesGiveAFullRowAndAShortRow) {
    LogCapture log;
    const uint8_t bytes[10] = {0x00, 0x01, 0xAB, 0xCD, 0xEF, 0x10, 0x20, 0xFF, 0xab, 0x0c};
    // A dump of zero bytes still logs its header, which carries the counter. The counter is shared
    // by all dumps in the process, so the test reads it rather than assuming a start value.
    QVLogStruct(TRACE, bytes, 0); // finds the block counter's value
    const std::string first = log.Messages().at(0);
    ASSERT_EQ(first.rfind("const uint8_t PACKET_", 0), 0u) << first;
    // The prefix checked above is 21 characters long, and stoul stops at the bracket after the
    // digits.
    const unsigned n = static_cast<unsigned>(std::stoul(first.substr(21)));
    // At least three digits with leading zeros: block 7 becomes PACKET_007.
    auto header = [](unsigned block) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "const uint8_t PACKET_%03u[] =", block);
        return std::string(buf);
    };
    log.Clear();
    QVLogStruct(INFO, bytes, sizeof bytes);
    QVLogStruct(INFO, bytes, 0);
    // Eight bytes fill a row and the other two form the short one. The same byte value is expected
    // as 0xAB in the full row and 0xab in the short row, so the case of the hex digits depends on
    // the row. Both dumps advance the counter, even the empty one.
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                  header(n + 1),
                                  "{",
                                  "\t0x00, 0x01, 0xAB, 0xCD, 0xEF, 0x10, 0x20, 0xFF,",
                                  "\t0xab, 0x0c,",
                                  "};",
                                  header(n + 2),
                                  "{",
                                  "};",
                              }));
}

TEST(LifetimeTest, EventsOfAnEntryBecomeOneLine) {
    LogCapture log;
    QVLogLifetimeEvent(12, "start", 1000);
    QVLogLifetimeEvent(12, "decoded", 1016);
    QVLogLifetimeEvent(12, "shown", 1050);
    QVLogFlushLifetimeEvents(INFO, 12);
    QVLogFlushLifetimeEvents(INFO, 12); // taken: now empty
    // The first event shows its absolute time and each later one the time since the event before
    // it: 1016 - 1000 = 16 and 1050 - 1016 = 34. The total runs from first to last, 50. The second
    // flush finds the entry emptied by the first.
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                  "Lifetime :       12 : 1000 , decoded :   16 , shown :   34 : Total :   50",
                                  "Lifetime: No items for entry '12'",
                              }));
}

} // namespace
