/*
 * Forwards the main loop's controller poll to the static pass over the listed gamepads.
 */
#include "kite/platform/ApplicationLoopServices.h"
#include "kite/platform/Controller.h"

namespace kite2d {

void ApplicationLoopServices::pollJoysticks() { Controller::pollJoysticks(); }

} // namespace kite2d
