// CurlSession and the network API against a real python3 http.server peer
// and a TLS peer with a test CA, all on 127.0.0.1.

#include "client/services/CurlSession.h"

#include "NetworkApiPeerTest.h"
#include "HeldConnection.h"
#include "support/common/LogCapture.h"
#include "support/http/TestServers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <thread>

using nlohmann::json;

namespace {

class CurlSessionTest : public NetworkApiPeerTest {
protected:
    vltest::LogCapture log;
};

int64_t MsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

TEST_F(CurlSessionTest, PostOutcomeFollowsTheStatusLibcurlReports) {
    struct Case {
        const char* path;
        bool ok;
        bool waitsFullTime; // response not recognised as complete
        long status;
    };
    const Case cases[] = {
        {"/status/204", true, false, 204},
        {"/status/201", true, false, 201},
        {"/status/200?empty", true, false, 200}, // Content-Length: 0
        {"/status/200", true, false, 200}, // first body bytes
        {"/status/200?nolength", true, false, 200}, // body without a length
        {"/status/202?nobody", true, true, 202}, // nothing to recognise
        {"/slow/300", true, false, 204},
        {"/status/500", false, false, 500},
        {"/status/404", false, false, 404},
        {"/status/301", false, false, 301},
    };
    for (const Case& c : cases) {
        log.Clear();
        CurlSession session("");
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = session.postJson(s_peer->Url(c.path), "{\"a\":1}", 1000);
        const int64_t ms = MsSince(t0);
        EXPECT_EQ(ok, c.ok) << c.path << "\n" << log.Dump();
        EXPECT_EQ(session.LastResponseCode(), c.status) << c.path;
        EXPECT_EQ(curlsession::PendingCount(), 0u) << c.path << ": tracking record left behind";
        const bool mightHaveWorked = log.Contains("Might have worked, might not. Will assume it did.");
        EXPECT_EQ(mightHaveWorked, c.waitsFullTime) << c.path << "\n" << log.Dump();
        if (c.waitsFullTime) {
            EXPECT_GE(ms, 1000) << c.path;
        } else if (c.ok) {
            EXPECT_LT(ms, 1000 + (c.path == std::string("/slow/300") ? 300 : 0)) << c.path << " waited";
        }
        if (!c.ok) {
            EXPECT_TRUE(log.Contains("Bad HTTP return code: request ")) << c.path << "\n" << log.Dump();
            EXPECT_TRUE(log.Contains("curl_easy_perform() failed postJson : ")) << c.path;
        }
    }
}

TEST_F(CurlSessionTest, PostsCarryTheirHeadersAndBody) {
    CurlSession session("");
    const std::string body = "{\"k\":\"v\",\"n\":[1,2]}";
    ASSERT_TRUE(session.postJson(s_peer->Url("/json-headers"), body, 100));
    ASSERT_TRUE(session.postFormUrlEncoded(s_peer->Url("/form-headers"), "a=1&b=2", 100));

    auto json1 = Recorded("/json-headers");
    ASSERT_EQ(json1.size(), 1u);
    EXPECT_EQ(json1[0]["method"], "POST");
    EXPECT_EQ(json1[0]["body"], body);
    EXPECT_EQ(Header(json1[0], "Content-Type"), "application/json");
    EXPECT_EQ(Header(json1[0], "Access-Control-Allow-Credentials"), "true");
    EXPECT_EQ(Header(json1[0], "Accept"), "<none>");

    auto form = Recorded("/form-headers");
    ASSERT_EQ(form.size(), 1u);
    EXPECT_EQ(form[0]["body"], "a=1&b=2");
    EXPECT_EQ(Header(form[0], "Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(CurlSessionTest, EventHubPostSendsSignatureAndLibcurlHost) {
    CurlSession session("");
    const std::string sas = "SharedAccessSignature sr=x&sig=abc%2Bdef&se=1&skn=send";
    ASSERT_TRUE(session.PostEventHub(s_peer->Url("/eventhub/messages"), sas, "{\"m\":1}", 100)) << log.Dump();
    auto posts = Recorded("/eventhub/messages");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(Header(posts[0], "Authorization"), sas);
    EXPECT_EQ(Header(posts[0], "Host"), "127.0.0.1:" + std::to_string(s_peer->Port()));
    EXPECT_EQ(Header(posts[0], "Content-Type"), "application/json");
    EXPECT_EQ(posts[0]["body"], "{\"m\":1}");
    EXPECT_FALSE(log.Contains("abc%2Bdef")) << log.Dump();
}

TEST_F(CurlSessionTest, EventHubTimeOutsAreTriedFiveTimes) {
    CurlSession session("");
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(session.PostEventHub(s_peer->Url("/hang"), "sig", "{}", 100));
    const int64_t ms = MsSince(t0);
    for (int attempt = 2; attempt <= 5; ++attempt)
        EXPECT_EQ(
            log.Count("curl_easy_perform() timed out for 127.0.0.1, retrying (" + std::to_string(attempt) + " of 5)"),
            1u)
            << "attempt " << attempt << "\n"
            << log.Dump();
    EXPECT_EQ(log.Count("curl_easy_perform() failed postEventHub : Timeout was reached. url: "), 1u) << log.Dump();
    EXPECT_GE(ms, 5 * 1000 - 50);
    EXPECT_EQ(curlsession::PendingCount(), 0u);
}

TEST_F(CurlSessionTest, BasicCredentialsTravelInTheHeaderOnly) {
    CurlSession session("");
    session.SetBasicAuthentication("alice", "s3cret");
    ASSERT_TRUE(session.postFormUrlEncoded(s_peer->Url("/basic"), "x", 100));
    auto posts = Recorded("/basic");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(Header(posts[0], "Authorization"), "Basic YWxpY2U6czNjcmV0");
    EXPECT_EQ(posts[0]["path"], "/basic");
    EXPECT_FALSE(log.Contains("s3cret"));
}

TEST_F(CurlSessionTest, LoggedUrlsCarryNoCredentialsQueryOrFragment) {
    // Nothing listens on port 1: the failure line quotes the URL.
    CurlSession session("");
    EXPECT_FALSE(session.postJson("http://bob:hunter2@127.0.0.1:1/write?u=alice&p=s3cret&db=x#f", "{}", 100));
    EXPECT_TRUE(log.Contains("url: http://127.0.0.1:1/write")) << log.Dump();
    for (const char* part : {"s3cret", "hunter2", "bob", "alice", "db=x", "#f"})
        EXPECT_FALSE(log.Contains(part)) << part << "\n" << log.Dump();
}

TEST_F(CurlSessionTest, TlsPeerIsTrustedOnlyThroughItsCa) {
    vltest::TempDir dir;
    vltest::TestCertificates certs;
    std::string why;
    ASSERT_TRUE(certs.Create(dir.Path(), &why)) << why;
    vltest::PythonHttpPeer tls;
    ASSERT_TRUE(tls.Start(certs.certFile, certs.keyFile));

    CurlSession trusted(certs.caFile);
    EXPECT_TRUE(trusted.postJson(tls.Url("/status/204"), "{}", 100)) << log.Dump();
    EXPECT_EQ(trusted.LastResponseCode(), 204);

    log.Clear();
    CurlSession wrongCa(certs.otherCaFile);
    EXPECT_FALSE(wrongCa.postJson(tls.Url("/status/204"), "{}", 100));
    EXPECT_TRUE(log.Contains("curl_easy_perform() failed postJson : SSL peer certificate or SSH remote key was not OK"))
        << log.Dump();

    CurlSession systemStore("");
    EXPECT_FALSE(systemStore.postJson(tls.Url("/status/204"), "{}", 100));
    EXPECT_EQ(curlsession::PendingCount(), 0u);
}

TEST_F(CurlSessionTest, UrlEscapingUsesTheSharedEncoder) {
    EXPECT_EQ(decodeURL(std::string("a%20b+c%2Fd")), "a b+c/d");
    EXPECT_EQ(encodeURL(std::string("a b/c~d-e.f_g")), "a%20b%2Fc~d-e.f_g");
    EXPECT_EQ(encodeURL(std::string("\xc3\xa9")), "%C3%A9");
    EXPECT_EQ(decodeURL(std::wstring(L"x%3Dy%26z")), L"x=y&z");
    EXPECT_EQ(encodeURL(std::wstring(L"x=y")), L"x%3Dy");

    initNativeNetworkAPI("");
    EXPECT_TRUE(log.Contains("Encoder cURL is already set up, and shouldn't be")) << log.Dump();
    EXPECT_EQ(encodeURL(std::string(" ")), "%20") << "the new encoder must work";
}

// A program started during a post (the browser, from a page's link) does
// not inherit the connection. (libcurl's own wake-up socket pair has no such
// option; the programs the client starts close every descriptor above the
// standard three anyway.)
TEST_F(CurlSessionTest, ItsConnectionClosesOnExec) {
    HeldConnection peer;
    ASSERT_TRUE(peer.Listening());
    const std::vector<vltest::OpenDescriptor> before = vltest::OpenDescriptors();
    CurlSession session("");
    std::thread post([&] { session.postJson(peer.Url("/held"), "{}", 100); });
    const bool accepted = peer.Accept(10000);
    const std::vector<vltest::OpenDescriptor> opened =
        vltest::DescriptorsOpenedBetween(before, vltest::OpenDescriptors());
    size_t clientEnds = 0;
    for (const vltest::OpenDescriptor& d : opened) {
        if (!peer.IsClientEnd(d))
            continue;
        ++clientEnds;
        EXPECT_TRUE(d.closeOnExec) << d.name << " stays open across exec";
    }
    peer.Release(); // the post ends on an empty reply
    post.join();
    ASSERT_TRUE(accepted) << "libcurl never connected";
    EXPECT_EQ(clientEnds, 1u);
}
