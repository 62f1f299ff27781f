// The on-screen keyboard in a session the page starts: the real WebKitGTK
// page posts the session request with an input map that asks for the
// keyboard, the native client connects on loopback to the test game server
// (streaming an ffmpeg clip), and the pointer and keys are real X events
// from xdotool on the engine's GLFW window. What the game gets is the test
// server's own decoding of the input packets; what shows is read back from
// GL and from the X server. A gamepad is an SDL virtual joystick inside
// this process, seen by the scene's own SDL controller back end.

#include "../session/PageSessionTest.h"
#include "KeyboardTestSupport.h"

#include "app/overlays/TouchButtonManager.h"
#include "app/overlays/VirtualKeyboardSprites.h"
#include "kite/2d/Sprite.h"
#include "kite/platform/GLFWViewImpl.h"
#include "kite/ui/Button.h"
#include "kite/ui/WebView.h"

#include "support/controllers/SDLVirtualPad.h"
#include "support/gameserver/InputPeer.h"
#include "support/xserver/XdoTool.h"

#include <SDL2/SDL_gamecontroller.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using keyboardtest::KeyboardMap;
using keyboardtest::KeyNamed;
using Texts = std::vector<std::string>;
using vltest::Rgba;

constexpr int kLocalPortOffset = 14; // the client binds the server's RTP port plus this
constexpr int kKeyboardControlStyle = 8;

// Face colours of the key views (resources/overlays/make_touch_pictures.py).
const Rgba kNormal{230, 230, 230, 255}, kNormalPressed{120, 200, 120, 255}, kShifted{230, 200, 120, 255},
    kBlack{0, 0, 0, 255};
// The base picture's fill (40, 44, 52) at alpha 240 over the black screen.
const Rgba kBase{38, 41, 49, 255};

using sessiontest::JsString;

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Every key of the keyboard as itself but b, which is the game's n.
std::wstring MapWithBAsN() {
    std::wstring map = KeyboardMap();
    const size_t b = map.find(L"k.B -> k.B;");
    if (b != std::wstring::npos)
        map.replace(b, 11, L"k.B -> k.N;");
    return map;
}

// "p0 k36+" of every key that went down and has not come up, in key order.
Texts StillDown(const Texts& keyEvents) {
    std::map<std::string, int> held;
    for (const std::string& e : keyEvents)
        held[e.substr(0, e.size() - 1)] += e.back() == '+' ? 1 : -1;
    Texts out;
    for (const auto& h : held)
        if (h.second != 0)
            out.push_back(h.first + (h.second > 0 ? "+" : "-"));
    return out;
}

class PageKeyboardSession : public sessiontest::PageSessionTest {
protected:
    PageKeyboardSession() : PageSessionTest(kLocalPortOffset) {}

    gameserver::FrameLink::FrameHandler frameHandler() override { return input.Handler(session.Handler()); }

    void SetUp() override {
        gameserver::InputSetup setup;
        setup.controlStyle = kKeyboardControlStyle;
        input.SetSetupOnIdentification(setup);
        PageSessionTest::SetUp();
    }
    void TearDown() override {
        if (HasFailure())
            for (const std::string& e : input.EventTexts())
                std::cerr << "event " << e << "\n";
        if (scene != nullptr && scene->nativeSession != nullptr) {
            scene->stopGameSession();
            waitForTeardown(10000);
        }
        pad.reset();
        PageSessionTest::TearDown();
    }

    // The page posts the session request with `map` as its input map, as
    // the front end does (the map URL-encoded by the page's own
    // encodeURIComponent); then the game runs with its picture shown and
    // the keyboard's touch button on screen.
    void StartSession(const std::wstring& map) {
        ASSERT_NO_FATAL_FAILURE(startScene());
        pagePostsExpression(JsString(sessionRequest()) + " + '&control=' + encodeURIComponent(" +
                            JsString(narrow(map)) + ")");
        ASSERT_NO_FATAL_FAILURE(connectAndStream());
        ASSERT_NO_FATAL_FAILURE(waitForGameInStyle(kKeyboardControlStyle));
        ASSERT_NE(scene->virtualKeyboard, nullptr) << "the input map asks for the keyboard";
        ASSERT_NE(scene->virtualKeyboard->GetBase(), nullptr) << "the keyboard pictures are missing";
        ASSERT_NE(scene->touchButtons, nullptr);
        ASSERT_NE(scene->touchButtons->GetKeyboardButton(), nullptr);
        auto* view = dynamic_cast<kite2d::GLFWViewImpl*>(director->getOpenGLView());
        ASSERT_NE(view, nullptr);
        window = reinterpret_cast<uintptr_t>(view->getCocoaWindow());
        frame = view->getFrameSize();
        // Scene points are window pixels here (counted from the bottom).
        ASSERT_EQ(director->getWinSize().width, frame.width);
        ASSERT_EQ(director->getWinSize().height, frame.height);
        scenetest::RunFramesFor(200);
        newKeys();
    }

