// Metrics records: the JSON record, the line-protocol line and the Event Hub
// event, posted to a real python3 http.server peer and written into a real
// InfluxDB (Debian's influxd on loopback) and read back.

#include "client/services/MetricsRecords.h"

#include "client/services/CurlSession.h"
#include "support/common/LogCapture.h"
#include "osa/QVPlatform.h"
#include "NetworkApiPeerTest.h"
#include "support/http/TestServers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

class MetricsTest : public NetworkApiPeerTest {
protected:
    static bool Send(const std::string& url, const std::string& metrics, METRICS_FORMAT format,
                     const std::string& userId = "U") {
        return SendMetricsJsonWithParams(url, "SharedAccessSignature sig=zzz", metrics, "10.1.2.3", "S", "G", userId,
                                         "D", "C", QVPlatform::GetPlatformName(), "2.1.1025.0", true, false, format);
    }

    vltest::LogCapture log;
};

const char* kMetrics = R"({"VidFPSAvg":"59.94","Bandwidth":"100","BandwidthCost":"3",)"
                       R"("ConnectionRating":"Good","Junk":"abc","AsNumber":5,"AudioLag":"12",)"
                       R"("Big":"1234567","Partial":"12abc"})";

} // namespace

TEST(MetricsFormat, NamesAndDefaultEndpoints) {
    const std::pair<const char*, METRICS_FORMAT> names[] = {
        {"json", METRICS_FORMAT_JSON}, {"line", METRICS_FORMAT_LINE},    {"eventhub", METRICS_FORMAT_EVENTHUB},
        {"none", METRICS_FORMAT_NONE}, {"JSON", METRICS_FORMAT_UNKNOWN}, {"", METRICS_FORMAT_UNKNOWN},
    };
    for (const auto& n : names)
        EXPECT_EQ(metricsFormat(n.first), n.second) << n.first;
    EXPECT_STREQ(getDefaultMetricsURL(METRICS_FORMAT_UNKNOWN), "");
    EXPECT_STREQ(getDefaultMetricsURL(METRICS_FORMAT_NONE), "");
    const std::string line = getDefaultMetricsURL(METRICS_FORMAT_LINE);
    EXPECT_NE(line.find(":8086/write?db=client_stats&precision=s"), std::string::npos) << line;
    EXPECT_EQ(line.find("u="), std::string::npos) << "no account in the URL: " << line;
    EXPECT_EQ(std::string(getDefaultMetricsURL(METRICS_FORMAT_EVENTHUB)).rfind("https://", 0), 0u);

    MetricsEndpointSettings s;
    s.jsonUrl = "http://diag.example:5000";
    SetMetricsEndpointSettings(s);
    EXPECT_STREQ(getDefaultMetricsURL(METRICS_FORMAT_JSON), "http://diag.example:5000");
    SetMetricsEndpointSettings(MetricsEndpointSettings());
}

TEST(MetricsNumber, WholeTextMustParseAndDigitsAreKept) {
    const std::pair<const char*, const char*> numbers[] = {
        {"59.94", "59.94"}, {"1234567", "1234567"}, {"-3", "-3"}, {" 7 ", "7"},
        {"1e5", "1e5"},     {"2.5E-3", "2.5E-3"},   {"0", "0"},
    };
    for (const auto& n : numbers) {
        std::string out;
        EXPECT_TRUE(MetricsNumberText(n.first, &out)) << n.first;
        EXPECT_EQ(out, n.second) << n.first;
    }
    for (const char* text : {"", "abc", "12abc", "1.2.3", "nan", "inf", "0x10", "1e", "-", ".5", "5.", "1 2"})
        EXPECT_FALSE(MetricsNumberText(text, nullptr)) << "'" << text << "'";
}

