#pragma once
// Stand-in for the engine's user defaults (kite2d::UserDefault) until they
// exist, with the calls the settings store makes: string values by key,
// kept in the engine's defaults store (kite2d::UserDefaultsStore, the file
// UserDefault will use, so values carry over) and written by flush().
// Kite thread only, like the engine's.

#include "kite/platform/linux/UserDefaultsStore.h"

#include <memory>
#include <string>

class UserDefaultStandIn {
public:
    // The one instance, made on first use on the store's default file;
    // never null.
    static UserDefaultStandIn* getInstance();
    // Writes and drops the instance; the next getInstance() opens the file
    // again (where the environment then names it).
    static void destroyInstance();

    void setStringForKey(const char* key, const std::string& value);
    // Empty when absent.
    std::string getStringForKey(const char* key);
    void deleteValueForKey(const char* key);
    // Writes the values to the file (atomically); failures are logged.
    void flush();

private:
    UserDefaultStandIn();

    std::unique_ptr<kite2d::UserDefaultsStore> m_store;
};
