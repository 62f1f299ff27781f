// Text that arrives from the game server (HUD titles, game-event texts, save
// failure reasons) goes into log lines only through this helper: a hostile or
// broken server must not be able to forge log lines with control characters
// or flood the log with one huge text. Pure, any thread.
#pragma once

#include <cstddef>
#include <string>

// Longest part of a server text that is logged; the rest is replaced by "...".
constexpr size_t QV_SERVER_TEXT_LOG_CAP = 256;

// Bytes below 0x20 and 0x7F become "\xNN" (backslash itself "\\"); at most
// cap input bytes are kept, and a longer text ends with "...".
std::string QVServerTextForLog(const std::string& text, size_t cap = QV_SERVER_TEXT_LOG_CAP);
