/*
 * Keeps one process-wide factory through which widget code obtains layout components without
 * depending on their class.
 */
#include "kite/ui/LayoutSeams.h"

#include "kite/2d/Component.h"

#include <utility>

namespace kite2d {
namespace ui {

const char* const LAYOUT_COMPONENT_NAME = "__ui_layout";

namespace {
// Built on first use, so installs during static initialisation find it ready.
LayoutComponentFactory& factory() {
    static LayoutComponentFactory installed;
    return installed;
}
} // namespace

void setLayoutComponentFactory(LayoutComponentFactory made) { factory() = std::move(made); }

Component* newLayoutComponent() { return factory() ? factory()() : nullptr; }

} // namespace ui
} // namespace kite2d
