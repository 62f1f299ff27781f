// The diagnostics text's rows: which rows each combination of the six flags
// selects, in table order, laid out as label, twelve spaces, placeholder.
#include "client/native/NativeDiagnosticsText.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <vector>

namespace {

using namespace VorteluneConnection;

// Cuts each line at its first run of twelve spaces, so a label with a single space in it, such as
// QVLib Client, stays whole. A line without that run is kept in full, and an empty text gives no
// labels.
std::vector<std::string> Labels(const std::string& text) {
    std::vector<std::string> labels;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        labels.push_back(line.substr(0, line.find("            ")));
    return labels;
}

// Turns a list into one line for the failure message, with a comma between the entries and none in
// front.
std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v)
        s += (s.empty() ? "" : ", ") + x;
    return s;
}

TEST(DiagnosticsRows, TableAsBuilt) {
    std::set<std::string> labels, placeholders;
    for (const DiagnosticsRow& row : kDiagnosticsRows) {
        labels.insert(row.label);
        placeholders.insert(row.placeholder);
        // A row that belongs to no group could not be selected by any mask.
        EXPECT_NE(row.groups, 0) << row.label;
        EXPECT_EQ(row.placeholder[0], '%') << row.label;
    }
    // A set drops repeats, so a label used twice would leave fewer entries than the table has
    // rows.
    EXPECT_EQ(labels.size(), 53u) << "labels are unique";
    EXPECT_EQ(placeholders.size(), 53u) << "placeholders are unique";
}

// The flags stand in the order of DiagnosticsGroupMask's arguments, followed by the mask they must
// give and the labels that mask must select.
struct MaskCase {
    bool b[6];
    int mask;
    std::vector<std::string> labels;
};

// GoogleTest finds this by argument type and uses it to show a case by its mask instead of as raw
// bytes.
void PrintTo(const MaskCase& c, std::ostream* os) { *os << "mask " << c.mask; }

class DiagnosticsMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(DiagnosticsMask, SelectsItsRowsInTableOrder) {
    const MaskCase& c = GetParam();
    const int mask = DiagnosticsGroupMask(c.b[0], c.b[1], c.b[2], c.b[3], c.b[4], c.b[5]);
    EXPECT_EQ(mask, c.mask);
    // The text is built from the computed mask, not the expected one, so the test covers the whole
    // path from flags to rows.
    const std::vector<std::string> got = Labels(BuildDiagnosticsTemplate(mask));
    EXPECT_EQ(got, c.labels) << "got: " << Join(got) << "\nexpected: " << Join(c.labels);
}

const std::vector<std::string> kNetwork = {"QVLib Client", "QVLib Server",   "PingAverage",     "PingLast",
                                           "PingMax",      "Burstiness",     "InputLagMin",     "InputLagAvg",
                                           "InputLagMax",  "ConnectionType", "PacketsReceived", "ConnectionRating",
                                           "PacketsLost"};

// Each of the first five flags sets its own bit, from 0x01 up to 0x10. The sixth chooses between
// two bits: 0x20 when false, 0x40 when true. The fourth and sixth together therefore give 0x08 +
// 0x40 = 0x48.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiagnosticsMask,
    ::testing::Values(
        MaskCase{{false, false, false, false, false, false}, 0x20, {"QVLib Client", "QVLib Server"}},
        MaskCase{{false, false, false, false, false, true}, 0x40, {"LastInputTime"}},
        MaskCase{{true, false, false, false, false, false},
                 0x21,
                 {"QVLib Client", "QVLib Server", "PingLast", "VidRecentAvgBytes", "VidStampRollingAvgDelta",
                  "VidPktRolAvgArrivalDelta", "LastInputTime"}},
        MaskCase{{false, true, false, false, false, false}, 0x22, kNetwork},
        MaskCase{{false, false, false, true, false, true},
                 0x48,
                 {"AudAllAvgBytes", "AudAllMaxBytes", "AudAllDecodeTime", "AudAllMaxDecodeTime", "AudRecentAvgBytes",
                  "AudFPSAvg", "AudStampRollingAvgDelta", "AudPktRolAvgArrivalDelta", "LastInputTime"}},
        MaskCase{{false, false, true, false, false, true},
                 0x44,
                 {"VidRecentAvgBytes", "VidFPSMin", "VidFPSAvg", "VidFPSMax", "VidEfficiency", "Burstiness",
                  "VidDecodeFPSMin", "VidDecodeFPSAvg", "VidDecodeFPSMax", "DecodeEfficiency", "VidLagMin", "VidLagAvg",
                  "VidLagMax", "InputLagMin", "InputLagAvg", "InputLagMax", "VidStampRollingAvgDelta",
                  "VidPktRolAvgArrivalDelta", "LastInputTime"}},
        MaskCase{{false, false, false, false, true, true},
                 0x50,
                 {"BandwidthIn", "BandwidthOut", "BandwidthPeakIn", "BandwidthPeakOut", "VidAllAvgBytes",
                  "VidTotalBytes", "VidAllMaxBytes", "VidAllDecodeTime", "VidAllMaxDecodeTime", "JitterStatus",
                  "LastInputTime", "VidPktRolAvgJitInDelta", "VidPktRolAvgJitOutDelta", "FrameGenFPS",
                  "FrameArrivalFPS", "FrameJitterInFPS", "FrameJitterOutFPS", "JitterLatency"}}),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return "mask_" + std::to_string(info.param.mask); });

TEST(DiagnosticsMask, EveryGroupTogetherSelectsEveryRowOnce) {
    // 0x5F and 0x3F between them: all bits but 0x80.
    std::vector<std::string> all;
    for (const DiagnosticsRow& row : kDiagnosticsRows)
        all.push_back(row.label);
    // The mask is given directly, because the sixth flag yields either 0x20 or 0x40 and no set of
    // flags turns on both.
    const std::string text = BuildDiagnosticsTemplate(0x7F);
    // A row that belongs to several groups must still appear once, and in its table place.
    EXPECT_EQ(Labels(text), all);
    // Checks the one thing Labels() cuts away, the gap and the placeholder behind it.
    EXPECT_EQ(text.substr(0, text.find('\n')), "QVLib Client            %MYVERSION%");
    // No row has the bit 0x80, so the text is empty, without even a line break.
    EXPECT_EQ(BuildDiagnosticsTemplate(0x80), "");
}

} // namespace
