// YUV-to-RGBA conversion: the vector paths (ConvertYUVToRGBA, the widest the
// CPU has, and ConvertYUVToRGBASSE2) and the portable one
// (ConvertYUVToRGBAScalar) against the plain BT.601 sum written
// out per pixel, over every (Y, U, V) triple and on random pictures with odd
// sizes, padded strides and bottom-up planes. Planes are allocated to their
// exact extent so an overread shows under ASan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "coder/YUVToRGBA.h"

namespace {
using Bytes = std::vector<uint8_t>;

uint8_t Clamp(int sum) {
    const int v = sum >> 8;
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// The conversion as the header states it, one pixel at a time.
void Reference(int y, int u, int v, bool fullRange, uint8_t* o) {
    const int c = (fullRange ? 256 * y : 298 * (y - 16)) + 128;
    const int d = u - 128, e = v - 128;
    o[0] = Clamp(c + (fullRange ? 359 : 409) * e);
    o[1] = Clamp(c - (fullRange ? 88 : 100) * d - (fullRange ? 183 : 208) * e);
    o[2] = Clamp(c + (fullRange ? 454 : 516) * d);
    o[3] = 255;
}

using ConvertFn = void (*)(const uint8_t*, int, const uint8_t*, int, const uint8_t*, int, int, int, int, bool, uint8_t*,
                           int);

struct Path {
    const char* name;
    ConvertFn fn;
};
// The best path is AVX2 where the CPU has it; SSE2 then runs on its own.
const Path kPaths[] = {{"best", ConvertYUVToRGBA}, {"sse2", ConvertYUVToRGBASSE2}, {"scalar", ConvertYUVToRGBAScalar}};

std::string Pixel(const uint8_t* p) {
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}

// A 256x256 4:4:4 picture per U value, Y along the row and V down the
// columns, covers all 2^24 inputs of both ranges.
TEST(YUVToRGBA, EveryTripleMatchesTheFormula) {
    Bytes y(256 * 256), u(256 * 256), v(256 * 256), out(256 * 256 * 4);
    for (int row = 0; row < 256; ++row)
        for (int x = 0; x < 256; ++x) {
            y[row * 256 + x] = static_cast<uint8_t>(x);
            v[row * 256 + x] = static_cast<uint8_t>(row);
        }
    for (const Path& path : kPaths)
        for (bool full : {false, true})
            for (int uv = 0; uv < 256; ++uv) {
                std::fill(u.begin(), u.end(), static_cast<uint8_t>(uv));
                path.fn(y.data(), 256, u.data(), 256, v.data(), 256, 256, 256, 0, full, out.data(), 256 * 4);
                int bad = 0;
                for (int row = 0; row < 256 && bad < 3; ++row)
                    for (int x = 0; x < 256 && bad < 3; ++x) {
                        uint8_t expected[4];
                        Reference(x, uv, row, full, expected);
                        const uint8_t* got = &out[(row * 256 + x) * 4];
                        if (std::equal(expected, expected + 4, got))
                            continue;
                        ++bad;
                        ADD_FAILURE() << path.name << (full ? " full" : " limited") << " Y " << x << " U " << uv
                                      << " V " << row << ": got " << Pixel(got) << ", expected " << Pixel(expected);
                    }
                if (bad)
                    return;
            }
}

struct PictureCase {
    int width, height, shift;
    bool fullRange;
    int pad; // extra bytes at the end of every row of every plane
    bool bottomUp; // negative strides from the last row
};

std::string Name(const PictureCase& c) {
    return std::to_string(c.width) + "x" + std::to_string(c.height) + "_shift" + std::to_string(c.shift) +
           (c.fullRange ? "_full" : "_limited") + "_pad" + std::to_string(c.pad) + (c.bottomUp ? "_bottomUp" : "");
}

void PrintTo(const PictureCase& c, std::ostream* os) { *os << Name(c); }

class YUVToRGBAPictures : public ::testing::TestWithParam<PictureCase> {};

// An exactly sized plane of rows x cols samples, stride cols + pad; rows run
// upwards from the end when bottomUp. Returns the first row's address.
struct Plane {
    Plane(int cols, int rows, int pad, bool bottomUp, std::mt19937& rng)
        : stride(cols + pad), bytes(static_cast<size_t>(stride) * (rows - 1) + cols) {
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(rng());
        first = bottomUp ? bytes.data() + static_cast<size_t>(stride) * (rows - 1) : bytes.data();
        if (bottomUp)
            stride = -stride;
    }
    const uint8_t* Row(int r) const { return first + static_cast<ptrdiff_t>(r) * stride; }
    int stride;
    Bytes bytes;
    uint8_t* first = nullptr;
};

TEST_P(YUVToRGBAPictures, EveryPathMatchesTheFormulaAndStaysInItsRows) {
    const PictureCase& c = GetParam();
    std::mt19937 rng(static_cast<unsigned>(c.width * 7919 + c.height * 31 + c.shift * 3 + c.pad));
    const int cw = (c.width + (1 << c.shift) - 1) >> c.shift, chh = (c.height + (1 << c.shift) - 1) >> c.shift;
    Plane y(c.width, c.height, c.pad, c.bottomUp, rng), u(cw, chh, c.pad, c.bottomUp, rng),
        v(cw, chh, c.pad, c.bottomUp, rng);
    const int outStride = c.width * 4 + c.pad;
    const uint8_t kUnwritten = 0xA5;
    for (const Path& path : kPaths) {
        Bytes out(static_cast<size_t>(outStride) * c.height, kUnwritten);
        path.fn(y.first, y.stride, u.first, u.stride, v.first, v.stride, c.width, c.height, c.shift, c.fullRange,
                out.data(), outStride);
        int bad = 0;
        for (int row = 0; row < c.height; ++row) {
            for (int x = 0; x < c.width && bad < 3; ++x) {
                uint8_t expected[4];
                Reference(y.Row(row)[x], u.Row(row >> c.shift)[x >> c.shift], v.Row(row >> c.shift)[x >> c.shift],
                          c.fullRange, expected);
                const uint8_t* got = &out[static_cast<size_t>(row) * outStride + x * 4];
                if (!std::equal(expected, expected + 4, got)) {
                    ++bad;
                    ADD_FAILURE() << path.name << " pixel " << x << "," << row << ": got " << Pixel(got)
                                  << ", expected " << Pixel(expected);
                }
            }
            for (int p = 0; p < c.pad; ++p)
                EXPECT_EQ(kUnwritten, out[static_cast<size_t>(row) * outStride + c.width * 4 + p])
                    << path.name << " wrote past row " << row;
        }
    }
}

std::vector<PictureCase> Cases() {
    std::vector<PictureCase> cases;
    // Around the 16- and 32-pixel steps, odd and tiny sizes, and one
    // 720p-wide row set.
    const int widths[] = {1, 2, 3, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 1281};
    const int heights[] = {1, 2, 3, 5};
    for (int shift : {0, 1})
        for (int w : widths)
            for (int h : heights)
                cases.push_back({w, h, shift, (w + h) % 2 == 1, (w * 3 + h) % 5, false});
    cases.push_back({33, 7, 1, false, 3, true});
    cases.push_back({18, 6, 0, true, 0, true});
    cases.push_back({37, 9, 2, false, 2, false});
    cases.push_back({16, 4, 2, true, 0, true});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Sizes, YUVToRGBAPictures, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<PictureCase>& info) { return Name(info.param); });

TEST(YUVToRGBA, EmptyOrNegativeShiftWritesNothing) {
    const uint8_t y[4] = {200, 200, 200, 200}, u[4] = {9, 9, 9, 9}, v[4] = {9, 9, 9, 9};
    for (const Path& path : kPaths) {
        Bytes out(16, 0x5A);
        path.fn(y, 2, u, 2, v, 2, 0, 2, 1, false, out.data(), 8);
        path.fn(y, 2, u, 2, v, 2, 2, 0, 1, false, out.data(), 8);
        path.fn(y, 2, u, 2, v, 2, 2, 2, -1, false, out.data(), 8);
        EXPECT_EQ(Bytes(16, 0x5A), out) << path.name;
    }
}
} // namespace
