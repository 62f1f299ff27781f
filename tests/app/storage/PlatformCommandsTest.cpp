// The page's platform commands on the real scene: openURL through a
// recording xdg-open first on PATH (what the desktop would be handed, one
// argument per line, or nothing), bringToFront under openbox (xdotool reads
// the active window), and the unsupported platform services' exact answers
// on the echo page.

#include "StorageTestSupport.h"

#include "kite/platform/Application.h"
#include "kite/platform/GLFWViewImpl.h"

#include "support/common/RunCommand.h"
#include "support/xserver/PrivateXServer.h"

#include <sys/stat.h>
#include <thread>

namespace {

using scenetest::RunFramesFor;
using scenetest::RunFramesUntil;
using storagetest::Command;
using storagetest::Encode;

// The application the scene hands addresses to (the program's is its
// delegate).
class TestApplication : public kite2d::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

class PlatformCommandsTest : public storagetest::EchoSceneTest {
protected:
    void SetUp() override {
        EchoSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        const char* path = getenv("PATH");
        savedPath = path != nullptr ? path : "";
        // Each start appends its argument count and arguments, one a line.
        mkdir(bin.File("bin").c_str(), 0700);
        std::ofstream(bin.File("bin/xdg-open"))
            << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >> '" << bin.File("calls")
            << "'\n";
        chmod(bin.File("bin/xdg-open").c_str(), 0700);
        setenv("PATH", (bin.File("bin") + ":" + savedPath).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", savedPath.c_str(), 1);
        EchoSceneTest::TearDown();
    }
    std::string calls() const {
        std::ifstream in(bin.File("calls"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TestApplication application;
    vltest::TempDir bin{"vl-storage-xdg"};
    std::string savedPath;
};

TEST_F(PlatformCommandsTest, OnlyWebAddressesReachTheOpenerAsOneUnchangedArgument) {
    ASSERT_NE(makeScene(), nullptr);
    const std::string marker = bin.File("ran");
    const std::string hostile = "https://example.com/a b?q=\"x\" 'y';touch " + marker + "&r=$(touch " + marker + ")";
    const char* refused[] = {"file:///etc/passwd", "javascript:alert(1)", "", "-x", "mailto:a@example.com",
                             "https://",           "vortelune.desktop"};
    for (const char* url : refused)
        scene->openURL(Command("openURL?openURL=" + Encode(url)));
    scene->openURL(Command("openURL"));
    EXPECT_EQ(log.Count("only http and https addresses are opened"), std::size(refused) + 1) << log.Dump();
    scene->openURL(Command("openURL?openURL=" + Encode(hostile)));
    EXPECT_TRUE(log.Contains("opening URL 'https://example.com/a b'")) << log.Dump();
    ASSERT_TRUE(RunFramesUntil([&] { return !calls().empty(); }, 5000)) << "xdg-open never ran\n" << log.Dump();
    RunFramesFor(300);
    EXPECT_EQ(calls(), "1\n" + hostile + "\n");

    // A sign-in's return address: the opener gets it whole, the log only
    // its address without query or fragment.
    const std::string signIn = "https://id.example/cb?code=c0de1&state=st4te&refresh_token=r3fresh"
                               "#id_token=t0ken&sessionToken=s3ssion";
    scene->openURL(Command("openURL?openURL=" + Encode(signIn)));
    EXPECT_TRUE(log.Contains("opening URL 'https://id.example/cb'")) << log.Dump();
    ASSERT_TRUE(RunFramesUntil([&] { return calls().find(signIn) != std::string::npos; }, 5000)) << calls();
    for (const char* value : {"c0de1", "st4te", "r3fresh", "t0ken", "s3ssion"})
        EXPECT_FALSE(log.Contains(value)) << value << "\n" << log.Dump();
    EXPECT_FALSE(std::ifstream(marker).good()) << "a shell ran part of the address";
}

TEST_F(PlatformCommandsTest, BringToFrontActivatesTheWindow) {
    std::string why;
    if (!vltest::EnsureWindowManager(&why))
        GTEST_SKIP() << "no window manager: " << why;
    ASSERT_NE(makeScene(), nullptr);
    auto* view = dynamic_cast<kite2d::GLFWViewImpl*>(director->getOpenGLView());
    ASSERT_NE(view, nullptr);
    const unsigned long ours = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(view->getCocoaWindow()));
    // Another window takes the focus, as a browser would; it goes by itself
    // after a few seconds, or by its id at the end (this process's private X
    // server shows no other).
    std::string pid, out;
    ASSERT_TRUE(vltest::RunCommand("xmessage -timeout 8 other >/dev/null 2>&1 & echo $!", &pid));
    ASSERT_TRUE(vltest::RunCommand("xdotool search --sync --limit 1 --classname xmessage windowactivate --sync", &out))
        << out;
    std::string active;
    vltest::RunCommand("xdotool getactivewindow", &active);
    ASSERT_NE(std::stoul(active.empty() ? "0" : active), ours) << "the other window never took the focus";
    scene->bringToFront();
    EXPECT_TRUE(log.Contains("bringToFront called after returning from URL")) << log.Dump();
    const bool front = RunFramesUntil(
        [&] {
            active.clear(); // RunCommand appends
            vltest::RunCommand("xdotool getactivewindow", &active);
            return !active.empty() && std::stoul(active) == ours;
        },
        5000);
    vltest::RunCommand("kill " + pid.substr(0, pid.find('\n')), &out);
    EXPECT_TRUE(front) << "active " << active << ", ours " << ours;
}

TEST_F(PlatformCommandsTest, PlatformServicesAnswerUnsupported) {
    startWithPage();
    if (HasFatalFailure())
        return;
    scene->BeginPlatformServiceLogin();
    scene->RequestPlatformToken(Command("platformToken?scope=games&nonce=1"));
    const std::vector<std::string> got = messages(2);
    ASSERT_EQ(got.size(), 2u) << log.Dump();
    EXPECT_EQ(
        got[0],
        R"({ "type":"platformLogin", "service":"unsupported", "status":"failure", "details": {"reason" : "unsupported" } })");
    EXPECT_EQ(
        got[1],
        R"({ "type":"platformToken", "service":"unsupported", "status":"failure", "details": {"reason" : "unsupported" } })");
    EXPECT_EQ(log.Count("Platform login message: '"), 2u) << log.Dump();
}

} // namespace