    // The keyboard slid fully in by the touch button.
    void OpenKeyboard() {
        ASSERT_NO_FATAL_FAILURE(clickScenePoint(keyboardButton()));
        ASSERT_TRUE(scenetest::RunFramesUntil(
            [&] { return scene->virtualKeyboardActive && scene->virtualKeyboard->slidePosition >= 1.0f; }, 5000));
        scenetest::RunFramesFor(100);
    }

    kite2d::Vec2 keyboardButton() const {
        kite2d::ui::Button* button = scene->touchButtons->GetKeyboardButton()->GetWidget();
        const kite2d::Size size = button->getContentSize();
        return button->convertToWorldSpace(kite2d::Vec2(size.width / 2, size.height / 2));
    }
    // A key's centre in scene points where the keyboard is now.
    kite2d::Vec2 keyAt(int index) const {
        const VirtualKeyboardKey& k = g_virtualKeyboardKeys[index];
        return scene->virtualKeyboard->GetBase()->convertToWorldSpace(
            kite2d::Vec2(k.x, static_cast<float>(kVirtualKeyboardBaseHeight) - k.y));
    }
    int windowX(const kite2d::Vec2& p) const { return static_cast<int>(std::lround(p.x)); }
    int windowY(const kite2d::Vec2& p) const { return static_cast<int>(std::lround(frame.height - p.y)); }

    void clickScenePoint(const kite2d::Vec2& p) {
        std::string why;
        ASSERT_TRUE(vltest::XdoClick(window, windowX(p), windowY(p), 1, &why)) << why;
    }
    void clickKey(const char* label) {
        const int index = KeyNamed(label);
        ASSERT_GE(index, 0) << label;
        ASSERT_NO_FATAL_FAILURE(clickScenePoint(keyAt(index)));
        // Each click is taken before the next (shift and caps lock are
        // state), so the pointer moves only once this one was handled.
        scenetest::RunFramesFor(80);
    }
    void pointerOnKey(const char* label, bool down) {
        std::string why;
        const kite2d::Vec2 p = keyAt(KeyNamed(label));
        ASSERT_TRUE(vltest::XdoMoveTo(window, windowX(p), windowY(p), &why)) << why;
        ASSERT_TRUE(vltest::XdoButton(1, down, &why)) << why;
    }

    // The key events the game got, all of them / since the last call.
    Texts allKeys() const {
        Texts all;
        for (const gameserver::InputEvent& e : input.Events())
            if (e.kind == gameserver::InputEvent::Key)
                all.push_back(e.Text());
        return all;
    }
    Texts newKeys() {
        const Texts all = allKeys();
        Texts out(all.begin() + static_cast<std::ptrdiff_t>(std::min(seenKeys, all.size())), all.end());
        seenKeys = all.size();
        return out;
    }
    // Runs frames until `count` more key events arrived (bounded), then a
    // little longer for any extra one, and answers them.
    Texts waitForKeys(size_t count, int limitMs = 4000) {
        const size_t want = seenKeys + count;
        scenetest::RunFramesUntil([&] { return allKeys().size() >= want; }, limitMs);
        scenetest::RunFramesFor(150);
        return newKeys();
    }
    Texts keysWithin(int ms) {
        scenetest::RunFramesFor(ms);
        return newKeys();
    }

    // GL read-back of the next drawn frame.
    vltest::PixelBlock readBack() {
        vltest::PixelBlock shot = captureFrame(3000);
        EXPECT_EQ(shot.width, static_cast<int>(frame.width));
        return shot;
    }
    // A key's face colour above its label: 25 picture pixels over its
    // centre (letter keys are 80 high with a 2-pixel rim).
    Rgba face(const vltest::PixelBlock& shot, const char* label) const {
        const VirtualKeyboardKey& k = g_virtualKeyboardKeys[KeyNamed(label)];
        const kite2d::Vec2 p = scene->virtualKeyboard->GetBase()->convertToWorldSpace(
            kite2d::Vec2(k.x, static_cast<float>(kVirtualKeyboardBaseHeight) - k.y + 25));
        return shot.at(static_cast<int>(p.x), static_cast<int>(p.y));
    }

