/*
 * Checks Unicode conversion and validation routines by comparing them with independent references
 * instead of stored answers. The full range of scalar values goes through the string wrappers,
 * while a seeded generator feeds the raw converters short texts mixed with ill-formed pieces. Each
 * raw call passes through one helper that turns the moved pointers into output, consumed units and
 * a result code, which are then compared with ICU, iconv or a Python script. Sizes need care
 * throughout: the converters count in code units and the iconv helper in bytes, hence the factors
 * of 2 and 4. The last tests use fixed tables for refusals, examples and validation limits.
 */
#include "kite/base/ConvertUTF.h"
#include "kite/base/StringUtils.h"

#include "UTFOracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kite2d;
using namespace utftest;

namespace {

// Builds 0x110000 - 0x800 = 1,112,064 values in ascending order. U+0000 is the first element, so
// anything consuming the result has to go by its size and not look for a terminator.
std::u32string allScalarValues() {
    std::u32string s;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c < 0xD800 || c > 0xDFFF) {
            s.push_back(c);
        }
    }
    return s;
}

// Returns the length of the common prefix. Equal strings give their size, but so does a string
// compared with a longer one that starts with it: "ab" and "abc" give 2. The result alone
// therefore doesn't prove equality, and the sizes must be compared as well.
template <typename String> std::size_t firstDifference(const String& a, const String& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) {
        ++i;
    }
    return i;
}

// Reports sizes and the first differing unit instead of printing both strings, which can hold over
// a million units here. Each argument is evaluated once and bound to a reference, so a temporary
// stays alive until the message is built. A position past the end of one string prints as 0, which
// the sizes in the message tell apart from a real NUL. The do/while makes the macro a single
// statement.
#define EXPECT_SAME_UNITS(actual, expected)                                                                            \
    do {                                                                                                               \
        const auto& a_ = (actual);                                                                                     \
        const auto& e_ = (expected);                                                                                   \
        std::size_t d_ = firstDifference(a_, e_);                                                                      \
        EXPECT_TRUE(a_.size() == e_.size() && d_ == a_.size())                                                         \
            << "sizes " << a_.size() << " vs " << e_.size() << ", first difference at unit " << d_ << ": "             \
            << (d_ < a_.size() ? static_cast<unsigned long>(a_[d_]) : 0ul) << " vs "                                   \
            << (d_ < e_.size() ? static_cast<unsigned long>(e_[d_]) : 0ul);                                            \
    } while (0)

// Every Unicode scalar value, in all six directions, against ICU and against
// glibc's iconv.
TEST(UTFConversionOracle, AllScalarValuesMatchICUAndIconv) {
    const std::u32string u32 = allScalarValues();
    const std::u16string icu16 = icuFromUTF32(u32);
    const std::string icu8 = icuToUTF8(icu16);
    // The references are checked first: ICU must survive its own round trip and agree with iconv
    // below. A later mismatch then points at the converters and not at an oracle.
    ASSERT_EQ(icuToUTF32(icu16), u32);
    // The last argument is the output room in bytes. Four bytes per scalar value is the most UTF-8
    // needs. On the next line, two bytes per UTF-8 byte is enough because one input byte never
    // yields more than one UTF-16 unit.
    IconvResult iconv8 = iconvConvert(kUTF32, kUTF8, u32.data(), u32.size() * 4, u32.size() * 4);
    IconvResult iconv16 = iconvConvert(kUTF8, kUTF16, icu8.data(), icu8.size(), icu8.size() * 2);
    ASSERT_EQ(iconv8.error, 0);
    ASSERT_EQ(iconv16.error, 0);
    ASSERT_EQ(iconv8.out, icu8) << "the two oracles disagree";
    ASSERT_EQ(fromBytes<std::u16string>(iconv16.out), icu16) << "the two oracles disagree";

    std::string s8;
    std::u16string s16;
    std::u32string s32;
    ASSERT_TRUE(StringUtils::UTF32ToUTF8(u32, s8));
    EXPECT_SAME_UNITS(s8, icu8);
    ASSERT_TRUE(StringUtils::UTF32ToUTF16(u32, s16));
    EXPECT_SAME_UNITS(s16, icu16);
    // The string still holds the expected text from the earlier conversion. Without clearing it, a
    // conversion that returned true and wrote nothing would pass the comparison.
    s8.clear();
    ASSERT_TRUE(StringUtils::UTF16ToUTF8(icu16, s8));
    EXPECT_SAME_UNITS(s8, icu8);
    ASSERT_TRUE(StringUtils::UTF16ToUTF32(icu16, s32));
    EXPECT_SAME_UNITS(s32, u32);
    s16.clear();
    ASSERT_TRUE(StringUtils::UTF8ToUTF16(icu8, s16));
    EXPECT_SAME_UNITS(s16, icu16);
    s32.clear();
    ASSERT_TRUE(StringUtils::UTF8ToUTF32(icu8, s32));
    EXPECT_SAME_UNITS(s32, u32);
}

