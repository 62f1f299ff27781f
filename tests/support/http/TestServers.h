#pragma once
// Real peers on 127.0.0.1 for the network-service tests, each started and
// stopped by the test itself on ephemeral ports, with every wait bounded:
//  - PythonHttpPeer: Debian's /usr/bin/python3 running http_peer.py (plain or
//    TLS), with fixed status, slow, hanging, no-length, download, redirect
//    and attachment routes, and the files of a folder as pages;
//  - TestCertificates: a test CA, a server certificate for 127.0.0.1 signed by
//    it and a second, unrelated CA, made with the openssl tool;
//  - InfluxTestServer: Debian's influxd with a temporary config and data
//    directory, authentication on, and one admin account.

#include "support/common/TempDir.h"

#include <nlohmann/json.hpp>

#include <string>
#include <sys/types.h>
#include <vector>

namespace vltest {

// Plain GET/POST through libcurl for tests: returns the HTTP status, -1 on a
// transport error; the body goes to *body when given.
long HttpGet(const std::string& url, std::string* body, const std::string& user = "", const std::string& password = "");
long HttpPost(const std::string& url, const std::string& data, std::string* body, const std::string& user = "",
              const std::string& password = "");
// curl's own percent-escaping of a query value.
std::string UrlEscape(const std::string& text);

// A child process with its stdout on a pipe; stopped with SIGTERM, then
// SIGKILL after a bounded wait.
class ChildProcess {
public:
    ~ChildProcess() { Stop(); }
    // argv[0] is the program path; output (stdout and stderr) goes to a pipe
    // when captureStdout is set, else to logFile (or /dev/null).
    bool Spawn(const char* const argv[], bool captureStdout, const std::string& logFile = "");
    // Reads one line of stdout, waiting at most timeoutMs.
    bool ReadLine(std::string& line, int timeoutMs);
    bool Running();
    void Stop();

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
};

class PythonHttpPeer {
public:
    // Empty cert/key: plain HTTP. A pages folder is served under
    // /pages/<file name>. Waits at most 10 s for the peer to listen.
    bool Start(const std::string& certFile = "", const std::string& keyFile = "", const std::string& pagesDir = "");
    void Stop() { m_child.Stop(); }
    int Port() const { return m_port; }
    // "http://127.0.0.1:<port><path>" (https for a TLS peer).
    std::string Url(const std::string& path) const;
    // JSON list of the requests recorded so far (method, path, headers, body).
    std::string Requests(const std::string& caFile = "") const;
    // The recorded requests whose path starts with `prefix`, in order; empty
    // when the list cannot be read (a plain-HTTP peer only).
    std::vector<nlohmann::json> RequestsUnder(const std::string& prefix) const;

private:
    ChildProcess m_child;
    int m_port = 0;
    bool m_tls = false;
};

// The value of header `name` in a recorded request, "<none>" without one.
std::string RequestHeader(const nlohmann::json& request, const std::string& name);

class TestCertificates {
public:
    // Makes the files in dir; false (with the openssl output in *why) on failure.
    bool Create(const std::string& dir, std::string* why);
    std::string caFile, otherCaFile, certFile, keyFile;
};

class InfluxTestServer {
public:
    ~InfluxTestServer() { Stop(); }
    // Starts influxd on loopback and creates the admin account; false with
    // the reason in *why (no influxd, no start within 20 s, ...).
    bool Start(const std::string& admin, const std::string& password, std::string* why);
    void Stop() { m_child.Stop(); }
    int Port() const { return m_port; }
    std::string BaseUrl() const;
    // Runs an InfluxQL query with the admin account; the JSON answer, or ""
    // on failure.
    std::string Query(const std::string& db, const std::string& q) const;

private:
    TempDir m_dir;
    ChildProcess m_child;
    int m_port = 0;
    std::string m_admin, m_password;
};

// A TCP port on 127.0.0.1 that was free a moment ago (for servers that
// cannot be told to take port 0).
int FreeLoopbackPort();

} // namespace vltest
