#pragma once
// The python TLS peer standing in for Event Hub: a test CA made for the test,
// handed to the network API, and the requests the peer received read back.
// A fixture takes it as a base, so its tests call these as their own.

#include "client/services/CurlSession.h"

#include "support/common/TempDir.h"
#include "support/http/TestServers.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace telemetrytest {

class EventHubPeer {
protected:
    // `secret`: the signature in sas(); `logsPath`: the peer's path for
    // configureLogging's address.
    EventHubPeer(const char* secret, const char* logsPath) : m_secret(secret), m_logsPath(logsPath) {}

    void startTlsPeer() {
        std::string why;
        ASSERT_TRUE(certs.Create(certDir.Path(), &why)) << why;
        ASSERT_TRUE(tls.Start(certs.certFile, certs.keyFile));
        initNativeNetworkAPI(certs.caFile);
    }
    // The requests the peer received under `prefix`, oldest first.
    std::vector<nlohmann::json> tlsRequests(const std::string& prefix) const {
        std::vector<nlohmann::json> out;
        const nlohmann::json all = nlohmann::json::parse(tls.Requests(certs.caFile), nullptr, false);
        if (!all.is_array())
            return out;
        for (const auto& r : all)
            if (r.is_object() && r.value("path", std::string()).rfind(prefix, 0) == 0)
                out.push_back(r);
        return out;
    }
    std::string sas() const { return std::string("SharedAccessSignature sr=hub&sig=") + m_secret + "&se=1"; }
    // The page's configureLogging command for the peer; no level: none given.
    std::string configureLogging(const std::string& level, const std::string& sasValue) const {
        return "vortelune://configureLogging?url=" + vltest::UrlEscape(tls.Url(m_logsPath)) +
               "&sas=" + vltest::UrlEscape(sasValue) + "&environment=test&region=eun&buildNumber=7&buildHash=ab" +
               (level.empty() ? "" : "&logLevel=" + level);
    }

    vltest::TempDir certDir{"vl-eventhub-certs"};
    vltest::TestCertificates certs;
    vltest::PythonHttpPeer tls;

private:
    const char* m_secret;
    const char* m_logsPath;
};

} // namespace telemetrytest
