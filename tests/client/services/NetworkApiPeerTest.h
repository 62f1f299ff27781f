#pragma once
// Base of the suites that post through the network API to a python3
// http.server peer on 127.0.0.1: the API is set up and the peer started once
// per suite, and both undone after it.

#include "client/services/CurlSession.h"
#include "support/http/TestServers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

class NetworkApiPeerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        initNativeNetworkAPI("");
        s_peer = new vltest::PythonHttpPeer();
        ASSERT_TRUE(s_peer->Start()) << "python3 http.server peer did not start";
    }
    static void TearDownTestSuite() {
        delete s_peer;
        s_peer = nullptr;
        resetNativeNetworkAPI();
    }

    // The requests the peer recorded whose path starts with `prefix`.
    static std::vector<nlohmann::json> Recorded(const std::string& prefix) { return s_peer->RequestsUnder(prefix); }
    static std::string Header(const nlohmann::json& request, const std::string& name) {
        return vltest::RequestHeader(request, name);
    }

    static inline vltest::PythonHttpPeer* s_peer = nullptr;
};
