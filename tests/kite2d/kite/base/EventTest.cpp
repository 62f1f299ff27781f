// Events, the touch record and the listener kinds: their state, what each
// kind accepts, how each forwards an event to its callbacks, and clones.
#include "EventTestSupport.h"

#include "kite/base/EventAcceleration.h"
#include "kite/base/EventController.h"
#include "kite/base/EventFocus.h"
#include "kite/base/EventListenerAcceleration.h"
#include "kite/base/EventListenerFocus.h"
#include "kite/base/ViewToGL.h"

#include <ostream>

using namespace kite2d;
using kitetest::join;

namespace {

// Stands in for the Director's conversion on a 720-point-high design: y is
// flipped.
class FlippedView : public ::testing::Test {
protected:
    // The conversion set here is shared state outside the fixture, so each test installs it first
    // and TearDown takes it out again. Without that, the flip would carry over into tests that use
    // other fixtures. A view point (100, 200) becomes (100, 520), since 720 - 200 = 520.
    void SetUp() override {
        setViewToGLConversion([](const Vec2& p) { return Vec2(p.x, 720.0f - p.y); });
    }
    void TearDown() override { setViewToGLConversion(nullptr); }
};

// Walks one touch through three updates. The InView getters return the raw points, while
// getLocation, getStartLocation, getPreviousLocation and getDelta go through the installed
// conversion.
TEST_F(FlippedView, ATouchFixesItsStartOnTheFirstUpdateAndShiftsPointsAfterwards) {
    Touch touch;
    touch.setTouchData(3, 100.0f, 200.0f);
    EXPECT_EQ(touch.getId(), 3);
    EXPECT_EQ(touch.getStartLocationInView(), Vec2(100.0f, 200.0f));
    // After the first update the previous point equals the current one rather than zero. That is
    // why the delta below is zero and not a jump from the origin.
    EXPECT_EQ(touch.getPreviousLocationInView(), Vec2(100.0f, 200.0f));
    EXPECT_EQ(touch.getDelta(), Vec2::ZERO);
    EXPECT_EQ(touch.getLocation(), Vec2(100.0f, 520.0f));

    // The second update moves the old current point (100, 200) into the previous slot and leaves
    // the start point alone. The long form also sets the current and the maximum force.
    touch.setTouchData(3, 110.0f, 190.0f, 0.5f, 2.0f);
    EXPECT_EQ(touch.getStartLocationInView(), Vec2(100.0f, 200.0f));
    EXPECT_EQ(touch.getPreviousLocationInView(), Vec2(100.0f, 200.0f));
    EXPECT_EQ(touch.getLocationInView(), Vec2(110.0f, 190.0f));
    // The view y falls from 200 to 190, which the flip turns into 520 to 530, so the delta is +10
    // in y as well as in x.
    EXPECT_EQ(touch.getDelta(), Vec2(10.0f, 10.0f)) << "y grows upward in GL coordinates";
    EXPECT_EQ(touch.getStartLocation(), Vec2(100.0f, 520.0f));
    EXPECT_EQ(touch.getPreviousLocation(), Vec2(100.0f, 520.0f));
    EXPECT_FLOAT_EQ(touch.getCurrentForce(), 0.5f);
    EXPECT_FLOAT_EQ(touch.getMaxForce(), 2.0f);

    // A third update is needed to tell start and previous apart: after two updates both are still
    // (100, 200), and only now does previous move on to (110, 190).
    touch.setTouchData(3, 120.0f, 180.0f);
    EXPECT_FLOAT_EQ(touch.getCurrentForce(), 0.0f) << "the short form clears the forces";
    EXPECT_EQ(touch.getPreviousLocationInView(), Vec2(110.0f, 190.0f));
}

// Mouse events differ from touches on the first set: the previous position stays at zero while the
// start position is taken at once. Code that reads a delta after a single set must allow for this.
TEST_F(FlippedView, AMouseEventKeepsThePreviousPositionAtZeroAfterTheFirstSet) {
    EventMouse event(EventMouse::MouseEventType::MOUSE_MOVE);
    EXPECT_EQ(event.getMouseButton(), EventMouse::BUTTON_UNSET);
    EXPECT_EQ(event.getType(), Event::Type::MOUSE);
    event.setCursorPosition(30.0f, 40.0f);
    EXPECT_EQ(event.getPreviousLocationInView(), Vec2::ZERO);
    EXPECT_EQ(event.getStartLocationInView(), Vec2(30.0f, 40.0f));
    EXPECT_EQ(event.getLocation(), Vec2(30.0f, 680.0f));

    // From the second set on, the previous position is the last one set, just as for a touch.
    event.setCursorPosition(35.0f, 50.0f);
    EXPECT_EQ(event.getStartLocationInView(), Vec2(30.0f, 40.0f));
    EXPECT_EQ(event.getPreviousLocationInView(), Vec2(30.0f, 40.0f));
    EXPECT_FLOAT_EQ(event.getCursorX(), 35.0f);
    EXPECT_FLOAT_EQ(event.getCursorY(), 50.0f);
    // The view y grows from 40 to 50, which is 680 to 670 after the flip, so the delta is +5 in x
    // and -10 in y.
    EXPECT_EQ(event.getDelta(), Vec2(5.0f, -10.0f));
    EXPECT_EQ(event.getStartLocation(), Vec2(30.0f, 680.0f));
    EXPECT_EQ(event.getPreviousLocation(), Vec2(30.0f, 680.0f));

    event.setScrollData(1.5f, -2.0f);
    event.setMouseButton(EventMouse::BUTTON_MIDDLE);
    EXPECT_FLOAT_EQ(event.getScrollX(), 1.5f);
    EXPECT_FLOAT_EQ(event.getScrollY(), -2.0f);
    // Compares with the plain number, so the test also pins the numeric value of BUTTON_MIDDLE.
    EXPECT_EQ(event.getMouseButton(), 2);
}

// Checks the state the event kinds share through the Event base, then a few defaults of single
// kinds.
TEST(Events, EveryKindStartsUnstoppedWithoutTargetAndReportsItsType) {
    EventTouch touch;
    EventKeyboard key(EventKeyboard::KeyCode::KEY_ENTER, false);
    EventMouse mouse(EventMouse::MouseEventType::MOUSE_NONE);
    EventFocus focus(nullptr, nullptr);
    EventCustom custom("name");
    EventController controller(EventController::ControllerEventType::CONNECTION, nullptr, false);
    EventAcceleration acceleration(Acceleration{});
    // The table holds plain pointers to the local events above, so those must stay in scope for as
    // long as the loop runs.
    const std::pair<Event*, Event::Type> cases[] = {
        {&touch, Event::Type::TOUCH},
        {&key, Event::Type::KEYBOARD},
        {&mouse, Event::Type::MOUSE},
        {&focus, Event::Type::FOCUS},
        {&custom, Event::Type::CUSTOM},
        {&controller, Event::Type::GAME_CONTROLLER},
        {&acceleration, Event::Type::ACCELERATION},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.first->getType(), c.second);
        // The initial state has to be read before stopPropagation is called, because the same
        // object is then used to show that the flag changes.
        EXPECT_FALSE(c.first->isStopped());
        EXPECT_EQ(c.first->getCurrentTarget(), nullptr);
        c.first->stopPropagation();
        EXPECT_TRUE(c.first->isStopped());
    }
    EXPECT_EQ(key.getKeyCode(), EventKeyboard::KeyCode::KEY_ENTER);
    EXPECT_FALSE(key.isPressed());
    EXPECT_EQ(custom.getUserData(), nullptr);
    EXPECT_EQ(custom.getEventName(), "name");
    // A fresh touch event is already a BEGAN event with no touches. The clone test below relies on
    // this when it dispatches an EventTouch without setting a code.
    EXPECT_EQ(touch.getEventCode(), EventTouch::EventCode::BEGAN);
    EXPECT_TRUE(touch.getTouches().empty());
}

