// The page's small platform commands: values kept in the settings store,
// the window mode of the next start, addresses opened in the desktop's
// browser and the window brought back, the platform services this desktop
// does not have, and the timed kite-thread task. Kite thread.

#include "app/scene/VorteluneScene.h"

#include "app/scene/AppDelegate.h"

#include "client/native/NativeVN.h"
#include "client/services/CurlSession.h"
#include "client/settings/LocalSettings.h"
#include "kite/base/Director.h"
#include "kite/base/Scheduler.h"
#include "kite/platform/Application.h"
#include "kite/platform/GLView.h"
#include "log/QVLog.h"
#include "log/QVLogRedaction.h"
#include "osa/OSAStrings.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

namespace {

const char* const kViewModeKey = "viewMode";
const char* const kStartAddressKey = "startAddress";
// Keys the page may no longer set.
const char* const kDeprecatedKeys[] = {"liveLoggingURL", "liveLoggingLevel"};
// The client's own settings: the page stores under keys of its own. The
// start address decides which origin may command the client, the device
// id is the client's identity, the time-out is the client's to keep, and
// the window mode has its own command (setViewMode).
const char* const kClientKeys[] = {kStartAddressKey, "DeviceUuid", "noInputTimeout", kViewModeKey};
const char* const kBundledPagePrefix = "ms-appx-web:///";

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

bool isClientKey(const std::string& name) {
    for (const char* key : kClientKeys)
        if (name == key)
            return true;
    return false;
}

} // namespace

bool VorteluneScene::IsProtectedSettingName(const std::string& name) { return QVLogIsSecretName(name); }

bool VorteluneScene::IsUsableStartAddress(const std::string& address) {
    for (char c : address)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F)
            return false;
    if (address.compare(0, std::strlen(kBundledPagePrefix), kBundledPagePrefix) == 0) {
        const std::string page = address.substr(std::strlen(kBundledPagePrefix));
        if (page.empty() || page[0] == '/')
            return false;
        // A name inside the bundled resources, never a way out of them.
        for (size_t start = 0; start <= page.size();) {
            size_t end = page.find_first_of("/\\", start);
            if (end == std::string::npos)
                end = page.size();
            if (page.compare(start, end - start, "..") == 0)
                return false;
            start = end + 1;
        }
        return true;
    }
    if (lowerAscii(address.substr(0, 8)) != "https://")
        return false;
    // A host, after any user information.
    const size_t authorityEnd = std::min(address.find_first_of("/?#\\", 8), address.size());
    const size_t at = address.rfind('@', authorityEnd - 1);
    const size_t host = at == std::string::npos || at < 8 ? 8 : at + 1;
    return host < authorityEnd && address[host] != ':';
}

std::wstring VorteluneScene::storedStartAddress() {
    const std::string stored = LocalSettings::readSettingUnencrypted(kStartAddressKey);
    if (stored.empty() || IsUsableStartAddress(stored))
        return toWstring(stored);
    // Read for every page command: a refused value is named once, not once
    // a command.
    static std::mutex refusedLock;
    static std::string refused;
    std::lock_guard<std::mutex> hold(refusedLock);
    if (stored != refused) {
        refused = stored;
        QVLogLine(ERROR, "Stored start address '%s' not used: the front end's address must be https or a bundled page",
                  QVLogRedactURL(stored).c_str());
    }
    return {};
}

void VorteluneScene::SetStoredValue(const std::wstring& command) {
    const std::string name = option(command, L"name");
    const std::string value = decodeURL(option(command, L"value"));
    const bool secret = IsProtectedSettingName(name);
    // By name only: the value never reaches the log.
    QVLogLine(IMPORTANT, "Setting Stored Value '%s'%s", name.c_str(), secret ? " (protected)" : "");
    for (const char* deprecated : kDeprecatedKeys) {
        if (name == deprecated) {
            QVLogLine(WARNING, "Attempt to set deprecated setting: '%s'", name.c_str());
            return;
        }
    }
    if (isClientKey(name)) {
        QVLogLine(WARNING, "Attempt to set the client's own setting: '%s'", name.c_str());
        return;
    }
    if (settings == nullptr)
        return;
    if (!secret) {
        settings->writeSetting(name, value, SETTING_UNENCRYPTED);
        return;
    }
    // A secret goes to the protected store. A plain copy under the same
    // name goes only once the protected store holds the new value, so a
    // failing keyring loses nothing.
    settings->writeSetting(name, value, SETTING_ENCRYPTED);
    if (settings->readSetting(name, SETTING_ENCRYPTED) != value) {
        QVLogLine(ERROR, "Stored value '%s' could not be kept in the protected store; nothing changed", name.c_str());
        return;
    }
    if (!LocalSettings::readSettingUnencrypted(name).empty())
        settings->writeSetting(name, "", SETTING_UNENCRYPTED);
}

void VorteluneScene::ClearStoredValue(const std::wstring& command) {
    const std::string name = option(command, L"name");
    QVLogLine(IMPORTANT, "Clearing Stored Value '%s'", name.c_str());
    if (isClientKey(name)) {
        QVLogLine(WARNING, "Attempt to clear the client's own setting: '%s'", name.c_str());
        return;
    }
    if (settings == nullptr)
        return;
    settings->writeSetting(name, "", SETTING_UNENCRYPTED);
    if (IsProtectedSettingName(name))
        settings->writeSetting(name, "", SETTING_ENCRYPTED);
}

void VorteluneScene::setViewMode(const std::wstring& command) {
    const std::string mode = option(command, L"mode");
    // One of the mode names, or only its length: the page's text.
    if (getViewType(mode) != VIEW_TYPE_UNKNOWN)
        QVLogLine(IMPORTANT, "Setting View Mode: '%s'", mode.c_str());
    else
        QVLogLine(IMPORTANT, "Setting View Mode: (not a mode name, %zu bytes)", mode.size());
    // Read by the application delegate when it makes the next start's window.
    if (settings != nullptr)
        settings->writeSetting(kViewModeKey, mode, SETTING_UNENCRYPTED);
}

void VorteluneScene::openURL(const std::wstring& command) {
    const std::string url = decodeURL(option(command, L"openURL"));
    QVLogLine(IMPORTANT, "opening URL '%s'", QVLogRedactURL(url).c_str());
    // The address comes from the page: only a web address goes to the
    // desktop's opener (a file, a desktop entry or an option would be run
    // or opened by it).
    if (!isWebAddress(url)) {
        QVLogLine(ERROR, "openURL: refused '%.200s': only http and https addresses are opened",
                  QVLogRedactURL(url).c_str());
        return;
    }
    if (kite2d::Application* application = kite2d::Application::getInstance())
        application->openURL(url);
    else
        QVLogLine(ERROR, "openURL: no application to open '%s'", QVLogRedactURL(url).c_str());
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
