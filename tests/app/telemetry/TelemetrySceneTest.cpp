// The page's logging, metrics and bandwidth commands in the main scene,
// given through the bridge's callback as the page gives them, against the
// python HTTP peer and its TLS form (signed by a test CA made here) on
// loopback.

#include "EventHubPeer.h"
#include "SessionTestSupport.h"

#include "client/services/CurlSession.h"
#include "client/services/QVLogNetworkDestination.h"
#include "log/QVLog.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

// Forms part of the signatures given to the scene; the tests search request bodies and log lines
// for this text to show that it stays out of them.
const char* const kSecret = "c2GynbO4LVLhN31deXWmOV";

class TelemetrySceneTest : public sessiontest::SessionTest, protected telemetrytest::EventHubPeer {
protected:
    // The base keeps these two pointers without copying the text, so both must point to strings
    // that live as long as the fixture, as constants and literals do.
    TelemetrySceneTest() : EventHubPeer(kSecret, "/eventhub/messages") {}

    // Calls the callback directly, without a web page in between, so the tests can check the
    // settings right after the call with no frames run.
    void command(const std::string& text) { VorteluneScene::webviewCallback(nullptr, text); }

    std::vector<nlohmann::json> bandwidthResults() const {
        std::vector<nlohmann::json> out;
        // The object check comes first because value() throws on JSON that is not an object.
        for (const auto& m : pageMessages())
            if (m.is_object() && m.value("type", "") == "bandwidthMeasureResults")
                out.push_back(m);
        return out;
    }
};

TEST_F(TelemetrySceneTest, ConfigureLoggingSendsFromTheNamedLevelWithTheSignatureOnlyInTheHeader) {
    startScene();
    startTlsPeer();
    ASSERT_NE(scene->eventHubLog, nullptr);

    // The order matters: the last entry leaves the level at 3 for the probes sent below.
    const struct {
        const char* name;
        int level;
    } levels[] = {{"FATAL", 7}, {"warn", 4}, {"", 4}, {"WARN", 3}};
    for (const auto& c : levels) {
        command(configureLogging(c.name, sas()));
        EXPECT_EQ(scene->eventHubLog->GetConfig().level, c.level) << "logLevel '" << c.name << "'";
    }
    EXPECT_EQ(scene->eventHubLog->GetConfig().sas, sas());

    // With the level at WARN, the warning and the error have to reach the peer and the info line
    // must not.
    QVLogLine(WARNING, "telemetry probe at warning");
    QVLogLine(INFO, "telemetry probe at info");
    QVLogLine(ERROR, "telemetry probe at error"); // flushes at once
    QVLog::Flush();
    std::vector<nlohmann::json> posts;
    // The lambda reads the peer's full list anew on each try and stores it in posts, so the checks
    // after the wait work on the list that satisfied it.
    ASSERT_TRUE(scenetest::RunFramesUntil(
        [&] {
            // Batches may arrive in either order.
            posts = tlsRequests("/eventhub/messages");
            bool error = false, warning = false;
            for (const auto& p : posts) {
                const std::string body = p["body"].get<std::string>();
                error = error || body.find("probe at error") != std::string::npos;
                warning = warning || body.find("probe at warning") != std::string::npos;
            }
            return error && warning;
        },
        10000))
        << "no Event Hub record reached the TLS peer";
    bool sawWarning = false;
    for (const auto& p : posts) {
        const std::string body = p["body"].get<std::string>();
        // The signature belongs in the Authorization header alone; the body check that follows
        // covers its secret part.
        EXPECT_EQ(vltest::RequestHeader(p, "Authorization"), sas());
        EXPECT_EQ(body.find(kSecret), std::string::npos) << body;
        EXPECT_EQ(body.find("probe at info"), std::string::npos) << body;
        sawWarning = sawWarning || body.find("probe at warning") != std::string::npos;
    }
    EXPECT_TRUE(sawWarning);
    // The configuring commands carried the signature, so the captured log is searched for it as
    // well.
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
}