    // An SDL virtual gamepad, seen by the scene's SDL controller back end;
    // the game has it once the native side holds the gamepads.
    void AttachPad() {
        pad = std::make_unique<vltest::SDLVirtualPad>();
        ASSERT_TRUE(pad->Attached());
        ASSERT_TRUE(scenetest::RunFramesUntil(
            [&] { return scene->gamepadOwner == VorteluneScene::GAMEPAD_OWNER_NATIVE; }, 3000))
            << scene->gamepadOwner;
        scenetest::RunFramesFor(300);
    }
    // The pad's button down or up, until the session's keyboard bits show
    // it (bounded); then a pause past the keyboard's 50 ms between moves,
    // so that the next press moves again.
    void PadButton(int button, bool down, uint32_t bitsWhileDown) {
        ASSERT_TRUE(pad->SetButton(button, down));
        const uint32_t want = down ? bitsWhileDown : 0;
        EXPECT_TRUE(scenetest::RunFramesUntil(
            [&] {
                WORMCritSectScopeRead hold(scene->nativeLock);
                return scene->nativeSession->GetVirtualKeyboardInputDirection() == want;
            },
            3000))
            << "SDL button " << button << (down ? " down" : " up");
        scenetest::RunFramesFor(120);
    }
    std::string highlighted() const {
        const VirtualKeyboardKey* key = VirtualKeyboardSprites::GetKey(scene->virtualKeyboard->GetHighlightedKey());
        return key ? key->label : "none";
    }
    int outlinesShown() const {
        int shown = 0;
        for (int k = 0; k < kVirtualKeyboardKeyCount; ++k)
            if (kite2d::Sprite* s = scene->virtualKeyboard->GetKeySprite(k, VirtualKeyboardSprites::OUTLINE))
                shown += s->isVisible() ? 1 : 0;
        return shown;
    }
    // A node's box in window pixels (from the bottom left).
    static kite2d::Rect worldBox(kite2d::Node* node) {
        const kite2d::Rect box = node->getBoundingBox();
        kite2d::Node* parent = node->getParent();
        if (parent == nullptr)
            return box;
        const kite2d::Vec2 a = parent->convertToWorldSpace(box.origin);
        const kite2d::Vec2 b = parent->convertToWorldSpace(box.origin + kite2d::Vec2(box.size.width, box.size.height));
        return kite2d::Rect(a.x, a.y, b.x - a.x, b.y - a.y);
    }
    // A host key pressed for a few frames, as a hand presses it: the key
    // state is sampled by the input thread, which a press and release in
    // one event poll would slip past.
    void pressHostKey(const std::string& keysym) {
        std::string why;
        ASSERT_TRUE(vltest::XdoKey(keysym, vltest::XdoKeyAction::Down, &why)) << why;
        scenetest::RunFramesFor(120);
        ASSERT_TRUE(vltest::XdoKey(keysym, vltest::XdoKeyAction::Up, &why)) << why;
    }
    std::string savePath(const std::string& name) const {
        const char* dir = std::getenv("VL_SAVE_PICTURES");
        return dir ? std::string(dir) + "/" + name : "";
    }

    gameserver::InputPeer input{session, gameserver::SessionOptions()};
    std::unique_ptr<vltest::SDLVirtualPad> pad;
    unsigned long window = 0;
    kite2d::Size frame;
    size_t seenKeys = 0;
};

// Where the picture is in an X screenshot: the extent of the pixels
// brighter than the black screen along the rows [rowFrom, rowTo) (columns)
// and along the columns [columnFrom, columnTo) (rows). The touch buttons
// and the connection indicator keep to the top 50 rows, outside the rows
// the columns are measured in.
struct Extent {
    int from = -1, to = -1; // first and last lit, inclusive
};
bool Lit(const std::vector<uint8_t>& rgb, int w, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * w + x) * 3;
    return rgb[i] + rgb[i + 1] + rgb[i + 2] > 200;
}
Extent LitColumns(const std::vector<uint8_t>& rgb, int w, int rowFrom, int rowTo) {
    Extent e;
    for (int y = rowFrom; y < rowTo; ++y)
        for (int x = 0; x < w; ++x)
            if (Lit(rgb, w, x, y)) {
                e.from = e.from < 0 ? x : std::min(e.from, x);
                e.to = std::max(e.to, x);
            }
    return e;
}
Extent LitRows(const std::vector<uint8_t>& rgb, int w, int rowTo, int columnFrom, int columnTo) {
    Extent e;
    for (int y = 0; y < rowTo; ++y)
        for (int x = columnFrom; x < columnTo; ++x)
            if (Lit(rgb, w, x, y)) {
                e.from = e.from < 0 ? y : std::min(e.from, y);
                e.to = std::max(e.to, y);
            }
    return e;
}
Rgba ScreenAt(const std::vector<uint8_t>& rgb, int w, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * w + x) * 3;
    return Rgba{rgb[i], rgb[i + 1], rgb[i + 2], 255};
}

