#include "engine/QVConnectionHealth.h"

tReportingConnectionHealth QVRateConnectionHealth(float pingMs, float lossPercent, bool rtpReceiving,
                                                  float videoEfficiency) {
    // Written as "less than" tests so a NaN ping falls through to 1.
    int score = pingMs < 50.0f ? 4 : pingMs < 100.0f ? 3 : pingMs < 150.0f ? 2 : 1;
    // Percentages: 0.01 is one packet in ten thousand, 0.1 one in a thousand.
    if (lossPercent == 0.0f)
        score += 0;
    else if (lossPercent < 0.01f)
        score -= 1;
    else if (lossPercent < 0.1f)
        score -= 2;
    else
        score -= 3;
    if (!rtpReceiving)
        score -= 1;
    if (videoEfficiency < 0.7f)
        score -= 1;
    if (score < 2)
        return REPORTING_HEALTH_POOR;
    if (score == 2)
        return REPORTING_HEALTH_ACCEPTABLE;
    if (score == 3)
        return REPORTING_HEALTH_GOOD;
    return REPORTING_HEALTH_EXCELLENT;
}
