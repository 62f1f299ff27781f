#include "osa/Executor.h"

namespace vortelune {

Executor::Executor(unsigned int startTime) : m_lastTime(startTime) {}

Executor* Executor::Do(std::function<void()>&& action) {
    Step step;
    step.action = std::move(action);
    m_steps.push_back(std::move(step));
    return this;
}

Executor* Executor::Pause(unsigned int ms) {
    Step step;
    step.action = [] {};
    step.pause = ms;
    step.remaining = ms;
    m_steps.push_back(std::move(step));
    return this;
}

void Executor::Repeat() {
    Do([this] { m_currentStep = -1; });
}

unsigned Executor::Update(unsigned int now) {
    uint32_t elapsed = static_cast<uint32_t>(now) - m_lastTime;
    m_lastTime = now;

    // Steps appended by actions during this call run from the next call on.
    const int32_t count = static_cast<int32_t>(m_steps.size());
    bool waitedThisPass = false;
    while (m_currentStep >= 0 && m_currentStep < count) {
        Step& step = m_steps[static_cast<size_t>(m_currentStep)];
        if (step.pause > 0) {
            if (elapsed <= step.remaining) {
                step.remaining -= elapsed;
                return static_cast<unsigned>(m_currentStep);
            }
            elapsed -= step.remaining;
            step.remaining = step.pause;
            waitedThisPass = true;
            ++m_currentStep;
            continue;
        }
        const int32_t before = m_currentStep;
        // Copy: the action may append steps and so move the vector.
        std::function<void()> action = step.action;
        action();
        ++m_currentStep;
        if (m_currentStep <= before) {
            // The sequence started over. Without a pause in the pass just run
            // it would loop here for ever: leave the next pass to the next call.
            if (!waitedThisPass)
                break;
            waitedThisPass = false;
        }
    }
    return static_cast<unsigned>(m_currentStep);
}

} // namespace vortelune