TEST_F(PageKeyboardSession, TheTouchButtonSlidesItInAndOutInTwentyFramesAndThePictureMakesRoom) {
    ASSERT_NO_FATAL_FAILURE(StartSession(KeyboardMap()));
    VirtualKeyboardSprites& keyboard = *scene->virtualKeyboard;
    kite2d::Sprite* base = keyboard.GetBase();
    const float fullHeight = worldBox(scene->gameSprite).size.height;

    // Frame by frame from the click: every step of the slide, and the
    // picture's height as it goes.
    struct Step {
        float slide;
        float pictureHeight;
    };
    const auto slideUntil = [&](const std::function<bool()>& done) {
        std::vector<Step> steps;
        float last = keyboard.slidePosition;
        for (int i = 0; i < 600 && !done(); ++i) {
            director->mainLoop();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (keyboard.slidePosition != last) {
                last = keyboard.slidePosition;
                steps.push_back({last, worldBox(scene->gameSprite).size.height});
            }
        }
        return steps;
    };
    ASSERT_NO_FATAL_FAILURE(clickScenePoint(keyboardButton()));
    const std::vector<Step> in =
        slideUntil([&] { return scene->virtualKeyboardActive && keyboard.slidePosition >= 1.0f; });
    ASSERT_EQ(in.size(), 20u) << "frames of the slide in";
    for (size_t i = 0; i < in.size(); ++i)
        EXPECT_NEAR(in[i].slide, 0.05f * static_cast<float>(i + 1), 1e-4f) << "frame " << i + 1;
    EXPECT_EQ(base->getParent() != nullptr, true);
    EXPECT_EQ(base->getName(), "KeyboardBackground");
    EXPECT_EQ(scene->nativeSession->GetInputMapperMode(), INPUT_MAPPER_MODE_TYPING);
    EXPECT_TRUE(scene->touchButtons->GetKeyboardButton()->IsActive());
    for (size_t i = 1; i < in.size(); ++i)
        EXPECT_LE(in[i].pictureHeight, in[i - 1].pictureHeight + 0.01f)
            << "the picture shrinks as it comes, frame " << i + 1;
    scenetest::RunFramesFor(300);

    // The screen: the base on the bottom edge across 85 % of the width and
    // half the height, the picture centred in the half above it.
    int w = 0, h = 0;
    std::vector<uint8_t> shot = sessiontest::Screenshot(&w, &h, savePath("page-keyboard-shown.png"));
    ASSERT_EQ(w, static_cast<int>(frame.width));
    ASSERT_EQ(h, static_cast<int>(frame.height));
    const kite2d::Rect baseBox = worldBox(base);
    EXPECT_NEAR(baseBox.getMinY(), 0.0f, 0.5f) << "on the bottom edge";
    EXPECT_NEAR(baseBox.getMidX(), frame.width / 2, 0.5f);
    EXPECT_NEAR(baseBox.size.width, frame.width * 0.85f, 0.5f);
    EXPECT_NEAR(baseBox.size.height, frame.height / 2, 0.5f);
    // The base's rounded corners and outline aside: its margins below the
    // bottom row of keys and above the top row, and the screen beside it.
    const int left = static_cast<int>(w * 0.075f), right = static_cast<int>(w * 0.925f);
    for (int x : {left + 30, w / 4, w / 2, 3 * w / 4, right - 30})
        EXPECT_TRUE(vltest::Near(ScreenAt(shot, w, x, h - 10), kBase, 6))
            << "the base at (" << x << ", " << h - 10 << "): " << ScreenAt(shot, w, x, h - 10);
    for (int y : {h - 10, h / 2 + 10})
        for (int x : {left - 6, right + 6})
            EXPECT_TRUE(vltest::Near(ScreenAt(shot, w, x, y), kBlack, 6))
                << "beside the base at (" << x << ", " << y << "): " << ScreenAt(shot, w, x, y);
    EXPECT_TRUE(vltest::Near(ScreenAt(shot, w, left + 30, h / 2 + 10), kBase, 6))
        << "the base's top margin: " << ScreenAt(shot, w, left + 30, h / 2 + 10);
    EXPECT_TRUE(vltest::Near(ScreenAt(shot, w, left + 30, h / 2 - 4), kBlack, 6))
        << "above the base: " << ScreenAt(shot, w, left + 30, h / 2 - 4);
    const int pictureWidth = static_cast<int>(std::lround(worldBox(scene->gameSprite).size.width));
    const Extent across = LitColumns(shot, w, 60, h / 2);
    EXPECT_NEAR(across.from + across.to, w, 4) << "centred: " << across.from << ".." << across.to;
    EXPECT_NEAR(across.to - across.from + 1, pictureWidth, 4) << across.from << ".." << across.to;
    const Extent down = LitRows(shot, w, h / 2, w / 2 - 40, w / 2 + 40);
    EXPECT_LE(down.from, 2) << "from the top: " << down.from << ".." << down.to;
    EXPECT_GE(down.to, h / 2 - 3) << "down to the keyboard: " << down.from << ".." << down.to;
    EXPECT_NEAR(worldBox(scene->gameSprite).size.height, fullHeight / 2, 1.0f) << "the half above it";

    // A second click sends it out in 20 frames; the picture grows back.
    ASSERT_NO_FATAL_FAILURE(clickScenePoint(keyboardButton()));
    const std::vector<Step> out = slideUntil([&] { return !scene->virtualKeyboardActive; });
    EXPECT_EQ(scene->nativeSession->GetInputMapperMode(), INPUT_MAPPER_MODE_GAME);
    ASSERT_EQ(out.size(), 20u) << "frames of the slide out";
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_NEAR(out[i].slide, 1.0f - 0.05f * static_cast<float>(i + 1), 1e-4f) << "frame " << i + 1;
    for (size_t i = 1; i < out.size(); ++i)
        EXPECT_GE(out[i].pictureHeight + 0.01f, out[i - 1].pictureHeight) << "frame " << i + 1;
    EXPECT_EQ(base->getParent(), nullptr);
    EXPECT_FLOAT_EQ(worldBox(scene->gameSprite).size.height, fullHeight);
    EXPECT_FALSE(scene->touchButtons->GetKeyboardButton()->IsActive());
    scenetest::RunFramesFor(300);
    shot = sessiontest::Screenshot(&w, &h, savePath("page-keyboard-hidden.png"));
    ASSERT_FALSE(shot.empty());
    const Extent acrossAll = LitColumns(shot, w, 60, h);
    EXPECT_NEAR(acrossAll.from + acrossAll.to, w, 4) << acrossAll.from << ".." << acrossAll.to;
    EXPECT_NEAR(acrossAll.to - acrossAll.from + 1, 2 * pictureWidth, 6) << acrossAll.from << ".." << acrossAll.to;
    const Extent downAll = LitRows(shot, w, h, w / 2 - 40, w / 2 + 40);
    EXPECT_LE(downAll.from, 2) << downAll.from << ".." << downAll.to;
    EXPECT_GE(downAll.to, h - 3) << "the whole height again: " << downAll.from << ".." << downAll.to;
}

