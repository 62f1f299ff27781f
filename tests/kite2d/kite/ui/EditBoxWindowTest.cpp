// The edit box widget and its portable half in the engine's own window on
// the private Xvfb, with the Director running real frames: the labels are
// read back from GL, clicks come from xdotool through the window's input
// path, and the native text field is a recording stand-in that the tests
// make begin, change and end typing.

#include "kite/2d/Label.h"
#include "kite/2d/SpriteFrame.h"
#include "kite/base/IMEDispatcher.h"
#include "kite/platform/GLViewImpl.h"
#include "kite/renderer/Texture2D.h"
#include "kite/ui/EditBox.h"
#include "kite/ui/EditBoxImplCommon.h"
#include "kite/ui/Scale9Sprite.h"
#include "kite/ui/UIHelper.h"

#include "WindowSceneTestSupport.h"
#include "support/common/RunCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using kite2d::Color3B;
using kite2d::Color4B;
using kite2d::Rect;
using kite2d::Size;
using kite2d::Vec2;
using kite2d::ui::EditBox;
using kite2d::ui::EditBoxDelegate;
using kite2d::ui::EditBoxImplCommon;
using EndAction = kite2d::ui::EditBoxDelegate::EditBoxEndAction;

namespace {

// A native half that records every hook as a line of text.
class RecordingImpl : public EditBoxImplCommon {
public:
    // Stores the caller's vector without owning it, so the log must outlive this object. The
    // fixture hands the same vector to each box it places, and their lines interleave in call
    // order.
    explicit RecordingImpl(EditBox* box, std::vector<std::string>* log) : EditBoxImplCommon(box), _log(log) {}

