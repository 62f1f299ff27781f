/*
 * Sends blocking HTTP POSTs through libcurl and keeps a process-wide table of requests, so that
 * callbacks given nothing but a number can find their transfer. A POST registers an id, hands it
 * to libcurl as callback userdata, performs the transfer, waits for the record to disappear and
 * removes whatever is left. The callbacks run inside curl_easy_perform on the posting thread and
 * often erase the record before it returns. One lock guards the request table and game-server
 * reply, another the escaping handle and CA path; no function here takes both.
 */
#include "client/services/CurlSession.h"

#include "log/QVLog.h"
#include "log/QVLogRedaction.h"
#include "osa/CritSect.h"
#include "osa/OSAClock.h"
#include "osa/OSASocket.h"
#include "osa/OSAStrings.h"

#include <cctype>
#include <cstdlib>
#include <map>

namespace {

// State of one request. There is no "done" flag: a request counts as finished once its record is
// gone from the map, so erasing the record is what ends a wait.
struct RequestRecord {
    uint64_t expectedLength = 2; // until a Content-Length arrives
    std::string responseData;
    // Header bytes not yet consumed; headerResult takes them out one line at a time.
    std::string headerBytes;
    // Not owned. The POST methods remove their record before they return, so the session outlives
    // the entry that points to it.
    CurlSession* session = nullptr;
};

struct NetworkState {
    CritSect messageListLock{"MessageList"};
    std::map<uint64_t, RequestRecord> messages; // guarded by messageListLock
    // Starting at 1 keeps id 0 unused, so null userdata, which converts to 0, matches no record.
    uint64_t nextRequestId = 1; // guarded by messageListLock
    CritSect encoderLock{"NativeNetworkEncoder"};
    CURL* encoder = nullptr; // guarded by encoderLock
    std::string caFile; // guarded by encoderLock
    std::string serverIp, serverPort, sessionId; // guarded by messageListLock
};

// Initialisation of a function-local static is thread-safe, so the first callers may arrive at the
// same time.
NetworkState& State() {
    static NetworkState* state = new NetworkState(); // never destroyed: used by late threads
    return *state;
}

// The id itself travels in libcurl's userdata pointer, which is not dereferenced. A record's
// address would not do: a record can be erased while its transfer still delivers data, and a late
// callback must then find nothing rather than freed memory.
uint64_t IdOf(void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }
void* PtrOf(uint64_t id) { return reinterpret_cast<void*>(static_cast<uintptr_t>(id)); }

void TrimLineEnd(std::string& line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
}

// Debug output may hold the Authorization header of the request.
std::string RedactHeaderText(const std::string& text) {
    // Works line by line and keeps every other line unchanged, line end included. "Authorization:
    // Basic abc\r\nAccept: x\r\n" becomes "Authorization: xxx\nAccept: x\r\n".
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos + 1);
        std::string lower = ToLower(line);
        // rfind with position 0 is a prefix test. It runs on the lower-case copy because header
        // names are case-insensitive, while the output keeps the name as it was written.
        if (lower.rfind("authorization:", 0) == 0 || lower.rfind("proxy-authorization:", 0) == 0)
            line = line.substr(0, line.find(':') + 1) + " xxx\n";
        out += line;
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    return out;
}

// curl_slist_append returns null on failure and leaves the old list intact. Returning the old list
// then drops just this header; passing the null on would lose the list and leak it.
curl_slist* AddHeader(curl_slist* list, const std::string& header) {
    curl_slist* next = curl_slist_append(list, header.c_str());
    return next ? next : list;
}

} // namespace

