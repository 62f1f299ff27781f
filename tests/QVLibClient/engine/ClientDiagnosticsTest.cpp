// The engine client's health check, statistics and diagnostics over a
// fixture of known statistics: every token in both forms, the JSON record
// checked against the template text and by two JSON parsers (nlohmann and
// Debian's python), the per-dump reset, and the readers posted to a running
// engine thread.
#include "EngineTestSupport.h"

#include "coder/Decoder.h"
#include "engine/QVEngineClient.h"
#include "engine/QVFrameTiming.h"
#include "osa/OSAClock.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace enginetest;

constexpr const char* kVideoMethod = "[I:[320,240,1,3]]";
constexpr const char* kAudioMethod = "[I:[2,16,48000,1,3]][ACD:480,120]";
constexpr uint32_t kBase = 100000;

// Events per second: counts[s] events in second s from kBase, then one more
// that closes the last second.
template <class Arrive> void FeedSeconds(const std::vector<int>& counts, Arrive arrive) {
    // The step inside a second is a whole number of milliseconds: 60 events give 1000 / 60 = 16,
    // so they land at 0, 16 ... 944 and stay within their second. A count of 0 skips the inner
    // loop, so the division by it is not reached. Counts above 1000 would give a step of 0 and put
    // the whole second's events on one time.
    for (size_t s = 0; s < counts.size(); ++s)
        for (int i = 0; i < counts[s]; ++i)
            arrive(kBase + static_cast<uint32_t>(s * 1000 + i * (1000 / counts[s])));
    // For {30, 60} this falls at kBase + 2000, the start of a third second. It is sent even when
    // counts is empty, which is why SetStats tests for that case before calling.
    arrive(kBase + static_cast<uint32_t>(counts.size() * 1000));
}

// A decoder whose statistics a test sets.
class StatCoder : public CDecoder {
public:
    // The frame and byte totals are overwritten, while the per-frame samples and frame arrivals
    // are added to what the coder already holds, so a second call on one coder would mix both
    // sets. The totals and the window are independent inputs: nothing here makes perFrame add up
    // to totalIn.
    void SetStats(uint64_t frames, uint64_t totalIn, uint64_t maxIn, std::initializer_list<uint64_t> perFrame,
                  const std::vector<int>& fpsSeconds) {
        m_frames = frames;
        m_totalBytesIn = totalIn;
        m_maxBytesIn = maxIn;
        for (uint64_t v : perFrame)
            m_inputWindow.AddRollingSample(v);
        // An empty list must not reach FeedSeconds, whose closing event would still count as one
        // frame arrival. The audio coder of the fixture relies on this to have no arrivals at all.
        if (!fpsSeconds.empty())
            FeedSeconds(fpsSeconds, [this](uint32_t t) { m_fpsStats.FrameArrived(t); });
    }
};

// Opens the client's inherited counters, windows and health check to the tests, so that statistics
// can be planted directly instead of being produced by real traffic. The setters for counters and
// flags take no lock and post nothing to the engine thread; call them while that thread is not
// running.
class TestClient : public enginetest::ReapingEngine<CQVEngineClient> {
public:
    // LoadFixture casts the coders it gets back to StatCoder without a check, so a coder of
    // another type must not be returned here.
    CCoder* createCoder() override { return new StatCoder; }
    // The result can be compared with null to see whether the setup worked; LoadFixture does so
    // before it touches the coder inside.
    CCoderInfo* AddCoder(CQVConnection* connection, eCoderClasses cls, const char* method) {
        return SetupStreamCoder(connection, cls, 0, method, "test");
    }
    // Sets the running packet totals and the pair counted since the last dump separately, so a
    // test can tell which pair a token reads. The last two feed the decode efficiency: 45 decoded
    // of 60 submitted gives 0.75.
    void SetCounters(uint32_t received, uint32_t lost, uint32_t receivedDump, uint32_t lostDump, uint32_t submitted,
                     uint32_t decoded) {
        m_uPacketsReceived = received;
        m_uPacketsLost = lost;
        m_uPacketsReceivedSinceReset = receivedDump;
        m_uPacketsLostSinceReset = lostDump;
        m_uFramesSubmitted = submitted;
        m_uFramesDecoded = decoded;
    }
    // Appends to the three windows and leaves older samples in place; an empty list leaves its
    // window as it was.
    void AddLags(std::initializer_list<float> video, std::initializer_list<float> input,
                 std::initializer_list<float> bursts) {
        // One scope covers all three loops, so a reader that takes the same lock cannot see the
        // new video lags without the matching input lags and burstiness.
        CritSectScope scope(&m_video.windowLock);
        for (float v : video)
            m_video.videoLag.AddRollingSample(v);
        for (float v : input)
            m_video.inputLag.AddRollingSample(v);
        for (float v : bursts)
            m_video.burstiness.AddRollingSample(v);
    }
    // The value is a reading of the OSA_ReadMillisecondTimer clock, not an age; the token reports
    // the distance from it to now.
    void SetLastInputTime(uint32_t ms) { m_uLastInputTime = ms; }
    void SetConnectionEnded(bool ended) { m_bConnectionEnded = ended; }
    // Runs one pass on the calling thread, so the rating and the log lines can be checked as soon
    // as it returns.
    void RunHealthCheck() { CheckConnectionHealth(); }
};

