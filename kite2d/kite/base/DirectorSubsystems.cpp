#include "kite/base/DirectorServices.h"

namespace kite2d {

// No-ops: each subsystem adds its call to an override here when it lands.
DirectorSubsystems& DirectorServices::subsystems() {
    static DirectorSubsystems none;
    return none;
}

} // namespace kite2d
