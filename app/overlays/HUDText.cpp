/*
 * Walks the text once from front to back, asking SequenceLength at each position how many bytes
 * form a valid character. The answer picks what is appended: the bytes themselves, a space or
 * U+FFFD, each counting as one character towards the cap.
 */
#include "app/overlays/HUDText.h"

#include <cstdint>

namespace {

const char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD
const char kEllipsis[] = "...";

// Length of the well-formed UTF-8 sequence at s[i], or 0.
size_t SequenceLength(const std::string& s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t b0 = byte(i);
    if (b0 < 0x80)
        return 1;
    size_t length;
    uint8_t low = 0x80, high = 0xBF; // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0)
            low = 0xA0; // overlong
        else if (b0 == 0xED)
            high = 0x9F; // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0)
            low = 0x90; // overlong
        else if (b0 == 0xF4)
            high = 0x8F; // past U+10FFFF
    } else {
        return 0;
    }
    // Has to come before the reads below: a text that ends in E2 82 has 2 bytes left of the 3 it
    // needs and gives 0.
    if (s.size() - i < length)
        return 0;
    if (byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    return length;
}

} // namespace

std::string HUDSafeText(const std::string& raw) {
    std::string out;
    out.reserve(raw.size() < 256 ? raw.size() : 256);
    size_t characters = 0;
    for (size_t i = 0; i < raw.size();) {
        // Tested only while bytes remain, so exactly 48 characters get no dots; a 49th is replaced
        // by them.
        if (characters == kHUDTextMaxCharacters) {
            out += kEllipsis;
            break;
        }
        const size_t length = SequenceLength(raw, i);
        if (length == 0) {
            out += kReplacement;
            // Moves on by one byte, so the rest of a broken sequence is judged anew: E2 82 at the
            // end gives two U+FFFD.
            ++i;
        } else if (length == 1) {
            const char c = raw[i];
            out += static_cast<uint8_t>(c) < 0x20 || c == 0x7F ? ' ' : c;
            ++i;
        } else if (length == 2 && static_cast<uint8_t>(raw[i]) == 0xC2 && static_cast<uint8_t>(raw[i + 1]) < 0xA0) {
            out += ' '; // C1 controls
            i += 2;
        } else {
            out.append(raw, i, length);
            i += length;
        }
        ++characters;
    }
    return out;
}