TEST_F(TelemetrySceneTest, RefusedLoggingAndMetricsSettingsKeepTheOldOnes) {
    startScene();
    startTlsPeer();
    command(configureLogging("ERROR", sas()));
    // A copy of the accepted settings, against which the refused commands are measured.
    const EventHubDetails before = scene->eventHubLog->GetConfig();
    ASSERT_EQ(before.level, 6);

    // An empty signature is reported as "invalid", while a plain http address outside loopback is
    // "refused". Both commands ask for TRACE, so a command taken over even in part would show as
    // level 1 instead of 6.
    command(configureLogging("TRACE", ""));
    EXPECT_TRUE(log.Contains("Logging config: invalid")) << log.Dump();
    command("vortelune://configureLogging?url=" + vltest::UrlEscape("http://logs.example.net/x") +
            "&sas=" + vltest::UrlEscape(sas()) + "&logLevel=TRACE");
    EXPECT_TRUE(log.Contains("Logging config: refused")) << log.Dump();
    EXPECT_EQ(scene->eventHubLog->GetConfig().level, 6);
    EXPECT_EQ(scene->eventHubLog->GetConfig().url, before.url);

    // Differs from sas(), so a mix-up of the logging and metrics signatures would fail the
    // comparison below.
    const std::string metricsSas = std::string("SharedAccessSignature sig=") + kSecret;
    command("vortelune://configureMetrics?url=" + vltest::UrlEscape(tls.Url("/metrics/in")) +
            "&sas=" + vltest::UrlEscape(metricsSas));
    VorteluneScene::MetricsSettings settings = scene->CurrentMetricsSettings();
    EXPECT_EQ(settings.format, METRICS_FORMAT_EVENTHUB);
    EXPECT_EQ(settings.url, tls.Url("/metrics/in"));
    EXPECT_EQ(settings.sas, metricsSas);
    EXPECT_TRUE(log.Contains("Configured metrics for EVENT_HUB_METRICS (" + tls.Url("/metrics/in") + ")"))
        << log.Dump();

    // The refused address arrives with a signature of its own. Neither part may be taken over, or
    // the old address would be used with the wrong signature.
    command("vortelune://configureMetrics?url=" + vltest::UrlEscape("ftp://127.0.0.1/x") + "&sas=other");
    settings = scene->CurrentMetricsSettings();
    EXPECT_EQ(settings.url, tls.Url("/metrics/in"));
    EXPECT_EQ(settings.sas, metricsSas);
    EXPECT_TRUE(log.Contains("Metrics config: refused")) << log.Dump();

    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
}

TEST_F(TelemetrySceneTest, LoggingConfigLinesNameTheSettingsNotTheirValues) {
    startScene();
    startTlsPeer();
    // Values that do not occur in the setting names or the address, so a match in a log line can
    // come from nowhere but the value itself.
    const char* const values[] = {"env-V4lue", "reg-V4lue", "98765432", "h4sh-V4lue"};
    const std::string settings = std::string("&environment=") + values[0] + "&region=" + values[1] +
                                 "&buildNumber=" + values[2] + "&buildHash=" + values[3];
    // Built by hand because configureLogging() puts in fixed values for these settings.
    command("vortelune://configureLogging?url=" + vltest::UrlEscape(tls.Url("/eventhub/messages")) +
            "&sas=" + vltest::UrlEscape(sas()) + settings + "&logLevel=WARN");
    EXPECT_TRUE(log.Contains("Logging config changed")) << log.Dump();
    EXPECT_TRUE(log.Contains("Logging config: url: " + tls.Url("/eventhub/messages") +
                             " sas :xxx level : 3 {environment, region, buildNumber, buildHash}"))
        << log.Dump();
    // Refused for the missing signature: the line says what was given.
    command("vortelune://configureLogging?url=" + vltest::UrlEscape(tls.Url("/eventhub/messages")) +
            "&region=" + values[1] + "&logLevel=WARN");
    // The line prints "sas :xxx" even though no signature was given, so that text does not tell
    // whether there was one; the braces list region alone, as it was the one setting of the four
    // that was sent.
    EXPECT_TRUE(log.Contains("Logging config: invalid")) << log.Dump();
    EXPECT_TRUE(log.Contains(" sas :xxx level : 3 {region}")) << log.Dump();
    for (const std::string& line : log.Lines())
        for (const char* value : values)
            EXPECT_EQ(line.find(value), std::string::npos) << line;
}

