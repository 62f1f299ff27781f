#include "client/settings/LocalSettingsIOS.h"

#include "client/settings/SystemKeychain.h"
#include "log/QVLog.h"

LocalSettingsIOS::LocalSettingsIOS(std::unique_ptr<Keychain> keychain) : m_keychain(std::move(keychain)) {
    if (!m_keychain)
        m_keychain = std::make_unique<SystemKeychain>();
}

LocalSettingsIOS::~LocalSettingsIOS() = default;

void LocalSettingsIOS::writeSettingEncrypted(const std::string& key, const std::string& value) {
    const int status = m_keychain->CopyMatching(key, nullptr);
    if (status == KEYCHAIN_ITEM_NOT_FOUND) {
        if (!value.empty())
            m_keychain->Add(key, value);
    } else if (status == KEYCHAIN_SUCCESS) {
        if (!value.empty())
            m_keychain->Update(key, value);
        else
            m_keychain->Delete(key);
    } else {
        // The value itself is never logged.
        QVLogLine(ERROR, "LocalSettingsIOS::writeSettingEncrypted: keychain status %d, setting '%s' not written",
                  status, key.c_str());
    }
}

std::string LocalSettingsIOS::readSettingEncrypted(const std::string& key) {
    std::string data;
    const int status = m_keychain->CopyMatching(key, &data);
    if (status == KEYCHAIN_SUCCESS)
        return data;
    if (status != KEYCHAIN_ITEM_NOT_FOUND)
        QVLogLine(ERROR, "Failure reading settings of some kind. Assume no setting saved");
    return std::string();
}
