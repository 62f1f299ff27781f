#pragma once
// The plain settings store: the game engine's user defaults.

#include "kite/base/UserDefault.h"

using PlainStore = kite2d::UserDefault;
