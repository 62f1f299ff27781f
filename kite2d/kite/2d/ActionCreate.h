#pragma once
// The last step of every action's create(): the new object is allocated with
// new (std::nothrow) (null when out of memory) and initialised by the caller;
// an initialised object is autoreleased and handed back, one whose
// initialisation failed is destroyed and null is answered. Internal to the
// action classes.

namespace kite2d {

template <class T> T* autoreleasedOrNull(T* action, bool initialised) {
    if (action == nullptr)
        return nullptr;
    if (!initialised) {
        action->release(); // the only reference: destroys it
        return nullptr;
    }
    action->autorelease();
    return action;
}

} // namespace kite2d