namespace curlsession {

uint64_t StartRequest(CurlSession* session) {
    NetworkState& s = State();
    CritSectScope lock(&s.messageListLock);
    uint64_t id = s.nextRequestId++;
    RequestRecord record;
    record.session = session;
    s.messages[id] = std::move(record);
    return id;
}

// Callers pass warn as false where the record may rightly be gone already, such as after a
// successful wait, and true where they expect to find it.
void CompleteRequest(uint64_t requestId, bool warn) {
    NetworkState& s = State();
    CritSectScope lock(&s.messageListLock);
    auto it = s.messages.find(requestId);
    if (it == s.messages.end()) {
        if (warn)
            QVLogLine(ERROR, "Message complete: Not one I was expecting (%llu)",
                      static_cast<unsigned long long>(requestId));
        return;
    }
    s.messages.erase(it);
}

bool IsPending(uint64_t requestId) {
    NetworkState& s = State();
    CritSectScope lock(&s.messageListLock);
    return s.messages.count(requestId) != 0;
}

size_t PendingCount() {
    NetworkState& s = State();
    CritSectScope lock(&s.messageListLock);
    return s.messages.size();
}

int64_t GetExpectedLength(uint64_t requestId) {
    NetworkState& s = State();
    CritSectScope lock(&s.messageListLock);
    auto it = s.messages.find(requestId);
    if (it == s.messages.end()) {
        QVLogLine(ERROR, "Message get length: Asked for length for a message I wasn't expecting (%llu)",
                  static_cast<unsigned long long>(requestId));
        return -1;
    }
    return static_cast<int64_t>(it->second.expectedLength);
}

// Appends and compares under one lock, so the size tested belongs to the data just added. soFar
// and complete may be null, and both stay untouched when the id is unknown.
bool AppendResponseData(uint64_t requestId, const char* data, size_t n, std::string* soFar, bool* complete) {
    NetworkState& s = State();
    CritSectScope lock(&s.messageListLock);
    auto it = s.messages.find(requestId);
    if (it == s.messages.end())
        return false;
    it->second.responseData.append(data, n);
    if (soFar)
        *soFar = it->second.responseData;
    // With an expected length of 10 and chunks of 6 and 4 bytes, this gives false at 6 and true at
    // 10.
    if (complete)
        *complete = it->second.responseData.size() == it->second.expectedLength;
    return true;
}

// A null argument leaves the stored text as it is, so a parser can pass on the fields one by one
// as it finds them.
void SetGameServerReply(const std::string* ip, const std::string* port, const std::string* sessionId) {
    NetworkState& s = State();
    CritSectScope lock(&s.messageListLock);
    if (ip)
        s.serverIp = *ip;
    if (port)
        s.serverPort = *port;
    if (sessionId)
        s.sessionId = *sessionId;
}

void GetGameServerReply(std::string* ip, std::string* port, std::string* sessionId) {
    NetworkState& s = State();
    CritSectScope lock(&s.messageListLock);
    if (ip)
        *ip = s.serverIp;
    if (port)
        *port = s.serverPort;
    if (sessionId)
        *sessionId = s.sessionId;
}

} // namespace curlsession

// Global initialisation comes first because curl_easy_init depends on it. The CA path is only
// stored here; a session receives it through its constructor, so sessions that already exist keep
// the path they were given.
void initNativeNetworkAPI(const std::string& caFile) {
    curl_global_init(CURL_GLOBAL_ALL);
    NetworkState& s = State();
    {
        CritSectScope lock(&s.encoderLock);
        if (s.encoder) {
            QVLogLine(ERROR, "Encoder cURL is already set up, and shouldn't be");
            // Without this a second call would leak the handle of the first.
            curl_easy_cleanup(s.encoder);
        }
        // On failure this is null, which decodeURL and encodeURL test before they use the handle.
        s.encoder = curl_easy_init();
        s.caFile = caFile;
    }
    QVLogLine(NONE, "cURL set up");
}

void resetNativeNetworkAPI() {
    NetworkState& s = State();
    {
        CritSectScope lock(&s.encoderLock);
        if (s.encoder)
            curl_easy_cleanup(s.encoder);
        // decodeURL and encodeURL test this pointer, so it must not keep the address of the freed
        // handle.
        s.encoder = nullptr;
        s.caFile.clear();
    }
    QVLogLine(NONE, "cURL reset");
}

