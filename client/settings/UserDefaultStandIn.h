#pragma once
// Stand-in for the engine's user defaults (kite2d::UserDefault), with the
// calls the settings store makes: string values by key, kept in memory and
// written to the plain settings file (SettingsPaths.h) by flush(). The file
// is read when the instance is made.
// Kite thread only, like the engine's.

#include "client/settings/SettingsFile.h"

#include <string>

class UserDefaultStandIn {
public:
    // The one instance, made on first use; never null.
    static UserDefaultStandIn* getInstance();
    // Drops the instance; the next getInstance() reads the file again
    // (from the path the environment then names).
    static void destroyInstance();

    void setStringForKey(const char* key, const std::string& value);
    // Empty when absent.
    std::string getStringForKey(const char* key);
    void deleteValueForKey(const char* key);
    // Writes the values to the file (atomically); failures are logged.
    void flush();

private:
    explicit UserDefaultStandIn(std::string path);

    SettingsFile m_file;
    SettingsFile::Entries m_values;
};