// ---- random input with ill-formed pieces -------------------------------------

class Generator {
public:
    // A fixed seed makes a failing text come back on the next run. The engine's sequence is set by
    // the C++ standard, but the distribution's is not, so another standard library may produce
    // other texts from the same seed.
    explicit Generator(unsigned seed) : rng_(seed) {}

    // Uniform in 0 to n - 1. The argument must be at least 1, since the distribution requires its
    // lower bound not to exceed its upper one.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // Chooses the UTF-8 length first and the value second, so one-, two-, three- and four-byte
    // characters are equally likely. A uniform draw over the whole range would give four-byte
    // characters about 94% of the time.
    char32_t scalar() {
        switch (below(4)) {
        case 0: return static_cast<char32_t>(below(0x80));
        case 1: return static_cast<char32_t>(0x80 + below(0x800 - 0x80));
        case 2: {
            char32_t c = static_cast<char32_t>(0x800 + below(0x10000 - 0x800));
            // A draw that lands on a surrogate is replaced and not redrawn, so the function
            // returns scalar values only and uses two draws in every case.
            return (c >= 0xD800 && c <= 0xDFFF) ? 0xFFFD : c;
        }
        default: return static_cast<char32_t>(0x10000 + below(0x100000));
        }
    }

    std::string utf8Char(char32_t c) {
        // The macro checks neither the value nor the buffer. Four bytes are enough for values up
        // to 0x10FFFF, which its callers keep to. A surrogate is not refused either: it comes out
        // as a three-byte form.
        char buf[4];
        int32_t n = 0;
        U8_APPEND_UNSAFE(buf, n, static_cast<UChar32>(c));
        return std::string(buf, static_cast<std::size_t>(n));
    }

    // Mostly well-formed UTF-8 with cut-short, overlong, surrogate, too-large,
    // stray and 5/6-byte pieces mixed in.
    std::string utf8Text() {
        // The entries are C strings, so none can contain a zero byte; NULs come from a branch of
        // their own below. An entry is not sure to be ill-formed once in the text, because the
        // next piece can complete it: F0 9F 98 followed by a stray 80 is a valid character. The
        // tests therefore ask an oracle about the whole text and don't track which pieces were
        // used.
        static const char* const kBad[] = {
            "\xC0\x80",
            "\xC1\xBF",
            "\xE0\x80\x80",
            "\xE0\x9F\xBF",
            "\xF0\x80\x80\x80",
            "\xF0\x8F\xBF\xBF",
            "\xED\xA0\x80",
            "\xED\xBF\xBF",
            "\xF4\x90\x80\x80",
            "\xF5\x80\x80\x80",
            "\xF8\x88\x80\x80\x80",
            "\xFC\x84\x80\x80\x80\x80",
            "\x80",
            "\xBF",
            "\xFE",
            "\xFF",
            "\xC3\x28",
            "\xE2\x28\xA1",
            "\xE2\x82\x28",
            "\xF0\x28\x8C\xBC",
            "\xF0\x9F\x98",
        };
        std::string s;
        // Zero to six pieces, so empty input turns up regularly as well.
        int pieces = below(7);
        for (int i = 0; i < pieces; ++i) {
            int kind = below(10);
            if (kind < 6) {
                s += utf8Char(scalar());
            } else if (kind == 6) {
                s += kBad[below(static_cast<int>(std::size(kBad)))];
            } else if (kind == 7) {
                // Makes a cut-short character. The value lies between 0x800 and 0x100FFF, so its
                // encoding has three or four bytes, and 1 + below(size - 1) keeps at least one
                // byte but never all: 1 or 2 of three, 1 to 3 of four. Surrogates are not filtered
                // out here, so the kept bytes may also begin a surrogate's encoding.
                std::string c = utf8Char(static_cast<char32_t>(0x800 + below(0x100000)) | 0x800);
                s += c.substr(0, static_cast<std::size_t>(1 + below(static_cast<int>(c.size()) - 1)));
            } else if (kind == 8) {
                s += static_cast<char>(below(256));
            } else {
                // Appended as a character on purpose: adding the literal "\0" would append
                // nothing.
                s += '\0';
            }
        }
        return s;
    }

    // UTF-16 with lone high and low surrogates among characters and pairs.
    std::u16string utf16Text() {
        std::u16string s;
        // Pieces are joined without looking at their neighbours, so a lone high surrogate followed
        // by a lone low one becomes a proper pair. As with the UTF-8 texts, what counts as
        // ill-formed is decided from the finished string.
        int pieces = below(7);
        for (int i = 0; i < pieces; ++i) {
            int kind = below(8);
            if (kind < 5) {
                char32_t c = scalar();
                UChar buf[2];
                int32_t n = 0;
                U16_APPEND_UNSAFE(buf, n, static_cast<UChar32>(c));
                // The macro has set n to 1 or 2 units. The cast is there because UChar is ICU's
                // own 16-bit type, which depends on how ICU is configured.
                s.append(reinterpret_cast<const char16_t*>(buf), static_cast<std::size_t>(n));
            } else if (kind == 5) {
                s += static_cast<char16_t>(0xD800 + below(0x400));
            } else if (kind == 6) {
                s += static_cast<char16_t>(0xDC00 + below(0x400));
            } else {
                s += static_cast<char16_t>(below(0x10000));
            }
        }
        return s;
    }

