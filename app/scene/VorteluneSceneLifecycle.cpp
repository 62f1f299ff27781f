// Start-up lines that describe the client, and the scene's reactions to the
// window being minimised and restored. Kite thread.

#include "app/scene/VorteluneScene.h"

#include "log/QVLog.h"
#include "osa/QVPlatform.h"

#include <ctime>

namespace {
// InitMessage spells the same number out itself, so a version change has to be made in both
// places.
const char* const kClientVersion = "2.1.1025.0";
} // namespace

std::wstring VorteluneScene::getOSString() { return L"linux"; }

void VorteluneScene::LogGeneralClientDetails() {
    const std::wstring os = getOSString();
    QVLogLine(IMPORTANT, "Client OS: '%s' Platform: '%s' Version: '%s'", std::string(os.begin(), os.end()).c_str(),
              QVPlatform::GetPlatformName(), kClientVersion);

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[64] = "";
    // The empty initial text is what gets logged if the conversion to local time fails.
    if (localtime_r(&now, &local) != nullptr)
        std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &local); // asctime's form, without its newline
    QVLogLine(IMPORTANT, "Local Time: %s", text);
    QVLogLine(IMPORTANT, "DeviceUuid: %s", deviceGuid.str().c_str());
    QVLogLine(IMPORTANT, "clientRunUuid: %s", clientRunGuid.str().c_str());
}

void VorteluneScene::applicationDidEnterBackground() {
    QVLogLine(IMPORTANT, "Application entered background");
    // Both ends are included and the test leans on the order the states are declared in, so a new
    // state placed between them is paused too. Apart from CHALLENGE_COMPLETE, states outside the
    // range only get the web view.
    if (state >= SHOWING_INTRO_ANIM_COUNT && state <= STARTED_RUNNING)
        pauseGame();
    else if (state == CHALLENGE_COMPLETE)
        endGame();
    showWebView();
}

void VorteluneScene::applicationWillEnterForeground() { lastFrameSize.width = 0; }
