/*
 * Turns statistics values into short texts and puts such texts into templates. The formatters all
 * end in QVDiagPrintf, which owns the buffer and cuts what does not fit. QVDiagExpandTokens asks a
 * getter for its text once the token has been found.
 */
#include "engine/QVDiagnosticsFormat.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

std::string QVDiagPrintf(size_t bufferSize, const char* format, ...) {
    // At least one byte, so the terminator has room; a size of 32 leaves 31 characters.
    std::vector<char> buffer(bufferSize ? bufferSize : 1, '\0');
    va_list args;
    va_start(args, format);
    // vsnprintf directly: osa_snprintf_s has no va_list form; same bound.
    const int n = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    if (n < 0)
        return std::string();
    return std::string(buffer.data());
}

std::string QVDiagFormatBytes(uint64_t v, uint64_t topUnit, const char* suffix, bool human) {
    if (!suffix)
        suffix = "";
    if (!human)
        return QVDiagPrintf(32, "%llu", static_cast<unsigned long long>(v));
    struct Unit {
        uint64_t size;
        const char* name;
    };
    static const Unit kUnits[] = {{QV_DIAG_GB, "GB"}, {QV_DIAG_MB, "MB"}, {QV_DIAG_KB, "KB"}};
    const float value = static_cast<float>(v);
    for (const Unit& unit : kUnits) {
        if (unit.size > topUnit)
            continue;
        // The test is strict: 1024 stays "1024 B", while 1536 becomes "  1.50 KB". With topUnit at
        // MB, 3 GB reads "3072.00 MB".
        if (value > static_cast<float>(unit.size))
            return QVDiagPrintf(32, "%6.2f %s%s", static_cast<double>(value / static_cast<float>(unit.size)), unit.name,
                                suffix);
    }
    return QVDiagPrintf(32, "%llu B%s", static_cast<unsigned long long>(v), suffix);
}

std::string QVDiagFormatRate(float r, bool human) {
    if (!human)
        return QVDiagPrintf(32, "%.1f", static_cast<double>(r));
    return QVDiagPrintf(32, "%.1f (%.1f ms)", static_cast<double>(r), static_cast<double>(1000.0f / r));
}

std::string QVDiagFormatStatistic(float v) {
    // The range check keeps the integer conversion defined (NaN fails it).
    if (std::fabs(v) < 9.0e15f && v == std::trunc(v))
        return QVDiagPrintf(32, "%lld", static_cast<long long>(v));
    return QVDiagPrintf(32, "%.2f", static_cast<double>(v));
}

std::string QVDiagFormatEfficiency(float v) { return QVDiagPrintf(32, "%4.2f", static_cast<double>(v)); }

std::string QVDiagFormatPing(float v) { return QVDiagPrintf(32, "%.2f", static_cast<double>(v)); }

void QVDiagExpandTokens(std::string& text, const tQVDiagToken* tokens, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const std::string token = tokens[i].token;
        // An empty token matches at every position, so the replace loop would not end.
        if (token.empty())
            continue;
        // The search also covers text inserted for earlier tokens, so a value holding a later
        // token of the table is expanded too.
        size_t at = text.find(token);
        if (at == std::string::npos)
            continue;
        const std::string value = tokens[i].value ? tokens[i].value() : std::string();
        while (at != std::string::npos) {
            text.replace(at, token.size(), value);
            // Goes on after the inserted value: a value holding its own
            // token would otherwise be expanded for ever.
            at = text.find(token, at + value.size());
        }
    }
}
