/*
 * Splits text into one string per character, so that an index counts characters and not bytes.
 * Construction, replacement and insertion of plain text go through splitUTF8, which checks the
 * whole text before cutting it; joining the pieces gives the bytes back.
 */
#include "kite/base/StringUTF8.h"

#include "kite/base/ConvertUTF.h"

namespace kite2d {
namespace StringUtils {

namespace {

StringUTF8::CharUTF8Store splitUTF8(const std::string& text) {
    StringUTF8::CharUTF8Store chars;
    auto* cursor = reinterpret_cast<const unsigned char*>(text.c_str());
    // The count validates the whole text up to its NUL, so every announced
    // length below lies within it.
    int count = countUTF8Chars(cursor);
    chars.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // For a one-byte character followed by a two-byte one, the count is 2 and the cursor
        // advances by 1, then by 2.
        int length = utf8CharLength(*cursor);
        chars.push_back({std::string(reinterpret_cast<const char*>(cursor), static_cast<std::size_t>(length))});
        cursor += length;
    }
    return chars;
}

} // namespace

StringUTF8::StringUTF8(const std::string& text) { replace(text); }

void StringUTF8::replace(const std::string& text) { _str = splitUTF8(text); }

std::string StringUTF8::getAsCharSequence() const {
    std::string out;
    for (const UTF8Char& ch : _str) {
        out += ch.bytes;
    }
    return out;
}

bool StringUTF8::deleteChar(std::size_t pos) {
    if (pos >= _str.size()) {
        return false;
    }
    // Removes all bytes of the character together, so no partial sequence is left behind.
    _str.erase(_str.begin() + static_cast<std::ptrdiff_t>(pos));
    return true;
}

bool StringUTF8::insert(std::size_t pos, const std::string& text) {
    if (pos > _str.size()) {
        return false;
    }
    // Malformed text yields no characters, so the insert changes nothing and the call still
    // returns true.
    CharUTF8Store chars = splitUTF8(text);
    _str.insert(_str.begin() + static_cast<std::ptrdiff_t>(pos), chars.begin(), chars.end());
    return true;
}

bool StringUTF8::insert(std::size_t pos, const StringUTF8& text) {
    if (pos > _str.size()) {
        return false;
    }
    // Copied first: text may be this object.
    CharUTF8Store chars = text._str;
    _str.insert(_str.begin() + static_cast<std::ptrdiff_t>(pos), chars.begin(), chars.end());
    return true;
}

} // namespace StringUtils
} // namespace kite2d
