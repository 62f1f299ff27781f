// Independent UTF converters the tests compare with: glibc's iconv (which
// stops at the first ill-formed or cut-short character, as ours must) and ICU.
#pragma once

#include <iconv.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace utftest {

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// The byte order is named because plain "UTF-16" lets iconv write a byte-order mark. With the
// host's own order, output bytes can be copied straight into char16_t or char32_t strings.
constexpr const char* kUTF16 = "UTF-16LE";
constexpr const char* kUTF32 = "UTF-32LE";
#else
constexpr const char* kUTF16 = "UTF-16BE";
constexpr const char* kUTF32 = "UTF-32BE";
#endif
constexpr const char* kUTF8 = "UTF-8";

// What iconv made of an input: the output bytes, the input bytes consumed and
// why it stopped (0 for all converted, else EILSEQ, EINVAL or E2BIG).
struct IconvResult {
    std::string out;
    // After EILSEQ or EINVAL this is the offset at which the rejected or cut-short character
    // starts, as iconv leaves its input pointer there.
    std::size_t consumed = 0;
    int error = 0;
};

// Makes a single iconv call with room for outCapacity bytes and returns whatever was converted,
// even when it stopped early. Only a failed iconv_open throws; conversion errors are reported in
// the result.
inline IconvResult iconvConvert(const char* from, const char* to, const void* data, std::size_t bytes,
                                std::size_t outCapacity) {
    // iconv_open takes the target encoding first, the reverse of this function's parameter order.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error(std::string("iconv_open failed for ") + from + " to " + to);
    }
    IconvResult r;
    // One spare byte so that a zero-room call still passes a real buffer
    // (a null output pointer asks iconv for a state reset instead).
    std::string out(outCapacity + 1, '\0');
    // iconv's interface wants a non-const pointer but only reads the input, so the cast changes no
    // data.
    char* in = const_cast<char*>(static_cast<const char*>(data));
    std::size_t inLeft = bytes;
    char* o = &out[0];
    std::size_t outLeft = outCapacity;
    std::size_t n = iconv(cd, &in, &inLeft, &o, &outLeft);
    // Only this value means failure. Other results count characters converted in a non-reversible
    // way, so a nonzero n is not an error by itself.
    if (n == static_cast<std::size_t>(-1)) {
        // Must be read before iconv_close, which may overwrite errno.
        r.error = errno;
    }
    iconv_close(cd);
    // Cuts the buffer to the bytes written, which also drops the spare byte. With room for 8 and 2
    // left over, 6 remain.
    out.resize(outCapacity - outLeft);
    r.out = out;
    r.consumed = bytes - inLeft;
    return r;
}

// Gives the string's memory as raw bytes in the host's order, the form iconvConvert takes and
// returns for kUTF16 and kUTF32.
template <typename String> std::string bytesOf(const String& s) {
    return std::string(reinterpret_cast<const char*>(s.data()), s.size() * sizeof(typename String::value_type));
}

// The inverse of bytesOf. The division drops a trailing partial unit: 5 bytes read as char16_t
// give 2 units, and only 4 bytes are copied.
template <typename String> String fromBytes(const std::string& b) {
    String s(b.size() / sizeof(typename String::value_type), 0);
    std::memcpy(&s[0], b.data(), s.size() * sizeof(typename String::value_type));
    return s;
}

// ICU conversions of well-formed text; throw on anything ICU rejects.
inline std::u16string icuFromUTF32(const std::u32string& in) {
    // The first call has no output buffer and only measures. ICU reports that as
    // U_BUFFER_OVERFLOW_ERROR, so the status must be reset, because ICU functions return at once
    // when given a failed status. The other ICU converters here follow the same two steps.
    UErrorCode err = U_ZERO_ERROR;
    int32_t len = 0;
    u_strFromUTF32(nullptr, 0, &len, reinterpret_cast<const UChar32*>(in.data()), static_cast<int32_t>(in.size()),
                   &err);
    std::u16string out(static_cast<std::size_t>(len), 0);
    err = U_ZERO_ERROR;
    // The buffer fits exactly and leaves ICU no room for its terminator. That yields a warning,
    // which U_FAILURE does not count as a failure. Ill-formed input fails in this call too, so
    // checking only its status is enough.
    u_strFromUTF32(reinterpret_cast<UChar*>(&out[0]), len, &len, reinterpret_cast<const UChar32*>(in.data()),
                   static_cast<int32_t>(in.size()), &err);
    if (U_FAILURE(err)) {
        throw std::runtime_error(std::string("u_strFromUTF32: ") + u_errorName(err));
    }
    return out;
}

