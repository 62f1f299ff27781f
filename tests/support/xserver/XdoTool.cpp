/*
 * Builds xdotool command lines and runs them through the shell, with every helper ending in Xdo,
 * which waits for the exit and turns the status into a bool. Free text is quoted by shellQuoted
 * before it gets there.
 */
#include "support/xserver/XdoTool.h"

#include <cstdio>
#include <sys/wait.h>

namespace vltest {

namespace {

// A single quote closes the string, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

bool Xdo(const std::string& arguments, std::string* why) {
    // The shell parses arguments as given, so callers quote what needs it. Error output is merged
    // in for why.
    const std::string command = "xdotool " + arguments + " 2>&1";
    std::string out;
    int status = -1;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        status = pclose(pipe);
    }
    // -1 covers a failed popen as well as a failed pclose.
    const bool ok = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok && why)
        *why = command + ": " + (out.empty() ? "failed" : out);
    return ok;
}

bool XdoMoveTo(unsigned long window, int x, int y, std::string* why) {
    // --sync waits for the pointer to move, until xdotool's own time-out
    // when it is already there: a step beside the target first (same
    // connection, so the server takes it before the synchronised move).
    const std::string w = std::to_string(window);
    // At x = 0 the side step goes right to 1, to stay off negative coordinates.
    return Xdo("mousemove --window " + w + " " + std::to_string(x > 0 ? x - 1 : x + 1) + " " + std::to_string(y) +
                   " mousemove --window " + w + " --sync " + std::to_string(x) + " " + std::to_string(y),
               why);
}

bool XdoClick(unsigned long window, int x, int y, int button, std::string* why) {
    // No click is sent if the move fails, and why then describes the move.
    return XdoMoveTo(window, x, y, why) && Xdo("click " + std::to_string(button), why);
}

bool XdoButton(int button, bool down, std::string* why) {
    return Xdo(std::string(down ? "mousedown " : "mouseup ") + std::to_string(button), why);
}

bool XdoKey(const std::string& keysym, XdoKeyAction action, std::string* why) {
    const char* verb = action == XdoKeyAction::Down ? "keydown " : action == XdoKeyAction::Up ? "keyup " : "key ";
    return Xdo(verb + shellQuoted(keysym), why);
}

bool XdoType(const std::string& text, int delayMs, std::string* why) {
    // The -- ends the options, so text starting with a dash is typed.
    return Xdo("type --delay " + std::to_string(delayMs) + " -- " + shellQuoted(text), why);
}

bool XdoFocus(unsigned long window, std::string* why) {
    return Xdo("windowfocus --sync " + std::to_string(window), why);
}

} // namespace vltest
