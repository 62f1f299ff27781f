#pragma once
// The plain settings store: the game engine's user defaults. Until the
// engine's UserDefault exists, a stand-in with the same calls on the same
// file (see UserDefaultStandIn.h) takes its place; switching is this alias:
//   #include "kite/base/UserDefault.h"
//   using PlainStore = kite2d::UserDefault;

#include "client/settings/UserDefaultStandIn.h"

using PlainStore = UserDefaultStandIn;