// Ties a client to a reporting target and a log capture for each test. No engine thread runs
// unless the test starts one, so most tests call the client directly from the test thread.
class ClientStatistics : public ::testing::Test {
protected:
    void SetUp() override { client.SetReportingTarget(&reporting); }
    // The thread is stopped before the target is detached, so that an engine pass cannot be using
    // the target while it changes. Tests that started no thread come through here too.
    void TearDown() override {
        client.StopThread();
        client.SetReportingTarget(nullptr);
    }

    // Describes a connected server and registers it with the client. The ping samples and the
    // version must be in the record before AddConnection, since that call is the only place where
    // the client is given them.
    FakeConnection* AddServer(std::initializer_list<int32_t> pings, uint8_t major, uint8_t minor, uint8_t patch) {
        FakeConnection* c = new FakeConnection;
        c->m_bRetry = false;
        tEngineConnectInfo t;
        t.m_pConnection = c;
        t.m_uEntityType = QV_ENTITY_SERVER;
        t.m_uVersionMajor = major;
        t.m_uVersionMinor = minor;
        t.m_uVersionPatch = patch;
        // Order matters: the last sample is what %LASTPING% shows. {20, 40} gives last 40, average
        // 30 and deviation 10.
        for (int32_t p : pings)
            t.m_pingStatistics.AddRollingSample(p);
        client.AddConnection(&t);
        return c;
    }

    // The known statistics every token below is checked against.
    void LoadFixture() {
        // The client's version is 2.3.0, so 2.4.1 here keeps %SERVERVERSION% and %MYVERSION% from
        // being mistaken for each other.
        FakeConnection* server = AddServer({20, 40}, 2, 4, 1);
        CCoderInfo* video = client.AddCoder(server, CODER_CLASS_VIDEO, kVideoMethod);
        CCoderInfo* audio = client.AddCoder(server, CODER_CLASS_AUDIO, kAudioMethod);
        // These guard the dereferences below. ASSERT macros return from the function they stand
        // in, which is why LoadFixture has to stay void.
        ASSERT_NE(video, nullptr);
        ASSERT_NE(audio, nullptr);
        // 15000 bytes over 10 frames average 1500, and the window {1000, 2000} also averages 1500
        // with a deviation of 500. Seconds of 30 and 60 frames give an average of 45, a minimum of
        // 30 and a maximum of 60.
        static_cast<StatCoder*>(video->m_pCoder)->SetStats(10, 15000, 2048, {1000, 2000}, {30, 60});
        // Bytes but no frames: the average per frame has to come out as 0 instead of dividing by
        // zero, while the total and the maximum still show 4096 and 512.
        static_cast<StatCoder*>(audio->m_pCoder)->SetStats(0, 4096, 512, {}, {});
        // The average is 16.5 and the deviation 0.5, but %FRAMEGENFPS% is expected as 58.824,
        // which is 1000 / 17: the rate comes from the last sample, not from the average. The
        // unequal pairs below separate the two in the same way, for example 1000 / 30 = 33.333 for
        // arrivals, where the average of 20 would give 50.
        for (uint32_t v : {16u, 17u})
            video->m_timestampDeltas.AddRollingSample(v);
        for (uint32_t v : {10u, 30u})
            video->m_arrivalDeltas.AddRollingSample(v);
        // A single sample gives a deviation of 0 and a rate of 1000 / 5 = 200.
        video->m_queuedDeltas.AddRollingSample(5);
        for (uint32_t v : {8u, 12u})
            video->m_deliveryDeltas.AddRollingSample(v);
        for (uint32_t v : {21u, 21u})
            audio->m_timestampDeltas.AddRollingSample(v);

        // The loss share is taken over received plus lost: 10 of 1010 gives 0.990 %. The counters
        // since the last dump are half of that, so they give the same percentage but different
        // counts.
        client.SetCounters(1000, 10, 500, 5, 60, 45);
        client.AddLags({30, 50}, {100}, {2, 3});
        // The last report is 4, shown as "Excellent" in the human form; the average is 11 / 3 =
        // 3.67, the minimum 3 and the maximum 4.
        for (int r : {4, 3, 4})
            reporting.UpdateConnectionHealth(static_cast<tReportingConnectionHealth>(r));
        // Each swap gets its own frame number, counting up from 1 across both seconds. The rates
        // of 50 and 60 average to 55.
        uint16_t frame = 1;
        FeedSeconds({50, 60},
                    [&](uint32_t t) { client.GetFrameTimingTracker().RecordEventTime(frame++, GL_BUFFER_SWAP, t); });
    }