TEST_F(PageKeyboardSession, ClickedKeysReachTheGameServerAsMappedDownThenUp) {
    ASSERT_NO_FATAL_FAILURE(StartSession(MapWithBAsN()));
    ASSERT_NO_FATAL_FAILURE(OpenKeyboard());
    struct Case {
        std::vector<const char*> clicks;
        Texts expected;
    };
    const Case cases[] = {
        {{"a"}, {"p0 k36+", "p0 k36-"}},
        {{"b"}, {"p0 k49+", "p0 k49-"}},
        {{"q"}, {"p0 k52+", "p0 k52-"}},
        // Sticky shift latches; the letter takes it and lets it go.
        {{"SHIFT", "a"}, {"p0 k88+", "p0 k36+", "p0 k36-", "p0 k88-"}},
        {{"a"}, {"p0 k36+", "p0 k36-"}},
        // Caps lock on: a digit (caps lock does not apply) without shift, a
        // letter with it.
        {{"CAPS", "1"}, {"p0 k12+", "p0 k12-"}},
        {{"a"}, {"p0 k88+", "p0 k36+", "p0 k36-", "p0 k88-"}},
        // Under caps lock shift does not latch.
        {{"SHIFT", "2"}, {"p0 k13+", "p0 k13-"}},
        {{"CAPS", "a"}, {"p0 k36+", "p0 k36-"}},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const char* label : c.clicks) {
            ASSERT_NO_FATAL_FAILURE(clickKey(label));
            what += std::string(label) + " ";
        }
        EXPECT_EQ(waitForKeys(c.expected.size()), c.expected) << what;
    }
    EXPECT_EQ(keysWithin(200), Texts{});
    EXPECT_EQ(StillDown(allKeys()), Texts{});
}

