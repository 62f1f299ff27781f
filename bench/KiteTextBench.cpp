// The engine's UTF string conversions beside ICU's and glibc iconv's on the
// same 1 MiB of mixed text (ASCII, Latin, CJK and emoji), and the bare memcpy
// of the input as the physical floor. Ratios: our time / ICU's time.
#include "kite/base/StringUtils.h"

#include <benchmark/benchmark.h>
#include <iconv.h>
#include <unicode/ustring.h>

#include <cstring>
#include <random>
#include <string>

namespace {

const std::string& mixedText() {
    static const std::string text = [] {
        // The pieces cover UTF-8 sequences of one to four bytes. The emoji takes four bytes and
        // becomes a surrogate pair in UTF-16, so that path is exercised too.
        static const char* const kPieces[] = {"hello ",           "caf\xC3\xA9 ", "\xE4\xB8\xAD\xE6\x96\x87",
                                              "\xF0\x9F\x98\x80", "abcdefgh",     "\xC3\xBC\xC3\xB6"};
        // The standard fixes the output of mt19937 for a given seed, and a plain remainder is used
        // on it, so the text is the same with any standard library.
        std::mt19937 rng(1);
        std::string s;
        // Whole pieces are appended, so the text never ends inside a character. The longest piece
        // has 8 bytes, so the size passes 1,048,576 by 7 at most.
        while (s.size() < (1u << 20)) {
            s += kPieces[rng() % 6];
        }
        return s;
    }();
    return text;
}

// Converted once by the engine, so both UTF-16 to UTF-8 benchmarks read identical input.
const std::u16string& mixedText16() {
    static const std::u16string text = [] {
        std::u16string out;
        kite2d::StringUtils::UTF8ToUTF16(mixedText(), out);
        return out;
    }();
    return text;
}

void BM_Memcpy(benchmark::State& state) {
    const std::string& in = mixedText();
    std::string out(in.size(), '\0');
    for (auto _ : state) {
        std::memcpy(&out[0], in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

void BM_Kite_UTF8ToUTF16(benchmark::State& state) {
    const std::string& in = mixedText();
    // Kept outside the loop so that the converter can reuse the string's capacity from one pass to
    // the next.
    std::u16string out;
    for (auto _ : state) {
        kite2d::StringUtils::UTF8ToUTF16(in, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

void BM_ICU_UTF8ToUTF16(benchmark::State& state) {
    const std::string& in = mixedText();
    // One unit per input byte is enough: a one-byte character needs one unit, and a four-byte one
    // needs only two.
    std::u16string out(in.size(), 0);
    for (auto _ : state) {
        // ICU functions return at once when the code passed in already holds a failure, so it is
        // reset for each pass.
        UErrorCode err = U_ZERO_ERROR;
        int32_t len = 0;
        u_strFromUTF8(reinterpret_cast<UChar*>(&out[0]), static_cast<int32_t>(out.size()), &len, in.data(),
                      static_cast<int32_t>(in.size()), &err);
        benchmark::DoNotOptimize(len);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

void BM_Iconv_UTF8ToUTF16(benchmark::State& state) {
    const std::string& in = mixedText();
    // This buffer is counted in bytes, hence the factor of two: each input byte yields at most one
    // two-byte unit.
    std::string out(in.size() * 2, '\0');
    // Naming the byte order keeps iconv from writing a byte order mark in front of the output.
    iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
    for (auto _ : state) {
        // iconv advances both pointers and lowers both counts as it goes, so the four are set anew
        // each pass; otherwise the second pass would find no input left. The const_cast only
        // satisfies the signature, as the source bytes are not written.
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char* dst = &out[0];
        std::size_t dstLeft = out.size();
        iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        benchmark::DoNotOptimize(dstLeft);
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

void BM_Kite_UTF16ToUTF8(benchmark::State& state) {
    const std::u16string& in = mixedText16();
    std::string out;
    for (auto _ : state) {
        kite2d::StringUtils::UTF16ToUTF8(in, out);
        benchmark::DoNotOptimize(out.data());
    }
    // The rate uses the UTF-8 size although the input is UTF-16, so both directions are measured
    // against the same number of bytes. The ICU counterpart does likewise.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * mixedText().size()));
}

void BM_ICU_UTF16ToUTF8(benchmark::State& state) {
    const std::u16string& in = mixedText16();
    // Three bytes per unit is the worst case: a single unit needs up to three, and a surrogate
    // pair needs four for its two units.
    std::string out(in.size() * 3, '\0');
    for (auto _ : state) {
        UErrorCode err = U_ZERO_ERROR;
        int32_t len = 0;
        u_strToUTF8(&out[0], static_cast<int32_t>(out.size()), &len, reinterpret_cast<const UChar*>(in.data()),
                    static_cast<int32_t>(in.size()), &err);
        benchmark::DoNotOptimize(len);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * mixedText().size()));
}

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_Kite_UTF8ToUTF16);
BENCHMARK(BM_ICU_UTF8ToUTF16);
BENCHMARK(BM_Iconv_UTF8ToUTF16);
BENCHMARK(BM_Kite_UTF16ToUTF8);
BENCHMARK(BM_ICU_UTF16ToUTF8);

} // namespace

BENCHMARK_MAIN();