// The type of the third constructor argument decides what is stored: an int is taken as the key
// code, a bool as the connection state. The other value keeps its default, which is connected for
// a button event and key code 0 for a connection event.
TEST(Events, ControllerEventsTakeTheKeyCodeOrTheConnectionState) {
    // A made-up address that serves as an identity only. The test compares it and must not
    // dereference it.
    auto* controller = reinterpret_cast<Controller*>(0x10);
    EventController button(EventController::ControllerEventType::BUTTON_STATUS_CHANGED, controller, 1004);
    EXPECT_EQ(button.getKeyCode(), 1004);
    EXPECT_TRUE(button.isConnected());
    EXPECT_EQ(button.getController(), controller);
    EventController gone(EventController::ControllerEventType::CONNECTION, controller, false);
    EXPECT_EQ(gone.getKeyCode(), 0);
    EXPECT_FALSE(gone.isConnected());
    EXPECT_EQ(gone.getControllerEventType(), EventController::ControllerEventType::CONNECTION);
}

// One row of the parameterised test: a label for messages, a factory for the listener and the
// expected result of checkAvailable.
struct AvailabilityCase {
    const char* what;
    // A factory rather than a ready listener, so that the object is created inside the running
    // test. It then sits in the current autorelease pool with one reference, which TearDown drops.
    std::function<EventListener*()> make;
    bool available;
};

