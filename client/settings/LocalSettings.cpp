#include "client/settings/LocalSettings.h"

#include "client/settings/LocalSettingsIOS.h"
#include "client/settings/PlainStore.h"

LocalSettings* LocalSettings::create() { return new LocalSettingsIOS(); }

void LocalSettings::writeSetting(const std::string& key, const std::string& value, SETTING_ENCRYPTION encryption) {
    if (encryption == SETTING_ENCRYPTED && isEncryptionAvailable())
        writeSettingEncrypted(key, value);
    else
        writeSettingUnencrypted(key, value);
}

std::string LocalSettings::readSetting(const std::string& key, SETTING_ENCRYPTION encryption) {
    if (encryption == SETTING_ENCRYPTED && isEncryptionAvailable())
        return readSettingEncrypted(key);
    return readSettingUnencrypted(key);
}

void LocalSettings::writeSettingUnencrypted(const std::string& key, const std::string& value) {
    PlainStore* store = PlainStore::getInstance();
    if (!store)
        return;
    if (!value.empty())
        store->setStringForKey(key.c_str(), value);
    else
        store->deleteValueForKey(key.c_str());
    store->flush();
}

std::string LocalSettings::readSettingUnencrypted(const std::string& key) {
    PlainStore* store = PlainStore::getInstance();
    return store ? store->getStringForKey(key.c_str()) : std::string();
}
