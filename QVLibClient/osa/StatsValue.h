#pragma once
// Selector of one value of a statistics window (RollingWindow, FPSStats).

#include <cstdint>

enum STATS_VALUE : int32_t {
    STATS_MIN_EVER = 0, // smallest sample since the last reset
    STATS_MAX_EVER = 1, // largest sample since the last reset
    STATS_LAST = 2, // the last sample
    STATS_AVERAGE = 3, // mean of the samples now in the window
    STATS_STD_DEV = 4, // population standard deviation of the samples now in the window
    STATS_MIN = 5, // smallest sample now in the window
    STATS_MAX = 6, // largest sample now in the window
};
