#pragma once
// Where the settings files live, from the XDG base directories:
// $XDG_CONFIG_HOME (else $HOME/.config) for the plain store and
// $XDG_DATA_HOME (else $HOME/.local/share) for the protected-value file,
// each in a folder "vortelune". Empty when neither variable gives an
// absolute path. Read at each call; any thread.

#include <string>

std::string PlainSettingsPath();
std::string ProtectedSettingsPath();
