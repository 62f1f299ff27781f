#pragma once
// vortelune::Executor: a scripted sequence of actions and pauses driven by the
// owner's millisecond clock (build once, then call Update every frame).
// Belongs to one thread; no locks. Actions run inside Update.

#include <cstdint>
#include <functional>
#include <vector>

namespace vortelune {

class Executor {
public:
    // `startTime` is read from the same clock later passed to Update.
    explicit Executor(unsigned int startTime);

    // Appends an action step; returns this executor for chaining.
    Executor* Do(std::function<void()>&& action);
    // Appends a pause of `ms` milliseconds (0 acts as a step doing nothing).
    Executor* Pause(unsigned int ms);
    // Appends a step that starts the sequence again from its first step.
    void Repeat();

    // Runs every step due by `now` and returns the index of the next step to
    // run (the number of steps once finished). A pause of N ms is passed once
    // more than N ms have elapsed; time left over carries into later steps.
    // A repeated sequence runs at most one pass per call unless a pause of at
    // least 1 ms is passed in it, so a sequence without pauses cannot spin.
    // An empty action throws std::bad_function_call.
    unsigned Update(unsigned int now);

private:
    struct Step {
        std::function<void()> action;
        uint32_t pause = 0;
        uint32_t remaining = 0;
    };

    std::vector<Step> m_steps;
    uint32_t m_lastTime;
    int32_t m_currentStep = 0;
};

} // namespace vortelune
