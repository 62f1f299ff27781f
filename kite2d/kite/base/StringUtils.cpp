/*
 * Formats printf-style text and converts, trims, classifies and counts Unicode text. The six
 * public conversions only pick types and a converter from ConvertUTF.h; convertUTFString does the
 * shared work in a temporary string and hands it to the caller on success. The trim functions
 * share one template, which relies on isUnicodeSpace. The functions keep no state between calls,
 * so they need no order.
 */
#include "kite/base/StringUtils.h"

#include "kite/base/ConvertUTF.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

namespace kite2d {
namespace StringUtils {

namespace {

// Working buffer of format: output beyond it is cut.
constexpr std::size_t kFormatBufferSize = 100 * 1024;

// Shape of the converters: both begin pointers go in by address, so a converter can move them
// forward and the caller can see how far it got.
template <typename From, typename To>
using Converter = UTFConversionResult (*)(const From**, const From*, To**, To*, UTFConversionMode);

// One routine for all six directions. The working string has room for the
// worst case (4 bytes of output per input unit), so the target never runs out.
template <typename FromString, typename ToString, typename From, typename To>
bool convertUTFString(const FromString& in, ToString& out, Converter<From, To> convert) {
    // Handled first because the code below takes the address of work[0] as a place to write, and
    // an empty working string has no such unit.
    if (in.empty()) {
        out.clear();
        return true;
    }
    try {
        // Sized in target units, not bytes: 3 UTF-8 bytes give 3 * 4 / 2 = 6 UTF-16 units, or 3 *
        // 4 / 4 = 3 UTF-32 units.
        ToString work(in.size() * 4 / sizeof(typename ToString::value_type), 0);
        auto* source = reinterpret_cast<const From*>(in.data());
        auto* sourceEnd = source + in.size();
        auto* targetBegin = reinterpret_cast<To*>(&work[0]);
        To* target = targetBegin;
        if (convert(&source, sourceEnd, &target, targetBegin + work.size(), UTF_STRICT) != UTF_CONVERSION_OK) {
            return false;
        }
        // Cuts the unused tail. The converter left target one past the last unit written, so the
        // difference is the true length; without this the result would end in zero units.
        work.resize(static_cast<std::size_t>(target - targetBegin));
        // The first change to out, after everything that can fail, which is why a failed call
        // leaves the caller's string as it was.
        out = std::move(work);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Tests one unit at a time, also in UTF-16. That cannot split a surrogate pair, since no value in
// D800-DFFF counts as a space.
template <typename Unit> void trimTrailingSpace(std::vector<Unit>& units) {
    std::size_t end = units.size();
    while (end > 0 && isUnicodeSpace(units[end - 1])) {
        --end;
    }
    units.erase(units.begin() + static_cast<std::ptrdiff_t>(end), units.end());
}

} // namespace

std::string format(const char* format, ...) {
    // On the heap because 100 KB is a lot for a thread's stack; the unique_ptr frees it on every
    // return path.
    std::unique_ptr<char, decltype(&std::free)> buffer(static_cast<char*>(std::malloc(kFormatBufferSize)), &std::free);
    if (!buffer) {
        return std::string();
    }
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer.get(), kFormatBufferSize, format, args);
    va_end(args);
    // A negative count is an encoding error, and the buffer's content can't be relied on then.
    if (n < 0) {
        return std::string();
    }
    // Built up to the terminating NUL and not from n: for cut text n is the length the whole text
    // would have had, which lies past the buffer.
    return std::string(buffer.get());
}

bool UTF8ToUTF16(const std::string& in, std::u16string& out) {
    return convertUTFString<std::string, std::u16string, unsigned char, char16_t>(in, out, convertUTF8ToUTF16);
}

bool UTF8ToUTF32(const std::string& in, std::u32string& out) {
    return convertUTFString<std::string, std::u32string, unsigned char, char32_t>(in, out, convertUTF8ToUTF32);
}

bool UTF16ToUTF8(const std::u16string& in, std::string& out) {
    return convertUTFString<std::u16string, std::string, char16_t, unsigned char>(in, out, convertUTF16ToUTF8);
}

bool UTF16ToUTF32(const std::u16string& in, std::u32string& out) {
    return convertUTFString<std::u16string, std::u32string, char16_t, char32_t>(in, out, convertUTF16ToUTF32);
}

bool UTF32ToUTF8(const std::u32string& in, std::string& out) {
    return convertUTFString<std::u32string, std::string, char32_t, unsigned char>(in, out, convertUTF32ToUTF8);
}

bool UTF32ToUTF16(const std::u32string& in, std::u16string& out) {
    return convertUTFString<std::u32string, std::u16string, char32_t, char16_t>(in, out, convertUTF32ToUTF16);
}

std::vector<char16_t> getChar16VectorFromUTF16String(const std::u16string& text) {
    return std::vector<char16_t>(text.begin(), text.end());
}

int getCharacterCountInUTF8String(const std::string& text) {
    return countUTF8Chars(reinterpret_cast<const unsigned char*>(text.c_str()));
}

unsigned int getIndexOfLastNotChar16(const std::vector<char16_t>& units, char16_t c) {
    // i stays one above the index under test, so the unsigned counter can stop at 0 without
    // wrapping. For {'a', 'b', 0, 0} and c = 0 the answer is 1.
    for (std::size_t i = units.size(); i > 0; --i) {
        if (units[i - 1] != c) {
            return static_cast<unsigned int>(i - 1);
        }
    }
    return 0xFFFFFFFFu;
}

bool isUnicodeSpace(char32_t ch) {
    return (ch >= 0x0009 && ch <= 0x000D) || ch == 0x0020 || ch == 0x0085 || ch == 0x00A0 || ch == 0x1680 ||
           (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F || ch == 0x205F ||
           ch == 0x3000;
}

bool isCJKUnicode(char32_t ch) {
    struct Run {
        char32_t first;
        char32_t length;
    };
    static constexpr Run kRuns[] = {
        {0x4E00, 20928}, // unified ideographs
        {0x2E80, 352}, // radicals
        {0x2FF0, 272}, // ideographic description, CJK symbols and punctuation, kana
        {0x3100, 192}, // bopomofo, Hangul compatibility jamo, kanbun
        {0xAC00, 11184}, // Hangul syllables
        {0xF900, 512}, // compatibility ideographs
        {0xFE30, 32}, // compatibility forms
        {0x31C0, 7232}, // strokes, extensions and the rest of that stretch
    };
    for (const Run& run : kRuns) {
        // The first test must come before the subtraction, which would wrap for a smaller ch. The
        // end is exclusive: 0x3100 with length 192 ends at U+31BF, and U+31C0 belongs to the last
        // run.
        if (ch >= run.first && ch - run.first < run.length) {
            return true;
        }
    }
    return ch >= 0x1F004 && ch <= 0x1F682; // pictographs, emoji
}

void trimUTF16Vector(std::vector<char16_t>& units) { trimTrailingSpace(units); }

void trimUTF32Vector(std::vector<char32_t>& units) { trimTrailingSpace(units); }

} // namespace StringUtils
} // namespace kite2d
