// The Event Hub log destination: event text, the unsent-line list, and
// posting to a real python3 http.server peer on 127.0.0.1.

#include "client/services/QVLogNetworkDestination.h"

#include "client/services/CurlSession.h"
#include "log/QVLog.h"
#include "support/common/LogCapture.h"
#include "osa/OSAStrings.h"
#include "NetworkApiPeerTest.h"
#include "support/http/TestServers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

using nlohmann::json;

namespace {

// A stored line as the destination keeps it: preamble + message, escaped.
std::string StoredLine(QVLogLevel level, const std::string& message) {
    // The preamble is joined on before escaping, so the whole line is already the body of one JSON
    // string and can stand between quotes as it is.
    return encodeJSON(QVLog::CreatePreamble(1, level) + message);
}

// The peer lives for the whole suite and its record keeps growing, so each test posts under a path
// of its own (/hub/ordered, /hub/back, /status/...) and reads back only that prefix.
class EventHubTest : public NetworkApiPeerTest {
protected:
    static EventHubDetails Details(const std::string& url, int level = INFO) {
        EventHubDetails d;
        d.url = url;
        d.sas = "SharedAccessSignature sr=hub&sig=T0pS3cret&se=9&skn=send";
        d.environment = "test";
        d.level = level;
        return d;
    }
    // Lines run from oldest to newest and carry their index: Batch("up", 2) gives "up 0", then "up
    // 1". The posting order can be read off the numbers.
    static std::vector<std::string> Batch(const std::string& tag, int count) {
        std::vector<std::string> lines;
        for (int i = 0; i < count; ++i)
            lines.push_back(StoredLine(INFO, tag + " " + std::to_string(i)));
        return lines;
    }
    static std::string MessageOf(const json& request) {
        // With exceptions turned off, bad JSON gives a discarded value. That is not an object, so
        // the caller sees "<not json>" in a failed comparison instead of a throw.
        json event = json::parse(request["body"].get<std::string>(), nullptr, false);
        if (!event.is_object())
            return "<not json>";
        return vltest::LogCapture::MessageOf(event["message"].get<std::string>());
    }
};

// Waits (bounded) until the destination's writer thread has logged that it
// started, so that line reaches only the destinations already listed and not
// the one a test adds next and counts the lines of.
void WaitForTheWriterThread(vltest::LogCapture& log) {
    // 1000 rounds of 5 ms make about 5 s. If the line never comes the function just returns and
    // the test goes on.
    for (int i = 0; i < 1000 && !log.Contains("EventHubDestinationThread thread proc: Start"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Shows the lines buffered in the destination.
class InspectableEventHub : public QVLogEventHubDestination {
public:
    using QVLogEventHubDestination::QVLogEventHubDestination;
    std::string Buffered() {
        // The destination's own thread may be working on m_lines, so the text is copied out under
        // the lock.
        std::lock_guard<std::mutex> lock(m_linesMutex);
        std::string all;
        for (const auto& l : m_lines)
            all += l + "\n";
        return all;
    }
};

} // namespace

TEST(EventHubMessage, EventTextAndLevelNames) {
    QVLogEventHubDestination dest("D", "C", WARNING, VERY_IMPORTANT, 500);
    dest.SetSessionId("S");
    EventHubDetails d;
    d.url = "http://127.0.0.1:1/";
    d.region = "eu";
    dest.ChangeConfig(d);

    const std::string message = "quote \" backslash \\ tab \t end";
    const std::string line = StoredLine(ERROR, message);
    const std::string event = dest.GenerateMessage(line);
    // The full text is compared, which pins the member order and the two-space gaps, and shows
    // that the stored line goes in without being escaped a second time.
    EXPECT_EQ(event, "{  \"sessionid\": \"S\",  \"clientrunid\": \"C\",  \"region\": \"eu\",  \"deviceid\": \"D\","
                     "  \"logLevel\": \"ERROR\",  \"service\": \"NATIVE\",  \"message\": \"" +
                         line + "\"}");
    json parsed = json::parse(event, nullptr, false);
    ASSERT_TRUE(parsed.is_object()) << event;
    // An unset environment leaves out the member altogether rather than writing an empty one.
    EXPECT_FALSE(parsed.contains("environment"));
    const std::string decoded = parsed["message"];
    // The preamble comes first, so only the tail is compared. One JSON decode has to give back the
    // quote, backslash and tab exactly.
    EXPECT_EQ(decoded.substr(decoded.size() - message.size()), message);

    // GenerateMessage is handed only the line, so the level has to be read back out of its
    // preamble. Seven levels fold into four names: both IMPORTANT levels become INFO.
    const std::pair<QVLogLevel, const char*> levels[] = {
        {TRACE, "TRACE"},         {INFO, "INFO"},   {WARNING, "WARN"},   {IMPORTANT, "INFO"},
        {VERY_IMPORTANT, "INFO"}, {ERROR, "ERROR"}, {CRITICAL, "FATAL"},
    };
    for (const auto& l : levels) {
        json e = json::parse(dest.GenerateMessage(StoredLine(l.first, "x")), nullptr, false);
        EXPECT_EQ(e["logLevel"], l.second) << GetQVLogLevel(l.first);
    }
    json none = json::parse(dest.GenerateMessage(StoredLine(NONE, "x")), nullptr, false);
    EXPECT_FALSE(none.contains("logLevel"));
    // A message that starts with "UI : " changes the service from NATIVE to UI.
    json ui = json::parse(dest.GenerateMessage(StoredLine(INFO, "UI : clicked")), nullptr, false);
    EXPECT_EQ(ui["service"], "UI");
}

TEST(EventHubMessage, IdentifiersAndRawLinesCannotAddMembers) {
    // Both identifiers contain quotes that would end their JSON string early if copied in
    // unescaped. They must come back from the parser as plain text.
    QVLogEventHubDestination dest("D\", \"evil\": \"1", "C", WARNING, VERY_IMPORTANT, 500);
    dest.SetSessionId("S\",  \"logLevel\": \"FATAL");
    const std::string raw = "abc\\\", \"evil2\": \"x";
    // The last two lines never went through encodeJSON. One has a bare quote after an escaped one,
    // the other has bytes that cannot occur in UTF-8, which the parser would refuse if they
    // reached it unchanged.
    for (const std::string& line : {StoredLine(INFO, "fine"), raw, std::string("bad utf8 \xff\xfe")}) {
        const std::string event = dest.GenerateMessage(line);
        json e = json::parse(event, nullptr, false);
        ASSERT_TRUE(e.is_object()) << event;
        EXPECT_FALSE(e.contains("evil"));
        EXPECT_FALSE(e.contains("evil2"));
        EXPECT_EQ(e["deviceid"], "D\", \"evil\": \"1");
        EXPECT_EQ(e["sessionid"], "S\",  \"logLevel\": \"FATAL");
    }
}

TEST(EventHubMessage, ChangeConfigLowersTheLevelAndDetailsHideTheSignature) {
    vltest::LogCapture log(IMPORTANT);
    QVLogEventHubDestination dest("D", "C", WARNING, VERY_IMPORTANT, 500);
    QVLogAddDestination(&dest);
    // The capture starts at IMPORTANT and the destination at WARNING, so no listed destination
    // wants INFO yet.
    EXPECT_FALSE(QVLogIsWorthLogging(INFO));
    EventHubDetails d;
    d.url = "https://hub.example/x";
    d.sas = "SharedAccessSignature sig=T0pS3cret";
    d.level = INFO;
    EXPECT_TRUE(d.Valid());
    dest.ChangeConfig(d);
    EXPECT_EQ(dest.GetLowestLevel(), INFO);
    // The lowered level takes effect for a destination that is already listed, without adding it
    // again.
    EXPECT_TRUE(QVLogIsWorthLogging(INFO));

    // The value is spelled unlike the member's name, so finding "{region}" in the log while
    // "r3gion" is absent proves that only the name is shown.
    d.region = "r3gion";
    d.LogDetails(IMPORTANT);
    EXPECT_TRUE(log.Contains("Logging config: url: https://hub.example/x sas :xxx level : 2 {region}")) << log.Dump();
    EXPECT_FALSE(log.Contains("T0pS3cret"));
    EXPECT_FALSE(log.Contains("r3gion"));
    EventHubDetails invalid = d;
    invalid.level = 10;
    EXPECT_FALSE(invalid.Valid());
    dest.Shutdown();
}

TEST_F(EventHubTest, LoggedLinesArePostedNewestFirstWithTheSignature) {
    vltest::LogCapture started(IMPORTANT);
    QVLogEventHubDestination dest("D", "C", INFO, CRITICAL, 3);
    WaitForTheWriterThread(started);
    dest.SetUserId("player");
    // The configuration is set before the destination is listed, because lines flushed without one
    // are dropped.
    dest.ChangeConfig(Details(s_peer->Url("/hub/ordered")));
    QVLogAddDestination(&dest);
    QVLogLine(INFO, "first");
    QVLogLine(INFO, "second");
    QVLogLine(INFO, "third \"quoted\"");
    std::vector<json> posts;
    // Nothing here flushes by hand. Posting happens in the background, so the peer is polled until
    // three requests are in.
    for (int i = 0; i < 100 && posts.size() < 3; ++i) { // at most 5 s
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        posts = Recorded("/hub/ordered");
    }
    // Shutdown comes before the assertions, since a failed ASSERT leaves the test at once and
    // would skip it.
    dest.Shutdown();
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(MessageOf(posts[0]), "third \"quoted\"");
    EXPECT_EQ(MessageOf(posts[1]), "second");
    EXPECT_EQ(MessageOf(posts[2]), "first");
    for (const auto& p : posts) {
        bool found = false;
        // Headers are recorded as name and value pairs. The signature has to arrive as the whole
        // Authorization value, with nothing put before it.
        for (const auto& h : p["headers"])
            found = found || (h[0] == "Authorization" && h[1] == Details("").sas);
        EXPECT_TRUE(found) << p.dump();
        json e = json::parse(p["body"].get<std::string>());
        EXPECT_EQ(e["userid"], "player");
        EXPECT_EQ(e["environment"], "test");
    }
}

TEST_F(EventHubTest, UnsentLinesAreKeptBoundedAndSentWhenTheEndpointReturns) {
    vltest::LogCapture log(WARNING);
    vltest::LogCapture started(IMPORTANT);
    InspectableEventHub dest("D", "C", TRACE, CRITICAL, 100000);
    WaitForTheWriterThread(started);
    // Listed and open from TRACE to CRITICAL, the destination would receive its own failure lines
    // if they were not held back. Without this call the feedback check below would prove nothing.
    QVLogAddDestination(&dest);

    // Before any configuration, batches are dropped and nothing is posted.
    auto early = Batch("early", 5);
    dest.ThreadedFlushLines(early);
    EXPECT_EQ(dest.UnsentCount(), 0u);

    // Nothing listens on port 1: every flush fails at its first post.
    dest.ChangeConfig(Details("http://127.0.0.1:1/hub"));
    for (int flush = 0; flush < 3; ++flush) {
        auto batch = Batch("down" + std::to_string(flush), 500);
        dest.ThreadedFlushLines(batch);
    }
    // Three failed batches of 500 make 1500 lines, and the list keeps the newest 1000, so "down0"
    // is gone.
    EXPECT_EQ(dest.UnsentCount(), 1000u);
    EXPECT_TRUE(log.Contains("curl_easy_perform() failed postEventHub : ")) << log.Dump();
    EXPECT_EQ(dest.Buffered().find("postEventHub"), std::string::npos)
        << "its own failure lines must not feed back into it:\n"
        << dest.Buffered();

    dest.ChangeConfig(Details(s_peer->Url("/hub/back")));
    auto batch = Batch("up", 2);
    dest.ThreadedFlushLines(batch);
    EXPECT_EQ(dest.UnsentCount(), 0u);
    auto posts = Recorded("/hub/back");
    // The 2 new lines and the 1000 kept ones are posted newest first: "up" at 0 and 1, "down2"
    // from 2 to 501, "down1" from 502 to 1001. No polling is needed, as the flush has posted by
    // the time it returns.
    ASSERT_EQ(posts.size(), 1002u);
    EXPECT_EQ(MessageOf(posts[0]), "up 1");
    EXPECT_EQ(MessageOf(posts[1]), "up 0");
    EXPECT_EQ(MessageOf(posts[2]), "down2 499");
    EXPECT_EQ(MessageOf(posts[1001]), "down1 0") << "the oldest 500 lines were dropped";
    dest.Shutdown();
}

TEST_F(EventHubTest, RejectedLinesAreDroppedServerErrorsKept) {
    // This destination is never listed with the logger, so the counts below come from the batches
    // alone.
    QVLogEventHubDestination dest("D", "C", TRACE, CRITICAL, 100000);

    dest.ChangeConfig(Details(s_peer->Url("/status/400")));
    auto rejected = Batch("rejected", 3);
    dest.ThreadedFlushLines(rejected);
    EXPECT_EQ(dest.UnsentCount(), 0u) << "a 4xx cannot succeed later";
    EXPECT_EQ(Recorded("/status/400").size(), 3u) << "each line is tried once";

    dest.ChangeConfig(Details(s_peer->Url("/status/503")));
    auto failing = Batch("failing", 3);
    dest.ThreadedFlushLines(failing);
    EXPECT_EQ(dest.UnsentCount(), 3u) << "a server error is retried at the next flush";
    // The first 503 ends the flush: one request is made and all three lines stay. A 400 costs only
    // its own line, so the flush goes on to the next.
    EXPECT_EQ(Recorded("/status/503").size(), 1u);
    dest.Shutdown();
}

TEST(NetworkDestination, DetailsShowIdentifiersAndUnsentCount) {
    class Recording : public QVLogNetworkDestination {
    public:
        Recording() : QVLogNetworkDestination("Rec", "D", "C", TRACE, CRITICAL, 100000) {}
        // Shutdown runs while the derived part still exists, so a late virtual call to
        // ThreadedFlushLines still finds the override.
        ~Recording() override { Shutdown(); }
        void ThreadedFlushLines(std::vector<std::string>&) override {}
        std::vector<std::string> Buffered() {
            std::lock_guard<std::mutex> lock(m_linesMutex);
            return m_lines;
        }
    };
    Recording dest;
    dest.SetSessionId("S1");
    dest.SetUserId("U1");
    // The destination is not listed with the logger, so the one buffered line shows that the
    // details go straight into its own buffer.
    dest.LogDestinationDetails();
    const auto lines = dest.Buffered();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("QVLogNetworkDestination: SessionId 'S1' UserId 'U1' DeviceId 'D' ClientRunId 'C' "
                            "Unsent Messages: 0"),
              std::string::npos)
        << lines[0];

    // Lines are stored JSON-escaped.
    dest.Log(INFO, "a\"b\nc");
    EXPECT_EQ(dest.Buffered().back(), "a\\u0022b\\u000ac");
}
