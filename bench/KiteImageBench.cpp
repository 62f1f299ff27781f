// Image decoding beside the bare libraries and the memory limit: a 512 x 512
// RGBA PNG through Image (read, premultiply) beside libpng's simplified
// reader into RGBA; the software texture decoders on a 1024 x 1024 level
// beside a memcpy of the pixels they write.
#include "kite/platform/ATITCDecoder.h"
#include "kite/platform/ETC1Codec.h"
#include "kite/platform/Image.h"
#include "kite/platform/PVRTCDecoder.h"
#include "kite/platform/S3TCDecoder.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kPngSide = 512;
constexpr int kTextureSide = 1024;

// The same generator for a given seed gives the same bytes on each run, here over the full range 0
// to 255. With seed 7 the first state is 3429651764 after 32-bit wrap-around; shifted right by 16
// it is 52332, whose low byte is 108.
std::vector<unsigned char> noise(size_t n, uint32_t seed) {
    std::vector<unsigned char> v(n);
    uint32_t x = seed;
    for (auto& b : v) {
        x = x * 1103515245u + 12345u;
        b = static_cast<unsigned char>(x >> 16);
    }
    return v;
}

// A picture with smooth areas and some noise, as PNG bytes.
const std::vector<unsigned char>& pngFile() {
    static const std::vector<unsigned char> file = [] {
        std::vector<unsigned char> pixels(size_t(kPngSide) * kPngSide * 4);
        // One grain byte exists for each byte of the picture, so a pixel's own offset can index
        // it, although only the blue channel adds it in.
        const auto grain = noise(pixels.size(), 7);
        for (int y = 0; y < kPngSide; ++y) {
            for (int x = 0; x < kPngSide; ++x) {
                unsigned char* p = &pixels[(size_t(y) * kPngSide + x) * 4];
                // Halving maps 0 to 511 onto 0 to 255, so red and green are smooth ramps without a
                // wrap.
                p[0] = static_cast<unsigned char>(x / 2);
                p[1] = static_cast<unsigned char>(y / 2);
                // The sum can pass 255, and the cast keeps its low eight bits. At x = 300, y = 0
                // with a grain of 15 it is 315, stored as 59.
                p[2] = static_cast<unsigned char>((x ^ y) + (grain[p - pixels.data()] & 15));
                // Alpha stays between 128 and 255, so much of the picture is translucent and
                // premultiplying has real work to do. At x = 3, y = 50: 150 & 127 = 22, giving
                // 150.
                p[3] = static_cast<unsigned char>(128 + ((x * y) & 127));
            }
        }
        png_image image;
        // libpng's simplified API requires a zeroed structure with the version set before the
        // first call.
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = kPngSide;
        image.height = kPngSide;
        image.format = PNG_FORMAT_RGBA;
        png_alloc_size_t size = 0;
        // With a null buffer this call only reports the memory needed; the second call writes the
        // file. size then holds the bytes really written, and the resize trims the vector to
        // match. The row stride of 0 means tightly packed rows.
        png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
        std::vector<unsigned char> out(size);
        png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
        out.resize(size);
        return out;
    }();
    return file;
}

void BM_ImagePngRgba(benchmark::State& state) {
    const auto& file = pngFile();
    for (auto _ : state) {
        // A new Image per pass keeps its set-up, pixel storage and destruction inside the timing.
        // The libpng loop below writes into one buffer made beforehand.
        kite2d::Image image;
        const bool ok = image.initWithImageData(file.data(), ssize_t(file.size()));
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(image.getData());
    }
    // Items are pixels, 512 * 512 = 262,144 per pass, in both PNG benchmarks.
    state.SetItemsProcessed(state.iterations() * kPngSide * kPngSide);
}
BENCHMARK(BM_ImagePngRgba);

void BM_LibpngSimplifiedRgba(benchmark::State& state) {
    const auto& file = pngFile();
    std::vector<unsigned char> out(size_t(kPngSide) * kPngSide * 4);
    for (auto _ : state) {
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, file.data(), file.size());
        // The order matters: the begin call reads the header and fills in the file's own format,
        // so the wanted output format must be set after it and before the finish call, which
        // converts to it.
        image.format = PNG_FORMAT_RGBA;
        png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kPngSide * kPngSide);
}
BENCHMARK(BM_LibpngSimplifiedRgba);

