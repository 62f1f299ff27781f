/*
 * Runs helper servers as child processes on loopback and talks to them over HTTP. The Start
 * methods of both servers launch their program through ChildProcess::Spawn and return true only
 * once it is reachable: the Python peer announces its port on stdout, while influxd gets a port
 * chosen beforehand and is polled until it answers. Requests to them go through Transfer, which
 * makes a fresh curl handle for each call. ChildProcess owns the pid and the read end of the pipe,
 * and Stop releases both. TestCertificates stands apart and only makes files, whose paths can be
 * given to the peer.
 */
#include "support/http/TestServers.h"

#include "support/common/Loopback.h"
#include "support/common/RunCommand.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

extern char** environ;

namespace vltest {

namespace {

// curl takes any return value other than the size it passed as a write error and aborts the
// transfer, so the full count is returned.
size_t AppendBody(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// Returns the HTTP status, also for answers such as 404, which are no transport error here and
// still deliver their body. The -1 stays when the transfer itself fails. The body is appended to
// *body, so a string used again keeps its old content in front.
long Transfer(const std::string& url, const std::string* postData, std::string* body, const std::string& user,
              const std::string& password, const std::string& caFile = "") {
    CURL* curl = curl_easy_init();
    if (!curl)
        return -1;
    std::string sink;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Keeps curl from using signals for its timeouts, which matters in a process with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 15L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    // Without a target of its own, an unwanted body still needs a string, because AppendBody
    // dereferences the pointer it is given.
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, body ? body : &sink);
    if (!caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    if (postData) {
        // The size has to be set before COPYPOSTFIELDS, which copies that many bytes at once;
        // without it curl would measure the data with strlen and stop at a zero byte.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(postData->size()));
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, postData->c_str());
    }
    if (!user.empty()) {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    }
    long status = -1;
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    return status;
}

} // namespace

long HttpGet(const std::string& url, std::string* body, const std::string& user, const std::string& password) {
    return Transfer(url, nullptr, body, user, password);
}

long HttpPost(const std::string& url, const std::string& data, std::string* body, const std::string& user,
              const std::string& password) {
    return Transfer(url, &data, body, user, password);
}

// "a b&c" becomes "a%20b%26c". The result is empty when curl cannot allocate its copy, which is
// curl's memory and goes back through curl_free.
std::string UrlEscape(const std::string& text) {
    std::string out;
    if (char* e = curl_escape(text.c_str(), static_cast<int>(text.size()))) {
        out = e;
        curl_free(e);
    }
    return out;
}

// Returns 0 when no socket could be bound. Closing the socket gives up the port, so nothing
// reserves it afterwards and the server should be started on it soon.
int FreeLoopbackPort() {
    uint16_t port = 0;
    const int fd = BindLoopbackSocket(SOCK_STREAM, 0, &port);
    if (fd < 0)
        return 0;
    ::close(fd);
    return port;
}

// Starts argv[0] by its path, without a PATH search, after stopping any child this object still
// has. The members are set only once the new process exists, so a failed call leaves the object
// empty.
bool ChildProcess::Spawn(const char* const argv[], bool captureStdout, const std::string& logFile) {
    Stop();
    int fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (captureStdout) {
        // Both ends close on exec, so the child keeps only the copy that dup2 places on descriptor
        // 1.
        if (pipe2(fds, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    } else {
        const char* target = logFile.empty() ? "/dev/null" : logFile.c_str();
        posix_spawn_file_actions_addopen(&actions, 1, target, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    // Must follow the action that sets up descriptor 1, since stderr copies whatever that is at
    // this point.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or ReadLine would never see end of file after the child
    // exits.
    if (captureStdout)
        ::close(fds[1]);
    if (rc != 0) {
        if (captureStdout)
            ::close(fds[0]);
        return false;
    }
    m_pid = pid;
    m_out = captureStdout ? fds[0] : -1;
    m_buffer.clear();
    return true;
}

// Bytes read past the newline stay in m_buffer for the next call: after reading "PORT
// 8080\nready", the line is "PORT 8080" and "ready" waits for its own newline. The buffer is
// searched before the clock is checked, so a line that has already arrived is returned even with a
// timeout of 0. End of file gives false.
bool ChildProcess::ReadLine(std::string& line, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_out >= 0) {
        size_t nl = m_buffer.find('\n');
        if (nl != std::string::npos) {
            line = m_buffer.substr(0, nl);
            m_buffer.erase(0, nl + 1);
            return true;
        }
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        if (left <= 0)
            return false;
        // A timeout or an interrupted poll goes round the loop again, where the remaining time
        // decides.
        pollfd pfd{m_out, POLLIN, 0};
        if (::poll(&pfd, 1, left) <= 0)
            continue;
        char buf[256];
        ssize_t n = ::read(m_out, buf, sizeof(buf));
        if (n <= 0)
            return false;
        m_buffer.append(buf, static_cast<size_t>(n));
    }
    return false;
}

bool ChildProcess::Running() {
    if (m_pid <= 0)
        return false;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        // waitpid has reaped the child, and the system may give its pid to another process.
        // Forgetting it keeps Stop from signalling a stranger.
        m_pid = -1;
        return false;
    }
    return true;
}

// Can be called repeatedly, and also after Running has seen the child exit; the pipe is closed in
// that case too.
void ChildProcess::Stop() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        bool gone = false;
        for (int i = 0; i < 100 && !gone; ++i) { // at most 5 s
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
                gone = true;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // SIGKILL cannot be caught or ignored, so the wait after it needs no time limit.
        if (!gone) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }
    if (m_out >= 0) {
        ::close(m_out);
        m_out = -1;
    }
}

bool PythonHttpPeer::Start(const std::string& certFile, const std::string& keyFile, const std::string& pagesDir) {
    m_tls = !certFile.empty();
    // The array holds pointers into the caller's strings, which outlive the Spawn call, and needs
    // the closing null that posix_spawn looks for.
    std::vector<const char*> argv = {kSystemPython, VL_HTTP_PEER_SCRIPT};
    if (!pagesDir.empty()) {
        argv.push_back("--pages");
        argv.push_back(pagesDir.c_str());
    }
    if (m_tls) {
        argv.push_back("--cert");
        argv.push_back(certFile.c_str());
        argv.push_back("--key");
        argv.push_back(keyFile.c_str());
    }
    argv.push_back(nullptr);
    if (!m_child.Spawn(argv.data(), true))
        return false;
    std::string line;
    while (m_child.ReadLine(line, 10000)) {
        // Other lines are skipped, among them anything from stderr, which shares the pipe. "PORT
        // 40123" gives 40123; text that is no number gives 0 and so a failed start.
        if (line.rfind("PORT ", 0) == 0) {
            m_port = std::atoi(line.c_str() + 5);
            return m_port > 0;
        }
    }
    m_child.Stop();
    return false;
}

std::string PythonHttpPeer::Url(const std::string& path) const {
    return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + path;
}

std::string PythonHttpPeer::Requests(const std::string& caFile) const {
    std::string body;
    if (Transfer(Url("/_requests"), nullptr, &body, "", "", caFile) != 200)
        return "";
    return body;
}

std::vector<nlohmann::json> PythonHttpPeer::RequestsUnder(const std::string& prefix) const {
    std::vector<nlohmann::json> out;
    // The last argument turns off exceptions: unreadable text yields a discarded value, which is
    // not an array, so the result is empty. Each entry must have a string "path".
    nlohmann::json all = nlohmann::json::parse(Requests(), nullptr, false);
    if (!all.is_array())
        return out;
    for (const auto& r : all)
        if (r["path"].get<std::string>().rfind(prefix, 0) == 0)
            out.push_back(r);
    return out;
}

// Headers are stored as [name, value] pairs. The comparison is case-sensitive and the first match
// wins when a name occurs twice.
std::string RequestHeader(const nlohmann::json& request, const std::string& name) {
    for (const auto& h : request["headers"])
        if (h[0].get<std::string>() == name)
            return h[1].get<std::string>();
    return "<none>";
}

bool TestCertificates::Create(const std::string& dir, std::string* why) {
    caFile = dir + "/ca.pem";
    otherCaFile = dir + "/other-ca.pem";
    certFile = dir + "/server.pem";
    keyFile = dir + "/server.key";
    // The quotes let the shell commands take a folder with spaces; the path itself must not
    // contain a single quote.
    const std::string d = "'" + dir + "'";
    {
        // The inner scope closes the file, so its content is on disk before openssl reads it.
        std::ofstream ext(dir + "/server.ext");
        ext << "subjectAltName=IP:127.0.0.1,DNS:localhost\n"
               "basicConstraints=CA:FALSE\n"
               "keyUsage=digitalSignature,keyEncipherment\n"
               "extendedKeyUsage=serverAuth\n";
    }
    // Order matters: the last command signs server.csr with ca.pem and ca.key, which the first and
    // third have to make before it. -nodes leaves the keys without a passphrase, so openssl does
    // not stop to ask for one.
    const std::string cmds[] = {
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Vortelune Test CA' -keyout " + d +
            "/ca.key -out " + d + "/ca.pem",
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Unrelated CA' -keyout " + d +
            "/other-ca.key -out " + d + "/other-ca.pem",
        "openssl req -newkey rsa:2048 -nodes -subj '/CN=127.0.0.1' -keyout " + d + "/server.key -out " + d +
            "/server.csr",
        "openssl x509 -req -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d +
            "/ca.key -CAcreateserial -days 2 -extfile " + d + "/server.ext -out " + d + "/server.pem",
    };
    for (const auto& cmd : cmds) {
        std::string out;
        // openssl reports errors on stderr, which the redirection brings into the text for *why.
        if (!RunCommand(cmd + " 2>&1", &out)) {
            if (why)
                *why = cmd + ": " + out;
            return false;
        }
    }
    return true;
}

std::string InfluxTestServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

bool InfluxTestServer::Start(const std::string& admin, const std::string& password, std::string* why) {
    auto fail = [&](const std::string& reason) {
        if (why)
            *why = reason;
        m_child.Stop();
        return false;
    };
    if (::access("/usr/bin/influxd", X_OK) != 0)
        return fail("influxd is not installed (Debian package influxdb)");
    if (m_dir.Path().empty())
        return fail("no temporary directory");
    m_admin = admin;
    m_password = password;
    m_port = FreeLoopbackPort();
    const int rpcPort = FreeLoopbackPort();
    const std::string& dir = m_dir.Path();
    const std::string conf = dir + "/influxdb.conf";
    {
        std::ofstream c(conf);
        c << "reporting-disabled = true\n"
          << "bind-address = \"127.0.0.1:" << rpcPort << "\"\n"
          << "[meta]\n  dir = \"" << dir << "/meta\"\n"
          << "[data]\n  dir = \"" << dir << "/data\"\n  wal-dir = \"" << dir << "/wal\"\n"
          << "  query-log-enabled = false\n"
          << "[monitor]\n  store-enabled = false\n"
          << "[continuous_queries]\n  enabled = false\n"
          << "[subscriber]\n  enabled = false\n"
          << "[http]\n  enabled = true\n  bind-address = \"127.0.0.1:" << m_port << "\"\n"
          << "  auth-enabled = true\n  log-enabled = false\n";
    }
    const std::string log = dir + "/influxd.log";
    const char* argv[] = {"/usr/bin/influxd", "run", "-config", conf.c_str(), nullptr};
    if (!m_child.Spawn(argv, false, log))
        return fail("influxd could not be started");
    bool up = false;
    for (int i = 0; i < 200 && !up; ++i) { // at most 20 s
        // Ends the wait at once when influxd has exited, for example over a bad config, instead of
        // polling a dead server.
        if (!m_child.Running())
            break;
        // InfluxDB answers /ping with 204 and an empty body.
        up = HttpGet(BaseUrl() + "/ping", nullptr) == 204;
        if (!up)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!up) {
        std::ifstream in(log);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Only the end of the log is reported: a log of 1000 characters is cut from position 400,
        // and one of 600 or fewer is given whole.
        return fail("influxd did not answer on 127.0.0.1:" + std::to_string(m_port) + ": " +
                    text.substr(text.size() > 600 ? text.size() - 600 : 0));
    }
    // With no account yet, InfluxDB accepts exactly this one unauthenticated
    // statement: creating the first admin.
    std::string answer;
    // Only the statement is escaped, since the "q=" is form syntax. The name and password are
    // pasted in as they are, so the name must hold no double quote and the password no single
    // quote.
    const std::string create =
        "q=" + UrlEscape("CREATE USER \"" + admin + "\" WITH PASSWORD '" + password + "' WITH ALL PRIVILEGES");
    if (HttpPost(BaseUrl() + "/query", create, &answer) != 200)
        return fail("could not create the admin account: " + answer);
    return true;
}

// Uses the account stored by Start, so it needs a successful Start first.
std::string InfluxTestServer::Query(const std::string& db, const std::string& q) const {
    std::string body;
    const std::string data = "db=" + UrlEscape(db) + "&q=" + UrlEscape(q);
    if (HttpPost(BaseUrl() + "/query", data, &body, m_admin, m_password) != 200)
        return "";
    return body;
}

} // namespace vltest
