#include "kite/platform/DefaultViewport.h"

namespace kite2d {

namespace {
DefaultViewport g_defaultViewport;
} // namespace

void setDefaultViewport(const DefaultViewport& viewport) { g_defaultViewport = viewport; }

DefaultViewport getDefaultViewport() { return g_defaultViewport; }

} // namespace kite2d