    // Members are destroyed in reverse order, so the client goes first while the log capture and
    // the reporting object still exist. Keep the client last.
    CaptureLog log;
    CQVReportingBase reporting{nullptr};
    TestClient client;
};

// The expected texts follow from LoadFixture's numbers, so a change there has to be carried
// through this table. Reading a token resets nothing, which lets each one be read in both forms
// from one fixture.
TEST_F(ClientStatistics, EveryTokenInBothForms) {
    LoadFixture();
    struct Case {
        const char* token;
        // Byte counts from 1024 up are scaled and padded on the left to six characters: 1500 /
        // 1024 is "  1.46 KB", while 512 stays "512 B" without padding. Frame rates add the time
        // per frame, 1000 / 55 = 18.2 ms, and a rate of 0 prints "inf ms".
        const char* human;
        // Units and scaling are dropped here and the health word becomes its number. The bandwidth
        // texts are the same in both forms.
        const char* plain;
    } cases[] = {
        {"%LASTPING%", "40.00", "40.00"},
        {"%AVGPING%", "30.00", "30.00"},
        {"%MAXPING%", "40", "40"},
        {"%MINPING%", "20", "20"},
        {"%STDDEVPING%", "10.00", "10.00"},
        {"%BANDWIDTHIN%", "0.000 Mbps (0.000 MBps)", "0.000 Mbps (0.000 MBps)"},
        {"%BANDWIDTHOUT%", "0.000 Mbps (0.000 MBps)", "0.000 Mbps (0.000 MBps)"},
        {"%BANDWIDTHCOST%", "0.000 / hr", "0.000 / hr"},
        {"%AVGVIDBYTESIN%", "  1.46 KB/f", "1500"},
        {"%AVGAUDBYTESIN%", "0 B/f", "0"},
        {"%TOTBYTESIN%", " 14.65 KB", "15000"},
        {"%TOTBYTESINVID%", " 14.65 KB", "15000"},
        {"%TOTBYTESINAUD%", "  4.00 KB", "4096"},
        {"%ROLLAVGVIDBYTESIN%", "  1.46 KB/f", "1500"},
        {"%ROLLAVGAUDBYTESIN%", "0 B/f", "0"},
        {"%ROLLSTDDEVVIDBYTESIN%", "500 B/f", "500"},
        {"%ROLLSTDDEVAUDBYTESIN%", "0 B/f", "0"},
        {"%MAXVIDBYTESIN%", "  2.00 KB", "2048"},
        {"%MAXAUDBYTESIN%", "512 B", "512"},
        {"%AVGVIDFPS%", "45.0 (22.2 ms)", "45.0"},
        {"%MINVIDFPS%", "30.0 (33.3 ms)", "30.0"},
        {"%MAXVIDFPS%", "60.0 (16.7 ms)", "60.0"},
        {"%VIDDECODEEFFICIENCY%", "0.75", "0.75"},
        {"%AVGAUDFPS%", "0.0 (inf ms)", "0.0"},
        {"%MINAUDFPS%", "0.0 (inf ms)", "0.0"},
        {"%MAXAUDFPS%", "0.0 (inf ms)", "0.0"},
        {"%AVGDISPLAYFPS%", "55.0 (18.2 ms)", "55.0"},
        {"%MINDISPLAYFPS%", "50.0 (20.0 ms)", "50.0"},
        {"%MAXDISPLAYFPS%", "60.0 (16.7 ms)", "60.0"},
        {"%VIDEFFICIENCY%", "0.00", "0.00"},
        {"%AVGVIDDECTIME%", "0.000 ms", "0.000"},
        {"%AVGAUDDECTIME%", "0.000 ms", "0.000"},
        {"%MAXVIDDECTIME%", "0.000 ms", "0.000"},
        {"%MAXAUDDECTIME%", "0.000 ms", "0.000"},
        {"%ROLLAVGVIDSTAMPDELTA%", "16.500 ms", "16.500"},
        {"%ROLLAVGAUDSTAMPDELTA%", "21.000 ms", "21.000"},
        {"%ROLLSTDDEVVIDSTAMPDELTA%", "0.500 ms", "0.500"},
        {"%ROLLSTDDEVAUDSTAMPDELTA%", "0.000 ms", "0.000"},
        {"%ROLLAVGVIDPKTARRIVALDELTA%", "20.000 ms", "20.000"},
        {"%ROLLAVGAUDPKTARRIVALDELTA%", "0.000 ms", "0.000"},
        {"%ROLLSTDDEVVIDPKTARRIVALDELTA%", "10.000 ms", "10.000"},
        {"%ROLLSTDDEVAUDPKTARRIVALDELTA%", "0.000 ms", "0.000"},
        {"%PACKETSLOST%", "10", "10"},
        {"%PACKETSRECEIVED%", "1000", "1000"},
        {"%PACKETSLOSTPERDUMP%", "5", "5"},
        {"%PACKETSRECEIVEDPERDUMP%", "500", "500"},
        {"%PACKETSLOSTPERCENT%", "0.990", "0.990"},
        {"%CONNECTIONTYPE%", "TCP", "TCP"},
        {"%CONNECTIONINT%", "0", "0"},
        {"%CONNECTIONHEALTH%", "Excellent", "4"},
        {"%CONNECTIONHEALTHAVG%", "3.67", "3.67"},
        {"%CONNECTIONHEALTHMIN%", "3", "3"},
        {"%CONNECTIONHEALTHMAX%", "4", "4"},
        {"%VIDEOLAGAVG%", "40", "40"},
        {"%VIDEOLAGMIN%", "30", "30"},
        {"%VIDEOLAGMAX%", "50", "50"},
        {"%INPUTLAGAVG%", "100", "100"},
        {"%INPUTLAGMIN%", "100", "100"},
        {"%INPUTLAGMAX%", "100", "100"},
        {"%BURSTINESS%", "2.50", "2.50"},
        {"%MYVERSION%", "2.3.0", "2.3.0"},
        {"%SERVERVERSION%", "2.4.1", "2.4.1"},
        {"%ROLLAVGVIDPKTQUEUEDELTA%", "5.000 ms", "5.000"},
        {"%ROLLSTDDEVVIDPKTQUEUEDELTA%", "0.000 ms", "0.000"},
        {"%ROLLAVGVIDPKTDELIVERYDELTA%", "10.000 ms", "10.000"},
        {"%ROLLSTDDEVVIDPKTDELIVERYDELTA%", "2.000 ms", "2.000"},
        {"%FRAMEGENFPS%", "58.824", "58.824"},
        {"%FRAMEARRFPS%", "33.333", "33.333"},
        {"%FRAMEQUEFPS%", "200.000", "200.000"},
        {"%FRAMEDELFPS%", "83.333", "83.333"},
    };
    // The brackets show that text around a token is kept, and that the padding belongs to the
    // value itself.
    for (const Case& c : cases) {
        EXPECT_EQ(client.DiagCreateString(std::string("[") + c.token + "]", true), std::string("[") + c.human + "]")
            << c.token << " human";
        EXPECT_EQ(client.DiagCreateString(std::string("[") + c.token + "]", false), std::string("[") + c.plain + "]")
            << c.token << " plain";
    }
    // The two text getters without a token.
    EXPECT_EQ(client.DiagGetAvTotalBytesIn(true), " 18.65 KB");
    // Video and audio together: 15000 + 4096 = 19096, which is 18.65 KB after division by 1024.
    EXPECT_EQ(client.DiagGetAvTotalBytesIn(false), "19096");
    EXPECT_EQ(client.DiagGetDisplayFPS(STATS_MAX, true), "60.0 (16.7 ms)");

    // The milliseconds since the last input move with the clock.
    client.SetLastInputTime(OSA_ReadMillisecondTimer() - 1234);
    // Time passes between setting the stamp and reading it, so the result cannot be an exact
    // number: 1234 is the lower bound, and the five seconds above it leave room for a slow
    // machine.
    const int since = std::atoi(client.DiagCreateString("%LASTINPUTTIME%", true).c_str());
    EXPECT_GE(since, 1234);
    EXPECT_LT(since, 1234 + 5000);
}

