#include "kite/base/DirectorServices.h"

namespace kite2d {

namespace {
DirectorServices g_builtInServices;
DirectorServices* g_services = nullptr;
} // namespace

void setDirectorServices(DirectorServices* services) { g_services = services; }

DirectorServices& directorServices() { return g_services != nullptr ? *g_services : g_builtInServices; }

// Each factory below stands in its seam's own file so a subsystem that fills
// the seam edits only that file.

} // namespace kite2d
