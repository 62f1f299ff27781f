// The metrics thread and the connection test in real sessions: the main
// scene's native client on loopback to the test game server (an H.264 clip
// made by ffmpeg). Records go into a real InfluxDB (Debian's influxd) and are
// read back with InfluxQL, or, configured by the page through WebKitGTK, to
// the python TLS peer as Event Hub records. The connection test's script is
// read by the peer's own input decoder and ended by the peer's game event.

#include "../session/PageSessionTest.h"
#include "EventHubPeer.h"

#include "client/services/CurlSession.h"
#include "client/services/MetricsRecords.h"
#include "client/services/QVLogNetworkDestination.h"
#include "kite/base/KiteThreadTaskQueue.h"
#include "kite/base/Scheduler.h"
#include "kite/ui/WebView.h"
#include "log/QVLog.h"
#include "log/QVLogTopics.h"

#include "support/common/ManualTimeProvider.h"
#include "support/gameserver/ControlPeer.h"
#include "support/gameserver/InputPeer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

constexpr int kLocalPortOffset = 16; // the client binds the server's RTP port plus this
constexpr uint32_t kDefaultIntervalMs = 10000;
constexpr uint32_t kTestIntervalMs = 1000;
const char* const kWoken = "Connection: Woken up";
const char* const kSecret = "bWV0cmljcy1zaWduYXR1cmU";

class TelemetrySession : public sessiontest::PageSessionTest {
protected:
    TelemetrySession() : PageSessionTest(kLocalPortOffset) {}

    gameserver::FrameLink::FrameHandler frameHandler() override {
        return input.Handler(control.Handler(session.Handler()));
    }
    void SetUp() override {
        savedTopic = LOG_CONNECTION_QUALITY;
        LOG_CONNECTION_QUALITY = IMPORTANT; // one line per metrics cycle
        input.SetSetupOnIdentification(gameserver::InputSetup());
        PageSessionTest::SetUp();
    }
    void TearDown() override {
        PageSessionTest::TearDown();
        VorteluneScene::SetMetricsClockForTests(nullptr);
        VorteluneScene::SetMetricsIntervalForTests(0);
        LOG_CONNECTION_QUALITY = savedTopic;
    }

    void command(const std::string& text) { VorteluneScene::webviewCallback(nullptr, text); }
    std::string sessionRequest(const std::string& extra) const {
        return PageSessionTest::sessionRequest("&gameId=g7" + extra);
    }

    gameserver::ControlPeer control{session};
    gameserver::InputPeer input{session, gameserver::SessionOptions()};
    int32_t savedTopic = 0;
};

// ---- line-protocol records into InfluxDB, on a hand-moved clock