TEST_F(ClientStatistics, MixedTemplateUnknownTokensAndNumericGetters) {
    LoadFixture();
    // A lone percent sign and an unknown name stay in the text as they are, and the space between
    // "100%" and the next percent sign is not swallowed as a token. Two tokens that touch are both
    // replaced, giving "TCP0".
    EXPECT_EQ(client.DiagCreateString("ping %AVGPING% ms, 100% %NOSUCH% %CONNECTIONTYPE%%CONNECTIONINT%", true),
              "ping 30.00 ms, 100% %NOSUCH% TCP0");
    // The numeric getters divide by received plus lost: 1000 + 10 here, 500 + 5 for the recent
    // one.
    EXPECT_FLOAT_EQ(client.GetPacketsLostPercentEver(), 10.0f * 100.0f / 1010.0f);
    EXPECT_FLOAT_EQ(client.GetPacketsLostPercentRecent(), 5.0f * 100.0f / 505.0f);
    EXPECT_FLOAT_EQ(client.DiagGetCodecFPS(), 45.0f);
    EXPECT_FLOAT_EQ(client.DiagGetDisplayFPS(STATS_AVERAGE), 55.0f);
    EXPECT_FLOAT_EQ(client.DiagGetVideoLagStatAsFloat(STATS_MAX), 50.0f);
    EXPECT_FLOAT_EQ(client.DiagGetInputLagStatAsFloat(STATS_AVERAGE), 100.0f);
    EXPECT_FLOAT_EQ(client.DiagGetBurstinessAsFloat(STATS_AVERAGE), 2.5f);
    EXPECT_EQ(client.DiagGetConnectionTypeDescription(), "TCP");
    EXPECT_EQ(client.DiagGetConnectionType(), "0");
}