// gtest finds this overload by argument-dependent lookup, so it has to stay in the same namespace
// as AvailabilityCase. Failure output then shows the label instead of the raw bytes of the struct.
void PrintTo(const AvailabilityCase& c, std::ostream* os) { *os << c.what; }

class ListenerAvailability : public ::testing::TestWithParam<AvailabilityCase> {
protected:
    // Clearing the pool drops its reference to the listener made by the test, so nothing piles up
    // from one row to the next.
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }
};

// Only the checkAvailable result varies by row. The remaining checks hold for every kind: a new
// listener is enabled but paused, is not registered, and has the pool as its only holder.
TEST_P(ListenerAvailability, DecidesWhetherTheListenerCanBeFiled) {
    EventListener* listener = GetParam().make();
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(listener->checkAvailable(), GetParam().available) << GetParam().what;
    EXPECT_TRUE(listener->isEnabled());
    EXPECT_TRUE(listener->isPaused());
    EXPECT_FALSE(listener->isRegistered());
    EXPECT_EQ(listener->getReferenceCount(), 1u) << "held by the autorelease pool";
    EXPECT_TRUE(PoolManager::getInstance()->isObjectInPools(listener));
}

// The rows spell out the rule of each kind. Keyboard and all-at-once touch listeners pass with a
// single callback, and one-by-one needs onTouchBegan in particular. Custom and focus listeners
// fail without their callback, while mouse and acceleration listeners pass with none.
const AvailabilityCase kAvailability[] = {
    {"keyboard with only released",
     [] {
         auto* l = EventListenerKeyboard::create();
         l->onKeyReleased = [](EventKeyboard::KeyCode, Event*) {};
         return static_cast<EventListener*>(l);
     },
     true},
    {"keyboard with none", [] { return static_cast<EventListener*>(EventListenerKeyboard::create()); }, false},
    {"mouse with none", [] { return static_cast<EventListener*>(EventListenerMouse::create()); }, true},
    {"one-by-one without began",
     [] {
         auto* l = EventListenerTouchOneByOne::create();
         // Sets every callback except onTouchBegan, so the expected false can only come from the
         // missing began.
         l->onTouchMoved = l->onTouchEnded = l->onTouchCancelled = [](Touch*, Event*) {};
         return static_cast<EventListener*>(l);
     },
     false},
    {"one-by-one with began",
     [] {
         auto* l = EventListenerTouchOneByOne::create();
         l->onTouchBegan = [](Touch*, Event*) { return false; };
         return static_cast<EventListener*>(l);
     },
     true},
    {"all-at-once with only cancelled",
     [] {
         auto* l = EventListenerTouchAllAtOnce::create();
         l->onTouchesCancelled = [](const std::vector<Touch*>&, Event*) {};
         return static_cast<EventListener*>(l);
     },
     true},
    {"all-at-once with none", [] { return static_cast<EventListener*>(EventListenerTouchAllAtOnce::create()); }, false},
    {"custom with an empty callback",
     [] { return static_cast<EventListener*>(EventListenerCustom::create("x", nullptr)); }, false},
    {"custom with a callback",
     [] { return static_cast<EventListener*>(EventListenerCustom::create("x", [](EventCustom*) {})); }, true},
    {"focus with none", [] { return static_cast<EventListener*>(EventListenerFocus::create()); }, false},
    {"acceleration without callback",
     [] { return static_cast<EventListener*>(EventListenerAcceleration::create(nullptr)); }, true},
};

// No name generator is passed, so gtest numbers the tests by row. Inserting a row in the middle
// shifts the numbers of those after it, and new rows are better added at the end if someone
// filters by number.
INSTANTIATE_TEST_SUITE_P(Kinds, ListenerAvailability, ::testing::ValuesIn(kAvailability));

// Takes the dispatcher, scene, camera and log from the shared base. The separate name only groups
// the tests below.
class ListenerKinds : public kitetest::EventTestBase {};

