// The engine columns of a history row from a real engine client, and the
// scope the queued step reads them in.
#include "app/profiler/ProfilerEngineColumns.h"
#include "app/profiler/ProfilerEngineSource.h"

#include "engine/QVEngineClient.h"
#include "osa/WORMCritSect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace vortelune::profiler;

// All 33 columns start at 77, so a column that is written can be told from one left alone. With a
// null client, columns 17 to 32 must be overwritten with zero, or a reused row would keep old
// engine figures, while columns 0 to 16 keep what the step put there.
TEST(ProfilerEngineColumns, WithoutAClientTheEngineColumnsAreZeroAndTheStepColumnsStay) {
    uint32_t row[33];
    for (uint32_t& v : row)
        v = 77;
    FillEngineColumns(nullptr, row);
    for (int c = 0; c < 33; ++c)
        EXPECT_EQ(row[c], c >= 17 ? 0u : 77u) << "column " << c;
}

TEST(ProfilerEngineColumns, AClientsStatisticsLandInTheirColumns) {
    CQVEngineClient client;
    uint32_t row[33] = {};
    // Preset to 5 so that the zeros expected below prove a write even when a client is given.
    row[25] = row[26] = 5;
    FillEngineColumns(&client, row);
    EXPECT_EQ(row[17], static_cast<uint32_t>(client.GetConnectionType()));
    // Adding 0.5 before floor rounds to the nearest whole number, so 29.5 gives 30; the efficiency
    // in column 20 is cut off after the multiplication by 100 instead.
    EXPECT_EQ(row[18], static_cast<uint32_t>(std::floor(client.DiagGetCodecFPS() + 0.5f)));
    EXPECT_EQ(row[19], client.GetPacketsLost());
    EXPECT_EQ(row[20], static_cast<uint32_t>(client.GetNormalisedVideoEfficiency(STATS_AVERAGE) * 100));
    EXPECT_EQ(row[24], static_cast<uint32_t>(client.GetAvgPingAvg()));
    EXPECT_EQ(row[27], static_cast<uint32_t>(client.DiagGetDisplayFPS(STATS_LAST)));
    EXPECT_EQ(row[25], 0u) << "columns 25 and 26 are not the engine's";
    EXPECT_EQ(row[26], 0u);
}

TEST(ProfilerEngineSource, TheStepReadsTheClientWhileTheNativeReadScopeIsHeld) {
    WORMCritSect native("Native");
    CQVEngineClient engine;
    CQVEngineClient* current = &engine;
    std::atomic<bool> writerIn{false};
    std::thread writer;
    NativeReadScopeEngineSource source(native, [&]() -> CQVEngineClient* {
        // The teardown's write scope, tried while the first step runs.
        if (!writer.joinable() && !writerIn)
            writer = std::thread([&] {
                // Blocks for as long as the source holds its read scope on the same lock.
                WORMCritSectScopeWrite scope(native);
                current = nullptr;
                writerIn = true;
            });
        return current;
    });
    CQVEngineClient* seen = nullptr;
    bool writerWasIn = true;
    source.WithEngineClient([&](CQVEngineClient* client) {
        seen = client;
        // Gives the writer 50 ms to get in, which it would do if the read scope ended before this
        // callback.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        writerWasIn = writerIn.load();
    });
    writer.join();
    EXPECT_EQ(seen, &engine);
    EXPECT_FALSE(writerWasIn) << "the teardown waited for the step";
    EXPECT_TRUE(writerIn.load());

    source.WithEngineClient([&](CQVEngineClient* client) { seen = client; });
    EXPECT_EQ(seen, nullptr) << "after the teardown the step sees no client";
}
