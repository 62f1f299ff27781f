/*
 * Picks who makes an edit box's platform part: the installed factory, or the built-in one when
 * none is set.
 */
#include "kite/ui/EditBoxImpl.h"

#include <utility>

namespace kite2d {
namespace ui {

namespace {
// A local static is built on the first call, so static initialisers elsewhere can already install
// a factory.
EditBoxImplFactory& factory() {
    static EditBoxImplFactory installed;
    return installed;
}
} // namespace

void setEditBoxImplFactory(EditBoxImplFactory newFactory) { factory() = std::move(newFactory); }

EditBoxImpl* newEditBoxImpl(EditBox* editBox) {
    return factory() ? factory()(editBox) : newPlatformEditBoxImpl(editBox);
}

} // namespace ui
} // namespace kite2d