// The listener ID is fixed per kind except for custom listeners, where it is the event name given
// to create. Nothing is filed here, so null callbacks do no harm, and the pool keeps the listeners
// alive until TearDown.
TEST_F(ListenerKinds, TypesAndIDsOfEveryKind) {
    struct Case {
        EventListener* listener;
        EventListener::Type type;
        const char* id;
    };
    const Case cases[] = {
        {EventListenerTouchOneByOne::create(), EventListener::Type::TOUCH_ONE_BY_ONE, "__kt_touch_one_by_one"},
        {EventListenerTouchAllAtOnce::create(), EventListener::Type::TOUCH_ALL_AT_ONCE, "__kt_touch_all_at_once"},
        {EventListenerKeyboard::create(), EventListener::Type::KEYBOARD, "__kt_keyboard"},
        {EventListenerMouse::create(), EventListener::Type::MOUSE, "__kt_mouse"},
        {EventListenerAcceleration::create(nullptr), EventListener::Type::ACCELERATION, "__kt_acceleration"},
        {EventListenerFocus::create(), EventListener::Type::FOCUS, "__kt_focus_event"},
        {EventListenerCustom::create("my_event", nullptr), EventListener::Type::CUSTOM, "my_event"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.listener->getType(), c.type) << c.id;
        EXPECT_EQ(c.listener->getListenerID(), c.id);
    }
}

// A keyboard listener may have just one of its two callbacks. The press must pass without a log
// entry and without a failure, and the release must then arrive.
TEST_F(ListenerKinds, KeyboardForwardsPressesAndReleasesToTheMatchingCallback) {
    auto* onlyReleased = EventListenerKeyboard::create();
    onlyReleased->onKeyReleased = [this](EventKeyboard::KeyCode code, Event*) {
        log.push_back("released " + std::to_string(static_cast<int>(code)));
    };
    dispatcher->addEventListenerWithFixedPriority(onlyReleased, 1);
    EventKeyboard press(EventKeyboard::KeyCode::KEY_ESCAPE, true);
    EventKeyboard release(EventKeyboard::KeyCode::KEY_ESCAPE, false);
    dispatcher->dispatchEvent(&press);
    dispatcher->dispatchEvent(&release);
    // The 6 is the numeric value of KEY_ESCAPE after the cast, so renumbering the key codes breaks
    // this line.
    EXPECT_EQ(join(log), "released 6");
}

TEST_F(ListenerKinds, MouseForwardsByEventTypeAndTypeNoneReachesNothing) {
    auto* listener = EventListenerMouse::create();
    listener->onMouseDown = [this](EventMouse*) { log.push_back("down"); };
    listener->onMouseUp = [this](EventMouse*) { log.push_back("up"); };
    listener->onMouseMove = [this](EventMouse*) { log.push_back("move"); };
    listener->onMouseScroll = [this](EventMouse* e) { log.push_back("scroll " + std::to_string(e->getScrollY())); };
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    // Six events go out but only four may be logged: MOUSE_NONE and the value 9, which matches no
    // named type used here, must reach no callback.
    for (auto type : {EventMouse::MouseEventType::MOUSE_NONE, EventMouse::MouseEventType::MOUSE_DOWN,
                      EventMouse::MouseEventType::MOUSE_UP, EventMouse::MouseEventType::MOUSE_MOVE,
                      EventMouse::MouseEventType::MOUSE_SCROLL, static_cast<EventMouse::MouseEventType>(9)}) {
        EventMouse event(type);
        // Scroll data is set on every event, whatever its type, but only the scroll callback reads
        // it. std::to_string prints a float with six decimals, hence -1.000000 in the log.
        event.setScrollData(0.0f, -1.0f);
        dispatcher->dispatchEvent(&event);
    }
    EXPECT_EQ(join(log), "down up move scroll -1.000000");

    auto* empty = EventListenerMouse::create(); // no callbacks at all: filed and harmless
    dispatcher->addEventListenerWithFixedPriority(empty, 2);
    EXPECT_TRUE(empty->isRegistered());
    EventMouse down(EventMouse::MouseEventType::MOUSE_DOWN);
    // Both listeners are now filed. The one with callbacks adds a single "down", and the empty one
    // adds nothing and must not throw.
    dispatcher->dispatchEvent(&down);
    EXPECT_EQ(join(log), "down up move scroll -1.000000 down");
}