TEST_F(PageKeyboardSession, KeyPicturesFollowCapsLockAndTheShiftLatch) {
    ASSERT_NO_FATAL_FAILURE(StartSession(KeyboardMap()));
    ASSERT_NO_FATAL_FAILURE(OpenKeyboard());
    struct Case {
        const char* click; // null: as it opened
        Rgba a, one, shift, caps;
    };
    const Case cases[] = {
        {nullptr, kNormal, kNormal, kNormal, kNormal},
        // The latch shows every key shifted, the digits too.
        {"SHIFT", kShifted, kShifted, kNormalPressed, kNormal},
        {"SHIFT", kNormal, kNormal, kNormal, kNormal},
        // Caps lock leaves the digits as they are.
        {"CAPS", kShifted, kNormal, kNormal, kNormalPressed},
        {"CAPS", kNormal, kNormal, kNormal, kNormal},
    };
    for (const Case& c : cases) {
        if (c.click != nullptr) {
            ASSERT_NO_FATAL_FAILURE(clickKey(c.click));
        }
        scenetest::RunFramesFor(100);
        const vltest::PixelBlock shot = readBack();
        ASSERT_FALSE(shot.pixels.empty());
        const std::string what = c.click ? std::string("after ") + c.click : "as opened";
        if (c.click != nullptr && std::string(c.click) == "CAPS" && c.a == kShifted)
            vltest::SavePNG(shot, savePath("page-keyboard-caps.png"));
        EXPECT_TRUE(vltest::Near(face(shot, "a"), c.a, 6)) << what << ": a " << face(shot, "a") << " want " << c.a;
        EXPECT_TRUE(vltest::Near(face(shot, "1"), c.one, 6)) << what << ": 1 " << face(shot, "1") << " want " << c.one;
        EXPECT_TRUE(vltest::Near(face(shot, "SHIFT"), c.shift, 6))
            << what << ": shift " << face(shot, "SHIFT") << " want " << c.shift;
        EXPECT_TRUE(vltest::Near(face(shot, "CAPS"), c.caps, 6))
            << what << ": caps lock " << face(shot, "CAPS") << " want " << c.caps;
    }
    EXPECT_EQ(newKeys(), Texts{}) << "caps lock and a sticky shift send nothing themselves";
}

TEST_F(PageKeyboardSession, NoKeyFromTheUpperHalfOrADisabledKey) {
    // Only a and b are the game's; the other keys show black.
    ASSERT_NO_FATAL_FAILURE(StartSession(KeyboardMap({'A', 'B'})));
    ASSERT_NO_FATAL_FAILURE(OpenKeyboard());
    const vltest::PixelBlock shot = readBack();
    ASSERT_FALSE(shot.pixels.empty());
    EXPECT_TRUE(vltest::Near(face(shot, "c"), kBlack, 6)) << "c " << face(shot, "c");
    EXPECT_TRUE(vltest::Near(face(shot, "a"), kNormal, 6)) << "a " << face(shot, "a");

    ASSERT_NO_FATAL_FAILURE(clickKey("c"));
    ASSERT_NO_FATAL_FAILURE(clickKey("SPACE"));
    // Above the keyboard: the picture, whose clicks are the game's pointer.
    ASSERT_NO_FATAL_FAILURE(clickScenePoint(kite2d::Vec2(frame.width / 2, frame.height * 0.75f)));
    ASSERT_NO_FATAL_FAILURE(clickScenePoint(kite2d::Vec2(frame.width / 2, frame.height / 2 + 3)));
    EXPECT_EQ(keysWithin(300), Texts{});
    ASSERT_NO_FATAL_FAILURE(clickKey("a"));
    EXPECT_EQ(waitForKeys(2), (Texts{"p0 k36+", "p0 k36-"}));
    EXPECT_EQ(keysWithin(200), Texts{});
}

TEST_F(PageKeyboardSession, TabGivesTypingInputWithNothingShown) {
    ASSERT_NO_FATAL_FAILURE(StartSession(MapWithBAsN()));
    std::string why;
    ASSERT_TRUE(vltest::XdoFocus(window, &why)) << why;
    const float fullHeight = worldBox(scene->gameSprite).size.height;
    // Game input: the map has no game part, the key goes as it is.
    ASSERT_NO_FATAL_FAILURE(pressHostKey("b"));
    EXPECT_EQ(waitForKeys(2), (Texts{"p0 k37+", "p0 k37-"})) << "game input";
    ASSERT_NO_FATAL_FAILURE(pressHostKey("Tab"));
    ASSERT_TRUE(scenetest::RunFramesUntil(
        [&] { return scene->nativeSession->GetInputMapperMode() == INPUT_MAPPER_MODE_TYPING; }, 3000));
    EXPECT_TRUE(scene->virtualKeyboardActive);
    scenetest::RunFramesFor(500);
    EXPECT_EQ(scene->virtualKeyboard->GetBase()->getParent(), nullptr) << "nothing shown";
    EXPECT_FLOAT_EQ(worldBox(scene->gameSprite).size.height, fullHeight) << "the picture keeps the screen";
    EXPECT_EQ(newKeys(), Texts{}) << "TAB itself is not the game's";

    // Typing input: through the keyboard's map, b as n.
    ASSERT_NO_FATAL_FAILURE(pressHostKey("b"));
    EXPECT_EQ(waitForKeys(2), (Texts{"p0 k49+", "p0 k49-"})) << "typing input";

    // TAB again: back to game input.
    ASSERT_NO_FATAL_FAILURE(pressHostKey("Tab"));
    ASSERT_TRUE(scenetest::RunFramesUntil(
        [&] { return scene->nativeSession->GetInputMapperMode() == INPUT_MAPPER_MODE_GAME; }, 3000));
    EXPECT_TRUE(scenetest::RunFramesUntil([&] { return !scene->virtualKeyboardActive; }, 3000));
    EXPECT_EQ(keysWithin(200), Texts{});
}