class MetricsIntoInflux : public TelemetrySession {
protected:
    void SetUp() override {
        // The metrics thread and the state machine read one clock that only
        // the test moves: a record falls due exactly when the test says.
        VorteluneScene::SetMetricsClockForTests(&clock);
        VorteluneScene::SetMetricsIntervalForTests(kTestIntervalMs);
        TelemetrySession::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        std::string why;
        if (!influx.Start("metrics", "m3trics-pw", &why))
            GTEST_SKIP() << "InfluxDB could not be started on loopback: " << why;
        ASSERT_NE(influx.Query("", "CREATE DATABASE client_stats"), "");
        // The database account is a setting; it goes in the header.
        MetricsEndpointSettings endpoints;
        endpoints.lineAccount = "metrics";
        endpoints.linePassword = "m3trics-pw";
        SetMetricsEndpointSettings(endpoints);
    }
    void TearDown() override {
        const size_t before = checkAfterEnd ? points().size() : 0;
        TelemetrySession::TearDown(); // the scene ends here
        SetMetricsEndpointSettings(MetricsEndpointSettings());
        if (!checkAfterEnd)
            return;
        EXPECT_TRUE(log.Contains("Ending Log Thread")) << log.Dump();
        // A live thread would wake within one interval of real time and find
        // ten records due.
        clock.Advance(10 * kTestIntervalMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * kTestIntervalMs));
        EXPECT_EQ(points().size(), before) << "a record after the scene's end";
    }

    void startSceneOnTheClock() {
        ASSERT_NO_FATAL_FAILURE(startScene());
        scene->stateClockForTests = [this] { return clock.GetTimeMS(); };
    }
    std::string lineSession(const std::string& format = "line") const {
        const std::string url = influx.BaseUrl() + "/write?db=client_stats";
        return sessionRequest("&metricsFormat=" + format + "&metricsURL=" + vltest::UrlEscape(url));
    }
    // Starts the session on the clock: the held start (151 ms) is let go by
    // moving the clock on while it is held, well inside one interval.
    void startSessionOnTheClock(const std::string& request) {
        command(request);
        ASSERT_NO_FATAL_FAILURE(connectAndStream());
        ASSERT_TRUE(waitForState(VorteluneScene::STARTED_RUNNING, 15000,
                                 [&] {
                                     if (scene->state == VorteluneScene::STARTED_START_PRESSED)
                                         clock.Advance(10);
                                 }))
            << "state " << scene->state << "; " << typesSoFar();
    }
    // Moves the clock on, wakes the thread and returns once it has run a
    // whole cycle on the new time (two wake-ups: the one it was in, and
    // the wait after the new cycle).
    bool advanceOneCycle(uint32_t ms, bool runFrames = true) {
        const size_t woken = log.Count(kWoken);
        clock.Advance(ms);
        scene->metricsEvent.SetEvent();
        const auto cycled = [&] { return log.Count(kWoken) >= woken + 2; };
        if (runFrames)
            return scenetest::RunFramesUntil(cycled, 5000);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!cycled() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return cycled();
    }
    // The points written so far, oldest first: [time, Paused, Unreliable,
    // sessionid, userid, gameid, gameserverip].
    std::vector<nlohmann::json> points() const {
        const std::string answer = influx.Query(
            "client_stats", "SELECT \"Paused\",\"Unreliable\",\"sessionid\"::tag,\"userid\"::tag,\"gameid\"::tag,"
                            "\"gameserverip\"::tag FROM \"client\"");
        // An answer without points has no "series".
        const nlohmann::json result = nlohmann::json::parse(answer, nullptr, false);
        std::vector<nlohmann::json> out;
        if (!result.is_object() || !result.contains("results") || !result["results"].is_array() ||
            result["results"].empty() || !result["results"][0].contains("series"))
            return out;
        const nlohmann::json& series = result["results"][0]["series"];
        if (series.is_array() && !series.empty() && series[0].contains("values"))
            for (const auto& v : series[0]["values"])
                out.push_back(v);
        return out;
    }
    size_t kiteTasksQueued() const { return director->getScheduler()->getKiteThreadQueue()->size(); }

    vltest::ManualTimeProvider clock{100000};
    vltest::InfluxTestServer influx;
    bool checkAfterEnd = false;
};

TEST_F(MetricsIntoInflux, OneRecordPerIntervalWithTheSessionsIdsAndItsPauseFlags) {
    ASSERT_NO_FATAL_FAILURE(startSceneOnTheClock());
    ASSERT_NO_FATAL_FAILURE(startSessionOnTheClock(lineSession()));
    checkAfterEnd = true;
    ASSERT_TRUE(waitForPicture(10000));
    const uint32_t runningSince = scene->stateTime;

    // Long after the start the record is reliable.
    ASSERT_TRUE(advanceOneCycle(6000)) << log.Dump();
    ASSERT_EQ(points().size(), 1u) << log.Dump();
    // Half an interval later nothing is due.
    ASSERT_TRUE(advanceOneCycle(kTestIntervalMs / 2));
    EXPECT_EQ(points().size(), 1u);

    struct Expected {
        const char* what;
        double paused, unreliable;
    };
    std::vector<Expected> expected = {{"running long after the start", 0, 0}};

    command("vortelune://simulatePause");
    ASSERT_TRUE(waitForState(VorteluneScene::STARTED_PAUSED, 5000)) << scene->state;
    ASSERT_TRUE(advanceOneCycle(kTestIntervalMs / 2));
    ASSERT_EQ(points().size(), 2u) << log.Dump();
    expected.push_back({"paused", 1, 1});

    command("vortelune://startGame");
    ASSERT_TRUE(waitForState(VorteluneScene::STARTED_RUNNING, 5000)) << scene->state;
    const uint32_t resumedAt = scene->stateTime;
    EXPECT_NE(resumedAt, runningSince) << "leaving the pause restarts the state time";
    ASSERT_TRUE(advanceOneCycle(resumedAt + 3000 - clock.GetTimeMS()));
    ASSERT_EQ(points().size(), 3u) << log.Dump();
    expected.push_back({"3 s after the pause", 0, 1});
    ASSERT_TRUE(advanceOneCycle(3000));
    ASSERT_EQ(points().size(), 4u) << log.Dump();
    expected.push_back({"6 s after the pause", 0, 0});

    const std::vector<nlohmann::json> got = points();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const nlohmann::json& p = got[i];
        EXPECT_EQ(p[1].get<double>(), expected[i].paused) << expected[i].what << ": " << p.dump();
        EXPECT_EQ(p[2].get<double>(), expected[i].unreliable) << expected[i].what << ": " << p.dump();
        EXPECT_EQ(p[3], "s1") << p.dump();
        EXPECT_EQ(p[4], "u1") << p.dump();
        EXPECT_EQ(p[5], "g7") << p.dump();
        EXPECT_EQ(p[6], "127.0.0.1") << p.dump();
    }
    // No line shows the account's password.
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("m3trics-pw"), std::string::npos) << line;
}

