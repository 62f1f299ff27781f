// The debug tools in a session the front-end page starts (a real WebKitGTK
// view posting the command text) against the test game server on loopback,
// driven as a developer drives them: xdotool clicks and typing on the
// engine's own GLFW window of the private Xvfb. The game server's own input
// decoder shows what the game gets.

#include "../session/PageSessionTest.h"

#include "kite/2d/Sprite.h"
#include "kite/base/NodeSearch.h"
#include "kite/platform/GLFWAdditions.h"
#include "kite/platform/GLViewImpl.h"
#include "kite/platform/linux/EditBoxTextFields.h"
#include "kite/ui/Button.h"
#include "kite/ui/EditBox.h"
#include "kite/ui/EditBoxImplMac.h"
#include "kite/ui/Text.h"
#include "kite/ui/UIHelper.h"
#include "kite/ui/WebView.h"

#include "support/gameserver/InputPeer.h"
#include "support/xserver/XdoTool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using scenetest::RunFramesFor;
using scenetest::RunFramesUntil;

constexpr int kLocalPortOffset = 14; // the client binds the server's RTP port plus this
// Control styles the peer sets up: keys reach the game as engine key
// codes, or the mouse is the game's mouse (buttons "ab", axes "a0"/"a1").
constexpr uint16_t kKeyboardStyle = 8;
constexpr uint16_t kMouseStyle = 3;
// map { k.A -> k.B; }, percent-encoded as the page sends it.
const char* const kRequestMap = "&control=map%20%7B%20k.A%20-%3E%20k.B%3B%20%7D";

std::string join(const std::vector<std::string>& texts) {
    std::string s;
    for (const std::string& t : texts)
        s += (s.empty() ? "" : "|") + t;
    return s;
}

class PageDebugSession : public sessiontest::PageSessionTest {
protected:
    PageDebugSession() : PageSessionTest(kLocalPortOffset) {}

    gameserver::FrameLink::FrameHandler frameHandler() override { return input.Handler(session.Handler()); }

