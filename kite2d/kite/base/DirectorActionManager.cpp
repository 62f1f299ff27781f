/*
 * Fills the action manager seam with ActionManager itself, which derives from the interface.
 */
#include "kite/2d/ActionManager.h"
#include "kite/base/DirectorServices.h"

namespace kite2d {

DirectorActionManager* DirectorServices::newActionManager() { return new ActionManager(); }

} // namespace kite2d
