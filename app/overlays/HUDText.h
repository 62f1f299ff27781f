#pragma once
// Texts of the game server (HUD item titles and string values) made safe to
// show: the server's bytes are not checked on their way to the HUD, and a
// label given bad UTF-8 or a text of thousands of characters would build
// glyphs for all of it every change.
//
// Pure; any thread.

#include <cstddef>
#include <string>

// At most this many characters are shown; a longer text ends in "...".
constexpr size_t kHUDTextMaxCharacters = 48;

// `raw` as valid UTF-8: every byte that does not start a well-formed
// sequence (overlong forms, surrogates and values past U+10FFFF included)
// becomes U+FFFD, control characters become spaces, and the text is cut to
// kHUDTextMaxCharacters characters. Valid short texts come back unchanged.
std::string HUDSafeText(const std::string& raw);
