// The Vortelune client: opens the window with the service's web front end.
//
//   vortelune [--start-address ADDRESS] [--log-level N]
//   vortelune --help
//
// --start-address replaces the front end's address for this run (the
// setting "startAddress", else the service's own): an http:// or https://
// address, file:///PATH, or "ms-appx-web:///NAME" for the bundled page NAME.
// Log lines at level N and above (default 3, WARNING) go to standard output.
// Exit status: 0 after the window closed (or SIGTERM/SIGINT), 1 when no
// window could be made, 2 for a bad command line (a plain message and the
// usage on standard error; --help prints the whole help on standard output).
//
// The developer program, vortelune-dev (developer build flavour), also takes
// --rtp-port-offset N: its sessions bind the server's RTP port plus N, so
// that a game server on this same host (the bundled test game server) can
// be played.

#include "app/scene/AppDelegate.h"
#include "app/scene/VorteluneScene.h"

#include "client/settings/SettingsPaths.h"
#include "kite/platform/linux/UserDefaultsStore.h"
#include "log/QVLog.h"
#include "log/QVLogStdoutDestination.h"
#include "osa/OSAStrings.h"

#if defined(VL_DEVELOPER_PROGRAM)
#include "client/native/NativeVN.h"
#endif

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

#if defined(VL_DEVELOPER_PROGRAM)
const char* const kUsage = "usage: %s [--start-address ADDRESS] [--log-level 0-8] [--rtp-port-offset 0-1000]\n"
                           "       %s --help\n";
#else
const char* const kUsage = "usage: %s [--start-address ADDRESS] [--log-level 0-8]\n"
                           "       %s --help\n";
#endif

// A bad command line: the problem and the usage on standard error.
int usage(const char* program, const std::string& problem) {
    std::fprintf(stderr, "%s: %s\n", program, problem.c_str());
    std::fprintf(stderr, kUsage, program, program);
    std::fprintf(stderr, "(%s --help explains the options)\n", program);
    return 2;
}

std::string orUnknown(const std::string& path) { return path.empty() ? "(unknown: no home folder)" : path; }

void printHelp(const char* program) {
    std::printf(kUsage, program, program);
    std::printf("\n"
                "Opens the Vortelune window with the service's web front end.\n"
                "\n"
                "  --start-address ADDRESS  the front end's address for this run, in place of the setting\n"
                "                           \"startAddress\" (else https://play.vortelune.com/): an http:// or\n"
                "                           https:// address, file:///PATH, or ms-appx-web:///NAME for the\n"
                "                           bundled page NAME (ms-appx-web:///testpage.html is a test page)\n"
                "  --log-level N            print the log lines of level N and above on standard output;\n"
                "                           the smaller N, the more is printed: 1 TRACE (every line),\n"
                "                           2 INFO, 3 WARNING (the default), 4 IMPORTANT, 5 VERY_IMPORTANT,\n"
                "                           6 ERROR, 7 CRITICAL (only the gravest lines); 8 and 0 print\n"
                "                           nothing in normal use (8 only the page's logging test)\n");
#if defined(VL_DEVELOPER_PROGRAM)
    std::printf("  --rtp-port-offset N      sessions bind the server's RTP port plus N (0 to 1000), so that a\n"
                "                           game server on this host can be played (the test game server\n"
                "                           prints the N it needs)\n");
#endif
    std::printf("  -h, --help               this text\n"
                "\n"
                "Settings file: %s\n"
                "  ($XDG_CONFIG_HOME/vortelune/UserDefaults.plist, ~/.config when XDG_CONFIG_HOME is unset)\n"
                "Protected values: the desktop keyring (Secret Service), else %s\n"
                "\n"
                "It needs an X display (DISPLAY); scripts/run.sh runs it on a private Xvfb when there is none.\n"
                "Exit status: 0 once the window is closed (or on SIGTERM or SIGINT), 1 when no window could\n"
                "be made, 2 for a bad command line.\n",
                orUnknown(kite2d::UserDefaultsStore::defaultPath()).c_str(),
                orUnknown(ProtectedSettingsPath()).c_str());
}

bool startsWithNoCase(const std::string& text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// An address the web view can show as the front end: http(s) with a host,
// a file path, or a bundled page; no white space or control characters,
// which an address never holds unescaped.
bool isStartAddress(const std::string& address) {
    for (char c : address)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F)
            return false;
    for (const char* scheme : {"http://", "https://"}) {
        if (startsWithNoCase(address, scheme)) {
            const std::string rest = address.substr(std::strlen(scheme));
            return !rest.empty() && rest.find_first_of("/?#") != 0;
        }
    }
    if (startsWithNoCase(address, "file:///"))
        return address.size() > std::strlen("file:///");
    const char* const bundled = "ms-appx-web:///";
    return address.compare(0, std::strlen(bundled), bundled) == 0 && address.size() > std::strlen(bundled);
}

bool takesValue(const std::string& option) {
#if defined(VL_DEVELOPER_PROGRAM)
    if (option == "--rtp-port-offset")
        return true;
#endif
    return option == "--start-address" || option == "--log-level";
}

} // namespace

int main(int argc, char** argv) {
    int logLevel = WARNING;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            printHelp(argv[0]);
            return 0;
        }
        if (option.empty() || option[0] != '-')
            return usage(argv[0], "unexpected argument '" + option + "' (the program takes only options)");
        if (!takesValue(option))
            return usage(argv[0], "unknown option " + option);
        if (i + 1 >= argc)
            return usage(argv[0], "missing value after " + option);
        const std::string value = argv[++i];
        if (option == "--start-address") {
            if (value.empty())
                return usage(argv[0], "empty start address");
            if (!isStartAddress(value))
                return usage(argv[0], "the start address '" + value +
                                          "' is not a URL: give http://HOST/..., https://HOST/..., file:///PATH "
                                          "or ms-appx-web:///NAME");
            VorteluneScene::setStartAddressOverride(toWstring(value));
        } else if (option == "--log-level") {
            char* end = nullptr;
            const long level = std::strtol(value.c_str(), &end, 10);
            if (end == value.c_str() || *end != '\0' || level < NONE || level > MAXIMUM)
                return usage(argv[0], "the log level is a number from 0 to 8");
            logLevel = static_cast<int>(level);
#if defined(VL_DEVELOPER_PROGRAM)
        } else if (option == "--rtp-port-offset") {
            char* end = nullptr;
            const long offset = std::strtol(value.c_str(), &end, 10);
            if (end == value.c_str() || *end != '\0' || offset < 0 || offset > 1000)
                return usage(argv[0], "the RTP port offset is a number from 0 to 1000");
            const int portOffset = static_cast<int>(offset);
            VorteluneScene::SetNativeClientFactoryForTests(
                [portOffset](const std::wstring& url, const std::wstring& map, GameStyle style,
                             PlatformController* controller, float fps, KeyboardType keyboard, COSAEvent* health) {
                    VorteluneConnection::NativeVNSeams seams;
                    seams.rtpLocalPortOffset = portOffset;
                    return new VorteluneConnection::NativeVN(url, map, style, controller, fps, keyboard, health, seams);
                });
#endif
        }
    }

    // The desktop's log: every line at once on standard output.
    QVLogStdoutDestination console(static_cast<QVLogLevel>(logLevel), TRACE, 1);
    if (logLevel > NONE)
        QVLogAddDestination(&console);
    QVLogRegisterThread("MainThread");

    int status = 0;
    {
        AppDelegate::EndOnTerminationSignals();
        AppDelegate app;
        status = kite2d::Application::getInstance()->run();
    }
    QVLogRemoveDestination(&console);
    return status;
}
