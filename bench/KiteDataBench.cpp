// Engine byte services beside the bare libraries: inflateMemory beside
// zlib's uncompress into a buffer of the known size, MD5 beside OpenSSL's,
// base64 beside OpenSSL's block coder.
#include "kite/base/Base64.h"
#include "kite/base/Md5.h"
#include "kite/base/ZipFile.h"
#include "kite/base/ZipUtils.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Repeatable filler from a linear congruential generator, so each run hashes, packs and encodes
// the same bytes. The letter comes from bits 16 and up because the low bits of such a generator
// repeat after short cycles. First step: x = 1 becomes 1103527590, shifted right by 16 gives
// 16838, and 16838 % 11 = 8 gives 'i'. Only 'a' to 'k' can occur, which leaves deflate something
// to squeeze.
std::vector<unsigned char> payload(size_t n) {
    std::vector<unsigned char> v(n);
    uint32_t x = 1;
    for (auto& b : v) {
        x = x * 1103515245u + 12345u;
        b = static_cast<unsigned char>('a' + ((x >> 16) % 11));
    }
    return v;
}

// 4 << 20 is 4,194,304 bytes. The buffer is built on the first call and handed out by const
// reference, so later calls in a timed loop cost only the static's guard check.
const std::vector<unsigned char>& plain() {
    static const std::vector<unsigned char> p = payload(4 << 20);
    return p;
}

const std::vector<unsigned char>& packed() {
    static const std::vector<unsigned char> z = [] {
        // compressBound gives the worst-case packed size, so compress2 cannot run out of room. n
        // goes in as the capacity and comes back as the bytes written; the resize below then makes
        // packed().size() the exact stream length that the inflating benchmarks pass on.
        uLongf n = compressBound(static_cast<uLong>(plain().size()));
        std::vector<unsigned char> out(n);
        compress2(out.data(), &n, plain().data(), static_cast<uLong>(plain().size()), 6);
        out.resize(n);
        return out;
    }();
    return z;
}

void BM_InflateMemory(benchmark::State& state) {
    std::vector<unsigned char> in = packed();
    for (auto _ : state) {
        unsigned char* out = nullptr;
        // inflateMemory hands its output back through out, and the caller releases it with
        // std::free. That hand-over is inside the timing, while the zlib loop below reuses one
        // buffer.
        const ssize_t n = kite2d::ZipUtils::inflateMemory(in.data(), static_cast<ssize_t>(in.size()), &out);
        benchmark::DoNotOptimize(n);
        std::free(out);
    }
    // The rate counts inflated bytes, not packed ones, so it can be compared directly with the
    // zlib benchmark.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain().size()));
}
BENCHMARK(BM_InflateMemory);

void BM_ZlibUncompressKnownSize(benchmark::State& state) {
    std::vector<unsigned char> out(plain().size());
    for (auto _ : state) {
        // uncompress reads n as the room available and overwrites it with the size produced, so it
        // has to be set again on each pass.
        uLongf n = static_cast<uLongf>(out.size());
        uncompress(out.data(), &n, packed().data(), static_cast<uLong>(packed().size()));
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain().size()));
}
BENCHMARK(BM_ZlibUncompressKnownSize);

void BM_Md5(benchmark::State& state) {
    for (auto _ : state) {
        // A fresh state per pass: init, append and finish must run in this order, and a finished
        // state is not carried into the next digest. The length is passed as an int, which
        // 4,194,304 fits easily.
        kite2d::Md5State s;
        kite2d::md5Init(&s);
        kite2d::md5Append(&s, plain().data(), static_cast<int>(plain().size()));
        uint8_t digest[16];
        kite2d::md5Finish(&s, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain().size()));
}
BENCHMARK(BM_Md5);

void BM_OpenSslMd5(benchmark::State& state) {
    for (auto _ : state) {
        unsigned char digest[16];
        unsigned int n = 0;
        // The one-shot call covers init, update and final, so it matches the three engine calls
        // above. n receives the digest length, 16 for MD5.
        EVP_Digest(plain().data(), plain().size(), digest, &n, EVP_md5(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain().size()));
}
BENCHMARK(BM_OpenSslMd5);

void BM_Base64Encode(benchmark::State& state) {
    for (auto _ : state) {
        char* out = nullptr;
        benchmark::DoNotOptimize(kite2d::base64Encode(plain().data(), static_cast<unsigned int>(plain().size()), &out));
        std::free(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain().size()));
}
BENCHMARK(BM_Base64Encode);

void BM_OpenSslBase64Encode(benchmark::State& state) {
    // Four characters for each started group of three bytes, plus one for the NUL that
    // EVP_EncodeBlock appends. For 4,194,304 bytes that is 4 * 1,398,102 + 1 = 5,592,409.
    std::vector<unsigned char> out(4 * ((plain().size() + 2) / 3) + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(EVP_EncodeBlock(out.data(), plain().data(), static_cast<int>(plain().size())));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain().size()));
}
BENCHMARK(BM_OpenSslBase64Encode);

// Both decoding benchmarks read this one text, made by the engine's encoder. The returned length
// bounds the copy, so no terminator is relied on, and the copy lets the encoder's buffer be freed
// at once.
const std::string& encoded() {
    static const std::string text = [] {
        char* out = nullptr;
        const int n = kite2d::base64Encode(plain().data(), static_cast<unsigned int>(plain().size()), &out);
        std::string s(out, static_cast<size_t>(n));
        std::free(out);
        return s;
    }();
    return text;
}

void BM_Base64Decode(benchmark::State& state) {
    for (auto _ : state) {
        unsigned char* out = nullptr;
        benchmark::DoNotOptimize(kite2d::base64Decode(reinterpret_cast<const unsigned char*>(encoded().data()),
                                                      static_cast<unsigned int>(encoded().size()), &out));
        std::free(out);
    }
    // Decoding rates count the characters read, whereas encoding rates count the raw bytes read;
    // compare decoders with each other, not with the encoders.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * encoded().size()));
}
BENCHMARK(BM_Base64Decode);

void BM_OpenSslBase64Decode(benchmark::State& state) {
    // Decoding yields three bytes for four characters, so a buffer as long as the text is more
    // than enough. EVP_DecodeBlock does not drop padding: it writes zero bytes for it and includes
    // them in its result.
    std::vector<unsigned char> out(encoded().size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(encoded().data()),
                                                 static_cast<int>(encoded().size())));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * encoded().size()));
}
BENCHMARK(BM_OpenSslBase64Decode);

} // namespace

BENCHMARK_MAIN();
