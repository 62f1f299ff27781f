#include "osa/QVPlatform.h"

namespace {

struct PlatformCapabilities {
    bool mouse;
    bool touch;
};

// Filled on first use; a function-local static is initialised thread-safely.
const PlatformCapabilities& Capabilities() {
    static const PlatformCapabilities caps{true, false};
    return caps;
}

} // namespace

const char* QVPlatform::GetPlatformName() { return "linux"; }

bool QVPlatform::HasMouse() { return Capabilities().mouse; }

bool QVPlatform::HasTouch() { return Capabilities().touch; }
