// The debug console over real loopback TCP: plain socket clients connect,
// give the access token and send command lines; the test's thread is the
// kite thread and runs the tasks commands queue while it waits for replies.
// Every wait is bounded in time.
#include "kite/base/Console.h"

#include "kite/2d/Node.h"
#include "kite/2d/Scene.h"
#include "kite/base/Configuration.h"
#include "kite/base/Director.h"
#include "kite/base/Scheduler.h"
#include "kite/platform/FileUtils.h"
#include "kite/platform/GLView.h"
#include "support/kitefakes/FakeDirectorServices.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using kite2d::Console;
using kite2d::Director;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kWait = std::chrono::seconds(5);

// Records the touches the console simulates.
class RecordingGLView : public kite2d::GLView {
public:
    bool isOpenGLReady() override { return true; }
    void setIMEKeyboardState(bool) override {}
    void* getCocoaWindow() override { return nullptr; }
    void swapBuffers() override {}
    void end() override {}
    void handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]) override {
        note("begin", num, ids, xs, ys);
    }
    void handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]) override {
        note("move", num, ids, xs, ys);
    }
    void handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]) override {
        note("end", num, ids, xs, ys);
    }

    struct Touch {
        std::string phase;
        intptr_t id;
        float x, y;
    };
    std::vector<Touch> touches;

private:
    void note(const char* phase, int num, const intptr_t ids[], const float xs[], const float ys[]) {
        for (int i = 0; i < num; ++i)
            touches.push_back({phase, ids[i], xs[i], ys[i]});
    }
};

size_t openDescriptors() {
    size_t count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir) != nullptr)
            ++count;
        ::closedir(dir);
    }
    return count;
}

// A listening socket on 127.0.0.1 and a free port.
int listenOnLoopback(int* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return fd;
}

class ConsoleTest : public ::testing::Test {
protected:
    class Client {
    public:
        Client(ConsoleTest& test, int port) : _test(test) {
            _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<uint16_t>(port));
            connected = ::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        }
        ~Client() { close(); }
        void close() {
            if (_fd >= 0)
                ::close(_fd);
            _fd = -1;
        }
        int fd() const { return _fd; }

        void send(const std::string& bytes) {
            size_t done = 0;
            while (done < bytes.size()) {
                const ssize_t n = ::send(_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
                ASSERT_GT(n, 0) << "send failed";
                done += static_cast<size_t>(n);
            }
        }
        // What arrives until the received text ends with `tail` (true), or
        // the wait ends (false); the kite queue runs meanwhile.
        bool readUntil(const std::string& tail) {
            const auto deadline = Clock::now() + kWait;
            while (Clock::now() < deadline) {
                if (received.size() >= tail.size() &&
                    received.compare(received.size() - tail.size(), tail.size(), tail) == 0)
                    return true;
                if (!pump(10))
                    return false;
            }
            return false;
        }
        // Reads for `ms` milliseconds whatever comes (the queue runs).
        void readFor(int ms) {
            const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
            while (Clock::now() < deadline && pump(5)) {}
        }
        // Waits until the server closes the connection.
        bool readUntilClosed() {
            const auto deadline = Clock::now() + kWait;
            while (Clock::now() < deadline) {
                if (!pump(10))
                    return peerClosed;
            }
            return false;
        }
        // One exchange: sends, then answers everything up to `tail`.
        std::string exchange(const std::string& line, const std::string& tail = "> ") {
            received.clear();
            send(line);
            EXPECT_TRUE(readUntil(tail)) << "sent '" << line << "', received so far '" << received << "'";
            return received;
        }
        // Connects through the greeting prompt and the token.
        void login() {
            EXPECT_TRUE(readUntil("> ")) << received;
            EXPECT_EQ(received, "> ");
            EXPECT_EQ(exchange(_test.console->getAccessToken() + "\n"), "> ");
            received.clear();
        }

        std::string received;
        bool connected = false;
        bool peerClosed = false;

    private:
        bool pump(int ms) {
            _test.runKiteTasks();
            pollfd p{_fd, POLLIN, 0};
            if (::poll(&p, 1, ms) <= 0)
                return true;
            char buffer[65536];
            const ssize_t n = ::recv(_fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                peerClosed = true;
                return false;
            }
            received.append(buffer, static_cast<size_t>(n));
            return true;
        }

        ConsoleTest& _test;
        int _fd = -1;
    };