TEST_F(TelemetrySceneTest, LogMessageAndTestLoggingThroughTheBridge) {
    startScene();
    command("vortelune://logMessage?level=ERROR&message=page%20said%0Ahi");
    EXPECT_TRUE(log.Contains("UI : page said\\nhi")) << log.Dump();
    // The general callback line is left out for logMessage, whose text is already logged once in
    // its escaped form.
    EXPECT_FALSE(log.Contains("Callback: 'vortelune://logMessage")) << log.Dump();
    command("vortelune://testLogging");
    EXPECT_TRUE(log.Contains("End Logging Message Test : Issued 8 messages")) << log.Dump();
}

TEST_F(TelemetrySceneTest, BandwidthMeasureReportsExactSizeAndIgnoresASecondRequest) {
    startScene();
    const std::string slow = peer.Url("/file/400000?rate=800000"); // half a second
    command("vortelune://bandwidthMeasure?url=" + vltest::UrlEscape(slow));
    // Sent while the first download is still running. It is dropped, not queued: a queued one
    // would add a second result with 10 bytes.
    command("vortelune://bandwidthMeasure?url=" + vltest::UrlEscape(peer.Url("/file/10")));
    ASSERT_TRUE(scenetest::RunFramesUntil([&] { return bandwidthResults().size() >= 1; }, 10000)) << log.Dump();
    // Extra frames give an unwanted second result time to arrive before the count is checked.
    scenetest::RunFramesFor(300);
    auto results = bandwidthResults();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]["bytesDownloaded"], 400000);
    EXPECT_EQ(results[0]["cancelled"], false) << results[0].dump();
    EXPECT_TRUE(log.Contains("BandwidthMeasure cancelled=false bytesDownloaded=400000 duration=")) << log.Dump();

    // cancel=TRUE is not a cancel: it measures.
    command("vortelune://bandwidthMeasure?cancel=TRUE&url=" + vltest::UrlEscape(peer.Url("/file/1234")));
    // Waiting for two results in total means that index 1 is this measurement's.
    ASSERT_TRUE(scenetest::RunFramesUntil([&] { return bandwidthResults().size() >= 2; }, 10000));
    EXPECT_EQ(bandwidthResults()[1]["bytesDownloaded"], 1234);

    // A cancel with nothing running sends nothing.
    command("vortelune://bandwidthMeasure?cancel=true");
    scenetest::RunFramesFor(200);
    EXPECT_EQ(bandwidthResults().size(), 2u);
}

TEST_F(TelemetrySceneTest, BandwidthCancelGivesTheBytesSoFarAndOtherSchemesReadNothing) {
    startScene();
    // At this rate the full file would take ten seconds, so the cancel after half a second falls
    // in the middle, with roughly 200000 bytes read.
    command("vortelune://bandwidthMeasure?url=" + vltest::UrlEscape(peer.Url("/file/4000000?rate=400000")));
    scenetest::RunFramesFor(500);
    command("vortelune://bandwidthMeasure?cancel=true");
    ASSERT_TRUE(scenetest::RunFramesUntil([&] { return bandwidthResults().size() >= 1; }, 10000)) << log.Dump();
    const auto cancelled = bandwidthResults()[0];
    EXPECT_EQ(cancelled["cancelled"], true) << cancelled.dump();
    // Strictly between zero and the full size: the count reports what had arrived, neither nothing
    // nor the size asked for.
    EXPECT_GT(cancelled["bytesDownloaded"].get<long>(), 0) << cancelled.dump();
    EXPECT_LT(cancelled["bytesDownloaded"].get<long>(), 4000000) << cancelled.dump();

    // Only http and https are read, and redirects are not followed: the
    // peer's download behind a redirect is never asked for.
    const std::string toFile = peer.Url("/redirect?to=" + vltest::UrlEscape("file:///etc/hostname"));
    const std::string toDownload = peer.Url("/redirect?to=" + vltest::UrlEscape(peer.Url("/file/777")));
    const std::string urls[] = {"file:///etc/hostname", "ftp://127.0.0.1:1/x", toFile, toDownload};
    // Starts at 1 for the cancelled measurement above. Raising it with each address makes the wait
    // below end on that address's own result, which back() then returns.
    size_t expected = 1;
    for (const std::string& url : urls) {
        command("vortelune://bandwidthMeasure?url=" + vltest::UrlEscape(url));
        ++expected;
        ASSERT_TRUE(scenetest::RunFramesUntil([&] { return bandwidthResults().size() >= expected; }, 10000)) << url;
        const auto r = bandwidthResults().back();
        // A transfer that fails is reported the same way as a cancelled one, with no bytes, so the
        // page still gets an answer to its request.
        EXPECT_EQ(r["cancelled"], true) << url << " " << r.dump();
        EXPECT_EQ(r["bytesDownloaded"], 0) << url << " " << r.dump();
    }
    // One request for each of the two redirect addresses shows that they were asked for; the empty
    // list below shows that the target was not.
    EXPECT_EQ(peer.RequestsUnder("/redirect").size(), 2u);
    EXPECT_TRUE(peer.RequestsUnder("/file/777").empty());
}