TEST_F(PageKeyboardSession, AGamepadOpensItMovesTheHighlightAndItsPressBitTypesTheKey) {
    ASSERT_NO_FATAL_FAILURE(StartSession(KeyboardMap()));
    ASSERT_NO_FATAL_FAILURE(AttachPad());
    // The right stick's click asks for the keyboard.
    ASSERT_NO_FATAL_FAILURE(PadButton(SDL_CONTROLLER_BUTTON_RIGHTSTICK, true, 0));
    ASSERT_NO_FATAL_FAILURE(PadButton(SDL_CONTROLLER_BUTTON_RIGHTSTICK, false, 0));
    ASSERT_TRUE(scenetest::RunFramesUntil(
        [&] { return scene->virtualKeyboardActive && scene->virtualKeyboard->slidePosition >= 1.0f; }, 3000));
    ASSERT_NE(scene->virtualKeyboard->GetBase()->getParent(), nullptr);
    EXPECT_EQ(highlighted(), "ESC") << "the first enabled key";

    struct Step {
        int column, row; // where the highlight is put first; -1: where it is
        int button;
        uint32_t bit;
        const char* expected;
    };
    const Step steps[] = {
        {-1, -1, SDL_CONTROLLER_BUTTON_DPAD_DOWN, VirtualKeyboardSprites::kDown, "`"},
        // Off the left edge to the row's end, and back round.
        {-1, -1, SDL_CONTROLLER_BUTTON_DPAD_LEFT, VirtualKeyboardSprites::kLeft, "Backspace"},
        {-1, -1, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, VirtualKeyboardSprites::kRight, "`"},
        // From Backspace's second cell too.
        {14, 1, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, VirtualKeyboardSprites::kRight, "`"},
        // Up off the top row to the bottom one, down off the bottom to the top.
        {-1, -1, SDL_CONTROLLER_BUTTON_DPAD_UP, VirtualKeyboardSprites::kUp, "ESC"},
        {-1, -1, SDL_CONTROLLER_BUTTON_DPAD_UP, VirtualKeyboardSprites::kUp, "CONTROL"},
        {-1, -1, SDL_CONTROLLER_BUTTON_DPAD_DOWN, VirtualKeyboardSprites::kDown, "ESC"},
        // Up from either cell of Enter: Backspace, above its column.
        {13, 2, SDL_CONTROLLER_BUTTON_DPAD_UP, VirtualKeyboardSprites::kUp, "Backspace"},
        {13, 3, SDL_CONTROLLER_BUTTON_DPAD_UP, VirtualKeyboardSprites::kUp, "Backspace"},
        {0, 1, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, VirtualKeyboardSprites::kRight, "1"},
    };
    for (const Step& s : steps) {
        if (s.column >= 0)
            scene->virtualKeyboard->SetHighlightedCell(s.column, s.row);
        const std::string from = highlighted();
        ASSERT_NO_FATAL_FAILURE(PadButton(s.button, true, s.bit));
        ASSERT_NO_FATAL_FAILURE(PadButton(s.button, false, s.bit));
        EXPECT_EQ(highlighted(), s.expected) << "SDL button " << s.button << " from " << from;
        EXPECT_EQ(outlinesShown(), 1) << "only the highlighted key's outline";
    }
    EXPECT_EQ(newKeys(), Texts{}) << "moves press nothing";

    // A: the press bit presses the highlighted key; its release lets it go.
    ASSERT_NO_FATAL_FAILURE(PadButton(SDL_CONTROLLER_BUTTON_A, true, VirtualKeyboardSprites::kPress));
    EXPECT_EQ(waitForKeys(1), Texts{"p0 k12+"});
    ASSERT_NO_FATAL_FAILURE(PadButton(SDL_CONTROLLER_BUTTON_A, false, VirtualKeyboardSprites::kPress));
    EXPECT_EQ(waitForKeys(1), Texts{"p0 k12-"});
    EXPECT_EQ(keysWithin(200), Texts{});
}

