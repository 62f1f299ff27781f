/*
 * Turns the engine client's statistics into whole numbers for one stretch of a history row.
 * FillEngineColumns clears the stretch first and then, given a client, queries it; floating-point
 * results go through Column, which keeps their conversion to unsigned defined.
 */
#include "app/profiler/ProfilerEngineColumns.h"

#include "engine/QVEngineClient.h"

#include <cmath>

namespace vortelune::profiler {

namespace {

// Truncates a statistic into a column; a float cast to unsigned is
// undefined when it is negative or out of range.
uint32_t Column(double v) {
    // Positive infinity also ends up as 0 here, not as the maximum that large finite values get.
    if (!std::isfinite(v) || v <= 0)
        return 0;
    if (v >= 4294967295.0)
        return 0xffffffffu;
    return static_cast<uint32_t>(v);
}

} // namespace

void FillEngineColumns(CQVEngineClient* client, uint32_t* row) {
    // Columns 25 and 26 get no value below, so this loop is what leaves them 0.
    for (int c = 17; c <= 32; ++c)
        row[c] = 0;
    if (client == nullptr)
        return;
    row[17] = static_cast<uint32_t>(client->GetConnectionType());
    // Adding 0.5 makes the truncation round: 59.6 is stored as 60, while the display rates below
    // would store 59.
    row[18] = Column(static_cast<double>(client->DiagGetCodecFPS()) + 0.5);
    row[19] = client->GetPacketsLost();
    row[20] = Column(static_cast<double>(client->GetNormalisedVideoEfficiency(STATS_AVERAGE)) * 100);
    row[21] = Column(static_cast<double>(client->GetNormalisedVideoEfficiency(STATS_MIN)) * 100);
    row[22] = Column(static_cast<double>(client->GetNormalisedVideoEfficiency(STATS_MAX)) * 100);
    row[23] = Column(client->DiagGetBurstinessAsFloat(STATS_LAST));
    row[24] = Column(client->GetAvgPingAvg());
    row[27] = Column(client->DiagGetDisplayFPS(STATS_LAST));
    row[28] = Column(client->DiagGetDisplayFPS(STATS_MIN));
    row[29] = Column(client->DiagGetDisplayFPS(STATS_MAX));
    row[30] = Column(client->DiagGetInputLagStatAsFloat(STATS_LAST));
    row[31] = Column(client->DiagGetVideoLagStatAsFloat(STATS_LAST));
    const int sinceInput = client->DiagGetMsSinceLastInputAsInt();
    row[32] = sinceInput > 0 ? static_cast<uint32_t>(sinceInput) : 0;
}

} // namespace vortelune::profiler