    // The page posts the session request, as the front end does; the game
    // runs in `style` with its first picture on screen.
    void startSession(const std::string& options, uint16_t style, const std::function<void()>& beforeRequest = {}) {
        gameserver::InputSetup setup;
        setup.controlStyle = style;
        input.SetSetupOnIdentification(setup);
        ASSERT_NO_FATAL_FAILURE(startScene());
        if (beforeRequest)
            beforeRequest();
        pagePosts(sessionRequest(options));
        ASSERT_NO_FATAL_FAILURE(connectAndStream());
        ASSERT_NO_FATAL_FAILURE(waitForGameInStyle(style));
        std::string why;
        ASSERT_TRUE(vltest::XdoFocus(gameWindow(), &why)) << why;
        RunFramesFor(100);
        newEvents(0, 0);
    }
    static kite2d::platform::EditBoxTextFields* fieldsOf(kite2d::ui::EditBox* box) {
        auto* impl = box != nullptr ? dynamic_cast<kite2d::ui::EditBoxImplMac*>(box->getImpl()) : nullptr;
        return impl != nullptr ? impl->fields() : nullptr;
    }
    static bool editing(kite2d::ui::EditBox* box) { return fieldsOf(box) != nullptr && fieldsOf(box)->isEditing(); }
    // A left click with xdotool at a window point (top-left origin).
    bool click(int x, int y) {
        std::string why;
        const bool ok = vltest::XdoClick(gameWindow(), x, y, 1, &why);
        EXPECT_TRUE(ok) << why;
        return ok;
    }
    // A left click with xdotool on the middle of a node.
    void clickOn(kite2d::Node* node) {
        const kite2d::Rect r = kite2d::ui::Helper::convertBoundingBoxToScreen(node);
        ASSERT_TRUE(click(static_cast<int>(r.getMidX()), static_cast<int>(r.getMidY())));
        RunFramesFor(150);
    }
    // A left click with xdotool `fromLeft` window pixels in from the box's
    // left edge, half-way down; then frames until its text field has the
    // typing (true) or a while has passed.
    bool clickOpens(kite2d::ui::EditBox* box, int fromLeft) {
        const kite2d::Rect r = kite2d::ui::Helper::convertBoundingBoxToScreen(box);
        if (!click(static_cast<int>(r.origin.x) + fromLeft, static_cast<int>(r.origin.y + r.size.height / 2)))
            return false;
        return RunFramesUntil([&] { return editing(box); }, 5000);
    }
    // Xdotool key names and texts, in order: a name in braces is a key
    // ("{Tab}"), anything else is typed.
    void keys(const std::vector<std::string>& strokes) {
        std::string why;
        for (const std::string& k : strokes) {
            const bool named = k.size() > 2 && k.front() == '{' && k.back() == '}';
            ASSERT_TRUE(named ? vltest::XdoKey(k.substr(1, k.size() - 2), vltest::XdoKeyAction::Tap, &why)
                              : vltest::XdoType(k, 15, &why))
                << why;
            RunFramesFor(30);
        }
    }
    // A key held down then let go, with frames between, so the input
    // thread's poll sees both: the game's events for it.
    std::string press(const std::string& key) {
        std::string why;
        EXPECT_TRUE(vltest::XdoKey(key, vltest::XdoKeyAction::Down, &why)) << why;
        std::string got = join(newEvents(1));
        EXPECT_TRUE(vltest::XdoKey(key, vltest::XdoKeyAction::Up, &why)) << why;
        got += "|" + join(newEvents(1));
        return got;
    }
    // The game's events since the last call, after frames until `count`
    // more have come (bounded) and a little more.
    std::vector<std::string> newEvents(size_t count, int settleMs = 60, int limitMs = 3000) {
        RunFramesUntil([&] { return input.EventTexts().size() >= seen + count; }, limitMs);
        RunFramesFor(settleMs);
        const std::vector<std::string> all = input.EventTexts();
        std::vector<std::string> out(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen, all.size())), all.end());
        seen = all.size();
        return out;
    }
    void endSession() {
        scene->stopGameSession();
        EXPECT_TRUE(waitForTeardown(10000));
    }

    gameserver::InputPeer input{session, gameserver::SessionOptions{}};
    size_t seen = 0;
};