TEST_F(MetricsTest, JsonRecordHasTheFixedMembersThenTheMetrics) {
    ASSERT_TRUE(Send(s_peer->Url("/diag"), kMetrics, METRICS_FORMAT_JSON)) << log.Dump();
    auto posts = Recorded("/diag");
    ASSERT_EQ(posts.size(), 1u);
    const std::string body = posts[0]["body"];
    const std::string head = R"({"ClientRunId":"C","ClientVersion":"2.1.1025.0","DeviceId":"D","GameId":"G",)"
                             R"("ServerIp":"10.1.2.3","SessionId":"S","Timestamp":")";
    const std::string tail =
        R"(","UserId":"U","CpuLoad":"0","MemoryLoad":"0","Paused":"1","Unreliable":"0","Platform":"linux",)"
        R"("BuildVariant":"LIVE","AudioLag":"12","Big":"1234567","ConnectionRating":"Good","VidFPSAvg":"59.94"})";
    ASSERT_EQ(body.size(), head.size() + 19 + tail.size()) << body;
    EXPECT_EQ(body.substr(0, head.size()), head) << body;
    EXPECT_EQ(body.substr(head.size() + 19), tail) << body;
    const std::string stamp = body.substr(head.size(), 19);
    for (size_t i = 0; i < stamp.size(); ++i) {
        const char want = i == 4 || i == 7 ? '-' : i == 10 ? ' ' : i == 13 || i == 16 ? ':' : '0';
        if (want == '0')
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(stamp[i]))) << "timestamp " << stamp;
        else
            EXPECT_EQ(stamp[i], want) << "timestamp " << stamp;
    }
    EXPECT_EQ(Header(posts[0], "Content-Type"), "application/json");
}

TEST_F(MetricsTest, IdentifiersCannotAddMembers) {
    const std::string evil = "U\",\"Evil\":\"1";
    ASSERT_TRUE(Send(s_peer->Url("/inject"), R"({"X\"":"1"})", METRICS_FORMAT_JSON, evil));
    auto posts = Recorded("/inject");
    ASSERT_EQ(posts.size(), 1u);
    json record = json::parse(posts[0]["body"].get<std::string>(), nullptr, false);
    ASSERT_TRUE(record.is_object()) << posts[0]["body"];
    EXPECT_EQ(record["UserId"], evil);
    EXPECT_FALSE(record.contains("Evil"));
    EXPECT_EQ(record["X\""], "1");
}

TEST_F(MetricsTest, FormatNoneUnknownAndInvalidInput) {
    const size_t before = Recorded("/").size();
    EXPECT_TRUE(Send(s_peer->Url("/none"), kMetrics, METRICS_FORMAT_NONE));
    EXPECT_FALSE(Send(s_peer->Url("/unknown"), kMetrics, static_cast<METRICS_FORMAT>(7)));
    EXPECT_TRUE(log.Contains("Unknown diagnostics format!"));
    EXPECT_FALSE(Send(s_peer->Url("/bad"), "[1,2]", METRICS_FORMAT_JSON));
    EXPECT_FALSE(Send(s_peer->Url("/bad"), "{\"a\":", METRICS_FORMAT_JSON));
    EXPECT_EQ(log.Count("Message contained JSON error: '"), 2u) << log.Dump();
    EXPECT_EQ(Recorded("/").size(), before) << "nothing may be posted";
    EXPECT_EQ(JsonToLineProtocol("nope"), "");
    EXPECT_EQ(JsonToEventHub("[]"), "");
    // Text after a NUL byte must not slip past the check into the event.
    EXPECT_EQ(JsonToEventHub(std::string("{}\0,\"evil\":1}", 13)), "");
}

TEST(LineProtocol, TagsFieldsAndEscaping) {
    ordered_json record;
    record["UserId"] = "u 1";
    record["GameId"] = "g,1";
    record["ServerIp"] = "1.2.3.4";
    record["b"] = "x=\"q\"\\";
    record["a"] = "42";
    record["Weird Key"] = "1";
    record["n"] = 5; // not a string: left out
    const std::string line = JsonToLineProtocol(record.dump());
    EXPECT_EQ(line, "client,userid=u\\ 1,gameid=g\\,1,sessionid=UnknownSessionID,gameserverip=1.2.3.4,"
                    "deviceid=UnknownDeviceID,clientrunid=UnknownClientRunID "
                    "clientrunid=\"UnknownClientRunID\",clientversion=\"2.1.1025.0\",deviceid=\"UnknownDeviceID\","
                    "gameid=\"g,1\",gameserverip=\"1.2.3.4\",sessionid=\"UnknownSessionID\","
                    "timestamp=\"UnknownTimestamp\",userid=\"u 1\","
                    "Weird\\ Key=1,a=42,b=\"x=\\\"q\\\"\\\\\"");

    // Only tags: the line ends with the comma after the last tag copy.
    const std::string tagsOnly = JsonToLineProtocol(R"({"SessionId":"s"})");
    EXPECT_EQ(tagsOnly.back(), ',') << tagsOnly;

    EXPECT_EQ(EscapeLineProtocolKey("a\\b,c d=e\nf"), "a\\\\b\\,c\\ d\\=e\\ f");
    EXPECT_EQ(EscapeLineProtocolFieldString("say \"hi\" \\o/"), "say \\\"hi\\\" \\\\o/");
}

