#include "kite/platform/ApplicationLoopServices.h"

namespace kite2d {

// No game-controller layer yet: the controllers' own file replaces this body
// with Controller::pollJoysticks.
void ApplicationLoopServices::pollJoysticks() {}

} // namespace kite2d
