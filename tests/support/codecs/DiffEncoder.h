// Encoder of the difference codec ("DRE" on the server side), written for
// tests and benchmarks: turns pictures into the token stream the "DRD"
// stage decodes. It keeps its own copy of what the decoder's frame and
// reference frames hold, so its streams round-trip exactly.
//
// It reads the same parameter text as the decoder and uses every kind of
// token the text allows: literals, copies at each listed offset, motion
// items with their table updates, set-position jumps over unchanged pixels,
// and the long run lengths of modes 2 and 3.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vltest {

struct DiffEncoderStats {
    size_t literalTokens = 0;
    size_t copyTokens = 0;
    size_t motionTokens = 0;
    size_t motionUpdates = 0;
    size_t setPositionTokens = 0;
    size_t longestRun = 0;
};

class DiffEncoder {
public:
    // format: 1 XRGB (4 bytes a pixel, the fourth 0), 2 RGB, 4 or 5 (16-bit).
    // Null when the text or the format is not understood.
    static std::unique_ptr<DiffEncoder> Create(const std::string& params, int width, int height, int format);

    // Encodes one frame of width * height pixels. reset: the decoder is given
    // CODE_FLAG_RESET with this frame, so its reference frames are zeros.
    std::vector<uint8_t> EncodeFrame(const uint8_t* pixels, bool reset = false);

    // Motion table of the motion item of frame digit (1 to 9), sent at the
    // start of the next frame; up to nine offsets in pixels.
    void SetMotionTable(int digit, const std::vector<int>& offsets);
    // Jump over unchanged pixels with set-position tokens (needs [S]).
    void SetSkipUnchanged(bool skip) { skipUnchanged_ = skip; }

    const DiffEncoderStats& Stats() const { return stats_; }
    int PixelSize() const { return pixelSize_; }

private:
    struct Entry {
        int type = 0; // 1 plain, 2 rows, 4 motion table, 8 motion item, 0x10 set position
        int digit = 0;
        long rows = 0, pixels = 0, offset = 0;
        int K = 0;
        std::vector<int> table;
    };

    DiffEncoder() = default;
    bool Parse(const std::string& text);
    long MaxRun(const Entry& e) const;
    long MatchLength(long pos, int digit, long offset, long maxRun) const;
    void FlushLiterals(std::vector<uint8_t>& out);
    void EmitCopy(std::vector<uint8_t>& out, int index, long run);
    void EmitMotion(std::vector<uint8_t>& out, int index, int slot, long run);
    void EmitSetPosition(std::vector<uint8_t>& out, long pixel);
    void EmitMotionUpdate(std::vector<uint8_t>& out, int digit);
    static void AppendExtension(std::vector<uint8_t>& out, long extra);
    uint32_t Target(long p) const;
    uint32_t Model(long p) const;
    uint32_t Reference(int digit, long p) const;

    int width_ = 0, height_ = 0, format_ = 0, pixelSize_ = 0, literalSize_ = 0;
    int mode_ = 0, shift_ = 0, limit_ = 0, mask_ = 0;
    bool setPositionAllowed_ = false;
    int setPositionEntry_ = -1, motionTableEntry_ = -1;
    int motionEntryOfDigit_[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::vector<Entry> entries_;
    int framesNeeded_ = 1;
    bool skipUnchanged_ = false;
    std::vector<int> pendingUpdates_;

    const uint8_t* target_ = nullptr;
    std::vector<uint8_t> model_; // the decoder's frame buffer
    std::vector<std::vector<uint8_t>> refs_; // newest first
    std::vector<uint8_t> literals_;
    long literalCount_ = 0;
    DiffEncoderStats stats_;
};

} // namespace vltest
