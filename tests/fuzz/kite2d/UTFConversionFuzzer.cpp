// The engine's text converters on arbitrary bytes: the six code-unit
// converters in both modes with every kind of output room, the string
// conversions with their round trips, StringUTF8 and utils::atof. Text reaches
// them from the window's character input and from files.
#include "kite/base/ConvertUTF.h"
#include "kite/base/NumericUtils.h"
#include "kite/base/StringUtils.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace kite2d;

namespace {

// Checks the engine's text converters with one input seen as UTF-8, UTF-16 and UTF-32. This helper
// drives a pointer-based converter in strict and lenient mode and aborts if either cursor leaves
// its range, or if success is reported with input left over. The entry point runs it for the six
// converters, then requires accepted text to come back unchanged from the string conversions, and
// last edits a StringUTF8.
template <typename From, typename To, typename Fn>
void runRaw(Fn convert, const From* in, std::size_t n, std::size_t room) {
    for (UTFConversionMode mode : {UTF_STRICT, UTF_LENIENT}) {
        std::vector<To> out(room + 1);
        const From* s = in;
        To* t = out.data();
        UTFConversionResult r = convert(&s, in + n, &t, out.data() + room, mode);
        if (s < in || s > in + n || t < out.data() || t > out.data() + room) {
            std::abort();
        }
        if (r == UTF_CONVERSION_OK && s != in + n) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte sets the output room, 0 to 255 units, and stays part of the text, so short
    // buffers that stop a conversion midway are common.
    std::size_t room = size ? data[0] : 0;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    // Bytes that do not fill a unit are dropped: 7 bytes give three UTF-16 units and one UTF-32
    // unit. Copying also gives the units proper alignment, which data need not have.
    std::u16string u16(size / 2, 0);
    std::memcpy(&u16[0], data, u16.size() * 2);
    std::u32string u32(size / 4, 0);
    std::memcpy(&u32[0], data, u32.size() * 4);

    auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    runRaw<unsigned char, char16_t>(convertUTF8ToUTF16, b, bytes.size(), room);
    runRaw<unsigned char, char32_t>(convertUTF8ToUTF32, b, bytes.size(), room);
    runRaw<char16_t, unsigned char>(convertUTF16ToUTF8, u16.data(), u16.size(), room);
    runRaw<char16_t, char32_t>(convertUTF16ToUTF32, u16.data(), u16.size(), room);
    runRaw<char32_t, unsigned char>(convertUTF32ToUTF8, u32.data(), u32.size(), room);
    runRaw<char32_t, char16_t>(convertUTF32ToUTF16, u32.data(), u32.size(), room);

    // Well-formed input survives every round trip unchanged.
    std::u16string to16;
    std::u32string to32;
    std::string back;
    if (StringUtils::UTF8ToUTF16(bytes, to16)) {
        if (!StringUtils::UTF16ToUTF8(to16, back) || back != bytes) {
            std::abort();
        }
        if (!StringUtils::UTF8ToUTF32(bytes, to32) || !StringUtils::UTF32ToUTF8(to32, back) || back != bytes) {
            std::abort();
        }
    }
    if (StringUtils::UTF16ToUTF32(u16, to32)) {
        std::u16string again;
        if (!StringUtils::UTF32ToUTF16(to32, again) || again != u16) {
            std::abort();
        }
    }

    StringUtils::StringUTF8 s(bytes);
    if (s.length() != static_cast<std::size_t>(StringUtils::getCharacterCountInUTF8String(bytes))) {
        std::abort();
    }
    // An empty string would make the first remainder divide by zero. The length is asked again for
    // the insert because the deletion may have changed it; the + 1 lets the position be the very
    // end.
    if (s.length() > 0) {
        s.deleteChar(room % s.length());
        s.insert(room % (s.length() + 1), bytes);
    }
    (void)utils::atof(bytes.c_str());
    return 0;
}
