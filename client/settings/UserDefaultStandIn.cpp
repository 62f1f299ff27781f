#include "client/settings/UserDefaultStandIn.h"

#include "client/settings/SettingsPaths.h"

namespace {
UserDefaultStandIn* g_instance = nullptr;
}

UserDefaultStandIn* UserDefaultStandIn::getInstance() {
    if (!g_instance)
        g_instance = new UserDefaultStandIn(PlainSettingsPath());
    return g_instance;
}

void UserDefaultStandIn::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

UserDefaultStandIn::UserDefaultStandIn(std::string path) : m_file(std::move(path)) {
    if (!m_file.Path().empty())
        m_file.Load(&m_values); // a missing or bad file leaves no values (logged)
}

void UserDefaultStandIn::setStringForKey(const char* key, const std::string& value) {
    if (key)
        m_values[key] = value;
}

std::string UserDefaultStandIn::getStringForKey(const char* key) {
    if (!key)
        return std::string();
    auto it = m_values.find(key);
    return it == m_values.end() ? std::string() : it->second;
}

void UserDefaultStandIn::deleteValueForKey(const char* key) {
    if (key)
        m_values.erase(key);
}

void UserDefaultStandIn::flush() {
    if (!m_file.Path().empty())
        m_file.Save(m_values);
}
