/*
 * Converts video and audio format records to and from comma-separated decimal text. Parsing splits
 * the text into 64-bit numbers, fills in the fields a short form leaves out, stores the result and
 * then validates the original numbers rather than the narrowed fields. Writing picks the shortest
 * form that parsing expands back to the same record. Text with a wrong count of numbers leaves the
 * record untouched, but values out of range are already stored when false is returned, so callers
 * must check the result.
 */
#include "coder/DataBufferInfo.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "coder/BoundedPrint.h"

namespace {
// Longest format text kept; the rest of a longer text is ignored.
constexpr size_t kMaxFormatText = 255;
// Anything beyond the longest accepted form (8) is refused, so stop there.
constexpr int kMaxFormatNumbers = 9;

// Splits at commas (leading and repeated commas are skipped) and reads each
// piece as a decimal integer. Returns the count of pieces, capped at
// kMaxFormatNumbers; a piece out of the range of long long reads as a value
// that no validation accepts.
int SplitNumbers(const char* text, long long* numbers) {
    if (text == nullptr)
        return 0;
    // strchr and strtoll need a terminated string and the commas are overwritten below, so the
    // work is done on a bounded local copy.
    char copy[kMaxFormatText + 1];
    size_t length = strnlen(text, kMaxFormatText);
    memcpy(copy, text, length);
    copy[length] = '\0';

    int count = 0;
    char* cursor = copy;
    while (*cursor != '\0' && count < kMaxFormatNumbers) {
        while (*cursor == ',')
            ++cursor;
        if (*cursor == '\0')
            break;
        char* end = strchr(cursor, ',');
        if (end != nullptr)
            *end = '\0';
        // strtoll sets errno only on failure, so an old ERANGE would otherwise condemn a good
        // number. Text after the digits is ignored and a piece without digits reads as 0: "12x"
        // gives 12.
        errno = 0;
        long long value = strtoll(cursor, nullptr, 10);
        if (errno == ERANGE)
            value = LLONG_MIN;
        numbers[count++] = value;
        if (end == nullptr)
            break;
        cursor = end + 1;
    }
    return count;
}

bool InRange(long long value, long long low, long long high) { return value >= low && value <= high; }

// Keeps a value that does not fit a 32-bit field from aliasing a valid one.
int32_t ToInt32(long long value) {
    // A plain cast could turn 4294967297 into 1, which looks like a valid value.
    if (value < INT32_MIN || value > INT32_MAX)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

uint32_t ToUint32(long long value) {
    // Negative or too large: 0 fails every audio check that matters.
    if (value < 0 || value > static_cast<long long>(UINT32_MAX))
        return 0;
    return static_cast<uint32_t>(value);
}
} // namespace

int CVideoBufferInfo::GetPixelSize(int format) {
    switch (format) {
    case VIDEO_FORMAT_XRGB:
    case VIDEO_FORMAT_RGBA: return 4;
    case VIDEO_FORMAT_RGB: return 3;
    case VIDEO_FORMAT_RGB16:
    case VIDEO_FORMAT_RGB15: return 2;
    // Coded data has no fixed pixel size; callers treat 0 as "cannot be measured in pixels".
    case VIDEO_FORMAT_CODED:
    default: return 0;
    }
}

std::string CVideoBufferInfo::ConvertToString() const {
    char text[256];
    // Whole 640 x 480 frames with both formats 1 become "640,480,1", and with data format 3
    // "640,480,1,3". A 320 x 240 part at offset 8,0 needs all eight: "320,240,1,1,8,0,640,480".
    bool wholeFrame = xOffset == 0 && yOffset == 0 && width == fullWidth && height == fullHeight;
    if (wholeFrame && decodedFormat == dataFormat)
        osa_snprintf_s(text, sizeof(text), sizeof(text) - 1, "%d,%d,%d", width, height, decodedFormat);
    else if (wholeFrame)
        osa_snprintf_s(text, sizeof(text), sizeof(text) - 1, "%d,%d,%d,%d", width, height, decodedFormat, dataFormat);
    else
        osa_snprintf_s(text, sizeof(text), sizeof(text) - 1, "%d,%d,%d,%d,%d,%d,%d,%d", width, height, decodedFormat,
                       dataFormat, xOffset, yOffset, fullWidth, fullHeight);
    return text;
}

bool CVideoBufferInfo::ConvertFromString(const char* text) {
    long long n[kMaxFormatNumbers] = {};
    int count = SplitNumbers(text, n);
    switch (count) {
    case 3:
        // Three numbers mean that the data format equals the decoded one and the picture fills the
        // frame: "640,480,1" expands to 640,480,1,1,0,0,640,480.
        n[3] = n[2];
        n[4] = 0;
        n[5] = 0;
        n[6] = n[0];
        n[7] = n[1];
        break;
    case 4:
        n[4] = 0;
        n[5] = 0;
        n[6] = n[0];
        n[7] = n[1];
        break;
    case 8: break;
    default: return false;
    }
    width = ToInt32(n[0]);
    height = ToInt32(n[1]);
    decodedFormat = ToInt32(n[2]);
    dataFormat = ToInt32(n[3]);
    xOffset = ToInt32(n[4]);
    yOffset = ToInt32(n[5]);
    fullWidth = ToInt32(n[6]);
    fullHeight = ToInt32(n[7]);

    return InRange(n[0], 1, 4096) && InRange(n[1], 1, 4096) && InRange(n[6], 1, 4096) && InRange(n[7], 1, 4096) &&
           InRange(n[2], 1, 6) && InRange(n[3], 1, 6) && InRange(n[4], -4096, 4096) && InRange(n[5], -4096, 4096);
}

int CAudioBufferInfo::GetElemSize() const {
    // Only PCM has a fixed size per sample frame; 16-bit stereo gives 2 * 16 / 8 = 4 bytes. The
    // product is widened to 64 bits so that it cannot overflow.
    if (dataEncoding != AUDIO_ENCODING_PCM)
        return 0;
    return static_cast<int>((static_cast<uint64_t>(channels) * bitsPerSample) / 8);
}

std::string CAudioBufferInfo::ConvertToString() const {
    char text[256];
    // The data encoding is written only when it differs, matching the four-number form that
    // ConvertFromString completes.
    if (dataEncoding == decodedEncoding)
        osa_snprintf_s(text, sizeof(text), sizeof(text) - 1, "%u,%u,%u,%u", channels, bitsPerSample, samplesPerSecond,
                       decodedEncoding);
    else
        osa_snprintf_s(text, sizeof(text), sizeof(text) - 1, "%u,%u,%u,%u,%u", channels, bitsPerSample,
                       samplesPerSecond, decodedEncoding, dataEncoding);
    return text;
}

void CAudioBufferInfo::Clear() {
    channels = 0;
    bitsPerSample = 0;
    samplesPerSecond = 0;
    decodedEncoding = 0;
    dataEncoding = 0;
}

bool CAudioBufferInfo::ConvertFromString(const char* text) {
    long long n[kMaxFormatNumbers] = {};
    int count = SplitNumbers(text, n);
    if (count == 4)
        n[4] = n[3];
    else if (count != 5)
        return false;
    channels = ToUint32(n[0]);
    bitsPerSample = ToUint32(n[1]);
    samplesPerSecond = ToUint32(n[2]);
    decodedEncoding = ToUint32(n[3]);
    dataEncoding = ToUint32(n[4]);

    // Accepts mono or stereo, 8 or 16 bits, encodings 1 to 3 and a non-zero rate that fits 32
    // bits.
    return InRange(n[3], 1, 3) && InRange(n[4], 1, 3) && (n[0] == 1 || n[0] == 2) && (n[1] == 8 || n[1] == 16) &&
           n[2] != 0 && InRange(n[2], 1, UINT32_MAX);
}