std::string getNativeNetworkCAFile() {
    NetworkState& s = State();
    CritSectScope lock(&s.encoderLock);
    return s.caFile;
}

// Holds the lock for the whole call because one easy handle must not be used by two threads at
// once. "a%20b+c" gives "a b+c".
std::string decodeURL(const std::string& text) {
    NetworkState& s = State();
    CritSectScope lock(&s.encoderLock);
    if (!s.encoder)
        return "";
    int outLength = 0;
    char* out = curl_easy_unescape(s.encoder, text.data(), static_cast<int>(text.size()), &outLength);
    if (!out)
        return "";
    // The length comes from libcurl because decoded text may contain a NUL byte, from "%00", at
    // which a plain C string would end.
    std::string result(out, static_cast<size_t>(outLength));
    curl_free(out);
    return result;
}

// Shares the handle and lock of decodeURL. "a b/c" gives "a%20b%2Fc".
std::string encodeURL(const std::string& text) {
    NetworkState& s = State();
    CritSectScope lock(&s.encoderLock);
    if (!s.encoder)
        return "";
    char* out = curl_easy_escape(s.encoder, text.data(), static_cast<int>(text.size()));
    if (!out)
        return "";
    // No length is needed here: a NUL byte in the input comes out as "%00", so the result holds
    // none.
    std::string result(out);
    curl_free(out);
    return result;
}

std::wstring decodeURL(const std::wstring& text) { return toWstring(decodeURL(toString(text))); }
std::wstring encodeURL(const std::wstring& text) { return toWstring(encodeURL(toString(text))); }

// libcurl takes ownership of the returned descriptor and closes it with the connection;
// CURL_SOCKET_BAD makes the connection attempt fail.
curl_socket_t openSocketCloseOnExec(void*, curlsocktype, curl_sockaddr* address) {
    const int fd = osa_socket_create(address->family, address->socktype, address->protocol);
    return fd < 0 ? CURL_SOCKET_BAD : fd;
}

// Follows the response headers to learn whether the status is acceptable and whether a body is to
// be expected. libcurl treats a return value other than the byte count as an error, so returning
// bytes means "go on" and 0 ends the transfer.
size_t headerResult(char* data, size_t size, size_t count, void* requestId) {
    const size_t bytes = size * count;
    const uint64_t id = IdOf(requestId);
    QVLogLine(NONE, "Received %d bytes header data", static_cast<int>(bytes));

    NetworkState& s = State();
    CritSectScope lock(&s.messageListLock);
    auto it = s.messages.find(id);
    // Normal once a 201, a 204 or a zero length has removed the record: the remaining headers
    // still arrive and must be accepted.
    if (it == s.messages.end())
        return bytes;
    RequestRecord& record = it->second;
    record.headerBytes.append(data, bytes);
    size_t nl = record.headerBytes.find('\n');
    if (nl == std::string::npos)
        return bytes;
    std::string line = record.headerBytes.substr(0, nl);
    // Skips the whole run of line-end characters, so the buffer next begins with the text of
    // another header or is empty.
    size_t rest = nl;
    while (rest < record.headerBytes.size() && (record.headerBytes[rest] == '\r' || record.headerBytes[rest] == '\n'))
        ++rest;
    record.headerBytes.erase(0, rest);
    TrimLineEnd(line);
    if (line.empty())
        return bytes;

    size_t colon = line.find(':');
    // The "HTTP/" test is needed for status lines whose reason text contains a colon, which would
    // otherwise pass for a header.
    if (colon == std::string::npos || line.rfind("HTTP/", 0) == 0) {
        // The status line: take the code libcurl parsed from it.
        long code = 0;
        // Without a session the code stays 0, falls outside the accepted range and aborts the
        // transfer.
        if (record.session)
            curl_easy_getinfo(record.session->Handle(), CURLINFO_RESPONSE_CODE, &code);
        // Interim 1xx replies have to pass, because the final status line comes later through this
        // same callback. Redirects, 300 and up, are rejected like errors.
        if (code >= 100 && code <= 299) {
            if (code == 201 || code == 204)
                s.messages.erase(it);
            return bytes;
        }
        QVLogLine(ERROR, "Bad HTTP return code: request %llu : %s", static_cast<unsigned long long>(id), line.c_str());
        return 0; // aborts the transfer
    }
    if (line.compare(0, colon, "Content-Length") == 0) {
        // For "Content-Length: 42" the value text is " 42"; strtoull skips the blank and gives 42.
        // If it finds no digits, end stays equal to value and the length counts as 0.
        const char* value = line.c_str() + colon + 1;
        char* end = nullptr;
        unsigned long long length = std::strtoull(value, &end, 10);
        record.expectedLength = end == value ? 0 : length;
        // With no body to come, no body callback would remove the record, so it is done here. This
        // must stay the last use of the record.
        if (record.expectedLength == 0)
            s.messages.erase(it);
    }
    return bytes;
}