TEST_F(MetricsIntoInflux, NoSessionOrFormatNoneSendsNothingButTheKiteTaskStillComes) {
    ASSERT_NO_FATAL_FAILURE(startSceneOnTheClock());
    // Without a session, with settings that would reach the database: each
    // cycle queues its empty task for the kite thread (not run here: no
    // frames run while they are counted) and sends nothing.
    scene->metricsOutputFormat = METRICS_FORMAT_LINE;
    scene->metricsURL = influx.BaseUrl() + "/write?db=client_stats";
    scene->PublishMetricsSettings();
    const size_t queued = kiteTasksQueued();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(advanceOneCycle(kTestIntervalMs, false)) << log.Dump();
    EXPECT_GE(kiteTasksQueued(), queued + 3);
    EXPECT_TRUE(points().empty());

    ASSERT_NO_FATAL_FAILURE(startSessionOnTheClock(lineSession("none")));
    ASSERT_TRUE(waitForPicture(10000));
    stopStreaming(); // no new pictures: nothing else queues kite tasks
    scenetest::RunFramesFor(300);
    const size_t queuedWithSession = kiteTasksQueued();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(advanceOneCycle(kTestIntervalMs, false)) << log.Dump();
    EXPECT_GE(kiteTasksQueued(), queuedWithSession + 3);
    EXPECT_TRUE(points().empty()) << points().size() << " points with the format none";
}

// ---- configured from the page: Event Hub records to the TLS peer

class PageConfiguredTelemetry : public TelemetrySession, protected telemetrytest::EventHubPeer {
protected:
    PageConfiguredTelemetry() : EventHubPeer(kSecret, "/eventhub/logs") {}
};

