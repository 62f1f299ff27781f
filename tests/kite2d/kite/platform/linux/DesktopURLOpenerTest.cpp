// Opening addresses through xdg-open: a stand-in xdg-open on PATH records
// the arguments it was started with, so the test sees exactly what the
// desktop would be handed (one argument, byte for byte, no shell in
// between), which addresses are refused, a missing xdg-open, and that it
// gets none of the process's descriptors but the standard three.

#include "kite/platform/Application.h"
#include "kite/platform/linux/DesktopURLOpener.h"

#include "support/common/Descriptors.h"
#include "support/common/LogCapture.h"
#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kite2d;

namespace {

class TestApplication : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

class DesktopURLOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = getenv("PATH");
        _savedPath = path != nullptr ? path : "";
        // Writes its argument count, then each argument on a line of its
        // own, to a file named by its pid, then renames it into place so the
        // test never reads half a record.
        const std::string script = "#!/bin/sh\n"
                                   "out=\"" +
                                   _dir.Path() +
                                   "/calls\"\n"
                                   "mkdir -p \"$out\"\n"
                                   "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$out/.$$\"\n"
                                   "mv \"$out/.$$\" \"$out/$$\"\n";
        mkdir(_dir.File("bin").c_str(), 0700);
        std::ofstream(_dir.File("bin/xdg-open")) << script;
        chmod(_dir.File("bin/xdg-open").c_str(), 0700);
        setenv("PATH", (_dir.File("bin") + ":" + _savedPath).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", _savedPath.c_str(), 1); }

    // The records of every xdg-open started so far, waiting (bounded) until
    // `count` of them exist.
    std::vector<std::string> calls(size_t count) {
        std::vector<std::string> records;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            records.clear();
            std::string listing;
            FILE* ls = popen(("ls " + _dir.File("calls") + " 2>/dev/null").c_str(), "r");
            char line[256];
            while (ls != nullptr && fgets(line, sizeof line, ls) != nullptr) {
                std::string name(line);
                name.pop_back();
                std::ifstream in(_dir.File("calls/" + name));
                std::stringstream text;
                text << in.rdbuf();
                records.push_back(text.str());
            }
            if (ls != nullptr)
                pclose(ls);
            if (records.size() >= count)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return records;
    }

    vltest::TempDir _dir{"vlopenurl"};
    std::string _savedPath;
};

TEST_F(DesktopURLOpenerTest, AddressReachesXdgOpenAsOneUntouchedArgument) {
    TestApplication app;
    // Shell syntax and quotes: nothing may be interpreted on the way (a
    // shell would run the commands and split the words).
    const std::string marker = _dir.File("ran");
    const std::string url = "https://example.com/path?q=1;touch${IFS}" + marker + "&r=$(touch${IFS}" + marker +
                            ")'\"`touch${IFS}" + marker + "`|&>";
    ASSERT_TRUE(app.openURL(url));
    const std::vector<std::string> records = calls(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], "1\n" + url + "\n");
    EXPECT_FALSE(std::ifstream(marker).good()) << "a shell ran part of the address";
}

TEST_F(DesktopURLOpenerTest, OnlyWebAndMailAddressesAreHandedOver) {
    vltest::LogCapture log;
    const char* refused[] = {
        "",
        "file:///etc/passwd",
        "/usr/bin/xterm",
        "vortelune.desktop",
        "javascript:alert(1)",
        "ftp://example.com/",
        "-h",
        "--manual",
        "https:",
        "https://",
        "https:///etc/passwd",
        "http:example.com",
        "mailto:",
        "https://example.com/\x01",
        "https://example.com/\x7f",
        "https://example.com/\npath",
        "https://example.com/\tpath",
    };
    for (const char* url : refused)
        EXPECT_FALSE(openURLWithDesktop(url)) << "handed over: " << url;
    EXPECT_TRUE(log.Contains("openURL: refused")) << log.Dump();

    const char* accepted[] = {"https://example.com", "HTTP://Example.com/x", "mailto:help@example.com",
                              "https://例え.jp/パス", "https://example.com/a b"};
    for (const char* url : accepted)
        EXPECT_TRUE(openURLWithDesktop(url)) << "refused: " << url;
    const std::vector<std::string> records = calls(5);
    EXPECT_EQ(records.size(), 5u) << "refused addresses must start no opener";
}

TEST_F(DesktopURLOpenerTest, TheOpenerHoldsNoDescriptorButTheStandardThree) {
    // Descriptors a library of ours might leave without close-on-exec.
    int pipeEnds[2] = {-1, -1};
    ASSERT_EQ(pipe(pipeEnds), 0);
    const int sock = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(sock, 0);
    ASSERT_FALSE(vltest::SocketsAmong(vltest::DescriptorsAChildInherits()).empty()) << "a plain start inherits them";

    // This xdg-open has ls write the kernel's list of the descriptors it
    // inherits: all the opener holds but the shell's own (close-on-exec).
    const std::string script = _dir.File("fdbin/xdg-open");
    mkdir(_dir.File("fdbin").c_str(), 0700);
    std::ofstream(script) << "#!/bin/sh\nls -l /proc/self/fd > '" << _dir.File("fds.part") << "'\nmv '"
                          << _dir.File("fds.part") << "' '" << _dir.File("fds") << "'\n";
    chmod(script.c_str(), 0700);
    setenv("PATH", (_dir.File("fdbin") + ":" + _savedPath).c_str(), 1);
    ASSERT_TRUE(openURLWithDesktop("https://example.com/"));
    std::string listing;
    for (int i = 0; i < 1000 && listing.empty(); ++i) {
        std::ifstream in(_dir.File("fds"));
        std::stringstream text;
        text << in.rdbuf();
        listing = text.str();
        if (listing.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    close(sock);
    ASSERT_FALSE(listing.empty()) << "the opener never ran";
    // The folder ls reads is the only other one.
    EXPECT_EQ(vltest::DescriptorsInListing(listing, "/proc/"), std::vector<std::string>{}) << listing;
}

TEST_F(DesktopURLOpenerTest, MissingXdgOpenIsAFailure) {
    vltest::LogCapture log;
    setenv("PATH", _dir.File("empty").c_str(), 1);
    EXPECT_FALSE(openURLWithDesktop("https://example.com"));
    EXPECT_TRUE(log.Contains("openURL: cannot start xdg-open")) << log.Dump();
}

} // namespace