std::string visible(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

TEST_F(PageDebugSession, AMapTypedIntoTheBoxReMapsTheNextKeyAtTheGame) {
    ASSERT_NO_FATAL_FAILURE(startSession(std::string("&controlEdit=true") + kRequestMap, kKeyboardStyle));
    ASSERT_NE(scene->inputMapEditBox, nullptr);
    ASSERT_NE(scene->inputMapResultText, nullptr);
    EXPECT_STREQ(scene->inputMapEditBox->getText(), "map { k.A -> k.B; }");
    EXPECT_EQ(press("a"), "p0 k37+|p0 k37-") << "A is B by the request's map";

    // Each map replaces the box's text (select all, type), ends with Tab
    // and is the session's map for the keys pressed next. Return in the
    // box is a new line; a CR comes through GTK's code-point entry. A bad
    // directive is dropped with a logged error and the rest applies.
    struct Case {
        std::vector<std::string> strokes;
        const char* boxText; // after the line ends were normalised
        const char* logged;
        std::vector<std::pair<std::string, std::string>> pressed; // key, the game's events
    } cases[] = {
        {{"map { k.A -> k.C; }"},
         "map { k.A -> k.C; }",
         "Edit Box: Updating input string to 'map { k.A -> k.C; }'",
         {{"a", "p0 k38+|p0 k38-"}}},
        {{"map {", "{Return}", "k.A -> k.D;", "{Return}", "}"},
         "map {\nk.A -> k.D;\n}",
         "Parsed input map",
         {{"a", "p0 k39+|p0 k39-"}}},
        {{"map {", "{ctrl+shift+u}", "d", "{space}", "k.S -> k.F; }"},
         "map {\r\nk.S -> k.F; }",
         "Parsed input map",
         {{"s", "p0 k41+|p0 k41-"}, {"a", "p0 k36+|p0 k36-"}}},
        {{"map { k.A -> k.Q; nonsense; k.S -> k.E; }"},
         "map { k.A -> k.Q; nonsense; k.S -> k.E; }",
         "Input parser error: Unknown setting name or mapping source",
         {{"a", "p0 k52+|p0 k52-"}, {"s", "p0 k40+|p0 k40-"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(visible(c.boxText));
        log.Clear();
        scene->inputMapResultText->setString("");
        ASSERT_TRUE(clickOpens(scene->inputMapEditBox, 600)) << "the field did not open";
        EXPECT_EQ(join(newEvents(0, 100)), "") << "the game got the click";
        ASSERT_NO_FATAL_FAILURE(keys({"{ctrl+a}"}));
        ASSERT_NO_FATAL_FAILURE(keys(c.strokes));
        ASSERT_NO_FATAL_FAILURE(keys({"{Tab}"}));
        ASSERT_TRUE(RunFramesUntil([&] { return !editing(scene->inputMapEditBox); }, 3000));
        EXPECT_EQ(scene->inputMapResultText->getString(), "Parsed OK");
        EXPECT_EQ(visible(scene->inputMapEditBox->getText()), visible(c.boxText));
        EXPECT_TRUE(log.Contains(c.logged)) << log.Dump();
        EXPECT_EQ(join(newEvents(0, 100)), "") << "typing reached the game";
        for (const auto& p : c.pressed)
            EXPECT_EQ(press(p.first), p.second) << "key " << p.first;
    }
    endSession();
}

// The node dump's lines, from the one after "Kite Node Hierarchy" to the
// next line of another kind, with their level.
std::vector<std::pair<std::string, std::string>> nodeDump(const std::vector<std::string>& lines) {
    std::vector<std::pair<std::string, std::string>> dump;
    bool in = false;
    for (const std::string& line : lines) {
        if (line.find("MainThread") == std::string::npos)
            continue;
        const std::string message = vltest::LogCapture::MessageOf(line);
        if (message == "Kite Node Hierarchy") {
            in = true;
            continue;
        }
        if (!in)
            continue;
        if (message.find(" - ") == std::string::npos || message.find(" scale ") == std::string::npos)
            break;
        const size_t level = line.find(" : QVLog : ");
        const size_t start = line.rfind(" : ", level - 1);
        std::string name = line.substr(start + 3, level - start - 3);
        name.erase(0, name.find_first_not_of(' '));
        dump.emplace_back(name, message);
    }
    return dump;
}

size_t tabs(const std::string& text) { return text.find_first_not_of('\t'); }

TEST_F(PageDebugSession, AClickOnABoxIsTheBoxsAndNotTheGames) {
    ASSERT_NO_FATAL_FAILURE(startSession(std::string("&controlEdit=true") + kRequestMap, kMouseStyle));
    ASSERT_NE(scene->inputMapEditBox, nullptr);

    // Hiding the page for the game dumped the scene graph at IMPORTANT, a
    // tab per depth, parents before their children.
    const auto dump = nodeDump(log.Lines());
    ASSERT_GT(dump.size(), 5u) << log.Dump();
    EXPECT_EQ(dump[0].second.rfind("VorteluneScene - ", 0), 0u) << dump[0].second;
    std::vector<std::string> layers;
    size_t depth = 0;
    for (const auto& line : dump) {
        EXPECT_EQ(line.first, "IMPORTANT") << line.second;
        EXPECT_LE(tabs(line.second), depth + 1) << "a node deeper than one below its parent: " << line.second;
        depth = tabs(line.second);
        if (depth == 2)
            layers.push_back(line.second.substr(2, line.second.find(" - ") - 2));
    }
    EXPECT_TRUE(
        std::any_of(dump.begin(), dump.end(), [](const auto& l) { return l.second.rfind("\tNativeNode - ", 0) == 0; }));
    for (const char* layer : {"GameTexture", "InputStringEditBox", "InputStringValidationText", "SwapIntervalEditBox"})
        EXPECT_NE(std::find(layers.begin(), layers.end(), layer), layers.end()) << layer << " not under NativeNode";
    if (const char* dir = std::getenv("VL_SAVE_PICTURES")) {
        int w = 0, h = 0;
        sessiontest::Screenshot(&w, &h, std::string(dir) + "/page-debug-session-boxes.png");
    }
    for (kite2d::ui::EditBox* box : {scene->inputMapEditBox, scene->swapIntervalEditBox}) {
        SCOPED_TRACE(box->getName());
        ASSERT_TRUE(clickOpens(box, 300)) << "the field did not open";
        const std::vector<std::string> on = newEvents(0, 200);
        EXPECT_EQ(join(on).find("p0 ab +"), std::string::npos) << join(on);
        ASSERT_NO_FATAL_FAILURE(keys({"{Tab}"}));
        ASSERT_TRUE(RunFramesUntil([&] { return !editing(box); }, 3000));
    }
    // The game window holds the keyboard again once typing ended, and a
    // click off the boxes is the game's.
    EXPECT_EQ(vlglfwIsFirstResponderLocked(), GLFW_TRUE);
    ASSERT_TRUE(click(700, 500));
    const std::vector<std::string> off = newEvents(1, 200);
    EXPECT_NE(join(off).find("p0 ab +0x10"), std::string::npos) << join(off);
    endSession();
}

TEST_F(PageDebugSession, ALagGraphSessionRecordsEveryPresentedFrameAndItsButtonsActOnClicks) {
    // Counted at each swap from the request on: the frames whose first
    // swap it is (a new picture uploaded since the last one shown).
    int presented = 0;
    ASSERT_NO_FATAL_FAILURE(startSession("&showLagGraph=true&controlEdit=true", kMouseStyle, [&] {
        scene->beforeSwapForTests = [&] {
            if (scene->uploadedFrame != 0 && scene->uploadedFrame != scene->displayedFrame)
                ++presented;
        };
    }));
    DebugGraphManager& profiler = scene->profiler;
    ASSERT_TRUE(profiler.IsSetUp());
    // It starts hidden behind the desktop button.
    EXPECT_FALSE(profiler.TitleBar()->isVisible());
    ASSERT_NE(profiler.DesktopButton(), nullptr);
    EXPECT_TRUE(profiler.DesktopButton()->isVisible());

    // One row for every frame presented, once the steps still queued have
    // run (none is fed after showLagGraph is cleared); the engine's
    // columns hold the stream's codec and display rates.
    RunFramesFor(1500);
    scene->beforeSwapForTests = nullptr;
    scene->showLagGraph = false;
    RunFramesFor(300);
    EXPECT_GE(presented, 20) << "the server sends 30 frames a second";
    EXPECT_EQ(profiler.StepCounter(), static_cast<uint32_t>(presented));
    const uint32_t* row = profiler.History().Row(profiler.History().latestRow);
    EXPECT_GT(row[18], 0u) << "codec frames a second";
    EXPECT_GT(row[27], 0u) << "display frames a second";
    scene->showLagGraph = true;
    newEvents(0, 100);

    // Desktop shows the overlay, pause and play swap, close hides it
    // again; none of these clicks reaches the game.
    clickOn(profiler.DesktopButton());
    EXPECT_TRUE(profiler.TitleBar()->isVisible());
    EXPECT_FALSE(profiler.DesktopButton()->isVisible());
    // The input-map box lies partly under the shown overlay: beside it, a
    // click still opens the box.
    const kite2d::Rect overlay = kite2d::utils::getCascadeBoundingBox(profiler.TitleBar());
    ASSERT_LT(overlay.getMaxX() + 50, 1000) << overlay.getMaxX();
    ASSERT_TRUE(clickOpens(scene->inputMapEditBox, static_cast<int>(overlay.getMaxX()) + 50));
    ASSERT_NO_FATAL_FAILURE(keys({"{Tab}"}));
    ASSERT_TRUE(RunFramesUntil([&] { return !editing(scene->inputMapEditBox); }, 3000));
    ASSERT_FALSE(profiler.IsPaused());
    kite2d::ui::Button* play = profiler.AttachedPlayButton();
    clickOn(play);
    EXPECT_TRUE(profiler.IsPaused());
    EXPECT_NE(profiler.AttachedPlayButton(), play) << "the pause button in the play button's place";
    clickOn(profiler.AttachedPlayButton());
    EXPECT_FALSE(profiler.IsPaused());
    EXPECT_EQ(profiler.AttachedPlayButton(), play);
    clickOn(profiler.ToolbarButton("profilerClose"));
    EXPECT_FALSE(profiler.TitleBar()->isVisible());
    EXPECT_TRUE(profiler.DesktopButton()->isVisible());
    const std::vector<std::string> onOverlay = newEvents(0, 200);
    EXPECT_EQ(join(onOverlay).find("p0 ab +"), std::string::npos) << join(onOverlay);

    // Where the overlay's rows were (below the boxes), now hidden, the
    // click is the game's.
    const float frameHeight = director->getOpenGLView()->getFrameSize().height;
    ASSERT_TRUE(overlay.containsPoint(kite2d::Vec2(300, frameHeight - 300)))
        << overlay.origin.x << "," << overlay.origin.y << " " << overlay.size.width << " x " << overlay.size.height;
    ASSERT_TRUE(click(300, 300));
    const std::vector<std::string> off = newEvents(1, 200);
    EXPECT_NE(join(off).find("p0 ab +0x10"), std::string::npos) << join(off);
    endSession();
    EXPECT_FALSE(profiler.IsSetUp());
}

TEST_F(PageDebugSession, TheSwapBoxTypedGivesTheRedrawModeOfTheIntervalInForce) {
    ASSERT_NO_FATAL_FAILURE(startSession("&controlEdit=true", kKeyboardStyle));
    ASSERT_NE(scene->swapIntervalEditBox, nullptr);
    // Any interval but 0 ties the swap to the display (redraw on the swap);
    // 0 leaves it free (redraw when a picture arrives).
    constexpr VorteluneScene::RedrawMode tiedSwap = VorteluneScene::REDRAW_MODE_TIED_SWAP;
    constexpr VorteluneScene::RedrawMode freeSwap = VorteluneScene::REDRAW_MODE_FREE_SWAP;
    const struct {
        const char* typed;
        int interval;
        VorteluneScene::RedrawMode redrawMode;
    } cases[] = {{"1", 1, tiedSwap}, {"0", 0, freeSwap}, {"abc", 0, freeSwap}, {"3", 3, tiedSwap}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        scene->swapInterval = -1;
        log.Clear();
        ASSERT_TRUE(clickOpens(scene->swapIntervalEditBox, 300)) << "the field did not open";
        ASSERT_NO_FATAL_FAILURE(keys({"{ctrl+a}", c.typed, "{Return}"}));
        ASSERT_TRUE(RunFramesUntil([&] { return scene->swapInterval == c.interval; }, 3000))
            << "swap interval " << scene->swapInterval << ", expected " << c.interval << "\n"
            << log.Dump();
        EXPECT_TRUE(log.Contains("Edit Box: Updating vsync to '" + std::to_string(c.interval) + "'"));
        EXPECT_EQ(scene->redrawMode, c.redrawMode);
        EXPECT_EQ(director->getOpenGLView()->getSwapInterval(), c.interval != 0);
        EXPECT_EQ(scene->swapIntervalEditBox->getText(), std::to_string(c.interval));
    }
    EXPECT_EQ(join(newEvents(0, 100)), "") << "typing reached the game";
    endSession();
}

} // namespace