TEST_F(ClientStatistics, NothingYet) {
    // No connection, no coder, no test card, no packets.
    EXPECT_FLOAT_EQ(client.DiagGetCodecFPS(), 60.0f);
    EXPECT_FLOAT_EQ(client.GetPacketsLostPercentRecent(), 0.0f) << "no packets counts as no loss";
    EXPECT_FLOAT_EQ(client.GetPacketsLostPercentEver(), 0.0f);
    // With no connection the average is a bare "0". A connection whose window is empty gives
    // "0.00" instead, as the JSON test sees after its reset.
    EXPECT_EQ(client.DiagCreateString("%AVGPING%|%MAXPING%|%MINPING%|%SERVERVERSION%", true), "0|0|0|None reported.");
    // A missing coder record gives "0", unlike a coder without frames, whose plain rate is "0.0".
    EXPECT_EQ(client.DiagCreateString("%AVGVIDFPS%|%TOTBYTESINAUD%|%FRAMEGENFPS%|%ROLLAVGVIDSTAMPDELTA%", true),
              "0|0|0|0")
        << "tokens of a missing coder record";
    EXPECT_EQ(client.DiagCreateString("%VIDDECODEEFFICIENCY%", true), "0.00") << "nothing submitted is 0, not NaN";
    EXPECT_EQ(client.DiagCreateString("%PACKETSLOSTPERCENT%", false), "0.000");

    // With the target gone the health tokens give a text in place of a number.
    client.SetReportingTarget(nullptr);
    EXPECT_EQ(client.DiagCreateString("%CONNECTIONHEALTH%|%CONNECTIONHEALTHAVG%|%CONNECTIONHEALTHMIN%|"
                                      "%CONNECTIONHEALTHMAX%",
                                      true),
              "Reporting disabled|Reporting disabled|Reporting disabled|Reporting disabled");
}

// The card and its record are locals and the client gets only the record's address, so it has to
// be cleared before the test returns.
TEST_F(ClientStatistics, TestCardRecordStandsInForTheVideoCoder) {
    StatCoder card;
    // 3000 bytes over 2 frames average 1500, and two seconds of 24 frames give a rate of 24.
    card.SetStats(2, 3000, 1500, {}, {24, 24});
    CCoderInfo record;
    record.m_pCoder = &card;
    // A single delta of 40 ms makes %FRAMEGENFPS% 1000 / 40 = 25.000.
    record.m_timestampDeltas.AddRollingSample(40);
    client.SetFakeVideoCoder(&record);
    EXPECT_FLOAT_EQ(client.DiagGetCodecFPS(), 24.0f);
    // The record replaces the video coder only: the audio rate still reads "0", as for a missing
    // coder.
    EXPECT_EQ(client.DiagCreateString("%AVGVIDBYTESIN%|%FRAMEGENFPS%|%AVGAUDFPS%", false), "1500|25.000|0");
    // TearDown still uses the client after the card and record are gone, so the pointer is dropped
    // here.
    client.SetFakeVideoCoder(nullptr);
}

TEST(ConnectionTypeString, NamesAndUnknown) {
    CaptureLog log;
    EXPECT_STREQ(CQVEngineClient::GetConnectionTypeString(CONNECTION_PROTOCOL_TCP), "TCP");
    EXPECT_STREQ(CQVEngineClient::GetConnectionTypeString(CONNECTION_PROTOCOL_RTP), "RTP");
    // The cast makes a value outside the two named protocols. It must give a usable string and
    // exactly one error line, and the calls before it must not log that line.
    EXPECT_STREQ(CQVEngineClient::GetConnectionTypeString(static_cast<CONNECTION_PROTOCOL>(2)), "Unknown");
    EXPECT_EQ(log.Count("Unknown connection protocol: 2", "ERROR"), 1);
}