// Throws on an unpaired surrogate, as UTF-8 has no form for one. To get from UTF-32 to UTF-8,
// chain icuFromUTF32 and this function.
inline std::string icuToUTF8(const std::u16string& in) {
    UErrorCode err = U_ZERO_ERROR;
    int32_t len = 0;
    u_strToUTF8(nullptr, 0, &len, reinterpret_cast<const UChar*>(in.data()), static_cast<int32_t>(in.size()), &err);
    std::string out(static_cast<std::size_t>(len), 0);
    err = U_ZERO_ERROR;
    u_strToUTF8(&out[0], len, &len, reinterpret_cast<const UChar*>(in.data()), static_cast<int32_t>(in.size()), &err);
    if (U_FAILURE(err)) {
        throw std::runtime_error(std::string("u_strToUTF8: ") + u_errorName(err));
    }
    return out;
}

// The measured length counts UTF-16 units, not bytes or characters: the four bytes of U+1F600 give
// 2.
inline std::u16string icuFromUTF8(const std::string& in) {
    UErrorCode err = U_ZERO_ERROR;
    int32_t len = 0;
    u_strFromUTF8(nullptr, 0, &len, in.data(), static_cast<int32_t>(in.size()), &err);
    std::u16string out(static_cast<std::size_t>(len), 0);
    err = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(&out[0]), len, &len, in.data(), static_cast<int32_t>(in.size()), &err);
    if (U_FAILURE(err)) {
        throw std::runtime_error(std::string("u_strFromUTF8: ") + u_errorName(err));
    }
    return out;
}

// Each surrogate pair becomes one element, so the result can be shorter than the input but not
// longer.
inline std::u32string icuToUTF32(const std::u16string& in) {
    UErrorCode err = U_ZERO_ERROR;
    int32_t len = 0;
    u_strToUTF32(nullptr, 0, &len, reinterpret_cast<const UChar*>(in.data()), static_cast<int32_t>(in.size()), &err);
    std::u32string out(static_cast<std::size_t>(len), 0);
    err = U_ZERO_ERROR;
    u_strToUTF32(reinterpret_cast<UChar32*>(&out[0]), len, &len, reinterpret_cast<const UChar*>(in.data()),
                 static_cast<int32_t>(in.size()), &err);
    if (U_FAILURE(err)) {
        throw std::runtime_error(std::string("u_strToUTF32: ") + u_errorName(err));
    }
    return out;
}

// UTF-32 to UTF-16 with every surrogate and value above U+10FFFF replaced by
// U+FFFD, ICU's own substitution.
inline std::u16string icuFromUTF32WithSub(const std::u32string& in) {
    // Both calls must pass the same substitute, or the measured length might not fit the second
    // call's output. The null argument skips ICU's count of replacements.
    UErrorCode err = U_ZERO_ERROR;
    int32_t len = 0;
    u_strFromUTF32WithSub(nullptr, 0, &len, reinterpret_cast<const UChar32*>(in.data()),
                          static_cast<int32_t>(in.size()), 0xFFFD, nullptr, &err);
    std::u16string out(static_cast<std::size_t>(len), 0);
    err = U_ZERO_ERROR;
    u_strFromUTF32WithSub(reinterpret_cast<UChar*>(&out[0]), len, &len, reinterpret_cast<const UChar32*>(in.data()),
                          static_cast<int32_t>(in.size()), 0xFFFD, nullptr, &err);
    if (U_FAILURE(err)) {
        throw std::runtime_error(std::string("u_strFromUTF32WithSub: ") + u_errorName(err));
    }
    return out;
}

inline std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    // The unsigned type matters: a byte such as 0xC3 held in a signed char would be negative, and
    // its shifted value would index before the digits.
    for (unsigned char c : bytes) {
        if (!s.empty()) {
            s += ' ';
        }
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

} // namespace utftest