TEST(EventHubEvent, TagsReadTheKeysTheRecordUses) {
    const std::string record =
        R"({"clientrunid":"C","clientversion":"V","deviceid":"D","gameid":"G","gameserverip":"10.1.2.3",)"
        R"("sessionid":"S","timestamp":"T","userid":"U\"x","VidFPSAvg":"60"})";
    EXPECT_EQ(JsonToEventHub(record),
              R"({"database":"client_stats","table":"client","tags":{"clientrunid":"C", "clientversion":"V", )"
              R"("deviceid":"D", "gameid":"G", "gameserverip":"10.1.2.3", "sessionid":"S", "timestamp":"T", )"
              R"("userid":"U\"x"},"metric":)" +
                  record + "}");
}

TEST_F(MetricsTest, EventHubFormatPostsTheEventWithTheSignature) {
    ASSERT_TRUE(Send(s_peer->Url("/eh"), kMetrics, METRICS_FORMAT_EVENTHUB)) << log.Dump();
    auto posts = Recorded("/eh");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(Header(posts[0], "Authorization"), "SharedAccessSignature sig=zzz");
    json event = json::parse(posts[0]["body"].get<std::string>(), nullptr, false);
    ASSERT_TRUE(event.is_object()) << posts[0]["body"];
    EXPECT_EQ(event["tags"]["gameserverip"], "10.1.2.3");
    EXPECT_EQ(event["metric"]["gameserverip"], "10.1.2.3");
    EXPECT_EQ(event["metric"]["clientrunid"], "C");
    EXPECT_EQ(event["metric"]["VidFPSAvg"], "59.94");
}

TEST_F(MetricsTest, LineProtocolCredentialsMoveToTheAuthorizationHeader) {
    ASSERT_TRUE(
        Send(s_peer->Url("/write?u=alice&p=s%2F3cret&db=client_stats&precision=s"), kMetrics, METRICS_FORMAT_LINE));
    // Configured account, URL without credentials.
    MetricsEndpointSettings settings;
    settings.lineAccount = "bob";
    settings.linePassword = "pw";
    SetMetricsEndpointSettings(settings);
    ASSERT_TRUE(Send(s_peer->Url("/write?db=client_stats&precision=s"), kMetrics, METRICS_FORMAT_LINE));
    SetMetricsEndpointSettings(MetricsEndpointSettings());

    auto posts = Recorded("/write");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0]["path"], "/write?db=client_stats&precision=s");
    EXPECT_EQ(Header(posts[0], "Authorization"), "Basic YWxpY2U6cy8zY3JldA==") << "alice:s/3cret";
    EXPECT_EQ(Header(posts[1], "Authorization"), "Basic Ym9iOnB3");
    EXPECT_EQ(Header(posts[0], "Content-Type"), "application/x-www-form-urlencoded");
    const std::string body = posts[0]["body"];
    EXPECT_EQ(body.rfind("client,userid=U,gameid=G,sessionid=S,gameserverip=10.1.2.3,deviceid=D,clientrunid=C "
                         "clientrunid=\"C\",clientversion=\"2.1.1025.0\",deviceid=\"D\",gameid=\"G\","
                         "gameserverip=\"10.1.2.3\",sessionid=\"S\",timestamp=\"",
                         0),
              0u)
        << body;
    EXPECT_NE(body.find("\",userid=\"U\",AudioLag=12,Big=1234567,BuildVariant=\"LIVE\",ConnectionRating=\"Good\","
                        "CpuLoad=0,MemoryLoad=0,Paused=1,Platform=\"linux\",Unreliable=0,VidFPSAvg=59.94"),
              std::string::npos)
        << body;
    EXPECT_FALSE(log.Contains("s%2F3cret")) << log.Dump();
}

