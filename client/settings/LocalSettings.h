#pragma once
// LocalSettings: the application's small persistent settings, text values
// under text keys. Each read or write names its store: the encrypted store
// (the keychain: the Secret Service here, or a file only the user can read
// where there is none) or the plain store (the engine's user defaults).
// The encrypted store is used only when it reports itself available. An
// empty value means "no setting": writing one removes the key.
//
// Keys and values are byte strings (values may hold NULs). Nothing is
// reported to the caller: a failed read reads as no setting (and is
// logged), a failed write is dropped. No lock: kite thread only.

#include <string>

enum SETTING_ENCRYPTION : int {
    SETTING_UNENCRYPTED = 0,
    SETTING_ENCRYPTED = 1, // any other value means the plain store
};

class LocalSettings {
public:
    virtual ~LocalSettings() = default;
    virtual void writeSettingEncrypted(const std::string& key, const std::string& value) = 0;
    virtual std::string readSettingEncrypted(const std::string& key) = 0;
    virtual bool isEncryptionAvailable() = 0;

    // The keychain store (LocalSettingsIOS) on the system keychain; owned
    // by the caller.
    static LocalSettings* create();

    void writeSetting(const std::string& key, const std::string& value, SETTING_ENCRYPTION encryption);
    std::string readSetting(const std::string& key, SETTING_ENCRYPTION encryption);

    // The plain store: a non-empty value is set, an empty one deletes the
    // key, then the store is flushed. Nothing without a store instance.
    static void writeSettingUnencrypted(const std::string& key, const std::string& value);
    // Empty when absent or without a store instance.
    static std::string readSettingUnencrypted(const std::string& key);
};