// The scene goes in the fixture's teardown, with the download still running.
class TelemetrySceneEndTest : public TelemetrySceneTest {
protected:
    // The base teardown has to run first because it ends the scene, and the log line checked here
    // is written by that end.
    void TearDown() override {
        TelemetrySceneTest::TearDown();
        EXPECT_TRUE(log.Contains("BandwidthMeasure cancelled=true")) << log.Dump();
    }
};

TEST_F(TelemetrySceneEndTest, TheScenesEndCancelsARunningMeasurementAndWaitsForIt) {
    startScene();
    // 50000000 bytes at 100000 a second take over eight minutes, so the download cannot finish by
    // itself during the test.
    command("vortelune://bandwidthMeasure?url=" + vltest::UrlEscape(peer.Url("/file/50000000?rate=100000")));
    scenetest::RunFramesFor(300);
    // No result line yet, so the one found in TearDown must come from the end of the scene.
    EXPECT_FALSE(log.Contains("BandwidthMeasure cancelled="));
}

// A measurement of a server that stalls outlives the scene's bounded wait at
// its end: its completion, later, must touch neither the freed scene nor
// the next one, which measures on its own afterwards.
TEST_F(TelemetrySceneTest, AMeasurementThatOutlivesTheScenesEndReachesNoScene) {
    startScene();
    // With no time to wait, the scene's end gives up on the measurement at once, which brings
    // about the late completion this test is after.
    scene->bandwidthEndWaitMs = 0;
    pagePosts("vortelune://bandwidthMeasure?url=" + vltest::UrlEscape(peer.Url("/slow/4000")));
    // The transfer runs, so the end's cancel reaches it (within a second).
    ASSERT_TRUE(scenetest::RunFramesUntil([&] { return !peer.RequestsUnder("/slow/").empty(); }, 5000));

    // The next scene is made before the Director lets the first go.
    VorteluneScene::DestroyVorteluneScene();
    VorteluneScene::AllowNewSceneForTests();
    scene = VorteluneScene::createScene();
    ASSERT_NE(scene, nullptr);
    // Replacing the scene makes the Director let go of the first one; the message awaited next is
    // about its unfinished measurement.
    director->replaceScene(scene);
    ASSERT_TRUE(scenetest::RunFramesUntil(
        [&] { return log.Contains("BandwidthMeasure: the measurement did not end in time"); }, 5000))
        << log.Dump();
    // The late completion is still logged, which marks the point from which a stray message to the
    // page could appear.
    ASSERT_TRUE(scenetest::RunFramesUntil([&] { return log.Contains("BandwidthMeasure cancelled=true"); }, 5000))
        << log.Dump();
    // A little longer, so that a message queued by the completion would be seen.
    scenetest::RunFramesFor(300);
    EXPECT_FALSE(log.Contains("Message to webview: 'bandwidthMeasureResults")) << log.Dump();

    // The next scene's own measurement ends in its one result.
    command("vortelune://bandwidthMeasure?url=" + vltest::UrlEscape(peer.Url("/file/1000")));
    ASSERT_TRUE(scenetest::RunFramesUntil(
        [&] { return log.Contains("Message to webview: 'bandwidthMeasureResults"); }, 10000))
        << log.Dump();
    EXPECT_TRUE(log.Contains("BandwidthMeasure cancelled=false bytesDownloaded=1000 ")) << log.Dump();
    scenetest::RunFramesFor(200);
    // None was sent before, so a count of exactly one belongs to the second scene's measurement.
    EXPECT_EQ(log.Count("Message to webview: 'bandwidthMeasureResults"), 1u) << log.Dump();
    // The meter pointer is read under its lock. Null means the finished measurement has been
    // cleared away and a new one could start.
    CritSectScope hold(&scene->bandwidthLock);
    EXPECT_EQ(scene->bandwidthMeter, nullptr);
}

} // namespace
