/*
 * Wraps the engine's defaults store in a single instance and ignores calls with a null key.
 */
#include "client/settings/UserDefaultStandIn.h"

namespace {
UserDefaultStandIn* g_instance = nullptr;
}

UserDefaultStandIn* UserDefaultStandIn::getInstance() {
    if (!g_instance)
        g_instance = new UserDefaultStandIn();
    return g_instance;
}

// Pointers from an earlier getInstance() dangle after this. Clearing g_instance makes the next
// call build a new store.
void UserDefaultStandIn::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

UserDefaultStandIn::UserDefaultStandIn()
    : m_store(std::make_unique<kite2d::UserDefaultsStore>(kite2d::UserDefaultsStore::defaultPath())) {}

void UserDefaultStandIn::setStringForKey(const char* key, const std::string& value) {
    if (key)
        m_store->setString(key, value);
}

std::string UserDefaultStandIn::getStringForKey(const char* key) {
    std::string value;
    // The result of getString is dropped, so callers cannot tell an absent key from an empty
    // value.
    if (key)
        m_store->getString(key, &value);
    return value;
}

void UserDefaultStandIn::deleteValueForKey(const char* key) {
    if (key)
        m_store->remove(key);
}

void UserDefaultStandIn::flush() { m_store->synchronize(); }