TEST_F(ClientStatistics, HealthCheckRatesAndReports) {
    FakeConnection* server = AddServer({20, 20}, 2, 3, 0); // ping 20: score 4
    (void)server;
    struct Case {
        uint32_t received;
        uint32_t lost;
        int rating;
        const char* why;
    } cases[] = {
        // Over TCP (no RTP data here) -1, no second of efficiency yet -1.
        {0, 0, 2, "no packets, no loss"},
        {100000, 5, 1, "0.005 % loss"},
        {1000, 10, 1, "1 % loss"},
    };
    for (const Case& c : cases) {
        // The running and the recent counters get the same values, so the rating does not depend
        // on which pair the check reads. Zero submitted frames leave the decode side empty.
        client.SetCounters(c.received, c.lost, c.received, c.lost, 0, 0);
        client.RunHealthCheck();
        // The ping score of 4 loses two points for TCP and the absent efficiency, leaving 2. 5
        // lost of 100005 already costs one more, and the far higher 10 of 1010 ends at the same 1.
        EXPECT_EQ(reporting.GetConnectionHealth(), c.rating) << c.why;
    }
    EXPECT_GE(log.Count("Connection Quality: avgping"), 0) << "topic line is gated, never required";

    // The connection has ended: 0 on every pass, with its line.
    client.SetConnectionEnded(true);
    // Two passes are run because the disconnect line is expected from each of them, not just from
    // the first.
    client.RunHealthCheck();
    client.RunHealthCheck();
    EXPECT_EQ(reporting.GetConnectionHealth(), 0);
    EXPECT_EQ(log.Count("Connection: Done - disconnect", "IMPORTANT"), 2);
    // Without a reporting target the check goes on to rate (and reports nowhere).
    client.SetReportingTarget(nullptr);
    client.RunHealthCheck();
    // The ended flag is still set, yet the count stays at 2: a pass without a target does not
    // write the line.
    EXPECT_EQ(log.Count("Connection: Done - disconnect", "IMPORTANT"), 2);
    client.SetReportingTarget(&reporting);
}

// The record's keys in output order. ParseRecord and JoinedKeys both compare against this list, so
// a key added to the template must be added here at the same position as well as in the literal
// text below.
const char* const kKeys[] = {
    "BandwidthIn",     "VidFPSAvg",       "VidFPSMin",       "VidFPSMax",           "VidEfficiency",
    "VidDecodeFPSAvg", "VidDecodeFPSMin", "VidDecodeFPSMax", "VidDecodeEfficiency", "AudFPSAvg",
    "AudFPSMin",       "AudFPSMax",       "PingLast",        "PingAverage",         "PingMin",
    "PingMax",         "PacketsReceived", "PacketsLost",     "Burstiness",          "ConnectionLast",
    "ConnectionAvg",   "ConnectionMin",   "ConnectionMax",   "ConnectionType",      "LastInputTime",
    "VideoLagAvg",     "VideoLagMin",     "VideoLagMax",     "InputLagAvg",         "InputLagMin",
    "InputLagMax",     "AudBytesIn",      "VidBytesIn"};

// Pins the template character by character. Packets use the per-dump tokens, so they restart with
// each record, and ConnectionType takes the numeric token. The VidFPS keys carry the display rate,
// while the VidDecodeFPS keys carry the coder's.
TEST(DiagnosticsJSON, TemplateIsTheRecordText) {
    const std::string expected =
        "{\"BandwidthIn\": \"%BANDWIDTHIN%\",\"VidFPSAvg\": \"%AVGDISPLAYFPS%\",\"VidFPSMin\": \"%MINDISPLAYFPS%\","
        "\"VidFPSMax\": \"%MAXDISPLAYFPS%\",\"VidEfficiency\": \"%VIDEFFICIENCY%\",\"VidDecodeFPSAvg\": "
        "\"%AVGVIDFPS%\",\"VidDecodeFPSMin\": \"%MINVIDFPS%\",\"VidDecodeFPSMax\": \"%MAXVIDFPS%\","
        "\"VidDecodeEfficiency\": \"%VIDDECODEEFFICIENCY%\",\"AudFPSAvg\": \"%AVGAUDFPS%\",\"AudFPSMin\": "
        "\"%AVGAUDFPS%\",\"AudFPSMax\": \"%AVGAUDFPS%\",\"PingLast\": \"%LASTPING%\",\"PingAverage\": "
        "\"%AVGPING%\",\"PingMin\": \"%MINPING%\",\"PingMax\": \"%MAXPING%\",\"PacketsReceived\": "
        "\"%PACKETSRECEIVEDPERDUMP%\",\"PacketsLost\": \"%PACKETSLOSTPERDUMP%\",\"Burstiness\": \"%BURSTINESS%\","
        "\"ConnectionLast\": \"%CONNECTIONHEALTH%\",\"ConnectionAvg\": \"%CONNECTIONHEALTHAVG%\","
        "\"ConnectionMin\": \"%CONNECTIONHEALTHMIN%\",\"ConnectionMax\": \"%CONNECTIONHEALTHMAX%\","
        "\"ConnectionType\": \"%CONNECTIONINT%\",\"LastInputTime\": \"%LASTINPUTTIME%\",\"VideoLagAvg\": "
        "\"%VIDEOLAGAVG%\",\"VideoLagMin\": \"%VIDEOLAGMIN%\",\"VideoLagMax\": \"%VIDEOLAGMAX%\","
        "\"InputLagAvg\": \"%INPUTLAGAVG%\",\"InputLagMin\": \"%INPUTLAGMIN%\",\"InputLagMax\": "
        "\"%INPUTLAGMAX%\",\"AudBytesIn\": \"%TOTBYTESINAUD%\",\"VidBytesIn\": \"%TOTBYTESINVID%\"}";
    EXPECT_EQ(CQVEngineClient::DiagJSONTemplate(), expected);
}