TEST_F(MetricsTest, LineIsWrittenIntoInfluxDbAndReadBack) {
    vltest::InfluxTestServer influx;
    std::string why;
    if (!influx.Start("metrics", "m3trics-pw", &why))
        GTEST_SKIP() << "InfluxDB could not be started on loopback: " << why;
    ASSERT_NE(influx.Query("", "CREATE DATABASE client_stats"), "");

    MetricsEndpointSettings settings;
    settings.lineUrl = influx.BaseUrl() + "/write?db=client_stats&precision=s";
    settings.lineAccount = "metrics";
    settings.linePassword = "m3trics-pw";
    SetMetricsEndpointSettings(settings);
    const std::string url = getDefaultMetricsURL(METRICS_FORMAT_LINE);

    // The user id tries to start a second point; it must stay one tag value.
    // The user id and a quoted field try to start further points; each must
    // stay one value of the one point.
    const std::string userId = "player one,x=1\nclient,userid=evil VidFPSAvg=1";
    const std::string rating = "Good \\\" ok\nclient,userid=evil2 VidFPSAvg=2";
    json metrics = json::parse(kMetrics);
    metrics["ConnectionRating"] = rating;
    EXPECT_TRUE(Send(url, metrics.dump(), METRICS_FORMAT_LINE, userId)) << log.Dump();

    settings.linePassword = "wrong";
    SetMetricsEndpointSettings(settings);
    EXPECT_FALSE(Send(url, kMetrics, METRICS_FORMAT_LINE)) << "InfluxDB must refuse a wrong password";
    SetMetricsEndpointSettings(MetricsEndpointSettings());

    const std::string answer =
        influx.Query("client_stats", "SELECT \"VidFPSAvg\",\"Big\",\"Platform\",\"ConnectionRating\",\"userid\" "
                                     "FROM \"client\"");
    json result = json::parse(answer, nullptr, false);
    ASSERT_TRUE(result.is_object()) << answer;
    const json& series = result["results"][0]["series"];
    ASSERT_TRUE(series.is_array()) << answer;
    ASSERT_EQ(series.size(), 1u) << answer;
    const json& values = series[0]["values"];
    ASSERT_EQ(values.size(), 1u) << "exactly one point: " << answer;
    EXPECT_DOUBLE_EQ(values[0][1].get<double>(), 59.94) << answer;
    EXPECT_DOUBLE_EQ(values[0][2].get<double>(), 1234567.0) << answer;
    EXPECT_EQ(values[0][3], "linux") << answer;
    EXPECT_EQ(values[0][4], rating) << answer;

    const std::string tags = influx.Query("client_stats", "SHOW TAG VALUES FROM \"client\" WITH KEY = \"userid\"");
    EXPECT_NE(tags.find("player one,x=1 client,userid=evil VidFPSAvg=1"), std::string::npos) << tags;
    EXPECT_EQ(tags.find("\"evil\""), std::string::npos) << tags;
}

TEST(SessionReply, ServerSessionUrl) {
    EXPECT_EQ(serverSessionToVorteluneURL("10.0.0.1:5000"), L"vortelune://?server=10.0.0.1&port=5000");
    EXPECT_EQ(serverSessionToVorteluneURL("host"), L"vortelune://?server=host&port=host");
    EXPECT_EQ(getGameSession("", "", "", "", "", "", "", 0), "NoSession");
}

TEST(SessionReply, ReplyParserFillsTheTextsAndCompletesAtTheAnnouncedLength) {
    const std::string reply = R"({"serverIP":"10.9.8.7","serverPort":5001,"sessionid":"abc"})";
    const uint64_t id = curlsession::StartRequest(nullptr);
    void* data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
    std::string header = "Content-Length: " + std::to_string(reply.size()) + "\r\n";
    ASSERT_EQ(headerResult(&header[0], 1, header.size(), data), header.size());
    EXPECT_EQ(curlsession::GetExpectedLength(id), static_cast<int64_t>(reply.size()));

    std::string first = reply.substr(0, 20), rest = reply.substr(20);
    EXPECT_EQ(receiveGetGameServerResponseData(&first[0], 1, first.size(), data), first.size());
    EXPECT_TRUE(curlsession::IsPending(id));
    EXPECT_EQ(receiveGetGameServerResponseData(&rest[0], 1, rest.size(), data), rest.size());
    EXPECT_FALSE(curlsession::IsPending(id)) << "complete at the announced length";
    EXPECT_EQ(getNetworkAPIGameServerIp(), "10.9.8.7");
    EXPECT_EQ(getNetworkAPISessionId(), "abc");
    std::string port;
    curlsession::GetGameServerReply(nullptr, &port, nullptr);
    EXPECT_EQ(port, "5001");

    // Unknown requests: the callbacks refuse the data.
    EXPECT_EQ(receiveGetGameServerResponseData(&rest[0], 1, rest.size(), data), 0u);
    EXPECT_EQ(recordAndTrackResponseData(&rest[0], 1, rest.size(), data), 0u);
    EXPECT_EQ(curlsession::GetExpectedLength(id), -1);
}
