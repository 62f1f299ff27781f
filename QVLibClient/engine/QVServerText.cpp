/*
 * Copies at most cap bytes of a text, escaping control bytes and the backslash itself.
 */
#include "engine/QVServerText.h"

#include <cstdio>

std::string QVServerTextForLog(const std::string& text, size_t cap) {
    std::string out;
    size_t n = text.size() < cap ? text.size() : cap;
    out.reserve(n + 3);
    for (size_t i = 0; i < n; ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the control test;
        // unsigned, they are copied unchanged.
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F) {
            char esc[5];
            std::snprintf(esc, sizeof esc, "\\x%02x", c);
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > cap)
        out += "...";
    return out;
}