    // Answers from the public flag rather than any real field, so a test can imitate a native
    // field that has stopped by itself by clearing the flag.
    bool isEditing() override { return editing; }
    void nativeOpenKeyboard() override {
        record("open");
        editing = true;
    }
    void nativeCloseKeyboard() override {
        // The close is logged before typing ends, so "close" comes ahead of any hook that ending
        // the edit triggers.
        record("close");
        // Like a native field, a close while typing ends it first.
        if (editing) {
            // Cleared before the callback, because the delegate may remove the box and so close
            // the keyboard again. That nested close then finds no typing in progress and cannot
            // report a second end.
            editing = false;
            editBoxEditingDidEnd(_text, EndAction::UNKNOWN);
        }
    }
    bool editing = false;

protected:
    // The rectangle is logged as "x,y WxH", so a 200 by 30 box at the origin gives "create 0,0
    // 200x30".
    void createNativeControl(const Rect& r) override { record("create " + rect(r)); }
    void setNativeFont(const char* name, int size) override {
        record("font " + std::string(name) + " " + std::to_string(size));
    }
    void setNativeFontColor(const Color4B& c) override { record("colour " + colour(c)); }
    void setNativePlaceholderFont(const char* name, int size) override {
        record("placeholder font " + std::string(name) + " " + std::to_string(size));
    }
    void setNativePlaceholderFontColor(const Color4B& c) override { record("placeholder colour " + colour(c)); }
    // Enum arguments are logged as their integer values, so the expected strings in the tests
    // depend on the order of the enumerators.
    void setNativeInputMode(EditBox::InputMode m) override { record("mode " + std::to_string(int(m))); }
    void setNativeInputFlag(EditBox::InputFlag f) override { record("flag " + std::to_string(int(f))); }
    void setNativeReturnType(EditBox::KeyboardReturnType t) override { record("return " + std::to_string(int(t))); }
    void setNativeTextHorizontalAlignment(kite2d::TextHAlignment a) override {
        record("align " + std::to_string(int(a)));
    }
    void setNativeText(const char* text) override { record("text " + std::string(text)); }
    void setNativePlaceHolder(const char* text) override { record("placeholder " + std::string(text)); }
    void setNativeVisible(bool v) override { record(v ? "visible" : "hidden"); }
    void updateNativeFrame(const Rect& r) override { record("frame " + rect(r)); }
    // The creation test expects this name both from the getter and in the first font hooks, so
    // changing it here means changing it there.
    const char* getNativeDefaultFontName() override { return "DejaVu Sans"; }
    void setNativeMaxLength(int n) override { record("max " + std::to_string(n)); }

private:
    void record(const std::string& line) { _log->push_back(line); }
    static std::string rect(const Rect& r) {
        // The casts drop fractions, so two frames that differ by less than a pixel can log the
        // same line.
        return std::to_string(int(r.origin.x)) + "," + std::to_string(int(r.origin.y)) + " " +
               std::to_string(int(r.size.width)) + "x" + std::to_string(int(r.size.height));
    }
    static std::string colour(const Color4B& c) {
        // Channels are bytes, and std::to_string promotes them to int, so 10 is logged as "10" and
        // not as a character.
        return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
    }
    std::vector<std::string>* _log;
};

// Records the order of delegate callbacks. The exact comparisons in the tests contain no bare
// "end" line, so they would fail if the older end callback fired beside the one that carries an
// action.
class RecordingDelegate : public EditBoxDelegate {
public:
    void editBoxEditingDidBegin(EditBox*) override { events.push_back("begin"); }
    void editBoxEditingDidEnd(EditBox*) override { events.push_back("end"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override { events.push_back("changed " + text); }
    void editBoxReturn(EditBox* box) override {
        // The text is read from the box, not from an argument, so the line shows what the box
        // already held when the callback ran.
        events.push_back(std::string("return ") + box->getText());
        // Runs after the event is stored, since the callback may release the box. The check is
        // needed because calling an empty std::function throws.
        if (onReturn)
            onReturn(box);
    }
    void editBoxEditingDidEndWithAction(EditBox*, EndAction action) override {
        events.push_back("end action " + std::to_string(int(action)));
    }
    std::vector<std::string> events;
    std::function<void(EditBox*)> onReturn;
};

// Joins lines with "; " so that whole sequences can be compared and printed at once. No lines give
// an empty string, and {"a", "b"} gives "a; b".
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += (text.empty() ? "" : "; ") + line;
    return text;
}

// Matches a whole line, not a part of one: "open" is not found in a log that holds only "text
// open".
bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

const vltest::Rgba kBackground{0, 0, 128, 255};

class EditBoxWindowTest : public windowscene::WindowSceneTest {
protected:
    void SetUp() override {
        windowscene::WindowSceneTest::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so it has to be
        // checked here before going on without a usable window.
        if (HasFatalFailure())
            return;
        // Must be in place before a box is created. The lambda points each new native half at this
        // fixture's log.
        kite2d::ui::setEditBoxImplFactory(
            [this](EditBox* box) -> kite2d::ui::EditBoxImpl* { return new RecordingImpl(box, &hooks); });
    }
    void TearDown() override {
        // The factory is global and its lambda captures this fixture, so it is reset before the
        // fixture goes away. This also undoes the factories that single tests install for
        // themselves.
        kite2d::ui::setEditBoxImplFactory(nullptr);
        windowscene::WindowSceneTest::TearDown();
    }

    // A box on a dark blue nine-slice background, centred at (640, 360).
    EditBox* place(const Size& size) {
        auto* frame = kite2d::SpriteFrame::createWithTexture(solid(8, 8, kBackground), Rect(0, 0, 8, 8));
        // Creation can yield null, which is passed on, so each test asserts on the result before
        // using the box.
        EditBox* box = EditBox::create(size, kite2d::ui::Scale9Sprite::createWithSpriteFrame(frame));
        if (!box)
            return nullptr;
        // The position is the box's centre: a 200 by 30 box covers x 540 to 740 and y 345 to 375,
        // which is where the literal coordinates in the tests come from.
        box->setPosition(Vec2(640, 360));
        // Set after creation, and shared by every box placed in the same test.
        box->setDelegate(&delegate);
        scene->addChild(box);
        return box;
    }
    // The cast is unchecked. It holds only while the factory makes RecordingImpl or a class
    // derived from it, so the test whose factory returns null must not use it.
    RecordingImpl* impl(EditBox* box) { return static_cast<RecordingImpl*>(box->getImpl()); }

