/*
 * Tells which form number a controller's device name gets, and what a form number is called. Each
 * question goes first to a replaceable function kept in a static slot; while that slot is empty,
 * the built-in tables answer. The setters and the queries share the slots without a lock, so a
 * replacement takes effect from the next query.
 */
#include "kite/platform/ControllerType.h"

namespace kite2d {

namespace {

// Built on first use, so a setter called during another file's static initialisation still finds a
// constructed slot.
ControllerTypeClassifier& classifier() {
    static ControllerTypeClassifier installed;
    return installed;
}

ControllerTypeNamer& namer() {
    static ControllerTypeNamer installed;
    return installed;
}

const char* const kRemoteNames[] = {"TestRemote",        "Amazon Fire TV Remote", "SHIELD Remote",
                                    "shield-ask-remote", "virtual-search",        "Hi keyboard"};
static_assert(sizeof kRemoteNames / sizeof kRemoteNames[0] == 6, "six known remote and keyboard names");

const char* const kFormNames[] = {"INPUT_FORM_NONE",    "INPUT_FORM_TOUCH",     "INPUT_FORM_KEYBOARD",
                                  "INPUT_FORM_GAMEPAD", "INPUT_FORM_TV_REMOTE", "INPUT_FORM_MOUSE",
                                  "INPUT_FORM_PEN",     "NUM_INPUT_FORMS",      "INPUT_FORM_UNKNOWN"};
// The form number is the index, so the order matters too, which this count of 8 + 1 = 9 cannot
// check.
static_assert(sizeof kFormNames / sizeof kFormNames[0] == kControllerFormUnknown + 1, "one name per form");

} // namespace

void setControllerTypeClassifier(ControllerTypeClassifier replacement) { classifier() = std::move(replacement); }

void setControllerTypeNamer(ControllerTypeNamer replacement) { namer() = std::move(replacement); }

int32_t controllerTypeOf(const std::string& deviceName) {
    if (classifier())
        return classifier()(deviceName);
    for (const char* remote : kRemoteNames)
        if (deviceName == remote)
            return kControllerFormTVRemote;
    return kControllerFormGamepad;
}

std::string controllerTypeName(int32_t form) {
    if (namer())
        return namer()(form);
    // Tested before indexing: -1 or 9 would read outside the table.
    if (form < 0 || form > kControllerFormUnknown)
        return kFormNames[kControllerFormUnknown];
    return kFormNames[form];
}

} // namespace kite2d