    // UTF-32 with surrogates, values just above U+10FFFF and huge values.
    std::u32string utf32Text() {
        std::u32string s;
        int pieces = below(7);
        for (int i = 0; i < pieces; ++i) {
            int kind = below(8);
            if (kind < 5) {
                s += scalar();
            } else if (kind == 5) {
                s += static_cast<char32_t>(0xD800 + below(0x800));
            } else if (kind == 6) {
                s += static_cast<char32_t>(0x110000 + below(0x1000));
            } else {
                // Gives 0xFFFFF000 to 0xFFFFFFFF. These values have the top bit set, so a range
                // check done in signed 32-bit arithmetic would see them as negative and let them
                // through.
                s += static_cast<char32_t>(0xFFFFFFFFu - static_cast<unsigned>(below(0x1000)));
            }
        }
        return s;
    }

private:
    // Every draw advances this state. Adding, removing or reordering a draw changes all texts that
    // follow it for the same seed.
    std::mt19937 rng_;
};

// The length a lead byte announces, read off the Unicode ranges rather than the
// table under test.
std::size_t announcedLength(unsigned char lead) {
    // Continuation bytes 0x80 to 0xBF count as length 1, so a stray one is never taken for a
    // character that runs past the end. Leads that can't start a legal character still announce a
    // length: 0xC0 gives 2, 0xF8 gives 5 and 0xFF gives 6.
    if (lead < 0xC0) {
        return 1;
    }
    if (lead < 0xE0) {
        return 2;
    }
    if (lead < 0xF0) {
        return 3;
    }
    if (lead < 0xF8) {
        return 4;
    }
    return lead < 0xFC ? 5 : 6;
}

// What one raw converter call did: the units it wrote, how far it moved through the input, and the
// code it returned.
template <typename Unit> struct RawResult {
    std::basic_string<Unit> out;
    std::size_t consumed; // in input units
    UTFConversionResult result;
};

// Calls a converter through its pointer interface. It advances both pointers, and the distance
// each one moved gives the consumed count and the output length, also when it stops early. Callers
// name From and To explicitly because To appears in no parameter type. The capacity is in units of
// To, not bytes.
template <typename From, typename To, typename Fn>
RawResult<To> runRaw(Fn convert, const std::basic_string<From>& in, std::size_t capacity, UTFConversionMode mode) {
    // The extra element keeps the buffer non-empty at capacity 0, so the target pointer refers to
    // real storage. The limit passed below still excludes that element.
    std::vector<To> buf(capacity + 1);
    const From* s = in.data();
    To* t = buf.data();
    UTFConversionResult r = convert(&s, in.data() + in.size(), &t, buf.data() + capacity, mode);
    return {std::basic_string<To>(buf.data(), static_cast<std::size_t>(t - buf.data())),
            static_cast<std::size_t>(s - in.data()), r};
}

