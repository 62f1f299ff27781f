// Parameter language of the difference decoder ("DRD") and the small token
// helpers shared by its decoder and the encoder on the server side.
//
// A parameter text such as 41[S](0:-1,1:0,0:-h) reads: method 4, length mode
// 1, option [S] (set-position tokens), then the offset list, one entry per
// item "digit:term" where the digit names the frame (0 the frame being built,
// d >= 1 the d-th previous frame).
#pragma once

#include <cstdint>
#include <string>

// Entry types of the offset list.
enum : int32_t {
    OFFSET_TYPE_NONE = 0, // unused slot: a copy at offset 0 in the frame itself
    OFFSET_TYPE_PLAIN = 1, // d:n
    OFFSET_TYPE_ROWS = 2, // d:ahb, a rows plus b pixels
    OFFSET_TYPE_MOTION_TABLE = 4, // token that refills a motion item's table
    OFFSET_TYPE_MOTION_ITEM = 8, // d:mK, offsets taken from a table sent in the stream
    OFFSET_TYPE_SET_POSITION = 0x10,
};

constexpr int kDiffMaxEntries = 64;
constexpr int kDiffMotionSlots = 9;
constexpr int kDiffMaxReferenceFrames = 9;

struct tQVoffsetInfo {
    int32_t frameDigit = 0; // 0 the frame being decoded, d >= 1 reference frame d
    int32_t reserved = 0;
    int64_t rows = 0; // type 2: rows in the offset
    int64_t pixels = 0; // type 2: pixels added to the rows
    int64_t offset = 0; // pixels, used for copying (types 1 and 2)
    uint16_t index = 0; // the entry's own position in the list
    int32_t type = OFFSET_TYPE_NONE;
    int32_t K = 0; // type 8: the number after "m"
    int32_t tableCount = 0; // type 8: offsets held in motionTable
    int32_t motionTable[kDiffMotionSlots] = {};
    uint64_t runs = 0; // copy runs decoded with this entry
    uint64_t length = 0; // pixels copied with this entry
};

class CDiffRLEparameters {
public:
    CDiffRLEparameters();
    virtual ~CDiffRLEparameters() = default;

    // Accepts any text; the motion estimation settings only matter to an encoder.
    virtual bool readMotionEstimationParameters(const char* text);

    // Parses the whole parameter text; *cursor is moved to its end.
    bool ReadParameters(const char** cursor);

    // Run length extension of length mode 3. value < 0: read one byte first;
    // value == limit - 1: continue from it. Returns the length, or -1 when the
    // bytes run out (cursor and remaining then hold whatever was read).
    long ReadVarLength(short value, const uint8_t** cursor, long* remaining) const;

    // Appends a copy of *info with its index stored in it; false when full.
    bool AddOffset(tQVoffsetInfo* info);

    // Resolves type-2 entries against the row length of the frame.
    void ResolveOffsets(long fullWidth);

    std::string m_text;
    int32_t m_method = 0;
    int32_t m_framesNeeded = 1;
    int32_t m_maxMotionDigit = 0;
    int32_t m_motionTableEntry = -1;
    int32_t m_maxMotionK = 0;
    int32_t m_setPosEntry = -1;
    bool m_setPosition = false;
    int32_t m_compressOption = 0; // [C...]: read, never used by the decoder
    int32_t m_unused[3] = {0, 8, 8};
    int32_t m_lengthMode = 0;
    uint16_t m_indexMask = 1;
    uint16_t m_entryCount = 0;
    tQVoffsetInfo m_entries[kDiffMaxEntries];
    uint16_t m_lengthLimit = 0;
    uint16_t m_lengthShift = 0;
    int32_t m_motionEntryByDigit[10];

private:
    bool ReadOffsetParams(const char* text);
    bool ReadOffsetItem(const std::string& item);
};

// Set-position token payload: value 1 reads a 24-bit position (low byte
// first), 0 means position 0, anything else leaves *position alone.
// Returns 0 when the 3 bytes are not all there, else 1.
int GetSetPosOffset(int value, const uint8_t** cursor, long* remaining, long* position);

// Writes a set-position token. Returns 0 without room, 2 for a position that
// does not fit 23 bits, else 1.
int WriteSetPosOffset(uint8_t** cursor, long* remaining, long ignored, long position, int entry, int shift);
