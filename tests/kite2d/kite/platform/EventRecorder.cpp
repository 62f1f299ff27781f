/*
 * Turns input, touch, window and text events into short text lines that a test can compare. The
 * constructor registers its listeners with the Director's dispatcher and attaches to the text
 * input; from then on callbacks append to one shared list in the order in which they arrive. The
 * query methods only read that list. The lambdas hold a bare pointer to the recorder, so the
 * destructor has to undo both registrations before the object goes.
 */
#include "EventRecorder.h"

#include "kite/base/Director.h"
#include "kite/base/EventCustom.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/EventListenerCustom.h"
#include "kite/base/EventListenerKeyboard.h"
#include "kite/base/EventListenerMouse.h"
#include "kite/base/EventListenerTouch.h"
#include "kite/base/EventMouse.h"
#include "kite/base/IMEDispatcher.h"
#include "kite/base/Touch.h"
#include "kite/platform/GLFWViewImpl.h"

#include <cstdio>

using namespace kite2d;

namespace windowtest {

namespace {
std::string point(float x, float y) {
    // %g drops trailing zeros and keeps six significant digits, so 150.0f is written as 150 and
    // expected lines stay short.
    char text[64];
    snprintf(text, sizeof text, "(%g,%g)", x, y);
    return text;
}
} // namespace

EventRecorder::EventRecorder() {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();

    EventListenerKeyboard* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](EventKeyboard::KeyCode code, Event*) {
        _lines.push_back("key+" + std::to_string(static_cast<int>(code)));
    };
    keys->onKeyReleased = [this](EventKeyboard::KeyCode code, Event*) {
        _lines.push_back("key-" + std::to_string(static_cast<int>(code)));
    };
    _listeners.push_back(keys);

    EventListenerMouse* mouse = EventListenerMouse::create();
    // The handlers below each take a copy of this lambda, so it may go out of scope when the
    // constructor returns; only the recorder it points to must live on.
    auto button = [this](const char* kind, EventMouse* e) {
        _lines.push_back(std::string(kind) + " b" + std::to_string(e->getMouseButton()) + " " +
                         point(e->getCursorX(), e->getCursorY()));
    };
    mouse->onMouseDown = [button](EventMouse* e) { button("down", e); };
    mouse->onMouseUp = [button](EventMouse* e) { button("up", e); };
    mouse->onMouseMove = [button](EventMouse* e) { button("move", e); };
    mouse->onMouseScroll = [this](EventMouse* e) {
        _lines.push_back("scroll " + point(e->getScrollX(), e->getScrollY()) + " " +
                         point(e->getCursorX(), e->getCursorY()));
    };
    _listeners.push_back(mouse);

    EventListenerTouchAllAtOnce* touches = EventListenerTouchAllAtOnce::create();
    // One event makes one line however many touches it carries, for example "moved 0@(10,20)
    // 1@(30,40)".
    auto phase = [this](const char* kind, const std::vector<Touch*>& all) {
        std::string line = kind;
        for (Touch* touch : all) {
            const Vec2 at = touch->getLocationInView();
            line += " " + std::to_string(touch->getId()) + "@" + point(at.x, at.y);
            // Force is appended only when either value is non-zero, as in "0@(10,20)f(0.5,1)", so
            // touches without pressure keep the plain form.
            if (touch->getCurrentForce() != 0.0f || touch->getMaxForce() != 0.0f)
                line += "f" + point(touch->getCurrentForce(), touch->getMaxForce());
            // The flag is read at each event, so a test can switch it on after construction. Each
            // stored pointer has its own retain, so a touch that is kept twice is also released
            // twice.
            if (keepTouches) {
                touch->retain();
                _kept.push_back(touch);
            }
        }
        _lines.push_back(line);
    };
    touches->onTouchesBegan = [phase](const std::vector<Touch*>& all, Event*) { phase("began", all); };
    touches->onTouchesMoved = [phase](const std::vector<Touch*>& all, Event*) { phase("moved", all); };
    touches->onTouchesEnded = [phase](const std::vector<Touch*>& all, Event*) { phase("ended", all); };
    touches->onTouchesCancelled = [phase](const std::vector<Touch*>& all, Event*) { phase("cancelled", all); };
    _listeners.push_back(touches);

    for (const char* name : {GLFWViewImpl::EVENT_WINDOW_RESIZED, GLFWViewImpl::EVENT_WINDOW_FOCUSED,
                             GLFWViewImpl::EVENT_WINDOW_UNFOCUSED}) {
        _listeners.push_back(EventListenerCustom::create(
            name, [this, name](EventCustom*) { _lines.push_back(std::string("custom ") + name); }));
    }

    // The recorder's own reference keeps the pointers in _listeners valid until the destructor,
    // whatever the dispatcher does with its side.
    for (EventListener* listener : _listeners) {
        listener->retain();
        dispatcher->addEventListenerWithFixedPriority(listener, 1);
    }
    attachWithIME();
}

// Works after the Director has gone as well: there is no dispatcher to remove the listeners from
// then, but the recorder's references are still given back. Removal comes before release, while
// the pointer is certain to be valid.
EventRecorder::~EventRecorder() {
    detachWithIME();
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director != nullptr ? director->getEventDispatcher() : nullptr;
    for (EventListener* listener : _listeners) {
        if (dispatcher != nullptr)
            dispatcher->removeEventListener(listener);
        listener->release();
    }
    for (Ref* kept : _kept)
        kept->release();
}

// The length decides, not a terminator, so a NUL inside the text is recorded too.
void EventRecorder::insertText(const char* text, std::size_t len) {
    _lines.push_back("text " + std::string(text, len));
}

void EventRecorder::deleteBackward() { _lines.push_back("backspace"); }

void EventRecorder::controlKey(IMEKeyCode keyCode) {
    _lines.push_back("control " + std::to_string(static_cast<int>(keyCode)));
}

std::vector<std::string> EventRecorder::lines(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& line : _lines) {
        // An empty prefix matches every line, and a line shorter than the prefix never matches.
        // The match is on characters, not whole words: "key+12" also finds "key+124".
        if (line.compare(0, prefix.size(), prefix) == 0)
            found.push_back(line);
    }
    return found;
}

std::string EventRecorder::dump() const {
    std::string text;
    for (const std::string& line : _lines)
        text += "  " + line + "\n";
    return text;
}

} // namespace windowtest