// The first piece of body is enough to call the request complete. A long body arrives in several
// calls, and the later ones find no record, hence no warning.
size_t dontCareResponseData(char*, size_t size, size_t count, void* requestId) {
    QVLogLine(NONE, "Received %d bytes data, but don't care.", static_cast<int>(size * count));
    curlsession::CompleteRequest(IdOf(requestId), false);
    return size * count;
}

// Unlike dontCareResponseData, this stores the body and completes the request when the expected
// length is reached. An unknown id returns 0, which aborts the transfer.
size_t recordAndTrackResponseData(char* data, size_t size, size_t count, void* requestId) {
    const size_t bytes = size * count;
    QVLogLine(NONE, "Received %d bytes data, but don't care.", static_cast<int>(bytes));
    bool complete = false;
    if (!curlsession::AppendResponseData(IdOf(requestId), data, bytes, nullptr, &complete))
        return 0;
    if (complete)
        curlsession::CompleteRequest(IdOf(requestId), true);
    return bytes;
}

int curlDebugCallback(CURL*, curl_infotype type, char* data, size_t size, void*) {
    // libcurl's info types are ordered, and those above CURLINFO_DATA_OUT are raw TLS data, which
    // is left out of the log.
    if (type <= CURLINFO_DATA_OUT) {
        // The data libcurl passes has no terminating NUL, so it is copied by its size before it is
        // used as text.
        std::string text(data, size);
        if (type == CURLINFO_HEADER_OUT || type == CURLINFO_TEXT)
            text = RedactHeaderText(text);
        QVLogLine(NONE, "Curl debug: '%s'", text.c_str());
    }
    return 0;
}

// If curl_easy_init fails, m_curl stays null and the object is still usable: the POST methods
// return false and SetBasicAuthentication does nothing.
CurlSession::CurlSession(const std::string& caFile) : m_curl(curl_easy_init()) {
    QVLogLine(TRACE, "Curl created : %08lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(m_curl)));
    if (!m_curl)
        return;
    curl_easy_setopt(m_curl, CURLOPT_COOKIEFILE, "");
    // Keeps libcurl from using signals for time-outs, which is necessary when several threads run
    // transfers.
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_OPENSOCKETFUNCTION, openSocketCloseOnExec);
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name, on top of the chain check made
    // by VERIFYPEER.
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty())
        curl_easy_setopt(m_curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, 60L);
    curl_easy_setopt(m_curl, CURLOPT_TIMEOUT, 60L);
    // Telemetry endpoints are http(s) only, whatever a configured URL says.
    curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "http,https");
}

