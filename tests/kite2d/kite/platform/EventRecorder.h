#pragma once
// Records what the view delivers, through the engine's real event dispatcher
// and text-input dispatcher, as one line per event:
//   "key+124" / "key-124"              press / release of an engine key code
//   "down b0 (150,300)", "up b0 ...", "move b-1 (x,y)", "scroll (0,-1) (x,y)"
//   "began 0@(150,100)", "moved ...", "ended ...", "cancelled ..."
//   "custom glview_window_resized"
//   "text é", "backspace", "control 26"
// Needs a Director whose dispatcher is enabled (a view attached). Kite
// thread only.

#include "kite/base/IMEDelegate.h"

#include <string>
#include <vector>

namespace kite2d {
class EventListener;
}

namespace windowtest {

class EventRecorder : public kite2d::IMEDelegate {
public:
    // Files keyboard, mouse, all-at-once touch and the window's custom
    // listeners (fixed priority 1), and attaches itself to the text input.
    EventRecorder();
    ~EventRecorder() override;

    // Lines starting with `prefix`, in order.
    std::vector<std::string> lines(const std::string& prefix = "") const;
    size_t count(const std::string& prefix) const { return lines(prefix).size(); }
    void clear() { _lines.clear(); }
    std::string dump() const;

    // The touches the last touch event carried, retained by the recorder
    // when keepTouches is set (released in the destructor).
    bool keepTouches = false;

protected:
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    void insertText(const char* text, std::size_t len) override;
    void deleteBackward() override;
    void controlKey(kite2d::IMEKeyCode keyCode) override;

private:
    std::vector<std::string> _lines;
    std::vector<kite2d::EventListener*> _listeners;
    std::vector<kite2d::Ref*> _kept;
};

} // namespace windowtest
