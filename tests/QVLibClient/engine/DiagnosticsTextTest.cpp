// The diagnostics text: value formats, token expansion and the base engine's
// ping and bandwidth tokens over connection records with known statistics.
#include "EngineTestSupport.h"

#include "engine/QVDiagnosticsFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace enginetest;

// Pins the exact text diagnostics produce. The formatters and the token expander are called
// directly with literal values, so a changed width, unit limit or rounding shows up as a string
// mismatch. The fixture tests go through the engine instead: they add connection records with
// chosen pings and byte counts, may attach an RTP session whose rates the test sets, and compare
// the expanded templates. The last test starts a real engine thread and checks where handed-over
// work runs and what a wait that runs out leaves behind.
TEST(DiagnosticsFormat, Bytes) {
    // top caps the unit: 3145728 is 3.00 MB under QV_DIAG_MB but 3072.00 KB under QV_DIAG_KB.
    // Exactly 1024 still prints as bytes, while 1500 / 1024 gives 1.46, padded to six characters.
    // Without human the bare number comes out and the suffix is dropped.
    struct Case {
        uint64_t v;
        uint64_t top;
        const char* suffix;
        bool human;
        const char* text;
    } cases[] = {
        {1500, QV_DIAG_KB, "/f", true, "  1.46 KB/f"},
        {1024, QV_DIAG_KB, "/f", true, "1024 B/f"},
        {1500, QV_DIAG_KB, "/f", false, "1500"},
        {3145728, QV_DIAG_MB, "", true, "  3.00 MB"},
        {2048, QV_DIAG_MB, "", true, "  2.00 KB"},
        {3145728, QV_DIAG_KB, "/f", true, "3072.00 KB/f"},
        {0, QV_DIAG_MB, "", true, "0 B"},
        {18446744073709551615ull, QV_DIAG_MB, "", false, "18446744073709551615"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVDiagFormatBytes(c.v, c.top, c.suffix, c.human), c.text)
            << c.v << " top " << c.top << " human " << c.human;
}

TEST(DiagnosticsFormat, RateStatisticEfficiencyPing) {
    EXPECT_EQ(QVDiagFormatRate(59.94f, false), "59.9");
    // The frame time is 1000 / 59.94 = 16.68, shown as 16.7.
    EXPECT_EQ(QVDiagFormatRate(59.94f, true), "59.9 (16.7 ms)");
    // A zero rate has no finite frame time, so the text must read inf and not fail.
    EXPECT_EQ(QVDiagFormatRate(0.0f, true), "0.0 (inf ms)");
    EXPECT_EQ(QVDiagFormatStatistic(3.0f), "3");
    EXPECT_EQ(QVDiagFormatStatistic(3.25f), "3.25");
    EXPECT_EQ(QVDiagFormatStatistic(-2.0f), "-2");
    EXPECT_EQ(QVDiagFormatStatistic(std::nanf("")), "nan");
    EXPECT_EQ(QVDiagFormatEfficiency(0.5f), "0.50");
    // The leading space pads nan to the four characters of 0.50, so columns stay aligned.
    EXPECT_EQ(QVDiagFormatEfficiency(std::nanf("")), " nan");
    // The float nearest 12.345 lies slightly above it, so two decimals round up to 12.35.
    EXPECT_EQ(QVDiagFormatPing(12.345f), "12.35");
    // A 32-byte buffer cuts longer output.
    EXPECT_EQ(QVDiagPrintf(8, "%s", "abcdefghij"), "abcdefg");
}

TEST(DiagnosticsExpansion, TokensUnknownTextAndOnceOnly) {
    int calls = 0, unused = 0;
    // Each getter probes one rule: %A% counts its runs, %B% appears in no template and must stay
    // unread, and %SELF% returns its own name, which would loop forever if inserted text were
    // scanned again.
    const tQVDiagToken tokens[] = {
        {"%A%",
         [&] {
             ++calls;
             return std::string("1");
         }},
        {"%B%",
         [&] {
             ++unused;
             return std::string("2");
         }},
        {"%SELF%", [] { return std::string("x%SELF%y"); }},
    };
    // Stray percent signs and unknown names pass through unchanged. In %%A%% the token is found at
    // the second character, so one percent sign is left on each side of the 1.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"no tokens here", "no tokens here"},
        {"%A% and %A%", "1 and 1"},
        {"100% %UNKNOWN% %", "100% %UNKNOWN% %"},
        {"%%A%%", "%1%"},
        {"[%SELF%]", "[x%SELF%y]"},
    };
    for (const Case& c : cases) {
        // Reset for each template because the limit is one run per expansion. The unused counter
        // is not reset, so it covers all templates together.
        calls = 0;
        std::string text = c.in;
        QVDiagExpandTokens(text, tokens, 3);
        EXPECT_EQ(text, c.out) << "template " << c.in;
        // At most one, not exactly one: templates without %A% must not run the getter at all.
        EXPECT_LE(calls, 1) << "getter ran more than once for " << c.in;
    }
    EXPECT_EQ(unused, 0) << "a getter ran for a token that did not occur";
}