    // Pixels of the rectangle (GL rows) within `tolerance` of the colour in
    // every channel. On the blue background, white text's smoothed edges
    // keep more blue than red, so they never come near the placeholder gray.
    int pixelsNear(const Rect& r, vltest::Rgba colour, int tolerance = 12) const {
        // CountOff gives the pixels that miss the colour, so the matches are the rest. The upper
        // bounds are inclusive, hence the minus one: a 400 by 30 area at (440, 345) runs to x 839
        // and y 374, 12000 pixels. The picture must come from a frame drawn after the change under
        // test.
        const int total = int(r.size.width) * int(r.size.height);
        return total - windowscene::CountOff(scene->picture, int(r.getMinX()), int(r.getMinY()), int(r.getMaxX()) - 1,
                                             int(r.getMaxY()) - 1, colour, tolerance, nullptr);
    }

    // Success means that xdotool ran, not that the engine has seen the click. The callers run
    // frames afterwards so that the event can arrive and be handled.
    bool click(int x, int glY) {
        auto* view = static_cast<kite2d::GLViewImpl*>(director->getOpenGLView());
        const unsigned long window = reinterpret_cast<unsigned long>(view->getCocoaWindow());
        // GL rows count up from the bottom and xdotool's rows count down from the top. In a window
        // 720 high, GL row 200 becomes row 520.
        const int row = int(view->getFrameSize().height) - glY;
        std::string output;
        return vltest::RunCommand("xdotool mousemove --window " + std::to_string(window) + " --sync " +
                                      std::to_string(x) + " " + std::to_string(row) + " click 1 2>&1",
                                  &output);
    }

    // Filled through the pointer held by each native half. Tests clear it just before the step
    // they check, so earlier calls do not blur an exact comparison.
    std::vector<std::string> hooks;
    RecordingDelegate delegate;
};

TEST_F(EditBoxWindowTest, CreationSetsUpTheNativeHalfAndTheDefaults) {
    EditBox* box = place(Size(200, 30));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getDescription(), "EditBox");
    EXPECT_EQ(box->getInputMode(), EditBox::InputMode::ANY);
    EXPECT_EQ(box->getInputFlag(), EditBox::InputFlag::INITIAL_CAPS_ALL_CHARACTERS);
    EXPECT_EQ(box->getMaxLength(), -1);
    EXPECT_EQ(box->getFontSize(), 20) << "two thirds of a 30-point box";
    EXPECT_EQ(box->getPlaceholderFontSize(), 20);
    EXPECT_STREQ(box->getFontName(), "DejaVu Sans");
    EXPECT_EQ(box->getFontColor(), Color4B::WHITE);
    EXPECT_EQ(box->getPlaceholderFontColor(), Color4B::GRAY);
    // A fatal check, because indexing and back() below would be undefined on an empty log.
    ASSERT_GE(hooks.size(), 3u) << joined(hooks);
    EXPECT_EQ(hooks[0], "create 0,0 200x30");
    EXPECT_TRUE(contains(hooks, "font DejaVu Sans 20")) << joined(hooks);
    EXPECT_TRUE(contains(hooks, "placeholder font DejaVu Sans 20")) << joined(hooks);
    // The input mode is the last thing creation sends to the native half, and 0 is ANY, the mode
    // read back above.
    EXPECT_EQ(hooks.back(), "mode 0");
    EXPECT_TRUE(box->getBackgroundSprite()->getContentSize().equals(Size(200, 30)));
    EXPECT_TRUE(box->isTouchEnabled());

    // The native frame follows the box on screen: window pixels, top left.
    hooks.clear();
    ASSERT_TRUE(frame());
    const Rect screen = kite2d::ui::Helper::convertBoundingBoxToScreen(box);
    // The left edge is 640 - 200 / 2 = 540. The vertical value comes from the conversion helper,
    // since screen rows run the other way from scene rows.
    EXPECT_TRUE(contains(hooks, "frame 540," + std::to_string(int(screen.origin.y)) + " 200x30")) << joined(hooks);
    hooks.clear();
    ASSERT_TRUE(frame());
    // The native frame is sent only when it changes, not on every drawn frame.
    EXPECT_FALSE(contains(hooks, "frame 540," + std::to_string(int(screen.origin.y)) + " 200x30"))
        << "an unmoved box set its frame again: " << joined(hooks);
    box->setPosition(Vec2(340, 360));
    ASSERT_TRUE(frame());
    // Only x has moved, to 340 - 100 = 240, so the earlier screen row still applies.
    EXPECT_TRUE(contains(hooks, "frame 240," + std::to_string(int(screen.origin.y)) + " 200x30")) << joined(hooks);