    void SetUp() override {
        char pattern[] = "/tmp/console-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        cacheRoot = pattern;
        ::setenv("XDG_CACHE_HOME", cacheRoot.c_str(), 1);
        services.install();
        ASSERT_NE(Director::getInstance(), nullptr);
        console = new Console();
        listenFd = listenOnLoopback(&port);
        ASSERT_GE(listenFd, 0);
        ASSERT_TRUE(console->listenOnFileDescriptor(listenFd));
    }
    void TearDown() override {
        console->release();
        Director::ClearAndReset();
        std::system(("rm -rf '" + cacheRoot + "'").c_str());
    }

    void runKiteTasks() {
        if (Director* director = Director::getInstance())
            director->getScheduler()->getKiteThreadQueue()->runAll();
    }

    std::string uploads() const { return kite2d::FileUtils::getInstance()->getWritablePath() + "console-uploads/"; }

    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    kitetest::FakeDirectorServices services;
    Console* console = nullptr;
    int listenFd = -1;
    int port = 0;
    std::string cacheRoot;
};

const std::string kUnknown = "Unknown command. Type 'help' for options\n> ";

TEST_F(ConsoleTest, AClientGetsThePromptAndNothingElseUntilItSendsTheToken) {
    Client client(*this, port);
    ASSERT_TRUE(client.connected);
    ASSERT_TRUE(client.readUntil("> "));
    client.readFor(100);
    EXPECT_EQ(client.received, "> ");
    EXPECT_EQ(client.exchange(console->getAccessToken() + "\r\n"), "> ");
    EXPECT_EQ(client.exchange("version\n"), "kite2d-1.0\n> ");
}

TEST_F(ConsoleTest, TheTokenIsRandomPerConsole) {
    Console* other = new Console();
    EXPECT_EQ(console->getAccessToken().size(), 32u);
    EXPECT_NE(console->getAccessToken(), other->getAccessToken());
    other->release();
}

TEST_F(ConsoleTest, AWrongTokenOrACommandFirstClosesTheConnection) {
    for (const std::string& first : {std::string("version\n"), std::string(32, '0') + "\n",
                                     console->getAccessToken() + "x\n", std::string("upload a.txt QUJD\n")}) {
        Client client(*this, port);
        ASSERT_TRUE(client.readUntil("> "));
        client.received.clear();
        client.send(first);
        EXPECT_TRUE(client.readUntilClosed()) << first;
        EXPECT_EQ(client.received, "Access denied.\n") << first;
    }
    EXPECT_NE(::access((uploads() + "a.txt").c_str(), F_OK), 0);
}

struct Exchange {
    const char* name;
    std::string line;
    std::string reply;
};

class ConsoleLines : public ConsoleTest, public ::testing::WithParamInterface<Exchange> {};

TEST_P(ConsoleLines, Reply) {
    Client client(*this, port);
    client.login();
    const Exchange& e = GetParam();
    EXPECT_EQ(client.exchange(e.line, e.reply), e.reply);
    client.readFor(50);
    EXPECT_EQ(client.received, e.reply) << "nothing more after the reply";
}