// An RTP session with fixed rates.
class RatedRTPSession : public FakeRTPSession {
public:
    // Reads the field at call time, so a test can change the rate between two expansions.
    uint32_t GetInBandwidthBytesPerSecond() const override { return in; }
    uint32_t GetOutBandwidthBytesPerSecond() const override { return out; }
    uint32_t in = 0;
    uint32_t out = 0;
};

class BaseDiagnostics : public ::testing::Test {
protected:
    // This body runs before the members are destroyed, so the engine is marked as terminating
    // while it and rtp both still exist.
    ~BaseDiagnostics() override { engine.MarkTerminating(); }
    // A record whose ping window holds pings and whose TCP counters ran one
    // whole second with the given bytes.
    void AddRecord(std::initializer_list<int32_t> pings, int bytesIn, int bytesOut) {
        tEngineConnectInfo record;
        record.m_uEntityType = QV_ENTITY_SERVER;
        for (int32_t p : pings)
            record.m_pingStatistics.AddRollingSample(p);
        record.m_bytesIn = CBandwidthMeasurement(0);
        // The bytes land at 10 and the empty sample at 1000 completes the second, so 131072 bytes
        // read back as 131072 bytes per second.
        record.m_bytesIn.AddBytesAt(bytesIn, 10);
        record.m_bytesIn.AddBytesAt(0, 1000);
        record.m_bytesOut = CBandwidthMeasurement(0);
        record.m_bytesOut.AddBytesAt(bytesOut, 10);
        record.m_bytesOut.AddBytesAt(0, 1000);
        engine.AddConnection(&record);
    }
    std::string Expand(const std::string& text) { return engine.DiagCreateString(text, true); }

    TestEngine engine;
    RatedRTPSession rtp;
};

TEST_F(BaseDiagnostics, NoConnections) {
    // With no record the averages print as a plain 0. Once a record exists they carry two
    // decimals, as 0.00.
    EXPECT_EQ(Expand("%LASTPING%|%AVGPING%|%MAXPING%|%MINPING%|%STDDEVPING%"), "0|0|0|0|0");
    EXPECT_EQ(Expand("%BANDWIDTHIN%|%BANDWIDTHOUT%|%BANDWIDTHCOST%"),
              "0.000 Mbps (0.000 MBps)|0.000 Mbps (0.000 MBps)|0.000 / hr");
    EXPECT_FLOAT_EQ(engine.GetAvgPingAvg(), 0.0f);
}

TEST_F(BaseDiagnostics, PingTokensOverTwoRecords) {
    AddRecord({10, 20, 30}, 0, 0); // mean 20, last 30, sd 8.165
    AddRecord({40, 60}, 0, 0); // mean 50, last 60, sd 10
    // The mean of the record means, (20 + 50) / 2 = 35. Pooling all five samples would give 32.
    EXPECT_FLOAT_EQ(engine.GetAvgPingAvg(), 35.0f);
    EXPECT_EQ(Expand("%LASTPING%"), "45.00");
    EXPECT_EQ(Expand("%AVGPING%"), "35.00");
    EXPECT_EQ(Expand("%MAXPING%"), "60");
    EXPECT_EQ(Expand("%MINPING%"), "10");
    // The deviations are averaged too: (8.165 + 10) / 2 = 9.08.
    EXPECT_EQ(Expand("%STDDEVPING%"), "9.08");
    EXPECT_EQ(Expand("%AVGPING% %AVGPING%"), "35.00 35.00");

    engine.ResetStats();
    EXPECT_EQ(Expand("%AVGPING%|%MINPING%|%MAXPING%"), "0.00|0|0") << "ping windows after ResetStats";
}

