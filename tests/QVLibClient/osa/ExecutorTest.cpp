// vortelune::Executor sequences driven by a hand-moved clock, and the
// platform facts.

#include "osa/Executor.h"
#include "osa/QVPlatform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

using vortelune::Executor;

namespace {

// Records which actions ran, in order, as letters.
struct ExecutorFixture : ::testing::Test {
    std::string ran;
    std::function<void()> Mark(char c) {
        // The action keeps a pointer to the fixture, so it must not run after the fixture is gone.
        // Executors local to a test body meet this.
        return [this, c] { ran.push_back(c); };
    }
};

} // namespace

TEST_F(ExecutorFixture, PauseIsPassedOnlyAfterMoreThanItsLength) {
    Executor ex(0);
    ex.Do(Mark('a'))->Pause(100)->Do(Mark('b'));
    // Update returns the index of the step it stopped at, counted from 0. Here 1 is the pause, and
    // 3, one past the last step, means finished.
    EXPECT_EQ(ex.Update(50), 1u);
    EXPECT_EQ(ran, "a");
    EXPECT_EQ(ex.Update(100), 1u) << "exactly 100 ms is not past the pause";
    EXPECT_EQ(ran, "a");
    EXPECT_EQ(ex.Update(101), 3u);
    EXPECT_EQ(ran, "ab");
    EXPECT_EQ(ex.Update(5000), 3u) << "a finished sequence runs nothing";
    EXPECT_EQ(ran, "ab");
}

TEST_F(ExecutorFixture, RepeatCarriesLeftOverTimeIntoFurtherPasses) {
    Executor ex(0);
    ex.Do(Mark('a'))->Pause(100)->Do(Mark('b'))->Repeat();
    // The first two passes use 100 ms each and the third stops 50 ms into its pause, hence
    // "ababa". At 300 the pause has lasted exactly 100 ms and still holds; at 301 it ends.
    EXPECT_EQ(ex.Update(250), 1u);
    EXPECT_EQ(ran, "ababa");
    EXPECT_EQ(ex.Update(300), 1u) << "50 ms were left of the pause";
    EXPECT_EQ(ran, "ababa");
    EXPECT_EQ(ex.Update(301), 1u);
    EXPECT_EQ(ran, "abababa");
}

TEST_F(ExecutorFixture, LargeElapsedRunsEveryDueStepInOrder) {
    Executor ex(1000);
    ex.Do(Mark('a'))->Pause(250)->Do(Mark('b'))->Pause(250)->Do(Mark('c'))->Pause(0)->Do(Mark('d'));
    EXPECT_EQ(ex.Update(1000 + 10000), 7u);
    EXPECT_EQ(ran, "abcd");
}

TEST_F(ExecutorFixture, ClockWrapGivesTrueElapsedTime) {
    const uint32_t start = 0xFFFFFFF0u;
    Executor ex(start);
    ex.Pause(30)->Do(Mark('x'));
    // start + 20 wraps to 4, yet only 20 of the 30 ms have gone by.
    EXPECT_EQ(ex.Update(start + 20), 0u);
    EXPECT_EQ(ex.Update(0x0000000Fu), 2u) << "0xFFFFFFF0 to 0x0F is 31 ms";
    EXPECT_EQ(ran, "x");
}

TEST_F(ExecutorFixture, RepeatWithoutPauseRunsOnePassPerUpdate) {
    Executor ex(0);
    ex.Do(Mark('a'))->Pause(0)->Do(Mark('b'))->Repeat();
    // Pause(0) uses up no time, so the 10 ms would never run down. The pass has to end at Repeat,
    // or Update would loop for ever.
    EXPECT_EQ(ex.Update(10), 0u);
    EXPECT_EQ(ran, "ab");
    ex.Update(20);
    EXPECT_EQ(ran, "abab");
}

TEST_F(ExecutorFixture, StepsAddedByAnActionRunFromTheNextUpdate) {
    Executor ex(0);
    // The action appends to the sequence that is running it. Update returns 1 although a step now
    // waits at that index.
    ex.Do([&] {
        ran.push_back('a');
        ex.Do(Mark('z'));
    });
    EXPECT_EQ(ex.Update(1), 1u);
    EXPECT_EQ(ran, "a");
    EXPECT_EQ(ex.Update(2), 2u);
    EXPECT_EQ(ran, "az");
}

TEST(Executor, EmptyActionThrows) {
    Executor ex(0);
    // Do accepts the empty function; the exception comes only when Update calls it.
    ex.Do(std::function<void()>());
    EXPECT_THROW(ex.Update(1), std::bad_function_call);
}

TEST(QVPlatform, AnswersForThisBuild) {
    EXPECT_STREQ(QVPlatform::GetPlatformName(), "linux");
    EXPECT_TRUE(QVPlatform::HasMouse());
    EXPECT_FALSE(QVPlatform::HasTouch());
}
