/*
 * Passes each keychain call to one of two stores, chosen anew by Current() every time; an item
 * missing from the chosen store is not looked for in the other. The file's path is settled once,
 * at construction.
 */
#include "client/settings/SystemKeychain.h"

#include "client/settings/SettingsPaths.h"
#include "log/QVLog.h"

SystemKeychain::SystemKeychain() : m_file(ProtectedSettingsPath()) {}

Keychain& SystemKeychain::Current() {
    const int choice = m_secretService.IsReachable() ? 0 : 1;
    // m_lastChoice starts at -1, so the first call logs its choice; after that only a change does.
    if (choice != m_lastChoice) {
        m_lastChoice = choice;
        if (choice == 0)
            QVLogLine(INFO, "SystemKeychain: protected settings are kept by the Secret Service");
        else
            QVLogLine(IMPORTANT, "SystemKeychain: no Secret Service; protected settings are kept in %s (mode 0600)",
                      m_file.Path().empty() ? "(no home folder)" : m_file.Path().c_str());
    }
    if (choice == 0)
        return m_secretService;
    return m_file;
}

int SystemKeychain::CopyMatching(const std::string& account, std::string* data) {
    return Current().CopyMatching(account, data);
}

int SystemKeychain::Add(const std::string& account, const std::string& data) { return Current().Add(account, data); }

int SystemKeychain::Update(const std::string& account, const std::string& data) {
    return Current().Update(account, data);
}

int SystemKeychain::Delete(const std::string& account) { return Current().Delete(account); }