// UTF-8 input: both modes stop where iconv stops, with the same output before
// it; the code is SOURCE_EXHAUSTED when the announced length runs past the end
// and SOURCE_ILLEGAL otherwise, consistent with iconv's EINVAL and EILSEQ.
TEST(UTFConversionOracle, IllFormedUTF8StopsWhereIconvStops) {
    Generator gen(22);
    int stops = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string in = gen.utf8Text();
        std::basic_string<unsigned char> bytes(in.begin(), in.end());
        // Room to spare, so that iconv can stop only because of the input. The assertion on the
        // error code below would catch a lack of room.
        IconvResult ref16 = iconvConvert(kUTF8, kUTF16, in.data(), in.size(), in.size() * 2 + 4);
        IconvResult ref32 = iconvConvert(kUTF8, kUTF32, in.data(), in.size(), in.size() * 4 + 4);
        ASSERT_EQ(ref16.consumed, ref32.consumed);
        UTFConversionResult expected = UTF_CONVERSION_OK;
        if (ref16.error != 0) {
            ASSERT_TRUE(ref16.error == EILSEQ || ref16.error == EINVAL) << ref16.error;
            std::size_t left = in.size() - ref16.consumed;
            // The choice rests on length alone. E2 28 at the end announces three bytes with two
            // left and is expected as exhausted, although its second byte is already wrong; E2 28
            // A1 has all three and is illegal. An iconv EINVAL must therefore mean exhausted, but
            // EILSEQ can go with either code, so only the first direction is asserted.
            expected = announcedLength(bytes[ref16.consumed]) > left ? UTF_SOURCE_EXHAUSTED : UTF_SOURCE_ILLEGAL;
            if (ref16.error == EINVAL) {
                ASSERT_EQ(expected, UTF_SOURCE_EXHAUSTED) << hex(in);
            }
            ++stops;
        }
        for (UTFConversionMode mode : {UTF_STRICT, UTF_LENIENT}) {
            SCOPED_TRACE(hex(in) + (mode == UTF_STRICT ? " strict" : " lenient"));
            auto r16 = runRaw<unsigned char, char16_t>(convertUTF8ToUTF16, bytes, in.size() * 2, mode);
            EXPECT_EQ(r16.result, expected);
            EXPECT_EQ(r16.consumed, ref16.consumed);
            EXPECT_EQ(bytesOf(r16.out), ref16.out);
            // One UTF-32 unit per input byte is enough, since each character takes at least one
            // byte.
            auto r32 = runRaw<unsigned char, char32_t>(convertUTF8ToUTF32, bytes, in.size(), mode);
            EXPECT_EQ(r32.result, expected);
            EXPECT_EQ(r32.consumed, ref32.consumed);
            EXPECT_EQ(bytesOf(r32.out), ref32.out);
        }
        // The validator must agree with the converters on the verdict and also leave the cursor at
        // the offset where iconv stopped.
        const unsigned char* cursor = bytes.data();
        EXPECT_EQ(isValidUTF8Run(&cursor, bytes.data() + bytes.size()), expected == UTF_CONVERSION_OK);
        EXPECT_EQ(static_cast<std::size_t>(cursor - bytes.data()), ref16.consumed);
        // The EXPECT macros don't end the test. Leaving after the first bad text keeps one defect
        // from being reported thousands of times.
        if (HasFailure()) {
            return;
        }
    }
    // Guards against an empty success: if the generator drifted towards well-formed text, the loop
    // would pass without testing any stops. The bar is a quarter of the 20000 texts.
    EXPECT_GT(stops, 5000) << "the generator should make plenty of ill-formed texts";
}

// A full target stops before the character that does not fit, where iconv
// reports E2BIG with the same output room.
TEST(UTFConversionOracle, TargetExhaustedStopsAtTheSameCharacterAsIconv) {
    Generator gen(7);
    for (int i = 0; i < 300; ++i) {
        // Only scalar values go in, so running out of room is the one reason a conversion may
        // stop.
        std::u32string text;
        for (int k = 0; k < 6; ++k) {
            text += gen.scalar();
        }
        std::u16string u16 = icuFromUTF32(text);
        std::string u8 = icuToUTF8(u16);
        std::basic_string<unsigned char> b8(u8.begin(), u8.end());
        // Tries every room from none to the full UTF-8 size. UTF-8 needs at least as many units as
        // the other two forms, so the last round lets every direction finish. Room counts target
        // units, hence room * 2 and room * 4 for iconv. With room 1, a character needing a
        // surrogate pair must be left unconsumed, with no half pair written.
        for (std::size_t room = 0; room <= u8.size(); ++room) {
            SCOPED_TRACE(hex(u8) + " room " + std::to_string(room));
            auto r16 = runRaw<unsigned char, char16_t>(convertUTF8ToUTF16, b8, room, UTF_STRICT);
            IconvResult ref16 = iconvConvert(kUTF8, kUTF16, u8.data(), u8.size(), room * 2);
            EXPECT_EQ(r16.consumed, ref16.consumed);
            EXPECT_EQ(bytesOf(r16.out), ref16.out);
            EXPECT_EQ(r16.result, ref16.error == E2BIG ? UTF_TARGET_EXHAUSTED : UTF_CONVERSION_OK);

            auto r32 = runRaw<unsigned char, char32_t>(convertUTF8ToUTF32, b8, room, UTF_STRICT);
            IconvResult ref32 = iconvConvert(kUTF8, kUTF32, u8.data(), u8.size(), room * 4);
            EXPECT_EQ(r32.consumed, ref32.consumed);
            EXPECT_EQ(r32.result, ref32.error == E2BIG ? UTF_TARGET_EXHAUSTED : UTF_CONVERSION_OK);

            auto r8 = runRaw<char16_t, unsigned char>(convertUTF16ToUTF8, u16, room, UTF_STRICT);
            IconvResult ref8 = iconvConvert(kUTF16, kUTF8, u16.data(), u16.size() * 2, room);
            // The converter counts consumed 16-bit units and iconv bytes, so the two meet only
            // after scaling. The same holds for the factor 4 on UTF-32 input.
            EXPECT_EQ(r8.consumed * 2, ref8.consumed);
            EXPECT_EQ(bytesOf(r8.out), ref8.out);
            EXPECT_EQ(r8.result, ref8.error == E2BIG ? UTF_TARGET_EXHAUSTED : UTF_CONVERSION_OK);

            auto r8from32 = runRaw<char32_t, unsigned char>(convertUTF32ToUTF8, text, room, UTF_STRICT);
            IconvResult ref8from32 = iconvConvert(kUTF32, kUTF8, text.data(), text.size() * 4, room);
            EXPECT_EQ(r8from32.consumed * 4, ref8from32.consumed);
            EXPECT_EQ(bytesOf(r8from32.out), ref8from32.out);

            auto r16from32 = runRaw<char32_t, char16_t>(convertUTF32ToUTF16, text, room, UTF_STRICT);
            IconvResult ref16from32 = iconvConvert(kUTF32, kUTF16, text.data(), text.size() * 4, room * 2);
            EXPECT_EQ(r16from32.consumed * 4, ref16from32.consumed);
            EXPECT_EQ(bytesOf(r16from32.out), ref16from32.out);

            auto r32from16 = runRaw<char16_t, char32_t>(convertUTF16ToUTF32, u16, room, UTF_STRICT);
            IconvResult ref32from16 = iconvConvert(kUTF16, kUTF32, u16.data(), u16.size() * 2, room * 4);
            EXPECT_EQ(r32from16.consumed * 2, ref32from16.consumed);
            EXPECT_EQ(bytesOf(r32from16.out), ref32from16.out);
            if (HasFailure()) {
                return;
            }
        }
    }
}

