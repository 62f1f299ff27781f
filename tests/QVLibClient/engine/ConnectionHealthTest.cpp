// The connection-health rating from injected statistics.
#include "engine/QVConnectionHealth.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each row fits one sum: ping gives 4 below 50 ms, 3 below 100, 2 below 150 and otherwise 1. Loss,
// in percent, takes off 1 when above zero, 2 from 0.01 and 3 from 0.1; TCP and an efficiency below
// 0.7 take off 1 each. The result is held at 1 or more: 150 ms, 0.2 % loss, TCP and 0.5 give 1 - 3
// - 1 - 1 = -4, rated 1.
TEST(ConnectionHealthRating, FollowsPingLossTransportAndEfficiency) {
    // Ordered comparisons with NaN are false, so a NaN ping passes no "below" limit and a NaN
    // efficiency is not below 0.7.
    const float nan = std::nanf("");
    struct Case {
        float ping;
        float loss;
        bool rtp;
        float efficiency;
        int rating;
        const char* why;
    } cases[] = {
        {49.9f, 0.0f, true, 0.9f, 4, "fast, clean, RTP"},
        {49.9f, 0.0f, false, 0.9f, 3, "the same over TCP"},
        {49.9f, 0.05f, true, 0.9f, 2, "0.05 % loss over RTP"},
        {150.0f, 0.2f, false, 0.5f, 1, "score -4 is still Poor"},
        {50.0f, 0.0f, true, 0.9f, 3, "50 ms is no longer below 50"},
        {99.9f, 0.0f, true, 0.9f, 3, "below 100"},
        {100.0f, 0.0f, true, 0.9f, 2, "100 ms"},
        {149.9f, 0.0f, true, 0.9f, 2, "below 150"},
        {400.0f, 0.0f, true, 0.9f, 1, "slow"},
        {10.0f, 0.009f, true, 0.9f, 3, "under one in ten thousand"},
        {10.0f, 0.01f, true, 0.9f, 2, "one in ten thousand"},
        {10.0f, 0.1f, true, 0.9f, 1, "one in a thousand"},
        {10.0f, 0.0f, true, 0.69f, 3, "efficiency below 0.7"},
        {10.0f, 0.0f, true, 0.7f, 4, "efficiency 0.7 takes nothing"},
        {10.0f, 0.0f, false, 0.0f, 2, "TCP and no efficiency"},
        {nan, 0.0f, true, 0.9f, 1, "NaN ping scores 1"},
        {10.0f, 0.0f, true, nan, 4, "NaN efficiency takes nothing off"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QVRateConnectionHealth(c.ping, c.loss, c.rtp, c.efficiency), c.rating)
            << c.why << ": ping " << c.ping << " loss " << c.loss << " rtp " << c.rtp << " efficiency " << c.efficiency;
    }
}

} // namespace