const std::string kHelp = "\nAvailable commands:\n"
                          "\tallocator\t\tDisplay allocator diagnostics for all allocators. Args: [-h | help | ]\n"
                          "\tconfig\t\t\tPrint the Configuration object. Args: [-h | help | ]\n"
                          "\tdebugmsg\t\tWhether or not to forward the debug messages on the console. Args: [-h | "
                          "help | on | off | ]\n"
                          "\tdirector\t\tdirector commands, type -h or [director help] to list supported directives\n"
                          "\texit\t\t\tClose connection to the console. Args: [-h | help | ]\n"
                          "\tfileutils\t\tFlush or print the FileUtils info. Args: [-h | help | flush | ]\n"
                          "\tfps\t\t\tTurn on / off the FPS. Args: [-h | help | on | off | ]\n"
                          "\thelp\t\t\tPrint this message. Args: [ ]\n"
                          "\tprojection\t\tChange or print the current projection. Args: [-h | help | 2d | 3d | ]\n"
                          "\tresolution\t\tChange or print the window resolution. Args: [-h | help | width height "
                          "resolution_policy | ]\n"
                          "\tscenegraph\t\tPrint the scene graph\n"
                          "\ttexture\t\t\tFlush or print the TextureCache info. Args: [-h | help | flush | ] \n"
                          "\ttouch\t\t\tsimulate touch event via console, type -h or [touch help] to list supported "
                          "directives\n"
                          "\tupload\t\t\tupload file. Args: [filename base64_encoded_data]\n"
                          "\tversion\t\t\tprint version string \n"
                          "> ";

