// The diagnostics text of the engine base: the ping and bandwidth tokens.
#include "engine/QVEngine.h"

#include "engine/QVDiagnosticsFormat.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>

namespace {

// Process-wide peaks in Mbps, raised by the getters and never reset.
std::atomic<float> g_peakBandwidthIn{0.0f};
std::atomic<float> g_peakBandwidthOut{0.0f};

// Bytes per second to megabits (of 2^20 bits) per second.
float ToMbps(uint32_t bytesPerSecond) { return static_cast<float>(bytesPerSecond) * (1.0f / 131072.0f); }

std::string BandwidthText(float mbps) {
    return QVDiagPrintf(64, "%.3f Mbps (%.3f MBps)", static_cast<double>(mbps), static_cast<double>(mbps / 8.0f));
}

// Lock-free maximum. A failed exchange reloads seen with the current peak, so the loop compares
// again and ends once value is stored or another thread has stored one at least as large.
void RaisePeak(std::atomic<float>& peak, float value) {
    float seen = peak.load();
    while (value > seen && !peak.compare_exchange_weak(seen, value)) {}
}

} // namespace

// Unweighted mean of the newest sample of each connection. The early return for an empty list also
// keeps the division below from dividing by zero.
std::string CQVEngine::DiagGetLastPingAvg() {
    CritSectScope scope(&m_connectionsLock);
    if (m_connections.empty())
        return "0";
    float sum = 0.0f;
    for (const tEngineConnectInfo& record : m_connections)
        sum += record.m_pingStatistics.Get(STATS_LAST);
    return QVDiagFormatPing(sum / static_cast<float>(m_connections.size()));
}

std::string CQVEngine::DiagGetAvgPing() {
    if (GetConnectionCount() == 0)
        return "0";
    return QVDiagFormatPing(GetAvgPingAvg());
}

// The search starts at 0, so the result is never negative. The cast drops the fraction before
// comparing: 41.8 counts as 41.
std::string CQVEngine::DiagGetMaxPing() {
    CritSectScope scope(&m_connectionsLock);
    if (m_connections.empty())
        return "0";
    int32_t largest = 0;
    for (const tEngineConnectInfo& record : m_connections) {
        const int32_t m = static_cast<int32_t>(record.m_pingStatistics.Get(STATS_MAX));
        if (m > largest)
            largest = m;
    }
    return QVDiagPrintf(32, "%d", largest);
}

// A connection whose window holds no samples counts as 0, so one fresh connection pulls the result
// to 0: windows with minimums 40 and 25 give 25, and adding an empty one gives 0. The start value,
// 4294967295, lies above every int32_t sample, which is why the comparison runs in 64 bits.
std::string CQVEngine::DiagGetMinPing() {
    CritSectScope scope(&m_connectionsLock);
    if (m_connections.empty())
        return "0";
    int64_t smallest = std::numeric_limits<uint32_t>::max();
    for (const tEngineConnectInfo& record : m_connections) {
        const RollingWindow<int32_t, 8>& window = record.m_pingStatistics;
        const int64_t m = window.GetCount() == 0 ? 0 : static_cast<int64_t>(window.Get(STATS_MIN));
        if (m < smallest)
            smallest = m;
    }
    return QVDiagPrintf(32, "%lld", static_cast<long long>(smallest));
}

// Averages the deviations of the separate connections and does not pool their samples: deviations
// of 2 and 4 print "3.00", however far apart the two mean pings are.
std::string CQVEngine::DiagGetAvgPingStdDev() {
    CritSectScope scope(&m_connectionsLock);
    if (m_connections.empty())
        return "0";
    float sum = 0.0f;
    for (const tEngineConnectInfo& record : m_connections)
        sum += record.m_pingStatistics.Get(STATS_STD_DEV);
    return QVDiagPrintf(32, "%.2f", static_cast<double>(sum / static_cast<float>(m_connections.size())));
}

std::string CQVEngine::DiagGetAvgBandwidthIn() { return BandwidthText(ToMbps(GetAvgBandwidthInBytesPerSecond())); }

std::string CQVEngine::DiagGetAvgBandwidthOut() { return BandwidthText(ToMbps(GetAvgBandwidthOutBytesPerSecond())); }

// The peak is sampled only when this getter runs, so a burst between two calls goes unseen unless
// it still shows in the average. Engines in the same process share the figure.
std::string CQVEngine::DiagGetPeakBandwidthIn() {
    RaisePeak(g_peakBandwidthIn, ToMbps(GetAvgBandwidthInBytesPerSecond()));
    return BandwidthText(g_peakBandwidthIn.load());
}

std::string CQVEngine::DiagGetPeakBandwidthOut() {
    RaisePeak(g_peakBandwidthOut, ToMbps(GetAvgBandwidthOutBytesPerSecond()));
    return BandwidthText(g_peakBandwidthOut.load());
}

// Both directions are converted to float before they are added, so the sum cannot wrap at 32 bits.
// A total of 1048576 bytes per second is 3.515625 units of 2^30 bytes an hour, times 0.05 is about
// 0.176, printed as "0.176 / hr".
std::string CQVEngine::DiagGetAvgBandwidthCost() {
    const float bytes =
        static_cast<float>(GetAvgBandwidthInBytesPerSecond()) + static_cast<float>(GetAvgBandwidthOutBytesPerSecond());
    // An hour of traffic at 0.05 per 2^30 bytes.
    const float cost = bytes * 3600.0f * (1.0f / 1073741824.0f) * 0.05f;
    return QVDiagPrintf(32, "%2.3f / hr", static_cast<double>(cost));
}

std::string CQVEngine::DiagExpandBaseTokens(std::string text) {
    // Each getter is wrapped in a callback, so building the table computes nothing and raises no
    // peak. The row count passed below comes from sizeof, so a new token needs only a new row.
    const tQVDiagToken tokens[] = {
        {"%LASTPING%", [this] { return DiagGetLastPingAvg(); }},
        {"%AVGPING%", [this] { return DiagGetAvgPing(); }},
        {"%MAXPING%", [this] { return DiagGetMaxPing(); }},
        {"%MINPING%", [this] { return DiagGetMinPing(); }},
        {"%STDDEVPING%", [this] { return DiagGetAvgPingStdDev(); }},
        {"%BANDWIDTHIN%", [this] { return DiagGetAvgBandwidthIn(); }},
        {"%BANDWIDTHOUT%", [this] { return DiagGetAvgBandwidthOut(); }},
        {"%BANDWIDTHPEAKIN%", [this] { return DiagGetPeakBandwidthIn(); }},
        {"%BANDWIDTHPEAKOUT%", [this] { return DiagGetPeakBandwidthOut(); }},
        {"%BANDWIDTHCOST%", [this] { return DiagGetAvgBandwidthCost(); }},
    };
    QVDiagExpandTokens(text, tokens, sizeof tokens / sizeof tokens[0]);
    return text;
}

std::string CQVEngine::DiagCreateString(std::string text, bool readable) {
    if (EngineThreadRunsElsewhere()) {
        // Read where the records change; the virtual call runs a derived
        // engine's tokens there too.
        auto out = std::make_shared<std::string>();
        // The closure holds its own copy of text and a share of out, so both stay valid if it runs
        // after this call has returned an empty string.
        if (!RunOnEngineThread([this, out, text, readable] { *out = DiagCreateString(text, readable); }))
            return std::string(); // not run, or still to run: out is not ours to read
        return *out;
    }
    return DiagExpandBaseTokens(std::move(text));
}