// Parses with nlohmann's order-keeping object; checks key order and that
// every value is a string.
nlohmann::ordered_json ParseRecord(const std::string& text) {
    // The last argument turns exceptions off: text that does not parse comes back as a discarded
    // value, which then fails the object check with the text in the message.
    nlohmann::ordered_json record = nlohmann::ordered_json::parse(text, nullptr, false);
    EXPECT_TRUE(record.is_object()) << "not a JSON object: " << text;
    if (!record.is_object())
        return record;
    std::vector<std::string> keys;
    for (auto it = record.begin(); it != record.end(); ++it) {
        keys.push_back(it.key());
        // Numbers are quoted in the template too, so a bare number would be a change of format for
        // readers of the record.
        EXPECT_TRUE(it.value().is_string()) << it.key() << " is not a string: " << it.value().dump();
    }
    // Comparing whole vectors catches a missing, an extra and a misplaced key alike.
    EXPECT_EQ(keys, std::vector<std::string>(std::begin(kKeys), std::end(kKeys)));
    return record;
}

// Debian's python reads the record and prints its keys in order.
std::string PythonKeys(const std::string& text) {
    // mkstemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char path[] = "/tmp/qv_diag_json_XXXXXX";
    const int fd = mkstemp(path);
    // The returned text cannot equal the joined keys, so the caller's comparison fails and shows
    // the reason.
    if (fd < 0)
        return "mkstemp failed";
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        text.size();
    close(fd);
    // The pairs hook hands over a list instead of a dict, which keeps order and repeated keys
    // visible. Only keys with string values are printed, so a value of another type shows up as a
    // missing key. Error output is merged in, so a parse error appears in the failed comparison.
    const std::string command =
        std::string("/usr/bin/python3 -c 'import json,sys; d=json.load(open(sys.argv[1]), "
                    "object_pairs_hook=lambda p: p); print(\",\".join(k for k, v in d if isinstance(v, str)))' ") +
        path + " 2>&1";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        // Reads until the end of the output, since one fread may return only part of it.
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        pclose(p);
    }
    // pclose has waited for python to finish, so the file is no longer needed.
    unlink(path);
    // print ends its line with a newline that JoinedKeys does not have.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// Builds the same comma-separated form that the python command prints, so the two can be compared
// as plain strings.
std::string JoinedKeys() {
    std::string joined;
    for (const char* k : kKeys)
        joined += (joined.empty() ? "" : ",") + std::string(k);
    return joined;
}