TEST_F(BaseDiagnostics, EmptyPingWindowCountsAsZeroMinimum) {
    AddRecord({25}, 0, 0);
    AddRecord({}, 0, 0);
    // The empty window takes part as 0: the minimum drops from 25 to 0 and the average is (25 + 0)
    // / 2 = 12.50.
    EXPECT_EQ(Expand("%MINPING%|%AVGPING%"), "0|12.50");
}

TEST_F(BaseDiagnostics, BandwidthAddsTcpAndRtpRates) {
    engine.rtpSession = &rtp;
    rtp.in = 131072; // 1 Mbps of 2^20 bits
    rtp.out = 0;
    AddRecord({}, 131072, 65536);
    // 131072 from the TCP counter plus 131072 from the RTP session.
    EXPECT_EQ(engine.GetAvgBandwidthInBytesPerSecond(), 262144u);
    EXPECT_EQ(engine.GetAvgBandwidthOutBytesPerSecond(), 65536u);
    EXPECT_EQ(Expand("%BANDWIDTHIN%"), "2.000 Mbps (0.250 MBps)");
    // 65536 * 8 / 2^20 = 0.5. The byte figure is exactly 0.0625, a tie that prints as 0.062.
    EXPECT_EQ(Expand("%BANDWIDTHOUT%"), "0.500 Mbps (0.062 MBps)");
    // (262144 + 65536) B/s for an hour at 0.05 per 2^30 bytes.
    EXPECT_EQ(Expand("%BANDWIDTHCOST%"), "0.055 / hr");
}

TEST_F(BaseDiagnostics, PeaksOnlyGrowAndOnlyWhenAsked) {
    engine.rtpSession = &rtp;
    AddRecord({}, 0, 0);
    rtp.in = 1310720; // 10 Mbps
    rtp.out = 655360; // 5 Mbps
    // Expanding a peak token is what samples the current rate, so this call sets both peaks.
    EXPECT_EQ(Expand("%BANDWIDTHPEAKIN%|%BANDWIDTHPEAKOUT%"), "10.000 Mbps (1.250 MBps)|5.000 Mbps (0.625 MBps)");
    rtp.in = 131072;
    rtp.out = 131072;
    EXPECT_EQ(Expand("%BANDWIDTHPEAKIN%|%BANDWIDTHPEAKOUT%"), "10.000 Mbps (1.250 MBps)|5.000 Mbps (0.625 MBps)");
    // Not asked for: a higher rate leaves the peak alone.
    rtp.in = 13107200;
    // The rate is now 100 Mbps, but only the plain token is expanded, so the peak must not take it
    // in.
    Expand("%BANDWIDTHIN%");
    // Dropped before the peak is asked for, since asking at 100 Mbps would itself raise it.
    rtp.in = 0;
    EXPECT_EQ(Expand("%BANDWIDTHPEAKIN%"), "10.000 Mbps (1.250 MBps)");
}

TEST(EngineThreadCalls, DiagnosticsRunOnTheEngineThread) {
    TestEngine engine;
    ASSERT_TRUE(engine.StartThread());
    bool ranOnEngine = false;
    EXPECT_TRUE(engine.RunOnEngineThread([&] { ranOnEngine = CQVEngine::IsEngineThread(); }));
    EXPECT_TRUE(ranOnEngine) << "the work ran on the caller's thread";
    // A wait that ends before the engine thread is done returns false; the
    // work, holding only shared state, finishes later.
    auto release = std::make_shared<std::atomic<bool>>(false);
    // Shared ownership, because the work can outlive the call that queued it.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    EXPECT_FALSE(engine.RunOnEngineThread(
        [release, finished] {
            // Gives up after 400 * 5 ms, about two seconds, so a test that fails before the
            // release does not hold the engine thread forever.
            for (int i = 0; i < 400 && !release->load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            finished->store(true);
        },
        0));
    release->store(true);
    // Empty work serves as a barrier: work runs in order, so once this returns the earlier item
    // has finished.
    EXPECT_TRUE(engine.RunOnEngineThread([] {}));
    EXPECT_TRUE(finished->load()) << "the timed-out work did not run before the next one";
    engine.StopThread();
    // Stopped: the work runs on the caller's thread.
    bool ranHere = false;
    EXPECT_TRUE(engine.RunOnEngineThread([&] { ranHere = !CQVEngine::IsEngineThread(); }));
    EXPECT_TRUE(ranHere);
}

} // namespace
