// BandwidthMeter downloads from a real python3 http.server peer on
// 127.0.0.1, checked against the curl command line's own figures.

#include "client/services/BandwidthMeter.h"

#include "HeldConnection.h"
#include "support/common/LogCapture.h"
#include "support/common/RunCommand.h"
#include "support/http/TestServers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

// Collects the callbacks of one meter.
struct Outcome {
    std::mutex mutex;
    std::condition_variable cv;
    int calls = 0;
    bool error = false;
    unsigned long bytes = 0;
    unsigned int durationMs = 0;

    BandwidthMeter::Completion Callback() {
        return [this](bool e, unsigned long b, unsigned int d) {
            std::lock_guard<std::mutex> lock(mutex);
            ++calls;
            error = e;
            bytes = b;
            durationMs = d;
            cv.notify_all();
        };
    }
    bool Wait(int ms) {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return calls > 0; });
    }
};

class BandwidthMeterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_peer = new vltest::PythonHttpPeer();
        ASSERT_TRUE(s_peer->Start()) << "python3 http.server peer did not start";
    }
    static void TearDownTestSuite() {
        delete s_peer;
        s_peer = nullptr;
    }
    static vltest::PythonHttpPeer* s_peer;
    vltest::LogCapture log;
};

vltest::PythonHttpPeer* BandwidthMeterTest::s_peer = nullptr;

} // namespace

TEST_F(BandwidthMeterTest, AgreesWithCurlOnTheSameDownload) {
    // 1.5 MB paced at 6 MB/s: about 250 ms, long enough to compare rates.
    const std::string url = s_peer->Url("/file/1500000?rate=6000000");
    Outcome outcome;
    BandwidthMeter meter(url.c_str(), outcome.Callback());
    meter.run();
    ASSERT_TRUE(outcome.Wait(15000));
    EXPECT_FALSE(outcome.error) << log.Dump();
    EXPECT_EQ(outcome.bytes, 1500000u);

    std::string cmd = "curl -s -o /dev/null -w '%{size_download} %{time_total}' '" + url + "'";
    std::string curlOut;
    vltest::RunCommand(cmd, &curlOut);
    ASSERT_FALSE(curlOut.empty()) << cmd;
    unsigned long curlBytes = 0;
    double curlSeconds = 0;
    ASSERT_EQ(std::sscanf(curlOut.c_str(), "%lu %lf", &curlBytes, &curlSeconds), 2) << curlOut;
    EXPECT_EQ(outcome.bytes, curlBytes);
    const double curlMs = curlSeconds * 1000.0;
    // Both are paced by the peer; allow for scheduling noise (and sanitizers).
    EXPECT_NEAR(static_cast<double>(outcome.durationMs), curlMs, 150.0 + 0.5 * curlMs)
        << "meter " << outcome.durationMs << " ms, curl " << curlMs << " ms";

    meter.run();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(outcome.calls, 1) << "a second run must do nothing";
    meter.cancel(); // after the end: nothing
}

TEST_F(BandwidthMeterTest, CancelEndsTheDownloadAsATimeOut) {
    const std::string url = s_peer->Url("/file/100000000?rate=2000000"); // 50 s if left alone
    Outcome outcome;
    BandwidthMeter meter(url.c_str(), outcome.Callback());
    meter.cancel(); // before run: nothing
    meter.run();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const auto t0 = std::chrono::steady_clock::now();
    meter.cancel();
    ASSERT_TRUE(outcome.Wait(5000)) << "cancel did not end the download";
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(waited, 3000);
    EXPECT_TRUE(outcome.error);
    EXPECT_GT(outcome.bytes, 0u);
    EXPECT_LT(outcome.bytes, 100000000u);
    EXPECT_GE(outcome.durationMs, 300u);
    // The warning follows the callback on the measurement thread.
    for (int i = 0; i < 40 && !log.Contains("Error during bandwidth measurement: "); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_TRUE(log.Contains("Error during bandwidth measurement: Timeout was reached")) << log.Dump();
}

TEST_F(BandwidthMeterTest, FailuresReportErrorWithTheBytesThatArrived) {
    struct Case {
        std::string url;
        const char* logged; // part of the warning line
        unsigned long bytes;
    };
    const Case cases[] = {
        {s_peer->Url("/status/404"), "404", 0},
        {s_peer->Url("/status/500"), "500", 0},
        // Redirects are not followed; the redirect's own body did arrive.
        {s_peer->Url("/status/301"), "HTTP status 301", 11},
        {"http://127.0.0.1:1/file", "Error during bandwidth measurement: ", 0},
        {"file:///etc/hostname", "Error during bandwidth measurement: ", 0},
        {"ftp://127.0.0.1:1/x", "Error during bandwidth measurement: ", 0},
        {"http://no-such-host.invalid/file", "Error during bandwidth measurement: ", 0},
    };
    for (const Case& c : cases) {
        log.Clear();
        Outcome outcome;
        BandwidthMeter meter(c.url.c_str(), outcome.Callback());
        meter.run();
        ASSERT_TRUE(outcome.Wait(20000)) << c.url;
        EXPECT_TRUE(outcome.error) << c.url;
        EXPECT_EQ(outcome.bytes, c.bytes) << c.url;
        for (int i = 0; i < 40 && !log.Contains("Error during bandwidth measurement: "); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        EXPECT_TRUE(log.Contains(c.logged)) << c.url << "\n" << log.Dump();
        for (const auto& line : log.Lines())
            EXPECT_NE(line.back(), '\n') << line;
    }
}

TEST_F(BandwidthMeterTest, CallbackMayDestroyTheMeter) {
    Outcome outcome;
    BandwidthMeter* meter = nullptr;
    std::mutex meterLock;
    auto record = outcome.Callback();
    {
        std::lock_guard<std::mutex> lock(meterLock);
        meter = new BandwidthMeter(s_peer->Url("/file/20000").c_str(), [&](bool e, unsigned long b, unsigned int d) {
            std::lock_guard<std::mutex> guard(meterLock);
            delete meter;
            meter = nullptr;
            record(e, b, d);
        });
        meter->run();
    }
    ASSERT_TRUE(outcome.Wait(15000));
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(outcome.bytes, 20000u);
    std::lock_guard<std::mutex> lock(meterLock);
    EXPECT_EQ(meter, nullptr);
}

// The measurement's connection stays out of programs started meanwhile.
TEST_F(BandwidthMeterTest, ItsConnectionClosesOnExec) {
    HeldConnection peer;
    ASSERT_TRUE(peer.Listening());
    const std::vector<vltest::OpenDescriptor> before = vltest::OpenDescriptors();
    Outcome outcome;
    BandwidthMeter meter(peer.Url("/held").c_str(), outcome.Callback());
    meter.run();
    const bool accepted = peer.Accept(10000);
    size_t clientEnds = 0;
    for (const vltest::OpenDescriptor& d : vltest::DescriptorsOpenedBetween(before, vltest::OpenDescriptors())) {
        if (!peer.IsClientEnd(d))
            continue;
        ++clientEnds;
        EXPECT_TRUE(d.closeOnExec) << d.name << " stays open across exec";
    }
    peer.Release();
    ASSERT_TRUE(outcome.Wait(10000)) << "the measurement did not end on the empty reply";
    ASSERT_TRUE(accepted) << "libcurl never connected";
    EXPECT_EQ(clientEnds, 1u);
    EXPECT_TRUE(outcome.error);
}
