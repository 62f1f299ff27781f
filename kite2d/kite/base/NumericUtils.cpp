#include "kite/base/NumericUtils.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

namespace kite2d {

int ktNextPowerOfTwo(int x) {
    if (x <= 0 || x > (1 << 30)) {
        return 0;
    }
    auto v = static_cast<std::uint32_t>(x) - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int>(v + 1);
}

namespace utils {

namespace {

// Made once and never freed: the parser must not follow setlocale(), which the
// web view's toolkit calls with the user's locale (',' as decimal point in many).
locale_t cLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

constexpr std::size_t kMaxFractionDigits = 7;

} // namespace

double atof(const char* text) {
    if (!text) {
        return 0.0;
    }
    // Find the fraction of the leading number (decimal or C99 hex form) and how
    // many digits it has; only a longer fraction needs a copy to cut.
    const char* p = text;
    while (isAsciiSpace(*p)) {
        ++p;
    }
    if (*p == '+' || *p == '-') {
        ++p;
    }
    bool hex = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    const char* dot = std::strchr(p, '.');
    std::size_t digits = 0;
    if (dot) {
        const char* q = dot + 1;
        while (hex ? isHexDigit(*q) : isDigit(*q)) {
            ++q;
        }
        digits = static_cast<std::size_t>(q - dot - 1);
    }
    if (digits <= kMaxFractionDigits) {
        return strtod_l(text, nullptr, cLocale());
    }
    // The exponent after the cut digits is kept.
    std::string cut(text, static_cast<std::size_t>(dot - text) + 1 + kMaxFractionDigits);
    cut += dot + 1 + digits;
    return strtod_l(cut.c_str(), nullptr, cLocale());
}

} // namespace utils
} // namespace kite2d
