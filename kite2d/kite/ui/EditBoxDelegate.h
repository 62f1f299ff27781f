#pragma once
// What an edit box tells its owner about typing. Every call arrives on the
// kite thread, while the edit box is held (retained), so a delegate may
// remove or release the box from inside any of them.

#include <string>

namespace kite2d {
namespace ui {

class EditBox;

class EditBoxDelegate {
public:
    // How typing ended: by a focus change the field did not make (a click
    // elsewhere, the box leaving the scene), Tab, Shift-Tab or Return.
    enum class EditBoxEndAction { UNKNOWN = 0, TAB_TO_NEXT = 1, TAB_TO_PREVIOUS = 2, RETURN = 3 };

    virtual ~EditBoxDelegate() = default;

    virtual void editBoxEditingDidBegin(EditBox* /*editBox*/) {}
    // Kept for owners that implement it; the edit box reports the end through
    // editBoxEditingDidEndWithAction and editBoxReturn instead.
    virtual void editBoxEditingDidEnd(EditBox* /*editBox*/) {}
    // The whole text after each change (UTF-8).
    virtual void editBoxTextChanged(EditBox* /*editBox*/, const std::string& /*text*/) {}
    // After every end of typing, whatever ended it.
    virtual void editBoxReturn(EditBox* editBox) = 0;
    // Before editBoxReturn.
    virtual void editBoxEditingDidEndWithAction(EditBox* /*editBox*/, EditBoxEndAction /*action*/) {}
};

} // namespace ui
} // namespace kite2d