    // A new size reaches the background on the next frame.
    box->setContentSize(Size(300, 40));
    ASSERT_TRUE(frame());
    EXPECT_TRUE(box->getBackgroundSprite()->getContentSize().equals(Size(300, 40)));
    // The background stays centred in the resized box: half of 300 by 40 is (150, 20).
    EXPECT_EQ(box->getBackgroundSprite()->getPosition(), Vec2(150, 20));
}

TEST_F(EditBoxWindowTest, SettersForwardAndKeepWhatTheyDoNotChange) {
    EditBox* box = place(Size(200, 30));
    ASSERT_NE(box, nullptr);
    // Drops the creation hooks, as the whole log is compared with a fixed list further down.
    hooks.clear();
    box->setFont("fonts/Arial.ttf", 24);
    box->setFontName("Liberation Serif");
    EXPECT_EQ(box->getFontSize(), 24) << "setFontName changed the size";
    box->setFontSize(16);
    EXPECT_STREQ(box->getFontName(), "Liberation Serif") << "setFontSize changed the name";
    box->setPlaceholderFont("Liberation Mono", 12);
    box->setPlaceholderFontSize(14);
    EXPECT_STREQ(box->getPlaceholderFontName(), "Liberation Mono");
    box->setPlaceholderFontName("DejaVu Serif");
    EXPECT_EQ(box->getPlaceholderFontSize(), 14);
    box->setFontColor(Color3B(10, 20, 30));
    // A three-channel colour is taken as fully opaque.
    EXPECT_EQ(box->getFontColor(), Color4B(10, 20, 30, 255));
    box->setPlaceholderFontColor(Color4B(1, 2, 3, 4));
    box->setMaxLength(5);
    box->setReturnType(EditBox::KeyboardReturnType::SEARCH);
    box->setTextHorizontalAlignment(kite2d::TextHAlignment::RIGHT);
    box->setInputFlag(EditBox::InputFlag::SENSITIVE);
    box->setPlaceHolder("name");

    // Null texts and names are ignored.
    box->setText(nullptr);
    // A null name rejects the whole call, so the size 40 passed with it is dropped too and the
    // size stays 16.
    box->setFont(nullptr, 40);
    box->setFontName(nullptr);
    box->setPlaceholderFont(nullptr, 40);
    box->setPlaceHolder(nullptr);
    EXPECT_EQ(box->getFontSize(), 16);
    EXPECT_STREQ(box->getPlaceHolder(), "name");

    // Compared as one sequence, so it checks the order of the hooks and also that none of the null
    // calls reached the native half.
    const std::vector<std::string> expected = {"font fonts/Arial.ttf 24",
                                               "font Liberation Serif 24",
                                               "font Liberation Serif 16",
                                               "placeholder font Liberation Mono 12",
                                               "placeholder font Liberation Mono 14",
                                               "placeholder font DejaVu Serif 14",
                                               "colour 10,20,30,255",
                                               "placeholder colour 1,2,3,4",
                                               "max 5",
                                               "return 3",
                                               "align 2",
                                               "flag 1",
                                               "placeholder name"};
    EXPECT_EQ(joined(hooks), joined(expected));
    EXPECT_EQ(box->getMaxLength(), 5);
    EXPECT_EQ(box->getReturnType(), EditBox::KeyboardReturnType::SEARCH);
    EXPECT_EQ(box->getTextHorizontalAlignment(), kite2d::TextHAlignment::RIGHT);
    // The engine's own labels must follow the setters as well as the native field, since they draw
    // the text while nobody is typing.
    EXPECT_EQ(impl(box)->getTextLabel()->getSystemFontName(), "Liberation Serif");
    EXPECT_EQ(impl(box)->getTextLabel()->getSystemFontSize(), 16.0f);
    EXPECT_EQ(impl(box)->getPlaceholderLabel()->getString(), "name");

    // A box scaled up on screen asks the native field for a larger font.
    box->setScale(2.0f);
    hooks.clear();
    box->setFontSize(10);
    // The size is multiplied by the on-screen scale: 10 at scale 2 asks for 20.
    EXPECT_EQ(joined(hooks), "font Liberation Serif 20");
}

TEST_F(EditBoxWindowTest, WithoutANativeHalfGettersGiveDefaults) {
    // Replaces the fixture's factory, so the box exists but has no native half, and every setter
    // and getter has to cope with that.
    kite2d::ui::setEditBoxImplFactory([](EditBox*) -> kite2d::ui::EditBoxImpl* { return nullptr; });
    EditBox* box = place(Size(200, 30));
    ASSERT_NE(box, nullptr);
    box->setText("ignored");
    box->setFont("Sans", 12);
    box->setMaxLength(3);
    EXPECT_STREQ(box->getText(), "");
    EXPECT_STREQ(box->getFontName(), "");
    EXPECT_EQ(box->getFontSize(), -1);
    EXPECT_EQ(box->getFontColor(), Color4B::WHITE);
    EXPECT_EQ(box->getPlaceholderFontColor(), Color4B::GRAY);
    // These fallbacks differ from the defaults of a box with a native half, which reports ANY and
    // INITIAL_CAPS_ALL_CHARACTERS.
    EXPECT_EQ(box->getInputMode(), EditBox::InputMode::SINGLE_LINE);
    EXPECT_EQ(box->getInputFlag(), EditBox::InputFlag::LOWERCASE_ALL_CHARACTERS);
    EXPECT_EQ(box->getMaxLength(), -1);
    EXPECT_EQ(box->getReturnType(), EditBox::KeyboardReturnType::DEFAULT);
    EXPECT_EQ(box->getTextHorizontalAlignment(), kite2d::TextHAlignment::LEFT);
    ASSERT_TRUE(frame());
    ASSERT_TRUE(click(640, 360));
    // Gives the click time to travel through the window system, so that an empty event list means
    // it was ignored and not merely late.
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_TRUE(delegate.events.empty()) << joined(delegate.events);
}

TEST_F(EditBoxWindowTest, TheTextOrTheGrayPlaceholderReadsBack) {
    EditBox* box = place(Size(400, 30));
    ASSERT_NE(box, nullptr);
    box->setInputMode(EditBox::InputMode::SINGLE_LINE);
    box->setPlaceHolder("Type here");
    // The box's own rectangle: 640 - 200 = 440 and 360 - 15 = 345.
    const Rect area(440, 345, 400, 30);
    ASSERT_TRUE(frame());
    save("editbox_placeholder");
    // The thresholds are low bounds on solid glyph pixels, not exact counts, because smoothed
    // edges fall outside the tolerance.
    EXPECT_GT(pixelsNear(area, {166, 166, 166, 255}), 40) << "no gray placeholder";
    // Looks at the 45 rows directly under the box, y 300 up to 345, where a badly placed label
    // would spill out.
    EXPECT_EQ(pixelsNear(Rect(440, 300, 400, 45), {166, 166, 166, 255}), 0) << "the placeholder hangs below the box";
    EXPECT_EQ(pixelsNear(area, {255, 255, 255, 255}), 0) << "white text with an empty text";
    EXPECT_FALSE(impl(box)->getTextLabel()->isVisible());
    EXPECT_TRUE(impl(box)->getPlaceholderLabel()->isVisible());

    box->setText("Hello");
    ASSERT_TRUE(frame());
    save("editbox_text");
    EXPECT_GT(pixelsNear(area, {255, 255, 255, 255}), 40) << "no white text";
    EXPECT_EQ(pixelsNear(area, {166, 166, 166, 255}), 0) << "the placeholder shows beside a text";
    EXPECT_EQ(impl(box)->getTextLabel()->getString(), "Hello");

    // A password shows one dot per character, whatever its bytes.
    box->setInputFlag(EditBox::InputFlag::PASSWORD);
    // One dot takes three bytes in UTF-8, so the expected strings are built from whole dots and
    // not from a length.
    const std::string dot = "\xE2\x97\x8F";
    struct Case {
        std::string text;
        std::string shown;
    };
    // The second case has characters of 2, 3 and 4 bytes: nine bytes in all, but three dots.
    const Case cases[] = {{"abc", dot + dot + dot},
                          {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAE", dot + dot + dot}, // é € 🎮
                          {"", ""}};
    for (const Case& c : cases) {
        box->setText(c.text.c_str());
        EXPECT_EQ(impl(box)->getTextLabel()->getString(), c.shown) << c.text;
        // Only the label is masked; the box still returns the real text.
        EXPECT_STREQ(box->getText(), c.text.c_str());
    }
    // The last case left the text empty, so a text is set again before looking for dots on screen.
    box->setText("abc");
    ASSERT_TRUE(frame());
    EXPECT_GT(pixelsNear(area, {255, 255, 255, 255}), 20) << "no dots";
}

TEST_F(EditBoxWindowTest, AClickOpensTheFieldAndTabEndsWithTheNewTextShown) {
    EditBox* box = place(Size(400, 30));
    ASSERT_NE(box, nullptr);
    box->setInputMode(EditBox::InputMode::SINGLE_LINE);
    box->setText("old");
    const Rect area(440, 345, 400, 30);
    ASSERT_TRUE(frame());
    ASSERT_GT(pixelsNear(area, {255, 255, 255, 255}), 20);
    hooks.clear();

    // A click beside the box opens nothing; on it, the field opens.
    ASSERT_TRUE(click(640, 200));
    // Frames have to run even when nothing should happen, or the missing "open" would prove only
    // that the click had not been read yet.
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_FALSE(contains(hooks, "open")) << joined(hooks);
    ASSERT_TRUE(click(640, 360));
    // Waits for as long as the click needs, but stops after 200 frames so that a lost click fails
    // the test and does not hang it.
    for (int i = 0; i < 200 && !impl(box)->editing; ++i)
        frame();
    ASSERT_TRUE(impl(box)->editing) << joined(hooks);
    // Equal first and last positions mean the pair occurs at most once. They are also equal when
    // it is absent, which the next check rules out.
    EXPECT_EQ(joined(hooks).find("visible; open"), joined(hooks).rfind("visible; open")) << joined(hooks);
    EXPECT_NE(joined(hooks).find("visible; open"), std::string::npos) << joined(hooks);
    ASSERT_TRUE(frame());
    EXPECT_FALSE(impl(box)->getTextLabel()->isVisible());
    EXPECT_FALSE(impl(box)->getPlaceholderLabel()->isVisible());
    EXPECT_EQ(pixelsNear(area, {255, 255, 255, 255}), 0) << "the labels show while typing";

    // From here the test plays the native field and calls the same entry points that a real one
    // would use to report typing.
    impl(box)->editBoxEditingDidBegin();
    impl(box)->editBoxEditingChanged("new text");
    EXPECT_STREQ(box->getText(), "new text");
    hooks.clear();
    // The field has already stopped when it reports the end, so the flag goes down first.
    impl(box)->editing = false;
    impl(box)->editBoxEditingDidEnd("new text", EndAction::TAB_TO_NEXT);
    EXPECT_EQ(joined(delegate.events), "begin; changed new text; end action 1; return new text");
    // The field ended by itself, so it is only hidden; a "close" here would mean the box tried to
    // shut it again.
    EXPECT_EQ(joined(hooks), "hidden");
    ASSERT_TRUE(frame());
    EXPECT_EQ(impl(box)->getTextLabel()->getString(), "new text");
    EXPECT_TRUE(impl(box)->getTextLabel()->isVisible());
    EXPECT_GT(pixelsNear(area, {255, 255, 255, 255}), 20) << "the new text is not shown";

    // Every end action reaches the delegate, each followed by editBoxReturn.
    for (EndAction action : {EndAction::UNKNOWN, EndAction::TAB_TO_PREVIOUS, EndAction::RETURN}) {
        // Cleared on each pass so that the comparison covers one action only. The loop and the tab
        // case above together cover the values 0 to 3.
        delegate.events.clear();
        impl(box)->editBoxEditingDidEnd("t", action);
        EXPECT_EQ(joined(delegate.events), "end action " + std::to_string(int(action)) + "; return t");
    }
    // Without a delegate, nothing is called and the text is still kept.
    box->setDelegate(nullptr);
    delegate.events.clear();
    impl(box)->editBoxEditingChanged("quiet");
    impl(box)->editBoxEditingDidEnd("quiet", EndAction::RETURN);
    EXPECT_TRUE(delegate.events.empty());
    EXPECT_STREQ(box->getText(), "quiet");
}

TEST_F(EditBoxWindowTest, LeavingTheSceneEndsTyping) {
    EditBox* box = place(Size(200, 30));
    ASSERT_NE(box, nullptr);
    box->setText("kept");
    // Opens the field directly without a click, which also raises the editing flag through
    // nativeOpenKeyboard.
    impl(box)->openKeyboard();
    hooks.clear();
    box->removeFromParent();
    // Leaving the scene closes the field while it is still typing, and the end of the edit then
    // hides it.
    EXPECT_EQ(joined(hooks), "close; hidden");
    // Action 0 is the UNKNOWN that nativeCloseKeyboard passes when typing is cut short, along with
    // the text held so far.
    EXPECT_EQ(joined(delegate.events), "end action 0; return kept");
    // Closed while not typing: nothing is reported.
    delegate.events.clear();
    scene->addChild(box);
    box->removeFromParent();
    EXPECT_TRUE(delegate.events.empty()) << joined(delegate.events);
}

TEST_F(EditBoxWindowTest, ADelegateMayRemoveAndReleaseTheBoxWhenTypingEnds) {
    EditBox* box = place(Size(200, 30));
    ASSERT_NE(box, nullptr);
    // This extra reference is the one the callback gives back, so the box may be destroyed while
    // editBoxEditingDidEnd is still running.
    box->retain();
    delegate.onReturn = [](EditBox* sender) {
        sender->removeFromParent(); // onExit closes the keyboard: no second end
        sender->release();
    };
    // Fetched up front, because neither the box nor its native half may be touched once the call
    // below has returned.
    RecordingImpl* native = impl(box);
    native->openKeyboard();
    native->editing = false;
    native->editBoxEditingDidEnd("bye", EndAction::RETURN);
    EXPECT_EQ(joined(delegate.events), "end action 3; return bye");
    // The one remaining child is the scene's own; the box would make it two.
    EXPECT_EQ(scene->getChildrenCount(), 1u) << "the box is still in the scene";
    // Draws once more, so that anything still referring to the removed box would be exercised.
    ASSERT_TRUE(frame());
}

TEST_F(EditBoxWindowTest, ASoftKeyboardOverTheBoxAsksForAMove) {
    EditBox* box = place(Size(200, 30)); // y 345 to 375
    ASSERT_NE(box, nullptr);
    struct MoveRecorder : RecordingImpl {
        using RecordingImpl::RecordingImpl;
        // Logs tenths of a second and whole points instead of moving the box. Since the box stays
        // put, each keyboard height below is measured from the same bottom edge at 345. Rounding
        // turns 0.3f * 10 into 3 despite float error.
        void doAnimationWhenKeyboardMove(float duration, float distance) override {
            moves.push_back(std::to_string(std::lround(duration * 10)) + " " + std::to_string(int(distance)));
        }
        std::vector<std::string> moves;
    };
    // Installed after the first box was made, so only the next box gets a MoveRecorder and the
    // cast below holds for it alone.
    kite2d::ui::setEditBoxImplFactory(
        [this](EditBox* b) -> kite2d::ui::EditBoxImpl* { return new MoveRecorder(b, &hooks); });
    EditBox* moved = place(Size(200, 30));
    ASSERT_NE(moved, nullptr);
    auto* recorder = static_cast<MoveRecorder*>(moved->getImpl());
    // Takes away the first box, which sits in the same place, so that only the recording one is
    // left in the scene.
    box->removeFromParent();

    kite2d::IMEKeyboardNotificationInfo info;
    info.duration = 0.3f;
    // The keyboard's top is at 300, and the box's bottom less the 4-point margin is 345 - 4 = 341,
    // so no move is needed.
    info.end = Rect(0, 0, 1280, 300); // below the box, even 4 points lower
    kite2d::IMEDispatcher::sharedDispatcher()->dispatchKeyboardWillShow(info);
    EXPECT_TRUE(recorder->moves.empty()) << joined(recorder->moves);
    info.end = Rect(0, 0, 1280, 343); // within 4 points of the bottom
    kite2d::IMEDispatcher::sharedDispatcher()->dispatchKeyboardWillShow(info);
    info.end = Rect(0, 0, 1280, 360);
    kite2d::IMEDispatcher::sharedDispatcher()->dispatchKeyboardWillShow(info);
    kite2d::IMEDispatcher::sharedDispatcher()->dispatchKeyboardWillHide(info);
    // The distance is the keyboard's top less 341: 343 gives 2 and 360 gives 19. Hiding the
    // keyboard undoes the latest move, hence -19.
    EXPECT_EQ(joined(recorder->moves), "3 2; 3 19; 3 -19");
}

} // namespace
