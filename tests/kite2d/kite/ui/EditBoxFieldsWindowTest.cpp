// The edit box's GTK text fields over the engine's own GLFW window on the
// private Xvfb, with the Director running real frames (which pump GLib):
// clicks and typing come from xdotool, the field's window is read with
// xwininfo and ImageMagick's import, never from GL. Every wait is bounded.

#include "kite/2d/Label.h"
#include "kite/2d/SpriteFrame.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/EventListenerKeyboard.h"
#include "kite/platform/GLFWAdditions.h"
#include "kite/platform/GLViewImpl.h"
#include "kite/platform/linux/EditBoxTextFields.h"
#include "kite/ui/EditBox.h"
#include "kite/ui/EditBoxImplMac.h"
#include "kite/ui/Scale9Sprite.h"
#include "kite/ui/UIHelper.h"

#include "WindowSceneTestSupport.h"
#include "support/common/RunCommand.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

using kite2d::Rect;
using kite2d::Size;
using kite2d::Vec2;
using kite2d::platform::EditBoxTextFields;
using kite2d::ui::EditBox;
using kite2d::ui::EditBoxDelegate;
using kite2d::ui::EditBoxImplMac;
using EndAction = kite2d::ui::EditBoxDelegate::EditBoxEndAction;

namespace {

// The exit status is dropped on purpose: callers judge by the text, or by what then happens in the
// window.
std::string run(const std::string& command) {
    std::string output;
    vltest::RunCommand(command + " 2>&1", &output);
    return output;
}

// Picks one value out of xwininfo's report: for a line "Width: 400" the field "Width" gives "400".
// The result is empty when the report has no such line, for instance because the window no longer
// exists, so a comparison with an expected value fails instead of crashing.
std::string xwininfoField(unsigned long window, const std::string& field) {
    const std::string report = run("xwininfo -id " + std::to_string(window));
    const auto at = report.find(field + ":");
    if (at == std::string::npos)
        return {};
    const auto start = report.find_first_not_of(' ', at + field.size() + 1);
    return report.substr(start, report.find('\n', start) - start);
}

// Keeps begin, end and return in the order they arrive, so a test can compare the whole sequence
// as one string such as "begin; end 1; return x". Text changes are kept apart, as their number
// depends on how typing is split up, and just the latest text matters.
class RecordingDelegate : public EditBoxDelegate {
public:
    void editBoxEditingDidBegin(EditBox*) override { events.push_back("begin"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override { lastChange = text; }
    void editBoxReturn(EditBox* box) override {
        events.push_back(std::string("return ") + box->getText());
        // Must stay the last step: the callback may destroy the box, so the text is read before it
        // and nothing touches the box after it.
        if (onReturn)
            onReturn(box);
    }
    void editBoxEditingDidEndWithAction(EditBox*, EndAction action) override {
        events.push_back("end " + std::to_string(int(action)));
    }
    std::string joined() const {
        std::string text;
        for (const auto& e : events)
            text += (text.empty() ? "" : "; ") + e;
        return text;
    }
    std::vector<std::string> events;
    std::string lastChange;
    std::function<void(EditBox*)> onReturn;
};

class EditBoxFieldsWindowTest : public windowscene::WindowSceneTest {
protected:
    void TearDown() override {
        // box is null when no box was placed or when a test's delegate has already let it go.
        // Otherwise it is taken down here, while the delegate it points to, a member of this
        // fixture, still exists.
        if (box) {
            box->removeFromParent();
            box->release();
            box = nullptr;
        }
        windowscene::WindowSceneTest::TearDown();
    }

    // A 400 x 40 box on a dark blue background centred at (640, 360), in
    // the given input mode, with the recording delegate.
    void place(EditBox::InputMode mode) {
        auto* background = kite2d::SpriteFrame::createWithTexture(solid(8, 8, {0, 0, 128, 255}), Rect(0, 0, 8, 8));
        box = EditBox::create(Size(400, 40), kite2d::ui::Scale9Sprite::createWithSpriteFrame(background));
        ASSERT_NE(box, nullptr);
        // The test's own reference, given back in TearDown or by the test itself. It keeps the
        // pointer valid after the box leaves the scene.
        box->retain();
        box->setPosition(Vec2(640, 360));
        box->setInputMode(mode);
        box->setDelegate(&delegate);
        scene->addChild(box);
        ASSERT_TRUE(frame());
        ASSERT_NE(impl(), nullptr) << "the built-in factory made no GTK part";
    }
    // Null when the box has another kind of implementation. place() checks this once, and fields()
    // relies on that check.
    EditBoxImplMac* impl() const { return dynamic_cast<EditBoxImplMac*>(box->getImpl()); }
    EditBoxTextFields* fields() const { return impl()->fields(); }

    // Runs frames until the condition holds or the time is up. The frames are what deliver GTK's
    // events, so a plain sleep would wait for nothing. The condition is asked once more after the
    // deadline, so a change that came with the last frame still counts.
    bool until(const std::function<bool()>& done, int milliseconds = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) {
            frame();
            if (done())
                return true;
            // Leaves the processor to the X server and to the fields between two frames.
            usleep(2000);
        }
        return done();
    }
    void settle(int milliseconds) {
        // A condition that never holds makes until() run frames for the whole time. This is for
        // effects that have no event to wait for.
        until([] { return false; }, milliseconds);
    }

    unsigned long gameWindow() const {
        auto* view = static_cast<kite2d::GLViewImpl*>(director->getOpenGLView());
        // The accessor's value is used here as the X window's id, the form in which xdotool takes
        // it.
        return reinterpret_cast<unsigned long>(view->getCocoaWindow());
    }
    // A click at a window pixel (top-left origin). No --sync: it waits for
    // a motion that never comes when the pointer is there already, and the
    // X server takes the motion before the click anyway.
    void clickAt(int x, int row) {
        run("xdotool mousemove --window " + std::to_string(gameWindow()) + " " + std::to_string(x) + " " +
            std::to_string(row) + " click 1");
    }
    // The scene counts y upwards from the bottom and X counts rows downwards from the top, so the
    // box's y of 360 is turned over: in a window 720 high it is row 360, in one 800 high row 440.
    int boxRow() const { return int(director->getOpenGLView()->getFrameSize().height) - 360; }

    // Clicks the box and waits for typing to begin.
    bool open() {
        // The count is taken before the click, so that a "begin" left from an earlier opening
        // cannot pass for this one.
        const size_t before = delegate.events.size();
        clickAt(640, boxRow());
        return until([&] { return delegate.events.size() > before && delegate.events.back() == "begin"; });
    }
    bool endedWith(const std::string& last) {
        // Tests wait for the return event because it comes after the end event; once it is there,
        // the sequence for this editing is complete.
        return until([&] { return !delegate.events.empty() && delegate.events.back() == last; });
    }

    EditBox* box = nullptr;
    RecordingDelegate delegate;
};

TEST_F(EditBoxFieldsWindowTest, AClickOpensTheFieldOnTheBoxAndTypingReachesTheDelegate) {
    place(EditBox::InputMode::SINGLE_LINE);
    // Set before the field opens, this text must already be in the native field, which is hidden
    // until the click.
    box->setText("old");
    ASSERT_TRUE(frame());
    EXPECT_EQ(fields()->text(), "old");
    EXPECT_FALSE(fields()->isShown());
    ASSERT_TRUE(open()) << delegate.joined();

    const unsigned long field = fields()->nativeWindow();
    ASSERT_NE(field, 0u);
    EXPECT_EQ(xwininfoField(field, "Map State"), "IsViewable");
    const Rect screen = kite2d::ui::Helper::convertBoundingBoxToScreen(box);
    // The box's place in the scene and the field's place in X are worked out separately; comparing
    // them catches a wrong flip of the y axis or a wrong offset.
    EXPECT_EQ(xwininfoField(field, "Relative upper-left X"), std::to_string(int(screen.origin.x)));
    EXPECT_EQ(xwininfoField(field, "Relative upper-left Y"), std::to_string(int(screen.origin.y)));
    EXPECT_EQ(xwininfoField(field, "Width"), "400");
    EXPECT_EQ(xwininfoField(field, "Height"), "40");
    EXPECT_FALSE(impl()->getTextLabel()->isVisible()) << "the label shows under the field";

    // The typed text has to land behind "old", so this also checks that the caret starts at the
    // end.
    run("xdotool type --delay 15 ' and new'");
    ASSERT_TRUE(until([&] { return delegate.lastChange == "old and new"; })) << delegate.lastChange;
    EXPECT_STREQ(box->getText(), "old and new");
    run("xdotool key Tab");
    ASSERT_TRUE(endedWith("return old and new")) << delegate.joined();
    EXPECT_EQ(delegate.joined(), "begin; end 1; return old and new");
    // The return event says that editing is over, but X unmaps the window in its own time, so a
    // few more frames are run before the window is asked.
    settle(100);
    EXPECT_EQ(xwininfoField(field, "Map State"), "IsUnMapped");
    EXPECT_EQ(impl()->getTextLabel()->getString(), "old and new");
    EXPECT_TRUE(impl()->getTextLabel()->isVisible());
}

TEST_F(EditBoxFieldsWindowTest, ReturnTabShiftTabAndAClickElsewhereGiveTheirEndActions) {
    place(EditBox::InputMode::SINGLE_LINE);
    struct Case {
        const char* how;
        std::string command; // xdotool arguments; "" is a click outside the box
        int action;
    };
    const Case cases[] = {{"Tab", "key Tab", 1},
                          {"Shift-Tab", "key shift+Tab", 2},
                          {"Return", "key Return", 3},
                          {"a click elsewhere", "", 0}};
    for (const Case& c : cases) {
        // The box and its text stay the same through the loop, while the events start afresh, so
        // that exactly three can be expected per round.
        delegate.events.clear();
        ASSERT_TRUE(open()) << c.how << ": " << delegate.joined();
        run("xdotool type x");
        // xdotool has sent the key, but no frame has run since, so the box still holds the text
        // from before it. In the third round that is "xx", and the expected text is "xxx".
        const std::string typed = std::string(box->getText()) + "x";
        EXPECT_TRUE(until([&] { return delegate.lastChange == typed; })) << c.how << ": " << delegate.lastChange;
        if (c.command.empty())
            clickAt(640, 100);
        else
            run("xdotool " + c.command);
        EXPECT_TRUE(endedWith("return " + typed)) << c.how << ": " << delegate.joined();
        // Begin, end and return, once each: an action reported twice, for example by the key and
        // again by the loss of focus, would show here.
        EXPECT_EQ(delegate.events.size(), 3u) << c.how << ": " << delegate.joined();
        // The check above does not stop the test, so the index is guarded.
        if (delegate.events.size() == 3)
            EXPECT_EQ(delegate.events[1], "end " + std::to_string(c.action)) << c.how;
    }
    EXPECT_STREQ(box->getText(), "xxxx");

    // After a click elsewhere, typing reaches the game window again.
    std::vector<int> keys;
    auto* listener = kite2d::EventListenerKeyboard::create();
    listener->onKeyPressed = [&](kite2d::EventKeyboard::KeyCode code, kite2d::Event*) { keys.push_back(int(code)); };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    run("xdotool key q");
    EXPECT_TRUE(until([&] { return !keys.empty(); })) << "the game window got no key";
    // The listener's lambda writes to the local vector, so it must be gone before the vector is.
    director->getEventDispatcher()->removeEventListener(listener);
    EXPECT_STREQ(box->getText(), "xxxx") << "the key reached the closed field";
}

TEST_F(EditBoxFieldsWindowTest, AMultiLineFieldTakesReturnAsANewLine) {
    place(EditBox::InputMode::ANY);
    EXPECT_EQ(fields()->kind(), EditBoxTextFields::Kind::MULTI_LINE);
    ASSERT_TRUE(open()) << delegate.joined();
    run("xdotool type --delay 15 ab");
    run("xdotool key Return");
    run("xdotool type --delay 15 cd");
    ASSERT_TRUE(until([&] { return delegate.lastChange == "ab\ncd"; })) << delegate.lastChange;
    EXPECT_EQ(delegate.joined(), "begin") << "Return ended a multi-line field";
    // In this field Return is text, so editing is ended by a key that is not.
    run("xdotool key shift+Tab");
    ASSERT_TRUE(endedWith("return ab\ncd")) << delegate.joined();
    EXPECT_EQ(delegate.joined(), "begin; end 2; return ab\ncd");
}

TEST_F(EditBoxFieldsWindowTest, PasswordSwitchesKeepTheText) {
    place(EditBox::InputMode::SINGLE_LINE);
    box->setText("abc");
    using Kind = EditBoxTextFields::Kind;
    struct Step {
        EditBox::InputFlag flag;
        Kind kind;
    };
    // Goes to the password field, back, and there again: the kind of field changes at each step,
    // and the text has to be carried over each time, in both directions.
    const Step steps[] = {{EditBox::InputFlag::PASSWORD, Kind::PASSWORD},
                          {EditBox::InputFlag::SENSITIVE, Kind::SINGLE_LINE},
                          {EditBox::InputFlag::PASSWORD, Kind::PASSWORD}};
    for (const Step& step : steps) {
        box->setInputFlag(step.flag);
        EXPECT_EQ(fields()->kind(), step.kind) << "flag " << int(step.flag);
        EXPECT_EQ(fields()->text(), "abc") << "flag " << int(step.flag);
    }
    // A one-line mode keeps the password field; several lines replace it.
    box->setInputMode(EditBox::InputMode::EMAIL_ADDRESS);
    EXPECT_EQ(fields()->kind(), Kind::PASSWORD);

    // Typed into the password field: the label shows one dot per character.
    ASSERT_TRUE(open()) << delegate.joined();
    run("xdotool type --delay 15 de");
    run("xdotool key Return");
    ASSERT_TRUE(endedWith("return abcde")) << delegate.joined();
    // One character of three UTF-8 bytes. Five of them are expected for "abcde", so the label's
    // string is 15 bytes long.
    const std::string dot = "\xE2\x97\x8F";
    EXPECT_EQ(impl()->getTextLabel()->getString(), dot + dot + dot + dot + dot);

    // Several lines and a password field do not go together: the mode wins, and the real text
    // comes over, not the dots.
    box->setInputMode(EditBox::InputMode::ANY);
    EXPECT_EQ(fields()->kind(), Kind::MULTI_LINE);
    EXPECT_EQ(fields()->text(), "abcde");
}

TEST_F(EditBoxFieldsWindowTest, TheMaximumLengthRefusesCharactersPastIt) {
    struct Case {
        EditBox::InputMode mode;
        bool password;
        // 0 takes no character at all, and -1 means no limit.
        int maximum;
        std::string expected; // after typing "abcdefg" into an empty field
    };
    const Case cases[] = {{EditBox::InputMode::SINGLE_LINE, false, 5, "abcde"},
                          {EditBox::InputMode::ANY, false, 5, "abcde"},
                          {EditBox::InputMode::SINGLE_LINE, true, 5, "abcde"},
                          {EditBox::InputMode::SINGLE_LINE, false, 0, ""},
                          {EditBox::InputMode::ANY, false, 0, ""},
                          {EditBox::InputMode::SINGLE_LINE, false, -1, "abcdefg"},
                          {EditBox::InputMode::ANY, false, -1, "abcdefg"}};
    for (const Case& c : cases) {
        const std::string name = "mode " + std::to_string(int(c.mode)) + (c.password ? " password" : "") + " max " +
                                 std::to_string(c.maximum);
        // From the second round on there is an old box. place() overwrites the pointer, so the old
        // box must be let go first or its reference would be lost.
        if (box) {
            box->removeFromParent();
            box->release();
        }
        // Without this, a "return" left from the round before could satisfy the wait with the same
        // expected text.
        delegate.events.clear();
        place(c.mode);
        if (c.password)
            box->setInputFlag(EditBox::InputFlag::PASSWORD);
        box->setMaxLength(c.maximum);
        ASSERT_TRUE(open()) << name << ": " << delegate.joined();
        run("xdotool type --delay 15 abcdefg");
        run("xdotool key Tab");
        // With a maximum of 0 the expected event is "return " with nothing after it: editing still
        // begins and ends as usual.
        ASSERT_TRUE(endedWith("return " + c.expected)) << name << ": " << delegate.joined();
    }
    // Characters, not bytes: four two-byte letters leave room for one more
    // under a maximum of 5, in both kinds.
    for (EditBox::InputMode mode : {EditBox::InputMode::SINGLE_LINE, EditBox::InputMode::ANY}) {
        box->removeFromParent();
        box->release();
        place(mode);
        // Four characters but eight bytes. A limit that counted bytes would be passed already and
        // refuse the a as well; counted in characters, the a is the fifth and fits, and the b is
        // refused.
        box->setText("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
        box->setMaxLength(5);
        ASSERT_TRUE(open());
        run("xdotool type --delay 15 ab");
        run("xdotool key Tab");
        // The literal is split before the a because a hex escape takes every hex digit that
        // follows, and a is one.
        EXPECT_TRUE(endedWith("return \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                              "a"))
            << "mode " << int(mode) << ": " << delegate.joined();
    }
    // Text the application sets is never cut.
    box->setText("longer than five");
    // The maximum of 5 is still in force on this box, and the text has 16 characters.
    EXPECT_EQ(fields()->text(), "longer than five");
}

// The middle column of the light pixels in one screen row band of the field,
// from an X screenshot (GTK draws in its own window, out of GL's sight); -1
// when there are none.
int lightMiddle(const Rect& screen) {
    // ImageMagick's form of a rectangle, width x height + x + y. The crop makes the columns in the
    // dump count from the field's left edge.
    const std::string geometry = std::to_string(int(screen.size.width)) + "x" +
                                 std::to_string(int(screen.size.height)) + "+" + std::to_string(int(screen.origin.x)) +
                                 "+" + std::to_string(int(screen.origin.y));
    // The process id keeps test runs that go on at the same time from writing to the same file.
    const std::string path = "/tmp/editbox_field_" + std::to_string(getpid()) + ".txt";
    run("import -window root -crop " + geometry + " -depth 8 txt:" + path);
    FILE* file = fopen(path.c_str(), "r");
    if (!file)
        return -1;
    char line[256];
    long sum = 0, count = 0;
    int x, y, r, g, b;
    // The dump has one line per pixel, "x,y: (r,g,b". Its header line does not give five numbers
    // and is skipped, and the count is tested first so that the colours are not looked at unless
    // they were read. The limit of 200 on all three channels leaves out the dark blue background.
    while (fgets(line, sizeof line, file))
        if (sscanf(line, "%d,%d: (%d,%d,%d", &x, &y, &r, &g, &b) == 5 && r > 200 && g > 200 && b > 200) {
            sum += x;
            ++count;
        }
    fclose(file);
    unlink(path.c_str());
    // The mean column: light pixels at 10, 20 and 30 give 20. An empty field gives -1, which is
    // below the lowest bound in use and so fails the caller's check.
    return count ? int(sum / count) : -1;
}

TEST_F(EditBoxFieldsWindowTest, TheFieldShowsItsTextWhereTheAlignmentSays) {
    place(EditBox::InputMode::SINGLE_LINE);
    box->setText("MMMM");
    const Rect screen = kite2d::ui::Helper::convertBoundingBoxToScreen(box);
    struct Case {
        kite2d::TextHAlignment alignment;
        // The field is 400 pixels wide, so centred text has its middle near 200, with 10 pixels
        // allowed on either side.
        int low, high; // where the text's middle may be, from the field's left
    };
    const Case cases[] = {{kite2d::TextHAlignment::LEFT, 0, 100},
                          {kite2d::TextHAlignment::CENTER, 190, 210},
                          {kite2d::TextHAlignment::RIGHT, 300, 400}};
    for (const Case& c : cases) {
        box->setTextHorizontalAlignment(c.alignment);
        ASSERT_TRUE(open()) << delegate.joined();
        // The begin event can come before GTK has painted the field, and the screenshot needs the
        // painted text.
        settle(200);
        // Saves a picture for a person to look at when the variable is set; the checks do not
        // depend on it.
        if (c.alignment == kite2d::TextHAlignment::CENTER && getenv("VL_SAVE_PICTURES"))
            run(std::string("import -window root ") + getenv("VL_SAVE_PICTURES") + "/editbox_field.png");
        const int middle = lightMiddle(screen);
        EXPECT_GE(middle, c.low) << "alignment " << int(c.alignment);
        EXPECT_LE(middle, c.high) << "alignment " << int(c.alignment);
        // Closes the field, so that the next round can set the alignment and open it again.
        run("xdotool key Return");
        ASSERT_TRUE(endedWith("return MMMM")) << delegate.joined();
    }
}

TEST_F(EditBoxFieldsWindowTest, FontsComeFromTheNameAndTheViewScale) {
    place(EditBox::InputMode::SINGLE_LINE);
    // A path gives its file name without directory and extension; a name without either is passed
    // on as it is.
    EXPECT_EQ(impl()->nativeFontFamily("fonts/Arial.ttf"), "Arial");
    EXPECT_EQ(impl()->nativeFontFamily("DejaVu Sans"), "DejaVu Sans");
    EXPECT_EQ(impl()->nativeFontSize(20), 20) << "x scale 1";
    // 40 * 2 / 3 is 26.67, cut to 26. A negative size asks for this one, taken from the field's
    // height.
    EXPECT_EQ(impl()->nativeFontSize(-1), 26) << "two thirds of the 40-pixel field";
    struct Case {
        const char* name;
        std::string family; // in force: "" is the system font
    };
    const Case cases[] = {{"fonts/DejaVu Serif.ttf", "DejaVu Serif"},
                          {"Liberation Mono", "Liberation Mono"},
                          {"fonts/NoSuchFontAnywhere.ttf", ""},
                          {"", ""}};
    for (const Case& c : cases) {
        box->setFont(c.name, 18);
        EXPECT_EQ(fields()->fontFamily(), c.family) << c.name;
        // The size applies even when the family was not found and the system font is used.
        EXPECT_EQ(fields()->fontPixelSize(), 18) << c.name;
    }
    EXPECT_FALSE(fields()->defaultFontName().empty());
}

TEST_F(EditBoxFieldsWindowTest, TheDelegateMayRemoveTheBoxFromInsideAKeyPress) {
    place(EditBox::InputMode::SINGLE_LINE);
    bool gone = false;
    // Runs while the native field is still handling the Return key. Leaving the scene and the
    // release give up the scene's reference and the test's, so the code that called the delegate
    // must not count on the box afterwards.
    delegate.onReturn = [&](EditBox* sender) {
        sender->removeFromParent();
        sender->release();
        // Tells TearDown that there is nothing left to release.
        box = nullptr;
        gone = true;
    };
    ASSERT_TRUE(open());
    run("xdotool type bye");
    run("xdotool key Return");
    ASSERT_TRUE(until([&] { return gone; })) << delegate.joined();
    // Gives late events of the closed field time to arrive: if something still used the removed
    // box, it would crash here or add to the events.
    settle(200);
    EXPECT_EQ(delegate.joined(), "begin; end 3; return bye");
}

TEST_F(EditBoxFieldsWindowTest, WhileTheGameKeepsTheKeyboardNothingOpens) {
    place(EditBox::InputMode::SINGLE_LINE);
    box->setText("kept");
    auto* view = static_cast<kite2d::GLViewImpl*>(director->getOpenGLView());
    // While this lock is held, the click on the box must not take the keyboard away from the game
    // window.
    vlglfwLockFirstResponder(view->getWindow());
    clickAt(640, boxRow());
    // There is no event to wait for when nothing should happen, so half a second of frames gives a
    // wrongly opened field the time to show itself.
    settle(500);
    // The lock belongs to the window and not to the box, so it is given back before the results
    // are looked at.
    vlglfwUnlockFirstResponder(view->getWindow());
    EXPECT_TRUE(delegate.events.empty()) << delegate.joined();
    EXPECT_FALSE(fields()->isShown());
    EXPECT_TRUE(impl()->getTextLabel()->isVisible()) << "the labels did not come back";
}

} // namespace