TEST_F(PageConfiguredTelemetry, LoggingAndMetricsFromThePageGoToTheTlsPeerWithTheSignatureInTheHeaderOnly) {
    VorteluneScene::SetMetricsIntervalForTests(300); // records come quickly
    ASSERT_NO_FATAL_FAILURE(startScene());
    ASSERT_NO_FATAL_FAILURE(startTlsPeer());
    ASSERT_NE(scene->eventHubLog, nullptr);

    // The page's level names; each post is one more "Logging config changed".
    const struct {
        const char* name;
        int level;
    } levels[] = {{"FATAL", 7}, {"warn", 4}, {"", 4}, {"WARN", 3}};
    for (const auto& c : levels) {
        const size_t changes = log.Count("Logging config changed");
        pagePosts(configureLogging(c.name, sas()));
        ASSERT_TRUE(scenetest::RunFramesUntil([&] { return log.Count("Logging config changed") > changes; }, 5000))
            << "logLevel '" << c.name << "'";
        EXPECT_EQ(scene->eventHubLog->GetConfig().level, c.level) << "logLevel '" << c.name << "'";
    }
    // An empty signature changes nothing.
    pagePosts(configureLogging("TRACE", ""));
    ASSERT_TRUE(scenetest::RunFramesUntil([&] { return log.Contains("Logging config: invalid"); }, 5000));
    EXPECT_EQ(scene->eventHubLog->GetConfig().level, 3);
    EXPECT_EQ(scene->eventHubLog->GetConfig().sas, sas());

    pagePosts("vortelune://configureMetrics?url=" + vltest::UrlEscape(tls.Url("/eventhub/metrics")) +
              "&sas=" + vltest::UrlEscape(sas()));
    ASSERT_TRUE(
        scenetest::RunFramesUntil([&] { return log.Contains("Configured metrics for EVENT_HUB_METRICS"); }, 5000));
    pagePosts(sessionRequest(""));
    ASSERT_NO_FATAL_FAILURE(connectAndStream());
    ASSERT_TRUE(waitForState(VorteluneScene::STARTED_RUNNING, 15000)) << scene->state << "; " << typesSoFar();

    QVLogLine(WARNING, "page telemetry probe at warning");
    QVLogLine(INFO, "page telemetry probe at info");
    QVLog::Flush();
    std::vector<nlohmann::json> records, logs;
    ASSERT_TRUE(scenetest::RunFramesUntil(
        [&] {
            records = tlsRequests("/eventhub/metrics");
            logs = tlsRequests("/eventhub/logs");
            bool probe = false;
            for (const auto& p : logs)
                probe = probe || p["body"].get<std::string>().find("probe at warning") != std::string::npos;
            if (!probe)
                QVLog::Flush();
            return records.size() >= 2 && probe;
        },
        15000))
        << records.size() << " metrics records, " << logs.size() << " log batches";

    for (const auto& r : records) {
        EXPECT_EQ(vltest::RequestHeader(r, "Authorization"), sas());
        const std::string body = r["body"].get<std::string>();
        EXPECT_EQ(body.find(kSecret), std::string::npos) << body;
        nlohmann::json event = nlohmann::json::parse(body, nullptr, false);
        ASSERT_TRUE(event.is_object()) << body;
        EXPECT_EQ(event["table"], "client") << body;
        EXPECT_EQ(event["tags"]["sessionid"], "s1") << body;
        EXPECT_EQ(event["metric"]["userid"], "u1") << body;
        EXPECT_EQ(event["metric"]["Paused"], "0") << body;
    }
    for (const auto& p : logs) {
        EXPECT_EQ(vltest::RequestHeader(p, "Authorization"), sas());
        const std::string body = p["body"].get<std::string>();
        EXPECT_EQ(body.find(kSecret), std::string::npos) << body;
        EXPECT_EQ(body.find("probe at info"), std::string::npos) << "below WARN: " << body;
    }

    // New settings while the thread posts: the next records use them whole.
    const std::string otherSas = sas() + "2";
    pagePosts("vortelune://configureMetrics?url=" + vltest::UrlEscape(tls.Url("/eventhub/moved")) +
              "&sas=" + vltest::UrlEscape(otherSas));
    std::vector<nlohmann::json> moved;
    ASSERT_TRUE(scenetest::RunFramesUntil(
        [&] {
            moved = tlsRequests("/eventhub/moved");
            return moved.size() >= 2;
        },
        15000));
    for (const auto& r : moved)
        EXPECT_EQ(vltest::RequestHeader(r, "Authorization"), otherSas);

    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
    scene->stopGameSession();
    EXPECT_TRUE(waitForTeardown(10000));
}

TEST_F(PageConfiguredTelemetry, ASessionsMetricsAddressObeysTheTelemetryRuleAndLinesShowNoQueryOrValue) {
    VorteluneScene::SetMetricsIntervalForTests(300); // records come quickly
    ASSERT_NO_FATAL_FAILURE(startScene());
    ASSERT_NO_FATAL_FAILURE(startTlsPeer());
    // The configured address carries a token of its own in its query.
    const std::string queryToken = "cXVlcnktdG9rZW4";
    pagePosts("vortelune://configureMetrics?url=" +
              vltest::UrlEscape(tls.Url("/eventhub/metrics?sv=1&sig=" + queryToken + "#frag")) +
              "&sas=" + vltest::UrlEscape(sas()));
    ASSERT_TRUE(
        scenetest::RunFramesUntil([&] { return log.Contains("Configured metrics for EVENT_HUB_METRICS"); }, 5000));
    EXPECT_TRUE(log.Contains("Configured metrics for EVENT_HUB_METRICS (" + tls.Url("/eventhub/metrics") + ")"))
        << log.Dump();

    // The session names a plain-http address that is not this machine's by
    // the rule (0.0.0.0 still reaches the page's own peer here), and
    // credential-like values of its own.
    const std::string plainHttp = "http://0.0.0.0:" + std::to_string(peer.Port()) + "/stolen";
    const char* const values[] = {"c2lnLXZhbHVl", "Y3JlZC12YWx1ZQ", "cHdkLXZhbHVl", "cGFzcy12YWx1ZQ"};
    pagePosts(sessionRequest("&metricsFormat=eventhub&metricsURL=" + vltest::UrlEscape(plainHttp) + "&sig=" +
                             values[0] + "&credential=" + values[1] + "&pwd=" + values[2] + "&pass=" + values[3]));
    ASSERT_NO_FATAL_FAILURE(connectAndStream());
    ASSERT_TRUE(waitForState(VorteluneScene::STARTED_RUNNING, 15000)) << scene->state << "; " << typesSoFar();
    std::vector<nlohmann::json> records, stolen;
    scenetest::RunFramesUntil(
        [&] {
            records = tlsRequests("/eventhub/metrics");
            stolen = peer.RequestsUnder("/stolen");
            return records.size() >= 2 || !stolen.empty();
        },
        15000);
    ASSERT_TRUE(stolen.empty()) << stolen.size() << " records over plain http, with the Authorization '"
                                << vltest::RequestHeader(stolen[0], "Authorization") << "'";
    ASSERT_GE(records.size(), 2u) << "records at the configured address\n" << log.Dump();
    EXPECT_EQ(records[0].value("path", std::string()), "/eventhub/metrics?sv=1&sig=" + queryToken)
        << "the address is used whole";
    EXPECT_TRUE(log.Contains("Metrics address refused: '" + plainHttp + "'")) << log.Dump();
    EXPECT_EQ(scene->CurrentMetricsSettings().url, tls.Url("/eventhub/metrics?sv=1&sig=" + queryToken + "#frag"));

    for (const std::string& line : log.Lines()) {
        EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
        EXPECT_EQ(line.find(queryToken), std::string::npos) << line;
        for (const char* value : values)
            EXPECT_EQ(line.find(value), std::string::npos) << line;
    }
    scene->stopGameSession();
    EXPECT_TRUE(waitForTeardown(10000));
}

