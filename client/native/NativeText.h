#pragma once
// Text helpers of the native client. Pure, any thread.

#include "osa/OSAStrings.h"

#include <string>

namespace VorteluneConnection {

// One byte per character for log lines: characters above 255 become '?'
// (toString would give "" for the whole text).
inline std::string NarrowForLog(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text)
        out.push_back(static_cast<unsigned>(c) <= 255 ? static_cast<char>(c) : '?');
    return out;
}

} // namespace VorteluneConnection