// Shared loop for the software decoders. blockBytes must cover what decode reads and pixelBytes
// what it writes per pixel, since nothing here checks either. The noise uses a fixed seed, so a
// decoder gets the same blocks on each run. The rate counts decoded bytes: 4,194,304 per pass at
// four bytes a pixel.
template <typename Decode>
void decodeLoop(benchmark::State& state, size_t blockBytes, size_t pixelBytes, Decode decode) {
    const auto blocks = noise(blockBytes, 3);
    std::vector<unsigned char> out(size_t(kTextureSide) * kTextureSide * pixelBytes);
    for (auto _ : state) {
        decode(blocks.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * out.size()));
}

void BM_S3TCDecodeDxt5(benchmark::State& state) {
    // The flag given to the size function must match the one given to the decoder: the first fixes
    // how much input exists, the second how it is read. The ATITC benchmark below depends on the
    // same pairing.
    decodeLoop(state, kite2d::s3tcCompressedSize(kTextureSide, kTextureSide, kite2d::S3TCDecodeFlag::DXT5), 4,
               [](const unsigned char* in, unsigned char* out) {
                   // The cast to uint32_t relies on the alignment of the vector's heap storage,
                   // which is sufficient for any fundamental type.
                   kite2d::s3tcDecodeImage(in, reinterpret_cast<uint32_t*>(out), kTextureSide, kTextureSide,
                                           kite2d::S3TCDecodeFlag::DXT5);
               });
}
BENCHMARK(BM_S3TCDecodeDxt5);

void BM_ATITCDecodeInterpolated(benchmark::State& state) {
    decodeLoop(state,
               kite2d::atitcCompressedSize(kTextureSide, kTextureSide, kite2d::ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA),
               4, [](const unsigned char* in, unsigned char* out) {
                   kite2d::atitcDecodeImage(in, reinterpret_cast<uint32_t*>(out), kTextureSide, kTextureSide,
                                            kite2d::ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA);
               });
}
BENCHMARK(BM_ATITCDecodeInterpolated);

void BM_ETC1DecodeRgb(benchmark::State& state) {
    // Three bytes per pixel here, so a row is 1024 * 3 = 3,072 bytes, and the 3 passed to the
    // loop, the pixel size and the stride must change together. A pass counts 3,145,728 bytes, so
    // for equal pixel speed this byte rate reads a quarter lower than that of a four-byte decoder.
    decodeLoop(state, kite2d::etc1GetEncodedDataSize(kTextureSide, kTextureSide), 3,
               [](const unsigned char* in, unsigned char* out) {
                   kite2d::etc1DecodeImage(in, out, kTextureSide, kTextureSide, 3, kTextureSide * 3);
               });
}
BENCHMARK(BM_ETC1DecodeRgb);

void BM_PVRTCDecode4bpp(benchmark::State& state) {
    decodeLoop(state, kite2d::pvrtcCompressedSize(kTextureSide, kTextureSide, false), 4,
               [](const unsigned char* in, unsigned char* out) {
                   // The width and height come before the output pointer in this call, unlike in
                   // the other decoders.
                   kite2d::pvrtcDecodeImage(in, kTextureSide, kTextureSide, out, 0);
               });
}
BENCHMARK(BM_PVRTCDecode4bpp);

// The floor for every decoder above: writing the RGBA level at all.
void BM_MemcpyRgbaLevel(benchmark::State& state) {
    // Input and output are separate buffers, as memcpy requires, each of 4,194,304 bytes like the
    // output of the four-byte decoders.
    const auto in = noise(size_t(kTextureSide) * kTextureSide * 4, 5);
    std::vector<unsigned char> out(in.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * out.size()));
}
BENCHMARK(BM_MemcpyRgbaLevel);

} // namespace

BENCHMARK_MAIN();
