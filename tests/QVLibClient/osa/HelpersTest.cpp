// Wrapping differences, clocks, string helpers, JSON escaping and buffers.
#include "osa/OSAClock.h"
#include "osa/OSACpuTime.h"
#include "osa/OSAMemory.h"
#include "osa/OSARollingDiff.h"
#include "osa/OSAStrings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

// Tests small support functions in groups, from wrapping differences to memory budgets. Pure
// functions are compared with tables or fixed results, while the clock and CPU tests do real
// sleeping or work and can only check bounds. RollingDiff has its own tests and also serves the
// clock test, where it subtracts two timer readings. In the memory tests a QVMemoryBudgetScope
// acts on allocations made by its own thread while it lives, so the place of an allocation
// relative to the scopes decides whether it succeeds.
TEST(RollingDiffTest, SixteenBitFoldsAcrossTheWrap) {
    struct Case {
        uint16_t a, b;
        int32_t want;
    };
    // A difference above 32767 has 65536 taken off, and one below -32767 has it added: 0 - 65535
    // becomes 1. Half the range is the odd case, where 0 to 32768 gives -32768 but 32768 to 0
    // gives +32768. A cast to int16_t would give -32768 for both.
    const Case cases[] = {
        {65535, 0, 1},     {0, 65535, -1},     {10, 20, 10},      {20, 10, -10},
        {0, 32767, 32767}, {0, 32768, -32768}, {32768, 0, 32768}, {100, 100, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RollingDiff(c.a, c.b), c.want) << "RollingDiff(" << c.a << ", " << c.b << ")";
}

TEST(RollingDiffTest, ThirtyTwoBitReadsTheDifferenceAsSigned) {
    struct Case {
        uint32_t a, b;
        int32_t want;
    };
    // 0x10 - 0xFFFFFFF0 is 0x20 in 32-bit arithmetic, which is 32. The other way round it is
    // 0xFFFFFFE0, read as -32.
    const Case cases[] = {
        {0xFFFFFFF0u, 0x10u, 32},
        {5, 3, -2},
        {0x10u, 0xFFFFFFF0u, -32},
        {7, 7, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RollingDiff(c.a, c.b), c.want) << "RollingDiff(" << c.a << ", " << c.b << ")";
}

TEST(ClockTest, ClocksMoveForwardAndSleepZeroReturns) {
    uint32_t a = OSA_ReadMillisecondTimer();
    osa_sleep(0);
    osa_sleep(15);
    uint32_t b = OSA_ReadAccurateMillisecondTimer();
    // The two readings come from different timer functions, so the bounds also require both to
    // count from the same base. The lower limit leaves 1 ms for rounding.
    int32_t d = RollingDiff(a, b);
    EXPECT_GE(d, 14) << "15 ms sleep measured as " << d << " ms";
    EXPECT_LT(d, 5000);
    // Microseconds are cut to whole milliseconds: 2 * 1000 + 345 = 2345. In the wrap case
    // 4294968000 - 4294967296 leaves 704.
    EXPECT_EQ(toAccurateOsaMillisecs(2, 345678), 2345u);
    EXPECT_EQ(toAccurateOsaMillisecs(4294968, 0), static_cast<uint32_t>(4294968000ull)) << "32-bit wrap";
    // A type declared only here is accepted, so the one-argument form depends on the two getters
    // and not on a particular time class. 999999 microseconds count as 999 ms, not rounded up to a
    // second.
    struct FakeRtpTime {
        uint32_t GetSeconds() const { return 3; }
        uint32_t GetMicroSeconds() const { return 999999; }
    };
    EXPECT_EQ(toAccurateOsaMillisecs(FakeRtpTime{}), 3999u);
}

TEST(CpuTimeTest, ReadsThisProcessStatRecord) {
    // Burn at least 50 ms of CPU (the record counts 10 ms ticks), bounded.
    const std::clock_t start = std::clock();
    // volatile keeps the compiler from removing the loop, which would leave no CPU time to
    // measure. The cap on spin ends the loop even if clock() does not advance.
    volatile unsigned long spin = 0;
    while (std::clock() - start < CLOCKS_PER_SEC / 20 && spin < 4000000000ul)
        for (int i = 0; i < 10000; ++i)
            spin = spin + 1;
    EXPECT_GT(OSA_ReadTotalCPUTime(), 0u) << "no CPU time after a busy loop";
}

TEST(StringsTest, WideAndNarrowRoundTrip) {
    std::string all;
    // The text includes a zero byte at the front, so both conversions must go by length and not
    // stop at a terminator.
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    EXPECT_EQ(toString(toWstring(all)), all);
    EXPECT_EQ(toWstring("\xC3\xA9")[0], static_cast<wchar_t>(0xC3)) << "bytes are widened unsigned";
    // One character above 0xFF empties the whole result; the convertible "ab" is not kept.
    EXPECT_EQ(toString(std::wstring(L"ab") + static_cast<wchar_t>(0x100)), "");
}

TEST(StringsTest, PrefixContainsAndLower) {
    EXPECT_TRUE(StringBeginsWith("vortelune://startGame", "vortelune://"));
    EXPECT_TRUE(StringBeginsWith("abc", ""));
    EXPECT_FALSE(StringBeginsWith("ab", "abc")) << "prefix longer than the text";
    EXPECT_TRUE(WstringBeginsWith(L"abc", L"ab"));
    EXPECT_FALSE(WstringBeginsWith(L"a", L"ab"));
    EXPECT_TRUE(StringContains("abc", ""));
    EXPECT_TRUE(StringContains("abc", "bc"));
    EXPECT_FALSE(StringContains("abc", "cb"));
    EXPECT_TRUE(WstringContains(L"abc", L""));
    EXPECT_EQ(ToLower("AbZ-\xC4"), "abz-\xC4") << "only A-Z change";
}

TEST(StringsTest, EncodeJSONEscapesWithLongFormsOnly) {
    struct Case {
        std::string in, want;
    };
    const Case cases[] = {
        {"a\"\\\n", "a\\u0022\\u005c\\u000a"},
        {"", ""},
        {"\x01\x1f\x7f", "\\u0001\\u001f\x7f"},
        {"caf\xC3\xA9", "caf\xC3\xA9"}, // UTF-8 passes unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(encodeJSON(c.in), c.want) << "encodeJSON(\"" << c.in << "\")";

    std::wstring w = L"x";
    w.push_back(static_cast<wchar_t>(0x263A));
    // wchar_t has 32 bits on Linux, so one element holds this character. 0x1F600 - 0x10000 is
    // 0xF600; its upper ten bits, 0x3D, give d83d and its lower ten, 0x200, give de00.
    w.push_back(static_cast<wchar_t>(0x1F600));
    EXPECT_EQ(toString(encodeJSON(w)), "x\\u263a\\ud83d\\ude00") << "above U+FFFF: surrogate pair";
    EXPECT_TRUE(testOsaConvert());
}

TEST(MemoryTest, ZeroingFollowsZeroSize) {
    // Pairs each allocator with its own release function. The last argument of alloc points to the
    // number of bytes to zero, and null means the whole block.
    struct Case {
        void* (*alloc)(uint64_t, bool, const uint64_t*);
        void (*release)(void*);
    };
    const Case kinds[] = {{QVVideoMemoryAlloc, QVVideoMemoryFree},
                          {QVAudioMemoryAlloc, QVAudioMemoryFree},
                          {QVLargeMemoryAlloc, QVLargeMemoryFree}};
    for (const Case& k : kinds) {
        auto* all = static_cast<unsigned char*>(k.alloc(100, true, nullptr));
        ASSERT_NE(all, nullptr);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(all[i], 0) << "byte " << i << " not zeroed";
        k.release(all);

        uint64_t ten = 10;
        auto* part = static_cast<unsigned char*>(k.alloc(100, true, &ten));
        ASSERT_NE(part, nullptr);
        // Only the prefix is checked, because nothing is promised about the other 90 bytes.
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(part[i], 0) << "byte " << i << " of the zeroed prefix";
        k.release(part);

        uint64_t tooMany = 1000; // larger than the block: clamped, no overrun
        auto* clamp = static_cast<unsigned char*>(k.alloc(16, true, &tooMany));
        ASSERT_NE(clamp, nullptr);
        EXPECT_EQ(clamp[15], 0);
        k.release(clamp);
        // Releasing null must be harmless for all three kinds.
        k.release(nullptr);
    }
}

TEST(MemoryTest, ABudgetRefusesWhatWouldPassItsLimitWithoutAllocating) {
    void* (*const allocs[])(uint64_t, bool, const uint64_t*) = {QVVideoMemoryAlloc, QVAudioMemoryAlloc,
                                                                QVLargeMemoryAlloc};
    std::vector<void*> blocks;
    {
        // The three kinds share one budget, and 3 * 1000 bytes fill it exactly. Reaching the limit
        // is allowed; Exceeded turns true only once a request has been refused.
        QVMemoryBudgetScope budget(3000);
        for (auto alloc : allocs)
            blocks.push_back(alloc(1000, true, nullptr));
        for (void* b : blocks)
            EXPECT_NE(b, nullptr);
        EXPECT_EQ(budget.Charged(), 3000u);
        EXPECT_FALSE(budget.Exceeded());
        // Far more than this machine has: refused before malloc or the zero fill runs.
        EXPECT_EQ(QVVideoMemoryAlloc(UINT64_C(1) << 45, true, nullptr), nullptr);
        EXPECT_EQ(QVAudioMemoryAlloc(1, false, nullptr), nullptr) << "one byte past the limit";
        EXPECT_TRUE(budget.Exceeded());
        EXPECT_EQ(budget.Charged(), 3000u) << "refused blocks are not charged";
        {
            // The outer budget is already full, so these 10 bytes succeed only because the inner
            // scope replaces it instead of adding to it.
            QVMemoryBudgetScope inner(10);
            void* small = QVVideoMemoryAlloc(10, false, nullptr);
            EXPECT_NE(small, nullptr) << "the inner scope stands in for the outer";
            EXPECT_EQ(QVVideoMemoryAlloc(1, false, nullptr), nullptr);
            QVVideoMemoryFree(small);
        }
        EXPECT_EQ(budget.Charged(), 3000u) << "the inner scope's bytes are its own";
    }
    // This is 1048576 bytes, far above the old limit, and it succeeds because the scope has ended.
    void* unlimited = QVVideoMemoryAlloc(1 << 20, true, nullptr);
    EXPECT_NE(unlimited, nullptr) << "no scope: no limit";
    QVVideoMemoryFree(unlimited);
    // The blocks outlive the budget they were charged to. Their order follows allocs, so each goes
    // back through the release function of its kind.
    QVVideoMemoryFree(blocks[0]);
    QVAudioMemoryFree(blocks[1]);
    QVLargeMemoryFree(blocks[2]);

    // The budget belongs to the thread that made it.
    QVMemoryBudgetScope none(0);
    void* other = nullptr;
    // The join comes before other is read, so the two threads never touch it at the same time. The
    // zero limit still refuses a single byte on this thread afterwards.
    std::thread([&] { other = QVVideoMemoryAlloc(100, false, nullptr); }).join();
    EXPECT_NE(other, nullptr);
    QVVideoMemoryFree(other);
    EXPECT_EQ(QVVideoMemoryAlloc(1, false, nullptr), nullptr);
}

} // namespace