// Strict UTF-16 input stops at a lone surrogate where iconv does:
// SOURCE_EXHAUSTED for a high surrogate as the last unit (EINVAL), else
// SOURCE_ILLEGAL (EILSEQ).
TEST(UTFConversionOracle, StrictUTF16StopsWhereIconvStops) {
    Generator gen(16);
    for (int i = 0; i < 20000; ++i) {
        std::u16string in = gen.utf16Text();
        SCOPED_TRACE(hex(bytesOf(in)));
        IconvResult ref8 = iconvConvert(kUTF16, kUTF8, in.data(), in.size() * 2, in.size() * 3 + 4);
        IconvResult ref32 = iconvConvert(kUTF16, kUTF32, in.data(), in.size() * 2, in.size() * 4 + 4);
        // Any error other than EINVAL counts as illegal. Lack of room can't be among them: a
        // UTF-16 unit needs at most three UTF-8 bytes, and a pair needs four for its two units.
        UTFConversionResult expected = ref8.error == 0        ? UTF_CONVERSION_OK
                                       : ref8.error == EINVAL ? UTF_SOURCE_EXHAUSTED
                                                              : UTF_SOURCE_ILLEGAL;
        auto r8 = runRaw<char16_t, unsigned char>(convertUTF16ToUTF8, in, in.size() * 3, UTF_STRICT);
        EXPECT_EQ(r8.result, expected);
        EXPECT_EQ(r8.consumed * 2, ref8.consumed);
        EXPECT_EQ(bytesOf(r8.out), ref8.out);
        auto r32 = runRaw<char16_t, char32_t>(convertUTF16ToUTF32, in, in.size(), UTF_STRICT);
        EXPECT_EQ(r32.result, expected);
        EXPECT_EQ(r32.consumed * 2, ref32.consumed);
        EXPECT_EQ(bytesOf(r32.out), ref32.out);
        if (HasFailure()) {
            return;
        }
    }
}

