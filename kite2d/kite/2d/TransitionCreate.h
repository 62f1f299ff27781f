#pragma once
// The last step of the transitions' create(): initialise, autorelease, or
// destroy and answer null. Internal to the transition classes.

#include <utility>

namespace kite2d {

template <class T, class... Args> T* initTransitionOrNull(T* transition, Args&&... args) {
    if (transition == nullptr)
        return nullptr;
    if (!transition->initWithDuration(std::forward<Args>(args)...)) {
        transition->release();
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

} // namespace kite2d