CurlSession::~CurlSession() {
    if (m_curl)
        curl_easy_cleanup(m_curl);
    QVLogLine(TRACE, "Curl destroyed: %08lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(m_curl)));
}

// The options stay on the handle until the next call. libcurl copies both strings, so the
// arguments need not outlive it.
void CurlSession::SetBasicAuthentication(const std::string& user, const std::string& password) {
    if (!m_curl)
        return;
    // Clears credentials set earlier; the password argument is ignored in this case.
    if (user.empty()) {
        curl_easy_setopt(m_curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_NONE));
        curl_easy_setopt(m_curl, CURLOPT_USERNAME, nullptr);
        curl_easy_setopt(m_curl, CURLOPT_PASSWORD, nullptr);
        return;
    }
    curl_easy_setopt(m_curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(m_curl, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(m_curl, CURLOPT_PASSWORD, password.c_str());
}

// Polls the request table about every 50 ms, so the wait can overrun ms by roughly one sleep. With
// ms at 0 it checks once and does not sleep.
bool CurlSession::WaitForResponseOrTimeout(unsigned long requestId, unsigned int ms) {
    const uint32_t start = OSA_ReadAccurateMillisecondTimer();
    while (curlsession::IsPending(requestId)) {
        // Unsigned subtraction stays right when the timer wraps: from 0xFFFFFFF0 to 0x10 is 0x20,
        // or 32 ms.
        if (ms != 0xFFFFFFFFu && OSA_ReadAccurateMillisecondTimer() - start >= ms)
            break;
        osa_sleep(50);
    }
    // Asks again instead of assuming a time-out, as the request may have completed during the last
    // sleep.
    return curlsession::IsPending(requestId);
}

namespace {

// A POST of `body` (copied by libcurl) with `headers`, its response headers
// and body going to the callbacks of request `id`.
void SetPostOptions(CURL* curl, const std::string& url, curl_slist* headers, const std::string& body, uint64_t id) {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // The size must be set before COPYPOSTFIELDS, which copies that many bytes. In the other order
    // libcurl would measure the body with strlen and cut it at a NUL byte.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, headerResult);
    // Headers and body get the same id, so either callback can complete the request.
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, PtrOf(id));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, dontCareResponseData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, PtrOf(id));
}

} // namespace

bool CurlSession::postJson(const std::string& url, const std::string& body, unsigned int waitMs) {
    // Cleared first, so that a POST that gets no response does not show the status of the one
    // before.
    m_lastResponseCode = 0;
    const uint64_t id = curlsession::StartRequest(this);
    if (!m_curl) {
        curlsession::CompleteRequest(id, true);
        return false;
    }
    curl_slist* headers = nullptr;
    headers = AddHeader(headers, "Content-Type: application/json");
    headers = AddHeader(headers, "Access-Control-Allow-Credentials: true");
    // A header name with nothing after the colon tells libcurl to leave out the Accept header it
    // would add by itself.
    headers = AddHeader(headers, "Accept:");
    SetPostOptions(m_curl, url, headers, body, id);

    CURLcode rc = curl_easy_perform(m_curl);
    // Read before rc is examined, because a rejected status makes the transfer itself fail. A 404
    // gives false here, with LastResponseCode() at 404.
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &m_lastResponseCode);
    if (rc != CURLE_OK) {
        QVLogLine(ERROR, "curl_easy_perform() failed postJson : %s. url: %s", curl_easy_strerror(rc),
                  QVLogRedactURL(url).c_str());
        curlsession::CompleteRequest(id, true);
        // libcurl keeps the list pointer without copying the list, so the handle must let go of it
        // before it is freed. The list has to live until the transfer is over.
        curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, nullptr);
        curl_slist_free_all(headers);
        return false;
    }
    // Usually returns at once, as the callbacks have already run. A 200 with an empty body and no
    // Content-Length leaves the record in place, and then the full wait passes.
    bool pending = WaitForResponseOrTimeout(id, waitMs);
    curlsession::CompleteRequest(id, false);
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    if (pending)
        QVLogLine(IMPORTANT, "curl_easy_perform() timeout %s : Might have worked, might not. Will assume it did.",
                  QVLogRedactURL(url).c_str());
    return true;
}

