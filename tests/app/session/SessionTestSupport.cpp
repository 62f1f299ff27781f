/*
 * Runs scene tests against a small page served by a local HTTP peer. The page numbers each text
 * the application hands it and posts it back, so the peer's request list becomes the record that
 * the message helpers read. The other way, scripts evaluated in the web view post commands to the
 * application. SetUp must come before startScene, which installs the swap hook that captureFrame
 * depends on. The waiting helpers run frames themselves, since the scene moves on only while
 * frames run.
 */
#include "SessionTestSupport.h"

#include "kite/platform/GLView.h"
#include "kite/ui/WebView.h"

#include "support/common/RunCommand.h"

#include <cstdio>
#include <iostream>
#include <fstream>

namespace sessiontest {

namespace {

// messageFromNative posts each text back to the peer that served the page.
const char* const kEchoPage = R"(<!doctype html><html><head><style>
html, body { margin: 0; height: 100%; background: #0b6e4f; }
</style></head><body><script>
var count = 0;
function messageFromNative(text) { fetch('/echo/' + (count++), {method: 'POST', body: text}); }
</script></body></html>)";

} // namespace

// Only quotes and backslashes are escaped, so it's becomes 'it\'s'. Line breaks pass through
// unchanged, and a JavaScript literal cannot hold them raw, so pass single-line text.
std::string JsString(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return out + "'";
}

// The expression is pasted in unquoted and the page evaluates it, so a test can post computed
// values; literal text goes through pagePosts.
void SessionTest::pagePostsExpression(const std::string& expression) {
    scene->webView->evaluateJS("window.webkit.messageHandlers.vortelune.postMessage(" + expression + ");");
}

void SessionTest::pagePosts(const std::string& command) { pagePostsExpression(JsString(command)); }

void SessionTest::SetUp() {
    SceneTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so it has to be checked
    // for here.
    if (HasFatalFailure())
        return;
    // The temporary stream closes at the end of this statement, so the page is fully on disk
    // before the peer starts.
    std::ofstream(pages.Path() + "/session.html") << kEchoPage;
    ASSERT_TRUE(peer.Start("", "", pages.Path()));
    const std::string address = peer.Url("/pages/session.html");
    VorteluneScene::setStartAddressOverride(std::wstring(address.begin(), address.end()));
}

void SessionTest::TearDown() {
    if (HasFailure())
        for (const std::string& line : log.Lines())
            if (line.find(" NONE : ") == std::string::npos)
                std::cerr << line << "\n";
    SceneTest::TearDown();
    peer.Stop();
}

void SessionTest::startScene() {
    ASSERT_NE(makeScene(), nullptr);
    ASSERT_TRUE(waitForWebView());
    // Runs before the swap, while the drawn frame can still be read back. captureNext is cleared
    // last, which is what ends the wait in captureFrame.
    scene->beforeSwapForTests = [this] {
        ++swaps;
        if (!captureNext)
            return;
        const kite2d::Size frame = director->getOpenGLView()->getFrameSize();
        captured = vltest::ReadPixels(0, 0, static_cast<int>(frame.width), static_cast<int>(frame.height));
        captureNext = false;
    };
    // Messages sent before the page finished loading are lost.
    scene->webView->setOnDidFinishLoading(
        [this](kite2d::experimental::ui::WebView*, const std::string&) { pageLoaded = true; });
    ASSERT_TRUE(scenetest::RunFramesUntil([this] { return pageLoaded; }, 10000)) << "the echo page never loaded";
    scene->webView->setOnDidFinishLoading(nullptr);
    // The page is up once it is on screen with the input.
    ASSERT_TRUE(scenetest::RunFramesUntil(
        [this] {
            return scene->focusMode == VorteluneScene::FOCUS_MODE_UI &&
                   scene->webView->getParent() == scene->nativeNode;
        },
        5000));
}

// Separate fetches can arrive out of order, so the map sorts by the page's own number: "/echo/12"
// gives 12.
std::vector<nlohmann::json> SessionTest::pageMessages() const {
    std::map<int, nlohmann::json> byNumber;
    for (const nlohmann::json& r : peer.RequestsUnder("/echo/")) {
        const int n = std::stoi(r["path"].get<std::string>().substr(6));
        // With exceptions off, text that is not JSON becomes a discarded value, which the type
        // filters skip through is_object.
        byNumber[n] = nlohmann::json::parse(r["body"].get<std::string>(), nullptr, false);
    }
    std::vector<nlohmann::json> out;
    for (auto& entry : byNumber)
        out.push_back(entry.second);
    return out;
}

int SessionTest::pageMessageCount(const std::string& type) const {
    int n = 0;
    for (const nlohmann::json& m : pageMessages())
        n += m.is_object() && m.value("type", "") == type ? 1 : 0;
    return n;
}

nlohmann::json SessionTest::lastPageMessage(const std::string& type) const {
    nlohmann::json last = nlohmann::json::object();
    for (const nlohmann::json& m : pageMessages())
        if (m.is_object() && m.value("type", "") == type)
            last = m;
    return last;
}

// The count runs from the page's start, not from this call: after two such messages, pass 3 to
// wait for another.
bool SessionTest::waitForPageMessages(const std::string& type, int count, int limitMs) {
    return scenetest::RunFramesUntil([&] { return pageMessageCount(type) >= count; }, limitMs);
}

bool SessionTest::waitForPicture(int limitMs) {
    return scenetest::RunFramesUntil(
        [this] {
            // The lock is taken afresh for each check and released between frames. The zero test
            // matters because two frame numbers still at zero would compare equal.
            WORMCritSectScopeRead hold(scene->nativeLock);
            return scene->nativeSession != nullptr && scene->uploadedFrame != 0 &&
                   scene->displayedFrame == scene->uploadedFrame;
        },
        limitMs);
}

bool SessionTest::waitForTeardown(int limitMs) {
    return scenetest::RunFramesUntil(
        [this] {
            WORMCritSectScopeRead hold(scene->nativeLock);
            return scene->nativeSession == nullptr && !scene->teardownQueued &&
                   scene->state == VorteluneScene::NOT_RUNNING;
        },
        limitMs);
}

vltest::PixelBlock SessionTest::captureFrame(int limitMs) {
    // Emptied first so that a timeout returns no stale picture; disarming afterwards keeps a late
    // frame from being captured.
    captured = vltest::PixelBlock();
    captureNext = true;
    scenetest::RunFramesUntil([this] { return !captureNext; }, limitMs);
    captureNext = false;
    return captured;
}

std::vector<uint8_t> Screenshot(int* width, int* height, const std::string& savePath) {
    vltest::TempDir dir("vl-session-shot");
    const std::string png = savePath.empty() ? dir.Path() + "/shot.png" : savePath;
    const std::string rgb = dir.Path() + "/shot.rgb";
    if (std::system(("import -window root " + png + " 2>/dev/null").c_str()) != 0)
        return {};
    FILE* size = popen(("identify -format '%w %h' " + png).c_str(), "r");
    if (size == nullptr)
        return {};
    const int got = fscanf(size, "%d %d", width, height);
    pclose(size);
    if (got != 2 || std::system(("convert " + png + " -depth 8 rgb:" + rgb).c_str()) != 0)
        return {};
    std::ifstream in(rgb, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Three bytes per pixel: 1280 by 720 must give 2764800 bytes, and a short or oversized
    // conversion yields an empty result.
    if (bytes.size() != static_cast<size_t>(*width) * *height * 3)
        return {};
    return bytes;
}

} // namespace sessiontest
