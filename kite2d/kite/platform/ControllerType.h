#pragma once
// What kind of input device a controller is, in the native client's
// INPUT_FORM numbers (QVLibClient/engine/QVInputBase.h): 0 none, 1 touch,
// 2 keyboard, 3 gamepad, 4 TV remote, 5 mouse, 6 pen, 7 the count, 8
// unknown. The engine does not depend on the client, so both the choice and
// the names come through this seam; the built-in answers are the client's
// (a TV remote for six known remote and keyboard names, else a gamepad).
// The client installs its own at start:
//
//   kite2d::setControllerTypeClassifier(
//       [](const std::string& name) { return static_cast<int32_t>(GetControllerType(name)); });
//   kite2d::setControllerTypeNamer(
//       [](int32_t form) { return std::string(toString(static_cast<INPUT_FORM>(form))); });
//
// Kite (main) thread only.

#include <cstdint>
#include <functional>
#include <string>

namespace kite2d {

constexpr int32_t kControllerFormGamepad = 3;
constexpr int32_t kControllerFormTVRemote = 4;
// A controller's type before it is detected.
constexpr int32_t kControllerFormUnknown = 8;

using ControllerTypeClassifier = std::function<int32_t(const std::string& deviceName)>;
using ControllerTypeNamer = std::function<std::string(int32_t form)>;

// Replace the built-in answers (an empty function restores them).
void setControllerTypeClassifier(ControllerTypeClassifier classifier);
void setControllerTypeNamer(ControllerTypeNamer namer);

// 4 for "TestRemote", "Amazon Fire TV Remote", "SHIELD Remote",
// "shield-ask-remote", "virtual-search" and "Hi keyboard" (exact names),
// else 3; or the installed classifier's answer.
int32_t controllerTypeOf(const std::string& deviceName);
// "INPUT_FORM_NONE" .. "INPUT_FORM_PEN", "NUM_INPUT_FORMS",
// "INPUT_FORM_UNKNOWN" (also for any other value); or the installed namer's.
std::string controllerTypeName(int32_t form);

} // namespace kite2d
