// The page's small platform commands: values kept in the settings store,
// the window mode of the next start, addresses opened in the desktop's
// browser and the window brought back, the platform services this desktop
// does not have, and the timed kite-thread task. Kite thread.

#include "app/scene/VorteluneScene.h"

#include "client/native/NativeVN.h"
#include "client/services/CurlSession.h"
#include "client/settings/LocalSettings.h"
#include "kite/base/Director.h"
#include "kite/base/Scheduler.h"
#include "kite/platform/Application.h"
#include "kite/platform/GLView.h"
#include "log/QVLog.h"
#include "osa/OSAStrings.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace {

const char* const kViewModeKey = "viewMode";
// Keys the page may no longer set.
const char* const kDeprecatedKeys[] = {"liveLoggingURL", "liveLoggingLevel"};
// Words in a key's name that mark its value as a secret.
const char* const kSecretWords[] = {"token", "password", "secret", "sas", "auth", "credential"};

std::string option(const std::wstring& command, const wchar_t* name) {
    return toString(VorteluneConnection::NativeVN::GetURLOption(command, name));
}

std::string lowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// "http://" or "https://" (any case) and a host.
bool isWebAddress(const std::string& url) {
    const std::string lower = lowerAscii(url.substr(0, 8));
    size_t rest = 0;
    if (lower.compare(0, 7, "http://") == 0)
        rest = 7;
    else if (lower.compare(0, 8, "https://") == 0)
        rest = 8;
    else
        return false;
    return url.size() > rest && url[rest] != '/';
}

} // namespace

bool VorteluneScene::IsProtectedSettingName(const std::string& name) {
    const std::string lower = lowerAscii(name);
    for (const char* word : kSecretWords) {
        if (lower.find(word) != std::string::npos)
            return true;
    }
    return false;
}

void VorteluneScene::SetStoredValue(const std::wstring& command) {
    const std::string name = option(command, L"name");
    const std::string value = decodeURL(option(command, L"value"));
    const bool secret = IsProtectedSettingName(name);
    if (secret)
        QVLogLine(IMPORTANT, "Setting Stored Value '%s' (protected)", name.c_str());
    else
        QVLogLine(IMPORTANT, "Setting Stored Value '%s' to '%s'", name.c_str(), value.c_str());
    for (const char* deprecated : kDeprecatedKeys) {
        if (name == deprecated) {
            QVLogLine(WARNING, "Attempt to set deprecated setting: '%s'", name.c_str());
            return;
        }
    }
    if (settings == nullptr)
        return;
    // A secret goes to the keychain store only; a copy left in the plain
    // store from before is removed.
    if (secret) {
        settings->writeSetting(name, value, SETTING_ENCRYPTED);
        if (!LocalSettings::readSettingUnencrypted(name).empty())
            settings->writeSetting(name, "", SETTING_UNENCRYPTED);
    } else {
        settings->writeSetting(name, value, SETTING_UNENCRYPTED);
    }
}

void VorteluneScene::ClearStoredValue(const std::wstring& command) {
    const std::string name = option(command, L"name");
    QVLogLine(IMPORTANT, "Clearing Stored Value '%s'", name.c_str());
    if (settings == nullptr)
        return;
    settings->writeSetting(name, "", SETTING_UNENCRYPTED);
    if (IsProtectedSettingName(name))
        settings->writeSetting(name, "", SETTING_ENCRYPTED);
}

void VorteluneScene::setViewMode(const std::wstring& command) {
    const std::string mode = option(command, L"mode");
    QVLogLine(IMPORTANT, "Setting View Mode: '%s'", mode.c_str());
    // Read by the application delegate when it makes the next start's window.
    if (settings != nullptr)
        settings->writeSetting(kViewModeKey, mode, SETTING_UNENCRYPTED);
}

void VorteluneScene::openURL(const std::wstring& command) {
    const std::string url = decodeURL(option(command, L"openURL"));
    QVLogLine(IMPORTANT, "opening URL '%s'", RedactUrlCredentials(url).c_str());
    // The address comes from the page: only a web address goes to the
    // desktop's opener (a file, a desktop entry or an option would be run
    // or opened by it).
    if (!isWebAddress(url)) {
        QVLogLine(ERROR, "openURL: refused '%.200s': only http and https addresses are opened",
                  RedactUrlCredentials(url).c_str());
        return;
    }
    if (kite2d::Application* application = kite2d::Application::getInstance())
        application->openURL(url);
    else
        QVLogLine(ERROR, "openURL: no application to open '%s'", RedactUrlCredentials(url).c_str());
}

void VorteluneScene::bringToFront() {
    QVLogLine(IMPORTANT, "bringToFront called after returning from URL");
    kite2d::Director* director = kite2d::Director::getInstance();
    if (kite2d::GLView* view = director ? director->getOpenGLView() : nullptr)
        view->bringToFront();
}

void VorteluneScene::BeginPlatformServiceLogin() {
    SendUserServiceMessage(L"platformLogin", L"unsupported", L"failure", {{L"reason", L"unsupported"}});
}

void VorteluneScene::RequestPlatformToken(const std::wstring& /*command*/) {
    SendUserServiceMessage(L"platformToken", L"unsupported", L"failure", {{L"reason", L"unsupported"}});
}

void VorteluneScene::waitFor(float seconds, std::function<void()> block) {
    VorteluneScene* scene = getVorteluneScene();
    kite2d::Director* director = kite2d::Director::getInstance();
    kite2d::Scheduler* scheduler = director ? director->getScheduler() : nullptr;
    if (scene == nullptr || scheduler == nullptr || !block)
        return;
    // Each wait is its own one-shot timer (a key of its own), bound to the
    // scene's life: one due after the scene has gone does nothing.
    static unsigned s_waitCount = 0;
    const std::string key = "waitFor" + std::to_string(++s_waitCount);
    const std::weak_ptr<void> alive = scene->lifeToken();
    scheduler->schedule(
        [scene, alive, block](float) {
            if (scene->isStillTheScene(alive))
                block();
        },
        scene, 0.0f, 0, seconds > 0.0f ? seconds : 0.0f, false, key);
}