// Runs the surrogate-passing Python oracle over a batch of records.
std::vector<std::string> surrogatePass(const std::vector<std::pair<int, std::string>>& records) {
    auto dir = std::filesystem::temp_directory_path();
    // The process id keeps test processes running at the same time from sharing files. Calls
    // within one process reuse the names, which works because each call removes its files before
    // returning.
    std::string tag = std::to_string(::getpid());
    auto inPath = dir / ("vl-sp-in-" + tag);
    auto outPath = dir / ("vl-sp-out-" + tag);
    {
        // The enclosing block closes the stream, and so flushes it, before the script reads the
        // file. A record is one kind byte, a four-byte length in native byte order and the raw
        // bytes. Kind is 2 for UTF-16 text and 4 for UTF-32 text.
        std::ofstream f(inPath, std::ios::binary);
        for (const auto& r : records) {
            std::uint32_t n = static_cast<std::uint32_t>(r.second.size());
            f.put(static_cast<char>(r.first));
            f.write(reinterpret_cast<const char*>(&n), 4);
            f << r.second;
        }
    }
    std::string cmd = std::string("python3 ") + VL_SURROGATEPASS_PY + " " + inPath.string() + " " + outPath.string();
    int rc = std::system(cmd.c_str());
    // The output is read and both files are removed before the exit status is looked at, so a
    // failed script leaves nothing behind. If the output file was never created, the data is just
    // empty.
    std::ifstream f(outPath, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::filesystem::remove(inPath);
    std::filesystem::remove(outPath);
    if (rc != 0) {
        throw std::runtime_error("surrogatepass.py failed");
    }
    std::vector<std::string> out;
    std::size_t pos = 0;
    // Each reply is a four-byte length followed by its bytes. Truncated data ends the loop or
    // yields a shorter last string without raising an error, so callers check the number of
    // replies. memcpy is used because a length may start at any offset.
    while (pos + 4 <= data.size()) {
        std::uint32_t n;
        std::memcpy(&n, data.data() + pos, 4);
        out.push_back(data.substr(pos + 4, n));
        pos += 4 + n;
    }
    return out;
}

// Lenient UTF-16 input converts each lone surrogate as its own value, as
// Python's surrogatepass does; a high surrogate as the last unit still stops
// with SOURCE_EXHAUSTED.
TEST(UTFConversionOracle, LenientUTF16PassesLoneSurrogatesLikePython) {
    Generator gen(61);
    std::vector<std::u16string> inputs;
    // Records are collected first and sent in one batch, so Python starts once and not 3000 times.
    std::vector<std::pair<int, std::string>> records;
    for (int i = 0; i < 3000; ++i) {
        std::u16string in = gen.utf16Text();
        inputs.push_back(in);
        // The converter stops before a high surrogate in last place, while surrogatepass would
        // encode it, so it is removed from the reference input. Only one unit goes: D800 D801
        // becomes D800, giving ED A0 80 with one unit consumed and SOURCE_EXHAUSTED expected.
        bool cut = !in.empty() && in.back() >= 0xD800 && in.back() <= 0xDBFF;
        records.push_back({2, bytesOf(cut ? in.substr(0, in.size() - 1) : in)});
    }
    std::vector<std::string> ref = surrogatePass(records);
    // Each UTF-16 record gets two replies: UTF-8 at index 2 * i and UTF-32 at 2 * i + 1.
    ASSERT_EQ(ref.size(), inputs.size() * 2);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::u16string& in = inputs[i];
        SCOPED_TRACE(hex(bytesOf(in)));
        // Must stay the same condition as in the loop that built the records, or the expected
        // counts no longer match the reference.
        bool cut = !in.empty() && in.back() >= 0xD800 && in.back() <= 0xDBFF;
        UTFConversionResult expected = cut ? UTF_SOURCE_EXHAUSTED : UTF_CONVERSION_OK;
        std::size_t consumed = cut ? in.size() - 1 : in.size();
        auto r8 = runRaw<char16_t, unsigned char>(convertUTF16ToUTF8, in, in.size() * 3, UTF_LENIENT);
        EXPECT_EQ(r8.result, expected);
        EXPECT_EQ(r8.consumed, consumed);
        EXPECT_EQ(hex(bytesOf(r8.out)), hex(ref[2 * i]));
        auto r32 = runRaw<char16_t, char32_t>(convertUTF16ToUTF32, in, in.size(), UTF_LENIENT);
        EXPECT_EQ(r32.result, expected);
        EXPECT_EQ(r32.consumed, consumed);
        EXPECT_EQ(hex(bytesOf(r32.out)), hex(ref[2 * i + 1]));
        if (HasFailure()) {
            return;
        }
    }
}

