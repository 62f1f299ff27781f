#pragma once
// The vortelune program run as a user runs it, for the program tests: one
// run in a home of its own (config, data and cache folders inside it), its
// standard output and error in one log file, its exit status; and the shell
// and X queries the tests look at it with. Every wait is bounded.
//
// Test thread only.

#include "support/common/TempDir.h"

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace programtest {

// What a shell command wrote on standard output.
std::string shell(const std::string& command);
// `text` as one shell word.
std::string quoted(const std::string& text);
// Polls `done` every 50 ms until it answers true or `limitMs` passed; true
// when it did.
bool waitUntil(const std::function<bool()>& done, int limitMs);
// The ids of the top-level windows whose name is exactly `name`.
std::vector<std::string> windowsNamed(const std::string& name);

class ProgramRun {
public:
    ProgramRun();
    // Stops a program still running (stop()).
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // The plain settings the program reads at start (python's plistlib
    // writes the file); a fatal failure when it cannot.
    void storeSetting(const std::string& key, const std::string& value);

    // DISPLAY for the next start in place of the test's X server.
    void setDisplay(const std::string& display) { _display = display; }
    // The next start in a process group of its own, which stop() signals
    // whole: for a script, whose programs would outlive it.
    void startAsGroup() { _asGroup = true; }
    // The next start as nobody (uid 65534), who is then given the home and
    // all in it, when the test runs as root, whom no file mode stops: for a
    // file its user cannot read. A test run as another user starts as it is.
    void startUnprivileged() { _unprivileged = true; }
    const vltest::TempDir& home() const { return _home; }

    // Starts `program` with `arguments`; without DISPLAY when !withDisplay.
    // VL_VORTELUNE_PROGRAM is the path the test target gives (PROGRAMS).
    void start(const std::vector<std::string>& arguments, bool withDisplay = true,
               const char* program = VL_VORTELUNE_PROGRAM);

    // Everything the program wrote so far.
    std::string output() const;
    bool waitForOutput(const std::string& part, int limitMs) const;
    // The log line holding `part`, or "".
    std::string lineWith(const std::string& part) const;

    // Waits for the program to end by itself; its exit status, or -1 when it
    // did not within limitMs (or a signal ended it).
    int waitForExit(int limitMs);
    // SIGTERM, then SIGKILL after 10 s; the exit status (-1 when killed).
    // A group started with startAsGroup() gets them all, and what is left
    // of it once the script ended gets SIGKILL.
    int stop();

private:
    bool reap();

    vltest::TempDir _home;
    std::string _display;
    bool _asGroup = false;
    bool _unprivileged = false;
    pid_t _group = -1;
    pid_t _pid = -1;
    int _status = -1;
};

} // namespace programtest
