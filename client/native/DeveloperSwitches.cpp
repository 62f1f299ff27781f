/*
 * Keeps one process-wide setting, off at start, and allows the developer switches when either the
 * linked build flavour or that setting says so.
 */
#include "client/native/DeveloperSwitches.h"

#include <atomic>

namespace VorteluneConnection {

namespace {
std::atomic<bool> g_developerSetting{false};
} // namespace

void SetDeveloperSettingEnabled(bool enabled) { g_developerSetting.store(enabled); }

bool IsDeveloperSettingEnabled() { return g_developerSetting.load(); }

bool AreDeveloperSwitchesAllowed() { return IsDeveloperBuild() || IsDeveloperSettingEnabled(); }

} // namespace VorteluneConnection
