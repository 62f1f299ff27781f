/*
 * Runs a program as a child process in a temporary home and follows it through its log file, its
 * exit status and the X window tree. Settings and the choice of display, group and user must come
 * before start(), which forks and lets the child apply them ahead of execv. The parent keeps _pid
 * above 0 until the child is collected; waitForExit() and stop() rely on reap() to store _status
 * and set _pid back to -1.
 */
#include "ProgramRun.h"

#include "support/common/RunCommand.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <grp.h>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace programtest {

// The command's own success is not reported: a failing one gives whatever it printed, perhaps
// nothing.
std::string shell(const std::string& command) {
    std::string out;
    vltest::RunCommand(command, &out);
    return out;
}

// A quote inside closes the word, adds an escaped quote and opens the word again: it's becomes
// 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The condition is tested before the clock, so even a limit of 0 gets one try. A slow condition
// can overrun the limit, since it is never interrupted.
bool waitUntil(const std::function<bool()>& done, int limitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::vector<std::string> windowsNamed(const std::string& name) {
    std::vector<std::string> ids;
    std::istringstream tree(shell("xwininfo -root -tree 2>/dev/null"));
    std::string line;
    // The closing quote and the ": (" belong to the needle, so a longer name that merely begins
    // with this one does not match.
    const std::string needle = "\"" + name + "\": (";
    while (std::getline(tree, line)) {
        const auto at = line.find(needle);
        if (at == std::string::npos)
            continue;
        std::istringstream fields(line);
        std::string id;
        fields >> id;
        ids.push_back(id);
    }
    return ids;
}

ProgramRun::ProgramRun() : _home("vl-program") {
    for (const char* folder : {"/config", "/data", "/cache"})
        mkdir((_home.Path() + folder).c_str(), 0700);
}

ProgramRun::~ProgramRun() { stop(); }

void ProgramRun::storeSetting(const std::string& key, const std::string& value) {
    const std::string folder = _home.Path() + "/config/vortelune";
    // The inner quotes make Python string literals, the outer ones make the whole script one shell
    // word. Each call writes the file anew with this single key, so a second call drops the first
    // one's setting.
    const std::string script = "import os, plistlib; os.makedirs(" + quoted(folder) +
                               ", exist_ok=True); plistlib.dump({" + quoted(key) + ": " + quoted(value) +
                               "}, open(" + quoted(folder + "/UserDefaults.plist") + ", 'wb'))";
    ASSERT_TRUE(vltest::RunCommand(std::string(vltest::kSystemPython) + " -c " + quoted(script), nullptr));
}

namespace {

constexpr uid_t kNobody = 65534;

// lchown changes a link itself, not its target. A result other than 0 ends the nftw walk and
// becomes its return value, which start() checks.
int giveToNobody(const char* path, const struct stat*, int, struct FTW*) {
    return ::lchown(path, kNobody, kNobody) == 0 ? 0 : -1;
}

} // namespace

void ProgramRun::start(const std::vector<std::string>& arguments, bool withDisplay, const char* program) {
    const bool asNobody = _unprivileged && geteuid() == 0;
    if (asNobody) {
        ASSERT_EQ(nftw(_home.Path().c_str(), giveToNobody, 16, FTW_PHYS), 0) << "cannot give the home to nobody";
    }
    _pid = fork();
    if (_pid == 0) {
        if (_asGroup)
            setpgid(0, 0);
        setenv("HOME", _home.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (_home.Path() + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (_home.Path() + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (_home.Path() + "/cache").c_str(), 1);
        if (!withDisplay)
            unsetenv("DISPLAY");
        else if (!_display.empty())
            setenv("DISPLAY", _display.c_str(), 1);
        const std::string logFile = _home.File("out.log");
        // The child leaves with _exit, so the test's copied exit handlers and buffers do not run.
        // The status tells the step that failed: 126 the log, 125 the change of user, 127 execv.
        if (!freopen(logFile.c_str(), "w", stdout) || !freopen(logFile.c_str(), "a", stderr))
            _exit(126);
        // The user id goes last: once it is given up, the process may no longer change its groups.
        if (asNobody && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(125);
        if (asNobody)
            unsetenv("XDG_RUNTIME_DIR"); // root's
        // These pointers borrow from the arguments, which stay alive until execv replaces the
        // process; execv needs the closing nullptr.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program));
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program, argv.data());
        _exit(127);
    }
    if (_asGroup && _pid > 0) {
        setpgid(_pid, _pid); // as the child does: whichever runs first
        _group = _pid;
    }
}

std::string ProgramRun::output() const {
    std::ifstream in(_home.File("out.log"));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ProgramRun::waitForOutput(const std::string& part, int limitMs) const {
    return waitUntil([&] { return output().find(part) != std::string::npos; }, limitMs);
}

std::string ProgramRun::lineWith(const std::string& part) const {
    std::istringstream lines(output());
    std::string line;
    while (std::getline(lines, line))
        if (line.find(part) != std::string::npos)
            return line;
    return "";
}

// With no child left to wait for, the stored status is returned at once, so asking again is
// harmless.
int ProgramRun::waitForExit(int limitMs) {
    if (_pid <= 0)
        return _status;
    waitUntil([&] { return reap(); }, limitMs);
    return _pid <= 0 ? _status : -1;
}

int ProgramRun::stop() {
    // A negative id makes kill() signal the whole group. It is worked out before the wait, because
    // reap() sets _pid to -1, and kill(-1) would reach every process the user may signal.
    const pid_t target = _group > 0 ? -_group : _pid;
    if (_pid > 0) {
        kill(target, SIGTERM);
        // A program ended by SIGTERM itself also gives -1, but then reap() has cleared _pid; only
        // a timeout leaves it above 0.
        if (waitForExit(10000) == -1 && _pid > 0) {
            kill(target, SIGKILL);
            waitpid(_pid, nullptr, 0);
            _pid = -1;
            _status = -1;
        }
    }
    // This runs even when the script ended earlier. Clearing _group keeps a later stop(), such as
    // the destructor's, from signalling an id that may have been reused.
    if (_group > 0) { // what the script left running
        kill(-_group, SIGKILL);
        _group = -1;
    }
    return _status;
}

bool ProgramRun::reap() {
    int status = 0;
    // WNOHANG returns 0 while the child still runs, so this never blocks.
    if (waitpid(_pid, &status, WNOHANG) != _pid)
        return false;
    _status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    _pid = -1;
    return true;
}

} // namespace programtest
