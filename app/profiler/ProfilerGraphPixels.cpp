#include "app/profiler/ProfilerGraphPixels.h"

#include <algorithm>
#include <cstring>

namespace vortelune::profiler {

const uint32_t kLegacyColours[kLegacyValues] = {
    0xc0ff00ff, 0xc0c0c000, 0xc0ff0000, 0xc000ff00, 0xc0ff00ff, 0xc000c000, 0xc000ff00, 0xc00000ff,
    0xc0ffffff, 0xc00000c0, 0xc0ffff00, 0xc0c00000, 0xc000ffff, 0xc0c0c000, 0xc000ffff,
};

bool RampsRedToGreen(int kind) { return kind >= 3 && kind <= 7; }

float GraphFill(uint32_t value, float low, float high) {
    float above = static_cast<float>(value) - low;
    if (above < 0)
        above = 0;
    const float span = high - low;
    float fill = span > 0 ? above / span : 1.0f;
    return std::min(fill, 1.0f);
}

float DrawGraphColumn(uint32_t* pixels, int x, uint32_t value, float low, float high, int kind) {
    const float fill = GraphFill(value, low, high);
    const int filled = static_cast<int>(kGraphHeight * fill);
    const bool redToGreen = RampsRedToGreen(kind);
    for (int i = 0; i < kGraphHeight; ++i) {
        // i counts from the bottom; the buffer's row 0 is the top.
        uint32_t& pixel = pixels[static_cast<size_t>(kGraphHeight - 1 - i) * kGraphWidth + x];
        if (i == 0 || i == kGraphHeight - 1) {
            pixel = kFrameColour;
        } else if (i < filled) {
            const uint32_t e = static_cast<uint32_t>(static_cast<float>(i) / kGraphHeight * 255);
            const uint32_t red = redToGreen ? 255 - e : e;
            const uint32_t green = redToGreen ? e : 255 - e;
            pixel = 0xc0000000u | (green << 8) | red;
        } else {
            pixel = kEmptyColour;
        }
    }
    return fill;
}

void ShiftLeftOnePixel(uint32_t* pixels, int width, int height) {
    // One move of the whole buffer: row r's first pixel lands at the end of
    // row r - 1, which the next column drawn overwrites.
    const size_t total = static_cast<size_t>(width) * height;
    if (total > 1)
        std::memmove(pixels, pixels + 1, (total - 1) * sizeof(uint32_t));
}

namespace {

constexpr int kLegacyMiddle = 63;
constexpr uint32_t kLegacyLeadColour = 0xc000ff00;
constexpr uint32_t kGridMark = 0x4000ff00;

uint32_t& LegacyPixel(uint32_t* pixels, int row) {
    return pixels[static_cast<size_t>(row) * kLegacyWidth + (kLegacyWidth - 1)];
}

// Paints up to `room` pixels from the middle row on, stepping by `step`
// rows, `count` pixels of each colour in turn; the remainder background.
// Every run is cut at the room left, so a long step cannot run past the
// 64 pixels of its half.
void PaintHalf(uint32_t* pixels, int step, const uint32_t* counts, const uint32_t* colours, size_t runs) {
    constexpr int room = 64;
    int done = 0;
    for (size_t r = 0; r < runs && done < room; ++r) {
        const int take = static_cast<int>(std::min<uint32_t>(counts[r], static_cast<uint32_t>(room - done)));
        for (int k = 0; k < take; ++k)
            LegacyPixel(pixels, kLegacyMiddle + step * (done + k)) = colours[r];
        done += take;
    }
    for (; done < room; ++done)
        LegacyPixel(pixels, kLegacyMiddle + step * done) = kLegacyBackground;
}

} // namespace

void DrawLegacyColumn(uint32_t* pixels, const uint32_t* q) {
    // Downwards: the fourth input step first, then the third, second, first.
    const uint32_t downCounts[4] = {q[3], q[2], q[1], q[0]};
    const uint32_t downColours[4] = {kLegacyLeadColour, kLegacyColours[2], kLegacyColours[1], kLegacyColours[0]};
    PaintHalf(pixels, +1, downCounts, downColours, 4);
    // Upwards: the frame steps in order; this half owns row 63.
    PaintHalf(pixels, -1, q + 4, kLegacyColours + 4, kLegacyValues - 4);
    for (int row : {127, 111, 95, 79, 63, 47, 31, 15})
        LegacyPixel(pixels, row) ^= kGridMark;
}

} // namespace vortelune::profiler