// Takes the same steps as postJson with a different content type, but ignores the result of the
// wait and writes no log line when it runs out.
bool CurlSession::postFormUrlEncoded(const std::string& url, const std::string& body, unsigned int waitMs) {
    m_lastResponseCode = 0;
    const uint64_t id = curlsession::StartRequest(this);
    if (!m_curl) {
        curlsession::CompleteRequest(id, true);
        return false;
    }
    curl_slist* headers = AddHeader(nullptr, "Content-Type: application/x-www-form-urlencoded");
    SetPostOptions(m_curl, url, headers, body, id);

    CURLcode rc = curl_easy_perform(m_curl);
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &m_lastResponseCode);
    bool ok = rc == CURLE_OK;
    if (!ok) {
        QVLogLine(ERROR, "curl_easy_perform() failed postFormUrl : %s. url: %s\n", curl_easy_strerror(rc),
                  QVLogRedactURL(url).c_str());
        curlsession::CompleteRequest(id, true);
    } else {
        WaitForResponseOrTimeout(id, waitMs);
        curlsession::CompleteRequest(id, false);
    }
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    return ok;
}

bool CurlSession::PostEventHub(const std::string& url, const std::string& authorization, const std::string& body,
                               unsigned int waitMs) {
    static const int kAttempts = 5;
    m_lastResponseCode = 0;
    // One id serves all the attempts, since the options that carry it are set once, before the
    // loop.
    const uint64_t id = curlsession::StartRequest(this);
    if (!m_curl) {
        curlsession::CompleteRequest(id, true);
        return false;
    }
    // libcurl writes the Host header from the URL itself.
    curl_slist* headers = nullptr;
    headers = AddHeader(headers, "Content-Type: application/json");
    headers = AddHeader(headers, "Authorization: " + authorization);
    SetPostOptions(m_curl, url, headers, body, id);
    // Replaces the 60 s total limit from the constructor and stays in force on this handle for
    // later transfers.
    curl_easy_setopt(m_curl, CURLOPT_TIMEOUT_MS, 1000L);
    // Turns off DNS caching, so a retry looks the host up again and may reach another address.
    curl_easy_setopt(m_curl, CURLOPT_DNS_CACHE_TIMEOUT, 0L);

    CURLcode rc = CURLE_OK;
    for (int attempt = 1;; ++attempt) {
        rc = curl_easy_perform(m_curl);
        // Only a time-out is retried; success or another error leaves the loop at once. The fifth
        // time-out also leaves here, so the log line below runs at most four times, from "2 of 5"
        // to "5 of 5".
        if (rc != CURLE_OPERATION_TIMEDOUT || attempt >= kAttempts)
            break;
        // The address string belongs to the handle and must not be freed; it is used before the
        // next transfer can change it.
        char* ip = nullptr;
        const char* peer = "(CURLINFO_PRIMARY_IP failed)";
        if (curl_easy_getinfo(m_curl, CURLINFO_PRIMARY_IP, &ip) == CURLE_OK && ip && *ip)
            peer = ip;
        QVLogLine(IMPORTANT, "curl_easy_perform() timed out for %s, retrying (%d of %d)", peer, attempt + 1, kAttempts);
    }
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &m_lastResponseCode);
    bool ok = rc == CURLE_OK;
    if (!ok) {
        QVLogLine(WARNING, "curl_easy_perform() failed postEventHub : %s. url: %s", curl_easy_strerror(rc),
                  QVLogRedactURL(url).c_str());
        curlsession::CompleteRequest(id, true);
    } else {
        bool pending = WaitForResponseOrTimeout(id, waitMs);
        curlsession::CompleteRequest(id, false);
        if (pending)
            QVLogLine(IMPORTANT, "curl_easy_perform() timeout %s : Might have worked, might not. Will assume it did.",
                      QVLogRedactURL(url).c_str());
    }
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    return ok;
}

std::string CurlSession::getGameSession(const std::string&, const std::string&, const std::string&, const std::string&,
                                        const std::string&, const std::string&, const std::string&, unsigned int) {
    return "";
}
