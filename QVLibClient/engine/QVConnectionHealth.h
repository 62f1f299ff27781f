// The connection-health rating of the client engine's idle step, from the
// average ping, the loss since the last diagnostics dump, the transport in
// use and the video efficiency. Pure, any thread.
#pragma once

#include "engine/QVReportingBase.h"

// Ping score 4 (< 50 ms), 3 (< 100), 2 (< 150), else 1 (also for NaN);
// loss score 0 (exactly 0 %), -1 (< 0.01 %), -2 (< 0.1 %), else -3; one
// less over TCP (rtpReceiving false) and one less when the efficiency is
// below 0.7 (NaN takes nothing off). Score < 2 Poor, 2 Acceptable,
// 3 Good, >= 4 Excellent: never None.
tReportingConnectionHealth QVRateConnectionHealth(float pingMs, float lossPercent, bool rtpReceiving,
                                                  float videoEfficiency);
