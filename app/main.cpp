// The Vortelune client: opens the window with the service's web front end.
//
//   vortelune [--start-address ADDRESS] [--log-level N]
//
// --start-address replaces the front end's address for this run (the
// setting "startAddress", else the service's own); "ms-appx-web:///NAME"
// opens the bundled page NAME. Log lines at level N and above (default 3,
// WARNING) go to standard output. Exit status: 0 after the window closed (or
// SIGTERM/SIGINT), 1 when no window could be made, 2 for a bad command line.
//
// The developer program, vortelune-dev (developer build flavour), also takes
// --rtp-port-offset N: its sessions bind the server's RTP port plus N, so
// that a game server on this same host (the bundled test game server) can
// be played.

#include "app/scene/AppDelegate.h"
#include "app/scene/VorteluneScene.h"

#include "log/QVLog.h"
#include "log/QVLogStdoutDestination.h"
#include "osa/OSAStrings.h"

#if defined(VL_DEVELOPER_PROGRAM)
#include "client/native/NativeVN.h"
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int usage(const char* program, const char* problem) {
    if (problem != nullptr)
        std::fprintf(stderr, "%s: %s\n", program, problem);
#if defined(VL_DEVELOPER_PROGRAM)
    std::fprintf(stderr, "usage: %s [--start-address ADDRESS] [--log-level 0-8] [--rtp-port-offset 0-1000]\n", program);
#else
    std::fprintf(stderr, "usage: %s [--start-address ADDRESS] [--log-level 0-8]\n", program);
#endif
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int logLevel = WARNING;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            usage(argv[0], nullptr);
            return 0;
        }
        if (i + 1 >= argc)
            return usage(argv[0], ("missing value after " + option).c_str());
        const std::string value = argv[++i];
        if (option == "--start-address") {
            if (value.empty())
                return usage(argv[0], "empty start address");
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
        } else {
            return usage(argv[0], ("unknown option " + option).c_str());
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