TEST_F(ClientStatistics, JsonRecordThenPerDumpReset) {
    LoadFixture();
    // This has to be the first dump after LoadFixture, because DiagGetJSON clears the per-dump
    // statistics once it has built its text.
    const std::string first = client.DiagGetJSON();
    nlohmann::ordered_json record = ParseRecord(first);
    // The text itself: the template's layout with the plain values in it.
    const std::string head = "{\"BandwidthIn\": \"0.000 Mbps (0.000 MBps)\",\"VidFPSAvg\": \"55.0\",";
    const std::string tail = ",\"AudBytesIn\": \"4096\",\"VidBytesIn\": \"15000\"}";
    EXPECT_EQ(first.substr(0, head.size()), head) << first;
    // Stops the test if the record is shorter than the tail; the unsigned subtraction below would
    // otherwise wrap around.
    ASSERT_GE(first.size(), tail.size());
    EXPECT_EQ(first.substr(first.size() - tail.size()), tail) << first;
    EXPECT_EQ(first.find('\n'), std::string::npos) << "one line";
    EXPECT_EQ(PythonKeys(first), JoinedKeys()) << first;
    struct Expect {
        const char* key;
        const char* value;
    } values[] = {
        {"BandwidthIn", "0.000 Mbps (0.000 MBps)"},
        {"VidFPSAvg", "55.0"},
        {"VidFPSMin", "50.0"},
        {"VidFPSMax", "60.0"},
        {"VidEfficiency", "0.00"},
        {"VidDecodeFPSAvg", "45.0"},
        {"VidDecodeFPSMin", "30.0"},
        {"VidDecodeFPSMax", "60.0"},
        {"VidDecodeEfficiency", "0.75"},
        {"AudFPSAvg", "0.0"},
        {"AudFPSMin", "0.0"},
        {"AudFPSMax", "0.0"},
        {"PingLast", "40.00"},
        {"PingAverage", "30.00"},
        {"PingMin", "20"},
        {"PingMax", "40"},
        {"PacketsReceived", "500"},
        {"PacketsLost", "5"},
        {"Burstiness", "2.50"},
        {"ConnectionLast", "4"},
        {"ConnectionAvg", "3.67"},
        {"ConnectionMin", "3"},
        {"ConnectionMax", "4"},
        {"ConnectionType", "0"},
        {"VideoLagAvg", "40"},
        {"VideoLagMin", "30"},
        {"VideoLagMax", "50"},
        {"InputLagAvg", "100"},
        {"InputLagMin", "100"},
        {"InputLagMax", "100"},
        {"AudBytesIn", "4096"},
        {"VidBytesIn", "15000"},
    };
    // A key that is absent gives "<missing>", so it fails as an ordinary mismatch that names the
    // key.
    for (const Expect& e : values)
        EXPECT_EQ(record.value(e.key, std::string("<missing>")), e.value) << e.key << " in " << first;

    // The dump reset the per-dump statistics; the totals run on.
    const std::string second = client.DiagGetJSON();
    record = ParseRecord(second);
    EXPECT_EQ(PythonKeys(second), JoinedKeys()) << second;
    // The coders' byte totals are cleared along with the windows, whereas the packet totals
    // checked at the end survive. An emptied health window reads 4 as its minimum but 0 as its
    // average and maximum. Emptied windows print "0" for lag and burstiness, and "0.00" for the
    // average ping.
    struct Expect after[] = {
        {"PacketsReceived", "0"},
        {"PacketsLost", "0"},
        {"VidDecodeEfficiency", "0.00"},
        {"ConnectionLast", "0"},
        {"ConnectionAvg", "0"},
        {"ConnectionMin", "4"},
        {"ConnectionMax", "0"},
        {"VideoLagAvg", "0"},
        {"VideoLagMin", "0"},
        {"VideoLagMax", "0"},
        {"InputLagAvg", "0"},
        {"Burstiness", "0"},
        {"PingAverage", "0.00"},
        {"PingMin", "0"},
        {"PingMax", "0"},
        {"AudBytesIn", "0"},
        {"VidBytesIn", "0"},
        {"PingLast", "0.00"},
        // The display rate and the coder's frame rate run on.
        {"VidFPSAvg", "55.0"},
        {"VidDecodeFPSAvg", "45.0"},
    };
    for (const Expect& e : after)
        EXPECT_EQ(record.value(e.key, std::string("<missing>")), e.value) << e.key << " after the reset in " << second;
    EXPECT_EQ(client.DiagCreateString("%PACKETSRECEIVED%/%PACKETSLOST%", false), "1000/10") << "totals are kept";
    EXPECT_EQ(reporting.GetConnectionHealth(), 0) << "the health window's last rating reads 0 until the next check";
}

TEST_F(ClientStatistics, ReadersPostToARunningEngineThread) {
    LoadFixture();
    // Started only after LoadFixture, which writes the client's members directly and must not race
    // with the engine thread.
    ASSERT_TRUE(client.StartThread());
    // From this (non-engine) thread: the work runs on the engine thread and
    // gives the same texts.
    EXPECT_EQ(client.DiagCreateString("%AVGPING%|%TOTBYTESINVID%|%PACKETSRECEIVEDPERDUMP%", false), "30.00|15000|500");
    // The drawing thread's codec rate: the engine's idle pass keeps a copy.
    EXPECT_TRUE(WaitFor([&] { return client.DiagGetCodecFPS() == 45.0f; })) << client.DiagGetCodecFPS();
    EXPECT_FLOAT_EQ(client.GetAvgPingAvg(), 30.0f);
    const std::string json = client.DiagGetJSON();
    // The token read above left the recent counter alone, so the dump still sees 500.
    EXPECT_EQ(ParseRecord(json).value("PacketsReceived", std::string()), "500");
    // The reset made by the dump is already visible to the next read from this thread.
    EXPECT_EQ(client.DiagCreateString("%PACKETSRECEIVEDPERDUMP%", false), "0");
    client.DiagResetFPSStats();
    EXPECT_EQ(client.DiagCreateString("%TOTBYTESINVID%", false), "0");
    client.ResetStats();
    EXPECT_FLOAT_EQ(client.GetAvgPingAvg(), 0.0f);
}

} // namespace
