#include "kite/ui/EditBoxImpl.h"

namespace kite2d {
namespace ui {

// The desktop's text fields come with the GTK layer; until then a box keeps
// no settings.
EditBoxImpl* newPlatformEditBoxImpl(EditBox*) { return nullptr; }

} // namespace ui
} // namespace kite2d
