/*
 * Lets the session tests run without a native session or a real clock. The fake client writes down
 * the calls it gets as text and answers from fields the tests set, while the fixture hooks it and
 * the clock into the scene. A test moves the clock, runs frames or the main loop, then compares
 * Calls() and messages(). Both gather until they are emptied: the calls by ClearCalls(), the
 * messages by each read.
 */
#include "StatesTestSupport.h"

#include "kite/2d/Sprite.h"
#include "kite/renderer/Texture2D.h"

namespace statestest {

std::string FakeSessionClient::Calls() const {
    std::string text;
    for (const std::string& call : calls)
        text += (text.empty() ? "" : " ") + call;
    return text;
}

// Hands out one event per call, oldest first; text stays untouched when there is none.
bool FakeSessionClient::CheckEventQueue(std::wstring& text) {
    if (events.empty())
        return false;
    text = events.front();
    events.pop_front();
    return true;
}

// Reading uses the press up, so one press set by a test counts once. The keyboard and debug reads
// do the same.
bool FakeSessionClient::ReadControllerBack() {
    const bool pressed = back;
    back = false;
    return pressed;
}

int FakeSessionClient::ReadControllerKeyboard() {
    const int request = keyboard;
    keyboard = 0;
    return request;
}

bool FakeSessionClient::ReadControllerDebug() {
    const bool pressed = debug;
    debug = false;
    return pressed;
}

// std::to_string turns the bool into 1 or 0: a press by player -1 reads "Start(-1,1)".
void FakeSessionClient::StartButtonEvent(int player, bool pressed) {
    calls.push_back("Start(" + std::to_string(player) + "," + std::to_string(pressed) + ")");
}

void FakeSessionClient::CoinButtonEvent(int player, bool pressed) {
    calls.push_back("Coin(" + std::to_string(player) + "," + std::to_string(pressed) + ")");
}

// Recorded on request only, since state changes would otherwise add polls to every exact list of
// calls.
void FakeSessionClient::SuspendGameControllerPoll() {
    if (recordPolls)
        calls.push_back("SuspendPoll");
}

void FakeSessionClient::ResumeGameControllerPoll() {
    if (recordPolls)
        calls.push_back("ResumePoll");
}

std::wstring FakeSessionClient::ResetInputMapper(const std::wstring& map) {
    // Narrows character by character, which fits ASCII maps only.
    calls.push_back("ResetInputMapper:" + std::string(map.begin(), map.end()));
    return L"";
}

void SessionTest::SetUp() {
    scenetest::SceneTest::SetUp();
    ASSERT_NE(makeScene(), nullptr);
    ASSERT_TRUE(waitForWebView()) << log.Dump();
    scene->sessionClientForTests = &client;
    scene->stateClockForTests = [this] { return now; };
    std::vector<uint8_t> pixels(8 * 8 * 4, 0xFF);
    auto* texture = new kite2d::Texture2D();
    ASSERT_TRUE(texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()),
                                      kite2d::Texture2D::PixelFormat::RGBA8888, 8, 8, kite2d::Size(8, 8)));
    scene->gameTexture = texture;
    scene->gameSprite = kite2d::Sprite::createWithTexture(texture);
    scene->AddChildLayer(scene->gameSprite, SCREEN_LAYER_GAME, "GameTexture");
    scene->uploadedFrame = 1;
    scene->focusMode = VorteluneScene::FOCUS_MODE_GAME;
    // Drops the messages of the set-up, so a test begins with none.
    messages();
}

void SessionTest::TearDown() {
    // The scene is null if the set-up failed before making it. Otherwise it must let go of the
    // client and clock, which belong to this fixture.
    if (scene != nullptr) {
        scene->sessionClientForTests = nullptr;
        scene->stateClockForTests = nullptr;
        scene->state = VorteluneScene::NOT_RUNNING;
    }
    scenetest::SceneTest::TearDown();
}

// The clock moves before each frame and may pass the end: 30 ms in steps of 16 gives two frames
// and 32 ms.
void SessionTest::framesFor(uint32_t ms, uint32_t stepMs) {
    const uint32_t end = now + ms;
    while (now < end) {
        now += stepMs;
        frame();
    }
}

void SessionTest::runQueuedTasks() {
    // More than one round, so that work queued by a task gets its turn too.
    for (int i = 0; i < 3; ++i)
        director->mainLoop();
}

std::string SessionTest::messages() {
    const std::vector<std::string> lines = log.Messages();
    std::string types;
    const std::string marker = "Message to webview: '";
    for (size_t i = seenLines; i < lines.size(); ++i) {
        const size_t at = lines[i].find(marker);
        if (at == std::string::npos)
            continue;
        const size_t start = at + marker.size();
        // The type ends at the first space or quote, so any data behind it is left out.
        const std::string type = lines[i].substr(start, lines[i].find_first_of(" '", start) - start);
        if (type == "controllerAssignment" || type == "webviewShown" || type == "webviewHidden")
            continue;
        types += (types.empty() ? "" : ",") + type;
    }
    // Moves past all lines, skipped ones included, so a second read returns "".
    seenLines = lines.size();
    return types;
}

} // namespace statestest
