#pragma once
// The keychain settings store: protected values as keychain items whose
// account is the setting's key. Always available (the system keychain falls
// back to a private file where there is no Secret Service).
// Kite thread only, like LocalSettings.

#include "client/settings/Keychain.h"
#include "client/settings/LocalSettings.h"

#include <memory>

class LocalSettingsIOS : public LocalSettings {
public:
    // keychain: owned; null uses the system keychain (SystemKeychain).
    explicit LocalSettingsIOS(std::unique_ptr<Keychain> keychain = nullptr);
    ~LocalSettingsIOS() override;

    // Looks the item up first: absent and a value: added; present and a
    // value: updated; present and empty: deleted; absent and empty, or a
    // failed look-up: nothing.
    void writeSettingEncrypted(const std::string& key, const std::string& value) override;
    // The item's bytes exactly; empty when absent or on failure (logged).
    std::string readSettingEncrypted(const std::string& key) override;
    bool isEncryptionAvailable() override { return true; }

private:
    std::unique_ptr<Keychain> m_keychain;
};