TEST_F(PageKeyboardSession, WithOnlySpaceTheGamepadKeepsTheHighlightOnIt) {
    ASSERT_NO_FATAL_FAILURE(StartSession(KeyboardMap({' '})));
    ASSERT_NO_FATAL_FAILURE(AttachPad());
    ASSERT_NO_FATAL_FAILURE(PadButton(SDL_CONTROLLER_BUTTON_RIGHTSTICK, true, 0));
    ASSERT_NO_FATAL_FAILURE(PadButton(SDL_CONTROLLER_BUTTON_RIGHTSTICK, false, 0));
    ASSERT_TRUE(scenetest::RunFramesUntil(
        [&] { return scene->virtualKeyboardActive && scene->virtualKeyboard->slidePosition >= 1.0f; }, 3000));
    EXPECT_EQ(highlighted(), "SPACE") << "the only enabled key";
    const std::pair<int, uint32_t> moves[] = {{SDL_CONTROLLER_BUTTON_DPAD_UP, VirtualKeyboardSprites::kUp},
                                              {SDL_CONTROLLER_BUTTON_DPAD_DOWN, VirtualKeyboardSprites::kDown},
                                              {SDL_CONTROLLER_BUTTON_DPAD_LEFT, VirtualKeyboardSprites::kLeft},
                                              {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, VirtualKeyboardSprites::kRight}};
    for (const auto& m : moves) {
        ASSERT_NO_FATAL_FAILURE(PadButton(m.first, true, m.second));
        ASSERT_NO_FATAL_FAILURE(PadButton(m.first, false, m.second));
        EXPECT_EQ(highlighted(), "SPACE") << "SDL button " << m.first;
    }
    ASSERT_NO_FATAL_FAILURE(PadButton(SDL_CONTROLLER_BUTTON_A, true, VirtualKeyboardSprites::kPress));
    ASSERT_NO_FATAL_FAILURE(PadButton(SDL_CONTROLLER_BUTTON_A, false, VirtualKeyboardSprites::kPress));
    EXPECT_EQ(waitForKeys(2), (Texts{"p0 k95+", "p0 k95-"})) << "the space bar";
}

TEST_F(PageKeyboardSession, APressWhileTheOtherDeviceHoldsAKeyReleasesItFirst) {
    ASSERT_NO_FATAL_FAILURE(StartSession(KeyboardMap()));
    ASSERT_NO_FATAL_FAILURE(AttachPad());
    ASSERT_NO_FATAL_FAILURE(OpenKeyboard());
    scene->virtualKeyboard->SetHighlightedCell(1, 1); // the pad is on "1"
    ASSERT_EQ(highlighted(), "1");

    // The pointer holds shifted a when the pad presses 1: a and its shift go
    // up first. The pointer's release then lets 1 go.
    ASSERT_NO_FATAL_FAILURE(clickKey("SHIFT"));
    ASSERT_NO_FATAL_FAILURE(pointerOnKey("a", true));
    EXPECT_EQ(waitForKeys(2), (Texts{"p0 k88+", "p0 k36+"}));
    ASSERT_NO_FATAL_FAILURE(PadButton(SDL_CONTROLLER_BUTTON_A, true, VirtualKeyboardSprites::kPress));
    EXPECT_EQ(waitForKeys(3), (Texts{"p0 k36-", "p0 k88-", "p0 k12+"}));
    ASSERT_NO_FATAL_FAILURE(pointerOnKey("a", false));
    EXPECT_EQ(waitForKeys(1), Texts{"p0 k12-"});
    ASSERT_NO_FATAL_FAILURE(PadButton(SDL_CONTROLLER_BUTTON_A, false, VirtualKeyboardSprites::kPress));
    EXPECT_EQ(keysWithin(200), Texts{});

    // The reverse: the pad holds 1 when the pointer presses b; the pad's
    // release lets b go, and the pointer's finds nothing held.
    ASSERT_NO_FATAL_FAILURE(PadButton(SDL_CONTROLLER_BUTTON_A, true, VirtualKeyboardSprites::kPress));
    EXPECT_EQ(waitForKeys(1), Texts{"p0 k12+"});
    ASSERT_NO_FATAL_FAILURE(pointerOnKey("b", true));
    EXPECT_EQ(waitForKeys(2), (Texts{"p0 k12-", "p0 k37+"}));
    ASSERT_NO_FATAL_FAILURE(PadButton(SDL_CONTROLLER_BUTTON_A, false, VirtualKeyboardSprites::kPress));
    EXPECT_EQ(waitForKeys(1), Texts{"p0 k37-"});
    ASSERT_NO_FATAL_FAILURE(pointerOnKey("b", false));
    EXPECT_EQ(keysWithin(200), Texts{});

    EXPECT_EQ(StillDown(allKeys()), Texts{}) << "no key stays down at the game server";
    EXPECT_EQ(scene->virtualKeyboard->pressedKeyCode, -1);
}

} // namespace
