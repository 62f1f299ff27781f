#pragma once
// The gate of the session's developer switches: the creation-failure
// simulation ("nativeCreationError") and the internal test card
// ("noServer"). They act only in a developer build or while the developer
// setting is on; a release build without the setting refuses them (the
// native client logs the refusal).
//
// Which build this is, is chosen at link time: a program links exactly one
// of the object libraries vl_native_release_build and
// vl_native_developer_build (the tests link the developer one). Any thread.

namespace VorteluneConnection {

// True in a program linked with vl_native_developer_build.
bool IsDeveloperBuild();

// The developer setting, process-wide, off at start. The scene sets it from
// the stored settings; the headless runner from its --developer flag.
void SetDeveloperSettingEnabled(bool enabled);
bool IsDeveloperSettingEnabled();

// IsDeveloperBuild() or the setting.
bool AreDeveloperSwitchesAllowed();

} // namespace VorteluneConnection
