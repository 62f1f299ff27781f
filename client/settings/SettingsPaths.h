#pragma once
// Where the protected-value file lives where there is no Secret Service:
// $XDG_DATA_HOME (else $HOME/.local/share)/vortelune/protected-settings.
// Empty when neither variable gives an absolute path. Read at each call;
// any thread. (The plain store's file is the engine defaults store's.)

#include <string>

std::string ProtectedSettingsPath();
