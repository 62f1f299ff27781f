#pragma once
// HTTP client layer of the network services on libcurl's easy interface:
// the process-wide network API (initialisation, URL escaping) and
// CurlSession, one transfer handle with three kinds of POST.
//
// Every POST is tracked in the request list ("MessageList") from its start
// until the response is recognised as complete (a 201 or 204 status,
// "Content-Length: 0", or the first body bytes) or its wait ends; the status
// is the one libcurl reports. A status outside 100-299 aborts the transfer
// and the POST fails. URLs in log lines lose their credentials, query and
// fragment (QVLogRedactURL).

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Network API. initNativeNetworkAPI once at start-up (before other threads
// post), resetNativeNetworkAPI at exit; the escaping helpers from any thread
// (they share one handle under the lock "NativeNetworkEncoder").
void initNativeNetworkAPI(const std::string& caFile);
void resetNativeNetworkAPI();
// The CA file set by initNativeNetworkAPI (empty: libcurl's trust store).
std::string getNativeNetworkCAFile();
// Percent escapes become bytes; '+' stays '+'. "" before initNativeNetworkAPI.
std::string decodeURL(const std::string& text);
// Every byte but A-Z a-z 0-9 - . _ ~ becomes %XX (upper-case hex).
std::string encodeURL(const std::string& text);
// Through toString/toWstring: characters above 255 give "".
std::wstring decodeURL(const std::wstring& text);
std::wstring encodeURL(const std::wstring& text);

class CurlSession {
public:
    // caFile empty: libcurl's default trust store. Peer and host are always
    // verified. Connect and total time-outs 60 s.
    explicit CurlSession(const std::string& caFile);
    ~CurlSession();
    CurlSession(const CurlSession&) = delete;
    CurlSession& operator=(const CurlSession&) = delete;

    // Each blocks the calling thread for the transfer plus at most waitMs.
    // True when the transfer succeeded (also when the response was not
    // recognised as complete within waitMs); false on a transport error or a
    // rejected status.
    bool postJson(const std::string& url, const std::string& body, unsigned int waitMs);
    bool postFormUrlEncoded(const std::string& url, const std::string& body, unsigned int waitMs);
    // Azure Event Hubs event: the authorization (a shared access signature)
    // goes in the Authorization header; each attempt is limited to 1000 ms
    // and a time-out is retried, 5 attempts in all.
    bool PostEventHub(const std::string& url, const std::string& authorization, const std::string& body,
                      unsigned int waitMs);

    // True when the request is still pending when the wait ends
    // (0xFFFFFFFF: no limit).
    bool WaitForResponseOrTimeout(unsigned long requestId, unsigned int ms);

    // HTTP Basic credentials for the following POSTs of this session (empty
    // user: none). They travel in the Authorization header only.
    void SetBasicAuthentication(const std::string& user, const std::string& password);
    // The HTTP status libcurl reported for the latest POST (0: no response).
    long LastResponseCode() const { return m_lastResponseCode; }

    // Game-server session request: not used by this client; answers "".
    std::string getGameSession(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                               const std::string& e, const std::string& f, const std::string& g, unsigned int waitMs);

    CURL* Handle() const { return m_curl; }

private:
    bool Perform(const char* what, const std::string& url, uint64_t requestId);

    CURL* m_curl;
    long m_lastResponseCode = 0;
};

// libcurl callbacks; userdata is the request id.
size_t headerResult(char* data, size_t size, size_t count, void* requestId);
size_t dontCareResponseData(char* data, size_t size, size_t count, void* requestId);
// CURLOPT_OPENSOCKETFUNCTION of every handle: the connection's socket is made
// close-on-exec (libcurl's own is not), so programs the client starts do not
// inherit it. CURL_SOCKET_BAD when it cannot be made.
curl_socket_t openSocketCloseOnExec(void* unused, curlsocktype purpose, curl_sockaddr* address);
size_t recordAndTrackResponseData(char* data, size_t size, size_t count, void* requestId);
int curlDebugCallback(CURL* handle, curl_infotype type, char* data, size_t size, void* userdata);

// The request list, for the reply parsers of the metrics services.
namespace curlsession {
// Inserts a fresh record (expected length 2) and returns its id (from 1).
uint64_t StartRequest(CurlSession* session);
// Removes the record; with warn, an unknown id logs an error.
void CompleteRequest(uint64_t requestId, bool warn);
bool IsPending(uint64_t requestId);
// Number of requests in the list.
size_t PendingCount();
// Expected body length of a pending request; -1 (and an error line) if unknown.
int64_t GetExpectedLength(uint64_t requestId);
// Appends body bytes to the record; false for an unknown id. *soFar gets all
// bytes received so far and *complete whether the expected length is reached.
bool AppendResponseData(uint64_t requestId, const char* data, size_t n, std::string* soFar, bool* complete);
// The texts a game-server session reply fills in.
void SetGameServerReply(const std::string* ip, const std::string* port, const std::string* sessionId);
void GetGameServerReply(std::string* ip, std::string* port, std::string* sessionId);
} // namespace curlsession