INSTANTIATE_TEST_SUITE_P(
    Commands, ConsoleLines,
    ::testing::Values(
        Exchange{"unknown", "hello\n", kUnknown}, Exchange{"empty", "\n", kUnknown}, Exchange{"crlf", "\r\n", kUnknown},
        Exchange{"leadingBlank", " help\n", kUnknown}, Exchange{"leadingTab", "\thelp\n", kHelp},
        Exchange{"help", "help\n", kHelp}, Exchange{"helpCrlf", "help\r\n", kHelp},
        Exchange{"version", "version\n", "kite2d-1.0\n> "},
        Exchange{"fpsHelp", "fps -h\n",
                 "Turn on / off the FPS. Args: [-h | help | on | off | ]\n"
                 "\toff\t\t\tHide the FPS on the bottom-left corner.\n"
                 "\ton\t\t\tDisplay the FPS on the bottom-left corner.\n> "},
        Exchange{"resolutionHelp", "resolution help\n",
                 "Change or print the window resolution. Args: [-h | help | width height resolution_policy | ]\n> "},
        Exchange{"allocator", "allocator\n",
                 "allocator diagnostics not available. KT_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 in "
                 "ktConfig\n> "},
        Exchange{"debugmsg", "debugmsg\n", "Debug message is: off\n> "}, Exchange{"director", "director\n", "> "},
        Exchange{"directorOther", "director fly\n", "> "}, Exchange{"touch", "touch\n", "> "},
        Exchange{"tapThreeNumbers", "touch tap 1 2 3\n", "touch: invalid arguments.\n> "},
        Exchange{"tapLetter", "touch tap 1 x\n", "touch: invalid arguments.\n> "},
        Exchange{"swipeShort", "touch swipe 1 2 3\n", "touch: invalid arguments.\n> "},
        Exchange{"uploadNotBlank", "uploadx rest\n", "upload: invalid args! Type 'help' for options\n> " + kUnknown},
        Exchange{"uploadSlash", "upload a/b\n", "upload: invalid file name!\n> " + kUnknown},
        Exchange{"uploadDot", "upload .profile QUJD\n", "upload: invalid file name!\n> " + kUnknown},
        Exchange{"longLine", std::string(600, 'z') + "\n", kUnknown + kUnknown}),
    [](const ::testing::TestParamInfo<Exchange>& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, KiteThreadCommandsChangeTheDirectorAndReportFromIt) {
    Client client(*this, port);
    client.login();
    Director* director = Director::getInstance();

    EXPECT_EQ(client.exchange("fps\n", "FPS is: off\n> "), "> FPS is: off\n> ");
    client.exchange("fps on\n");
    client.readFor(50);
    EXPECT_TRUE(director->isDisplayStats());
    EXPECT_EQ(client.exchange("fps\n", "FPS is: on\n> "), "> FPS is: on\n> ");
    // Two blanks: the key is " on", no sub-command, so only the report.
    EXPECT_EQ(client.exchange("fps  on\n", "FPS is: on\n> "), "> FPS is: on\n> ");
    client.exchange("fps off x\n");
    client.readFor(50);
    EXPECT_FALSE(director->isDisplayStats());

    client.exchange("director pause\n");
    client.readFor(50);
    EXPECT_TRUE(director->isPaused());
    client.exchange("director resume\n");
    client.readFor(50);
    EXPECT_FALSE(director->isPaused());

    client.exchange("debugmsg on\n");
    EXPECT_EQ(client.exchange("debugmsg\n"), "Debug message is: on\n> ");
    client.exchange("debugmsg on extra\n");
    EXPECT_EQ(client.exchange("debugmsg\n"), "Debug message is: off\n> ");

    const std::string info = kite2d::Configuration::getInstance()->getInfo();
    EXPECT_EQ(client.exchange("config\n", info + "> "), "> " + info + "> ");

    EXPECT_EQ(client.exchange("scenegraph\n", "Total Nodes: 0\n> "), "> \nTotal Nodes: 0\n> ");
}

TEST_F(ConsoleTest, ProjectionAndResolutionGoThroughTheGLView) {
    auto* view = new RecordingGLView();
    view->setFrameSize(640, 480);
    Director* director = Director::getInstance();
    director->setOpenGLView(view);
    view->release();

    Client client(*this, port);
    client.login();
    client.exchange("projection 2d\n");
    client.readFor(50);
    EXPECT_EQ(director->getProjection(), Director::Projection::_2D);
    EXPECT_EQ(client.exchange("projection\n", "Current projection: 2d\n> "), "> Current projection: 2d\n> ");

    client.exchange("resolution 800 600\n");
    client.readFor(50);
    EXPECT_EQ(view->getDesignResolutionSize().width, 800);
    EXPECT_EQ(view->getDesignResolutionSize().height, 600);
    EXPECT_EQ(view->getResolutionPolicy(), kite2d::ResolutionPolicy::EXACT_FIT);

    client.exchange("resolution 320 240 2\n");
    client.readFor(50);
    const std::string report = "Window Size:\n\t320 x 240 (points)\n\t320 x 240 (pixels)\n\t320 x 240 (design "
                               "resolution)\nResolution Policy: 2\nVisible Rect:\n\torigin: 0 x 0\n\tsize: 320 x 240\n";
    EXPECT_EQ(client.exchange("resolution\n", report + "> "), "> " + report + "> ");
}

TEST_F(ConsoleTest, TapsAndSwipesReachTheGLViewOnTheKiteThread) {
    auto* view = new RecordingGLView();
    view->setFrameSize(640, 480);
    Director::getInstance()->setOpenGLView(view);

    Client client(*this, port);
    client.login();
    client.exchange("touch tap 10 20.5\n");
    client.readFor(50);
    ASSERT_EQ(view->touches.size(), 2u);
    EXPECT_EQ(view->touches[0].phase, "begin");
    EXPECT_EQ(view->touches[1].phase, "end");
    EXPECT_EQ(view->touches[0].id, view->touches[1].id);
    EXPECT_FLOAT_EQ(view->touches[1].x, 10.0f);
    EXPECT_FLOAT_EQ(view->touches[1].y, 20.5f);

    view->touches.clear();
    client.exchange("touch swipe 0 0 5 2\n");
    client.readFor(50);
    const std::vector<RecordingGLView::Touch> expected = {{"begin", 0, 0, 0},      {"move", 0, 1, 0.4f},
                                                          {"move", 0, 2, 0.9f},    {"move", 0, 3, 1.5667f},
                                                          {"move", 0, 4, 2.5667f}, {"end", 0, 5, 2}};
    ASSERT_EQ(view->touches.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(view->touches[i].phase, expected[i].phase) << i;
        EXPECT_NEAR(view->touches[i].x, expected[i].x, 1e-4) << i;
        EXPECT_NEAR(view->touches[i].y, expected[i].y, 1e-4) << i;
        EXPECT_EQ(view->touches[i].id, view->touches[0].id) << i;
    }
    view->release();
}

TEST_F(ConsoleTest, UploadsLandOnlyAsNewFilesInTheUploadsFolder) {
    Client client(*this, port);
    client.login();
    EXPECT_EQ(client.exchange("upload a.txt QUJD\n"), "> ");
    EXPECT_EQ(readFile(uploads() + "a.txt"), "ABC");
    // Sent in pieces, the name and groups split across sends.
    client.received.clear();
    client.send("upl");
    client.readFor(30);
    client.send("oad b.bin QU");
    client.readFor(30);
    client.send("JDRA==\n");
    ASSERT_TRUE(client.readUntil("> "));
    EXPECT_EQ(readFile(uploads() + "b.bin"), "ABCD");
    // An existing file is never replaced; the data is then read as a line.
    EXPECT_EQ(client.exchange("upload a.txt WFla\n", kUnknown), "can't create file!\n> " + kUnknown);
    EXPECT_EQ(readFile(uploads() + "a.txt"), "ABC");
    // The table's entry, reached past a leading tab, reads the name next.
    EXPECT_EQ(client.exchange("\tupload\nc.txt QUJD\n"), "> ");
    EXPECT_EQ(readFile(uploads() + "c.txt"), "ABC");
    // Nothing outside the folder: not the writable path itself.
    const std::string writable = kite2d::FileUtils::getInstance()->getWritablePath();
    EXPECT_NE(::access((writable + "a.txt").c_str(), F_OK), 0);
}

TEST_F(ConsoleTest, AnUploadPastTheLimitIsRefusedAndRemoved) {
    EXPECT_EQ(Console::kMaxUploadBytes, size_t(8) << 20);
    console->stop();
    console->setMaxUploadBytes(3000);
    int otherPort = 0;
    ASSERT_TRUE(console->listenOnFileDescriptor(listenOnLoopback(&otherPort)));
    Client client(*this, otherPort);
    client.login();
    EXPECT_EQ(client.exchange("upload fits " + std::string(4000, 'Q') + "\n"), "> ");
    EXPECT_EQ(readFile(uploads() + "fits").size(), 3000u);
    const size_t groups = 3000 / 3 + 1; // 3 bytes per group
    std::string line = "upload big ";
    line.reserve(line.size() + groups * 4 + 1);
    for (size_t i = 0; i < groups; ++i)
        line += "QUJD";
    line += "\n";
    EXPECT_EQ(client.exchange(line), "upload: file too large!\n> ");
    EXPECT_NE(::access((uploads() + "big").c_str(), F_OK), 0);
    EXPECT_EQ(client.exchange("version\n"), "kite2d-1.0\n> ");
}

TEST_F(ConsoleTest, AClientSendingHalfALineHoldsNobodyUp) {
    Client slow(*this, port);
    slow.login();
    slow.send("vers");
    Client quick(*this, port);
    quick.login();
    EXPECT_EQ(quick.exchange("version\n"), "kite2d-1.0\n> ");
    EXPECT_EQ(slow.exchange("ion\n"), "kite2d-1.0\n> ");
}

TEST_F(ConsoleTest, ClosedClientsAreDroppedAndTheirSocketsClosed) {
    const size_t before = openDescriptors();
    {
        Client a(*this, port);
        a.login();
        Client b(*this, port);
        b.login();
        b.send("versi"); // half a line, then gone
    }
    // The server's two sockets go too; bounded wait.
    const auto deadline = Clock::now() + kWait;
    while (openDescriptors() != before && Clock::now() < deadline)
        ::usleep(10000);
    EXPECT_EQ(openDescriptors(), before);

    Client c(*this, port);
    c.login();
    EXPECT_EQ(c.exchange("exit\n", ""), "");
    EXPECT_TRUE(c.readUntilClosed());
    EXPECT_EQ(c.received, "");
}

TEST_F(ConsoleTest, AReplyForAClientThatHasGoneNeverReachesTheNextOne) {
    const size_t before = openDescriptors();
    auto* a = new Client(*this, port);
    a->login();
    // Queued, not run: the kite thread is busy (this test does not pump).
    a->send("config\n");
    const auto queue = Director::getInstance()->getScheduler()->getKiteThreadQueue();
    const auto deadline = Clock::now() + kWait;
    while (queue->size() == 0 && Clock::now() < deadline)
        ::usleep(1000);
    ASSERT_EQ(queue->size(), 1u);
    delete a;
    // The console drops a: both ends closed, so a's server-side socket
    // number is free for the next client.
    const auto dropped = Clock::now() + kWait;
    while (openDescriptors() != before && Clock::now() < dropped)
        ::usleep(5000);
    ASSERT_EQ(openDescriptors(), before);

    Client b(*this, port);
    b.login();
    b.readFor(100); // runs the queued config task
    EXPECT_EQ(queue->size(), 0u);
    EXPECT_EQ(b.received, "");
    EXPECT_EQ(b.exchange("version\n"), "kite2d-1.0\n> ");
}

TEST_F(ConsoleTest, APeerThatResetsDoesNotEndTheProcess) {
    {
        Client a(*this, port);
        a.login();
        linger hard{1, 0};
        ::setsockopt(a.fd(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        a.send("help\nhelp\nhelp\n");
    }
    Client b(*this, port);
    b.login();
    EXPECT_EQ(b.exchange("version\n"), "kite2d-1.0\n> ");
}

TEST_F(ConsoleTest, ForwardedDebugTextReachesEveryClientWhileOn) {
    Client a(*this, port);
    a.login();
    Client b(*this, port);
    b.login();
    console->log("dropped\n");
    a.exchange("debugmsg on\n");
    console->log("hello\n");
    EXPECT_TRUE(a.readUntil("hello\n")) << a.received;
    EXPECT_TRUE(b.readUntil("hello\n")) << b.received;
    EXPECT_EQ(b.received, "hello\n");
}

TEST_F(ConsoleTest, ListeningLifeCycle) {
    int otherPort = 0;
    const int other = listenOnLoopback(&otherPort);
    EXPECT_FALSE(console->listenOnFileDescriptor(other)) << "already serving";
    console->stop();
    EXPECT_FALSE(console->isServing());
    console->stop();
    // Listening again serves again.
    EXPECT_TRUE(console->listenOnFileDescriptor(other));
    Client client(*this, otherPort);
    client.login();
    EXPECT_EQ(client.exchange("version\n"), "kite2d-1.0\n> ");

    // A stop while a client holds half a line returns (bounded by the test's
    // time-out) and closes it.
    client.send("vers");
    console->stop();
    EXPECT_TRUE(client.readUntilClosed());
}

TEST_F(ConsoleTest, OnlyLoopbackIsServed) {
    console->stop();
    Console* fresh = new Console();
    fresh->stop(); // never listened: nothing

    const int wild = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    ASSERT_EQ(::bind(wild, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    ASSERT_EQ(::listen(wild, 1), 0);
    EXPECT_FALSE(fresh->listenOnFileDescriptor(wild));
    ::close(wild);

    fresh->setBindAddress("0.0.0.0");
    EXPECT_FALSE(fresh->listenOnTCP(0));

    // A numeric loopback address on a fixed port works.
    int freePort = 0;
    const int probe = listenOnLoopback(&freePort);
    ::close(probe);
    fresh->setBindAddress("127.0.0.1");
    ASSERT_TRUE(fresh->listenOnTCP(freePort));
    EXPECT_FALSE(fresh->isIpv6Server());
    std::swap(console, fresh);
    {
        Client client(*this, freePort);
        ASSERT_TRUE(client.connected);
        client.login();
        EXPECT_EQ(client.exchange("version\n"), "kite2d-1.0\n> ");
    }
    std::swap(console, fresh);
    fresh->release();
}

TEST_F(ConsoleTest, TheDirectorsConsoleIsMadeButNeverListens) {
    Director::ClearAndReset();
    kite2d::setDirectorServices(nullptr);
    Director* director = Director::getInstance();
    ASSERT_NE(director, nullptr);
    ASSERT_NE(director->getConsole(), nullptr);
    EXPECT_FALSE(director->getConsole()->isServing());
    EXPECT_NE(director->getConsole()->getCommand("version"), nullptr);
    Director::ClearAndReset();
    services.install();
    Director::getInstance();
}

} // namespace
