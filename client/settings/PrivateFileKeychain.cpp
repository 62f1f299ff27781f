/*
 * Keeps keychain items in one settings file that is loaded again on every call, so no entries are
 * cached here. A lookup loads the map and searches it; a change goes through LoadForChange, edits
 * the loaded map and saves it whole. The Load results are turned into keychain statuses, and a
 * failed save becomes KEYCHAIN_FAILED.
 */
#include "client/settings/PrivateFileKeychain.h"

#include "log/QVLog.h"

PrivateFileKeychain::PrivateFileKeychain(std::string path) : m_file(std::move(path)) {}

int PrivateFileKeychain::CopyMatching(const std::string& account, std::string* data) {
    // Tested before loading, so that having no path counts as a failure and not as a missing item.
    if (m_file.Path().empty())
        return KEYCHAIN_FAILED;
    SettingsFile::Entries entries;
    switch (m_file.Load(&entries)) {
    case SettingsFile::LOADED: break;
    // Nothing in a malformed file can be read back (Load logged it): it
    // holds no items, and the next write replaces it.
    case SettingsFile::ABSENT:
    case SettingsFile::MALFORMED: return KEYCHAIN_ITEM_NOT_FOUND;
    default: return KEYCHAIN_FAILED;
    }
    auto it = entries.find(account);
    if (it == entries.end())
        return KEYCHAIN_ITEM_NOT_FOUND;
    // data may be null when only the item's existence is asked.
    if (data)
        *data = it->second;
    return KEYCHAIN_SUCCESS;
}

bool PrivateFileKeychain::LoadForChange(SettingsFile::Entries* entries) {
    if (m_file.Path().empty())
        return false;
    switch (m_file.Load(entries)) {
    case SettingsFile::LOADED:
    case SettingsFile::ABSENT: return true;
    case SettingsFile::MALFORMED:
        // Start again rather than refuse every protected setting from now on.
        QVLogLine(ERROR, "PrivateFileKeychain: replacing the malformed %s", m_file.Path().c_str());
        entries->clear();
        // With an empty map Update and Delete find no item and return before Save, so of the three
        // only Add rewrites such a file.
        return true;
    default: return false;
    }
}

int PrivateFileKeychain::Add(const std::string& account, const std::string& data) {
    SettingsFile::Entries entries;
    if (!LoadForChange(&entries))
        return KEYCHAIN_FAILED;
    // An item already there is overwritten; there is no duplicate status.
    entries[account] = data;
    return m_file.Save(entries) ? KEYCHAIN_SUCCESS : KEYCHAIN_FAILED;
}

int PrivateFileKeychain::Update(const std::string& account, const std::string& data) {
    SettingsFile::Entries entries;
    if (!LoadForChange(&entries))
        return KEYCHAIN_FAILED;
    auto it = entries.find(account);
    if (it == entries.end())
        return KEYCHAIN_ITEM_NOT_FOUND;
    it->second = data;
    return m_file.Save(entries) ? KEYCHAIN_SUCCESS : KEYCHAIN_FAILED;
}

int PrivateFileKeychain::Delete(const std::string& account) {
    SettingsFile::Entries entries;
    if (!LoadForChange(&entries))
        return KEYCHAIN_FAILED;
    if (!entries.erase(account))
        return KEYCHAIN_ITEM_NOT_FOUND;
    return m_file.Save(entries) ? KEYCHAIN_SUCCESS : KEYCHAIN_FAILED;
}
