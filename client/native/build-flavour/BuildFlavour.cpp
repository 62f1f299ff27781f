// Compiled twice, into vl_native_release_build and vl_native_developer_build
// (with VL_DEVELOPER_BUILD=1); a program links one of them.
#include "client/native/DeveloperSwitches.h"

namespace VorteluneConnection {

bool IsDeveloperBuild() {
#if defined(VL_DEVELOPER_BUILD) && VL_DEVELOPER_BUILD
    return true;
#else
    return false;
#endif
}

} // namespace VorteluneConnection