bool isSurrogateValue(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// UTF-32 input, both modes. Surrogates stop strict conversions (where iconv
// stops too) and pass through lenient UTF-8 output like Python's surrogatepass;
// values above U+10FFFF become U+FFFD (ICU's substitution) and the conversion
// goes on with SOURCE_ILLEGAL, except that strict UTF-16 output skips them.
TEST(UTFConversionOracle, UTF32InputInBothModes) {
    Generator gen(32);
    std::vector<std::u32string> inputs;
    std::vector<std::pair<int, std::string>> records;
    for (int i = 0; i < 3000; ++i) {
        std::u32string in = gen.utf32Text();
        inputs.push_back(in);
        // Python has no character above U+10FFFF, so the substitution is made before the text is
        // sent. Surrogates stay in, as they are what the script is asked about: 110000 D800 is
        // sent as FFFD D800.
        std::u32string legalOrSurrogate;
        for (char32_t c : in) {
            legalOrSurrogate += c > 0x10FFFF ? char32_t{0xFFFD} : c;
        }
        records.push_back({4, bytesOf(legalOrSurrogate)});
    }
    std::vector<std::string> lenient8 = surrogatePass(records);
    ASSERT_EQ(lenient8.size(), inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::u32string& in = inputs[i];
        SCOPED_TRACE(hex(bytesOf(in)));
        // Index of the first surrogate, or the size if there is none. For 41 110000 D800 42 it is
        // 2. Strict UTF-8 output is then 41 EF BF BD and strict UTF-16 output just 0041, both with
        // two values consumed. Lenient UTF-8 output is 41 EF BF BD ED A0 80 42, and lenient UTF-16
        // output 0041 FFFD FFFD 0042.
        std::size_t stop = 0;
        while (stop < in.size() && !isSurrogateValue(in[stop])) {
            ++stop;
        }
        std::u32string prefix = in.substr(0, stop);
        // Covers the part before the first surrogate only, because a strict conversion never sees
        // what follows. The lenient checks use anyTooLarge, which covers the whole input.
        bool tooLarge = false;
        std::u32string prefixLegal;
        for (char32_t c : prefix) {
            tooLarge = tooLarge || c > 0x10FFFF;
            if (c <= 0x10FFFF) {
                prefixLegal += c;
            }
        }
        bool anyTooLarge = tooLarge;
        for (char32_t c : in) {
            anyTooLarge = anyTooLarge || c > 0x10FFFF;
        }
        IconvResult ref = iconvConvert(kUTF32, kUTF8, in.data(), in.size() * 4, in.size() * 4 + 4);

        // Strict to UTF-8: up to the first surrogate, with U+FFFD for too-large values.
        auto s8 = runRaw<char32_t, unsigned char>(convertUTF32ToUTF8, in, in.size() * 4, UTF_STRICT);
        EXPECT_EQ(s8.consumed, stop);
        EXPECT_EQ(hex(bytesOf(s8.out)), hex(icuToUTF8(icuFromUTF32WithSub(prefix))));
        // SOURCE_ILLEGAL has two causes here: a stop at a surrogate, or a replaced value with the
        // conversion carried on. Only the consumed count tells them apart.
        EXPECT_EQ(s8.result, (stop < in.size() || tooLarge) ? UTF_SOURCE_ILLEGAL : UTF_CONVERSION_OK);
        // The converter carries on past too-large values, so its stopping place can be compared
        // with iconv's only when none comes before the surrogate.
        if (!tooLarge) {
            EXPECT_EQ(s8.consumed * 4, ref.consumed) << "iconv stops elsewhere";
        }

        // Lenient to UTF-8: surrogates as three bytes, never stopping.
        auto l8 = runRaw<char32_t, unsigned char>(convertUTF32ToUTF8, in, in.size() * 4, UTF_LENIENT);
        EXPECT_EQ(l8.consumed, in.size());
        EXPECT_EQ(hex(bytesOf(l8.out)), hex(lenient8[i]));
        EXPECT_EQ(l8.result, anyTooLarge ? UTF_SOURCE_ILLEGAL : UTF_CONVERSION_OK);

        // Strict to UTF-16: up to the first surrogate, too-large values skipped.
        auto s16 = runRaw<char32_t, char16_t>(convertUTF32ToUTF16, in, in.size() * 2, UTF_STRICT);
        EXPECT_EQ(s16.consumed, stop);
        EXPECT_SAME_UNITS(s16.out, icuFromUTF32(prefixLegal));
        EXPECT_EQ(s16.result, (stop < in.size() || tooLarge) ? UTF_SOURCE_ILLEGAL : UTF_CONVERSION_OK);

        // Lenient to UTF-16: every surrogate and too-large value is U+FFFD.
        auto l16 = runRaw<char32_t, char16_t>(convertUTF32ToUTF16, in, in.size() * 2, UTF_LENIENT);
        EXPECT_EQ(l16.consumed, in.size());
        EXPECT_SAME_UNITS(l16.out, icuFromUTF32WithSub(in));
        // Replacement is not reported in this direction: the result is OK even if values were
        // substituted, unlike lenient UTF-8 output, which returns SOURCE_ILLEGAL for a too-large
        // value.
        EXPECT_EQ(l16.result, UTF_CONVERSION_OK);
        if (HasFailure()) {
            return;
        }
    }
}

// The string conversions: false on anything the converters refuse, the output
// left as it was.
TEST(UTFStringConversion, RefusalsLeaveTheOutputAlone) {
    struct Case8 {
        const char* name;
        std::string in;
    };
    const Case8 bad8[] = {
        {"C3 28", "\xC3\x28"},
        {"overlong NUL", "\xC0\x80"},
        {"surrogate", "\xED\xA0\x80"},
        {"above 10FFFF", "\xF4\x90\x80\x80"},
        {"cut short", "\xE2\x82"},
        {"stray", "a\x80"},
        {"five bytes", "\xF8\x88\x80\x80\x80"},
    };
    for (const Case8& c : bad8) {
        SCOPED_TRACE(c.name);
        // Set afresh for each case, so a change made by one refusal can't carry over into the
        // next.
        std::u16string out16 = u"kept";
        std::u32string out32 = U"kept";
        EXPECT_FALSE(StringUtils::UTF8ToUTF16(c.in, out16));
        EXPECT_FALSE(StringUtils::UTF8ToUTF32(c.in, out32));
        EXPECT_EQ(out16, u"kept");
        EXPECT_EQ(out32, U"kept");
    }
    std::string out8 = "kept";
    std::u32string out32 = U"kept";
    EXPECT_FALSE(StringUtils::UTF16ToUTF8(std::u16string(1, 0xD800), out8));
    // The legal 'a' comes before the bad unit, so this also shows that a partly converted result
    // does not reach the output.
    EXPECT_FALSE(StringUtils::UTF16ToUTF32(std::u16string{u'a', 0xDC00}, out32));
    // The raw converter would write U+FFFD and go on; the string version has to treat its
    // SOURCE_ILLEGAL as a refusal.
    EXPECT_FALSE(StringUtils::UTF32ToUTF8(std::u32string(1, 0x110000), out8));
    EXPECT_FALSE(StringUtils::UTF32ToUTF8(std::u32string(1, 0xDFFF), out8));
    std::u16string out16 = u"kept";
    // Lenient conversion to UTF-16 returns OK for this value, so the refusal holds only as long as
    // the string version works strictly.
    EXPECT_FALSE(StringUtils::UTF32ToUTF16(std::u32string(1, 0x110000), out16));
    EXPECT_EQ(out8, "kept");
    EXPECT_EQ(out16, u"kept");
    EXPECT_EQ(out32, U"kept");
}

TEST(UTFStringConversion, Examples) {
    // Starts with content to show that success replaces the output and doesn't append to it. Empty
    // input counts as success and empties the string.
    std::u16string out16 = u"junk";
    EXPECT_TRUE(StringUtils::UTF8ToUTF16("", out16));
    EXPECT_TRUE(out16.empty());
    EXPECT_TRUE(StringUtils::UTF8ToUTF16("\xF0\x9F\x98\x80", out16));
    // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give D83D and its lower ten,
    // 0x200, give DE00.
    EXPECT_EQ(out16, (std::u16string{0xD83D, 0xDE00}));
    std::string out8;
    EXPECT_TRUE(StringUtils::UTF16ToUTF8(std::u16string{0xD83D, 0xDE00}, out8));
    EXPECT_EQ(hex(out8), "F0 9F 98 80");
    // A NUL inside is text like any other, and a byte-order mark is kept.
    std::u32string out32;
    // The explicit length 6 is needed because construction from a plain literal would end at the
    // NUL. The literal is split because the hex escape would otherwise take the following 'a' as
    // another digit.
    EXPECT_TRUE(StringUtils::UTF8ToUTF32(std::string("\xEF\xBB\xBF"
                                                     "a\0b",
                                                     6),
                                         out32));
    EXPECT_EQ(out32, (std::u32string{0xFEFF, 'a', 0, 'b'}));
}

TEST(UTF8Validation, CharsAndLengths) {
    struct Case {
        const char* bytes;
        int length;
        bool valid;
    };
    // Many rows sit next to a limit, with a valid sequence on one side and an invalid one on the
    // other, so a bound that is off by one fails here.
    const Case cases[] = {
        {"a", 1, true},
        {"\x7F", 1, true},
        {"\x80", 1, false},
        {"\xC1\xBF", 2, false},
        {"\xC2\x80", 2, true},
        {"\xDF\xBF", 2, true},
        {"\xE0\x9F\xBF", 3, false},
        {"\xE0\xA0\x80", 3, true},
        {"\xED\x9F\xBF", 3, true},
        {"\xED\xA0\x80", 3, false},
        {"\xEF\xBF\xBF", 3, true},
        {"\xF0\x8F\xBF\xBF", 4, false},
        {"\xF0\x90\x80\x80", 4, true},
        {"\xF4\x8F\xBF\xBF", 4, true},
        {"\xF4\x90\x80\x80", 4, false},
        {"\xF5\x80\x80\x80", 4, false},
        {"\xF8\x88\x80\x80\x80", 5, false},
        {"\xC3\x28", 2, false},
    };
    for (const Case& c : cases) {
        auto* p = reinterpret_cast<const unsigned char*>(c.bytes);
        // The first function is told the length, while the second gets only the end of the data
        // and has to work the length out from the lead byte. Both must reach the same verdict.
        EXPECT_EQ(isValidUTF8Char(p, c.length), c.valid) << hex(c.bytes);
        EXPECT_EQ(isValidUTF8CharAt(p, p + c.length), c.valid) << hex(c.bytes);
        // With one byte less, even a valid character must be refused. For one-byte rows the range
        // is empty, so this also covers a call with nothing to read.
        EXPECT_FALSE(isValidUTF8CharAt(p, p + c.length - 1)) << hex(c.bytes) << " cut short";
    }
    // Holds the first and last lead byte of each length range. The length says nothing about
    // validity: 0xF8 announces 5 here, while a five-byte sequence is rejected in the table above.
    const int expectedLengths[][2] = {{0x00, 1}, {0x7F, 1}, {0x80, 1}, {0xBF, 1}, {0xC0, 2}, {0xDF, 2}, {0xE0, 3},
                                      {0xEF, 3}, {0xF0, 4}, {0xF7, 4}, {0xF8, 5}, {0xFB, 5}, {0xFC, 6}, {0xFF, 6}};
    for (const auto& e : expectedLengths) {
        EXPECT_EQ(utf8CharLength(static_cast<unsigned char>(e[0])), e[1]) << "lead " << e[0];
    }
}

} // namespace