TEST_F(ListenerKinds, FocusListenerReceivesTheLosingThenTheGettingWidget) {
    // Invented addresses again, two different ones so that swapped arguments would show up. They
    // are compared and never dereferenced.
    auto* a = reinterpret_cast<ui::Widget*>(0xA0);
    auto* b = reinterpret_cast<ui::Widget*>(0xB0);
    EventFocus event(a, b);
    EXPECT_EQ(event.getWidgetLosingFocus(), a);
    EXPECT_EQ(event.getWidgetGettingFocus(), b);

    ui::Widget* lost = nullptr;
    ui::Widget* got = nullptr;
    auto* listener = EventListenerFocus::create();
    // The lambda writes to locals of this test by reference, so the event may only be dispatched
    // while the test body is running.
    listener->onFocusChanged = [&](ui::Widget* losing, ui::Widget* getting) {
        lost = losing;
        got = getting;
    };
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    dispatcher->dispatchEvent(&event);
    EXPECT_EQ(lost, a);
    EXPECT_EQ(got, b);

    // An owner that empties the callback after filing gets nothing (no
    // exception out of the dispatch).
    listener->onFocusChanged = nullptr;
    // Calling an empty std::function throws std::bad_function_call, so the dispatch stays quiet
    // only if the callback is tested at the time of the call and not just when the listener is
    // filed.
    EXPECT_NO_THROW(dispatcher->dispatchEvent(&event));
}

TEST_F(ListenerKinds, AccelerationListenerReadsTheRecordOfTheEvent) {
    Acceleration seen;
    // Copies the record out of the pointer, so that its fields can be compared after the dispatch
    // has returned.
    auto* listener = EventListenerAcceleration::create([&](Acceleration* acc, Event*) { seen = *acc; });
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    // The aggregate is filled in the order x, y, z, timestamp, and four different values make a
    // mix-up visible.
    EventAcceleration event(Acceleration{0.25, -1.0, 9.5, 12.0});
    dispatcher->dispatchEvent(&event);
    EXPECT_DOUBLE_EQ(seen.x, 0.25);
    EXPECT_DOUBLE_EQ(seen.y, -1.0);
    EXPECT_DOUBLE_EQ(seen.z, 9.5);
    EXPECT_DOUBLE_EQ(seen.timestamp, 12.0);

    auto* withoutCallback = EventListenerAcceleration::create(nullptr);
    dispatcher->addEventListenerWithFixedPriority(withoutCallback, 2);
    // The first listener runs a second time here, and the one without a callback has to be passed
    // over in the same dispatch.
    EXPECT_NO_THROW(dispatcher->dispatchEvent(&event));
}

// The source is first brought into a state that differs from a new listener: filed, swallowing,
// holding a claimed touch and disabled. The checks then show which parts a clone takes over and
// which start afresh.
TEST_F(ListenerKinds, ClonesCopyCallbacksAndStartUnfiled) {
    auto* source = EventListenerTouchOneByOne::create();
    source->onTouchBegan = [this](Touch*, Event*) {
        log.push_back("began");
        // Returning true claims the touch, which is what puts the one entry into getClaimedTouches
        // below.
        return true;
    };
    source->setSwallowTouches(true);
    dispatcher->addEventListenerWithFixedPriority(source, 1);
    Touch touch;
    touch.setTouchData(1, 0.0f, 0.0f);
    EventTouch began;
    began.addTouch(&touch);
    dispatcher->dispatchEvent(&began);
    ASSERT_EQ(source->getClaimedTouches().size(), 1u);
    // Disabled before cloning, so that the isEnabled check on the copy proves the flag is reset
    // and not copied.
    source->setEnabled(false);

    EventListenerTouchOneByOne* copy = source->clone();
    ASSERT_NE(copy, nullptr);
    // Claimed touches are copied along with the callbacks and the swallow flag, so the clone
    // starts with the same single claim as its source.
    EXPECT_EQ(copy->getClaimedTouches(), source->getClaimedTouches());
    EXPECT_TRUE(copy->isSwallowTouches());
    EXPECT_FALSE(copy->isRegistered());
    EXPECT_TRUE(copy->isPaused());
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_TRUE(copy->checkAvailable());

    // Only the clone is filed, never this original, so the "ping" in the log must come from the
    // copied callback. The keyboard part below works the same way.
    auto* custom = EventListenerCustom::create("ping", [this](EventCustom*) { log.push_back("ping"); });
    EventListenerCustom* customCopy = custom->clone();
    EXPECT_EQ(customCopy->getListenerID(), "ping");
    dispatcher->addEventListenerWithFixedPriority(customCopy, 1);
    dispatcher->dispatchCustomEvent("ping");

    auto* keyboard = keys("k");
    dispatcher->addEventListenerWithFixedPriority(keyboard->clone(), 1);
    pressKey();
    // "began" appears once, from the source, because the touch clone is checked but never filed.
    EXPECT_EQ(join(log), "began ping k");
}

} // namespace