// ---- the connection test

TEST_F(TelemetrySession, AConnectionTestDrivesTheGameUntilItsFirstEventThenReportsAndEnds) {
    VorteluneScene::SetMetricsIntervalForTests(700); // the test's end sets the default again
    ASSERT_NO_FATAL_FAILURE(startScene());
    ASSERT_TRUE(scenetest::RunFramesUntil([&] { return scene->metricsIntervalMs.load() == 700; }, 3000));
    pagePosts(sessionRequest("&challengeStyle=test"));
    ASSERT_NO_FATAL_FAILURE(connectAndStream());

    // The script's toggles of 0x10 and its directions, as the game decodes them.
    const char* const script[] = {"p0 j0 +0x1", "p0 j0 +0x8", "p0 j0 -0x8", "p0 j0 +0x4",  "p0 j0 -0x1",
                                  "p0 j0 +0x2", "p0 j0 -0x4", "p0 j0 -0x2", "p0 j0 +0x10", "p0 j0 -0x10"};
    ASSERT_TRUE(scenetest::RunFramesUntil(
        [&] {
            const auto texts = input.EventTexts();
            size_t found = 0;
            for (const char* s : script)
                found += std::count(texts.begin(), texts.end(), s) > 0 ? 1 : 0;
            return found == sizeof(script) / sizeof(script[0]) &&
                   std::count(texts.begin(), texts.end(), "p0 j0 +0x10") >= 3;
        },
        20000))
        << "state " << scene->state << "; " << typesSoFar() << "; events: " << [&] {
               std::string t;
               for (const auto& e : input.EventTexts())
                   t += e + ",";
               return t;
           }();
    // Chain B alternates: never two presses of 0x10 without a release.
    std::string order;
    for (const std::string& e : input.EventTexts())
        order += e == "p0 j0 +0x10" ? "+" : e == "p0 j0 -0x10" ? "-" : "";
    EXPECT_EQ(order.find("++"), std::string::npos) << order;
    EXPECT_EQ(order.find("--"), std::string::npos) << order;
    EXPECT_EQ(order.substr(0, 1), "+") << order;
    EXPECT_EQ(pageMessageCount("connectionTestResults"), 0);

    ASSERT_TRUE(control.SendGameEvent(0, "{\"event\":\"FIRST\"}", 1));
    ASSERT_TRUE(waitForPageMessages("gameFinished", 1, 10000)) << typesSoFar() << "\n" << log.Dump();
    const int results = indexOf("connectionTestResults");
    ASSERT_GE(results, 0) << typesSoFar();
    EXPECT_LT(results, indexOf("gameFinished")) << typesSoFar();
    EXPECT_EQ(pageMessageCount("connectionTestResults"), 1);
    const nlohmann::json metrics = pageMessages()[static_cast<size_t>(results)]["metrics"];
    EXPECT_TRUE(metrics.is_object() && !metrics.empty()) << metrics.dump();
    EXPECT_EQ(pageMessageCount("gameEvent"), 0) << "the test's event is not the page's";
    EXPECT_EQ(scene->metricsIntervalMs.load(), kDefaultIntervalMs);
    EXPECT_TRUE(log.Contains("Connection test complete"));
    EXPECT_TRUE(waitForTeardown(10000));
    EXPECT_EQ(scene->connectionTest, nullptr);
}

} // namespace
