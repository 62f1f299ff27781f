// Format records of the data buffers and their fixed text forms. The text
// forms are how a method string declares the input of a coder, so they come
// from the server and are validated here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Video format codes; the element size is bytes per pixel.
enum eVideoFormat {
    VIDEO_FORMAT_INVALID = 0,
    VIDEO_FORMAT_XRGB = 1, // 32-bit LE word: blue, green, red, unused (0)
    VIDEO_FORMAT_RGB = 2, // blue, green, red bytes
    VIDEO_FORMAT_CODED = 3, // coded packet data of variable size, no pixels
    VIDEO_FORMAT_RGB16 = 4, // 16-bit colour word
    VIDEO_FORMAT_RGB15 = 5, // 15-bit colour in a 16-bit word, top bit ignored
    VIDEO_FORMAT_RGBA = 6, // red, green, blue, alpha (255)
};

// Audio encoding codes. 2 is accepted by the text form only.
enum eAudioEncoding {
    AUDIO_ENCODING_INVALID = 0,
    AUDIO_ENCODING_PCM = 1,
    AUDIO_ENCODING_RESERVED = 2,
    AUDIO_ENCODING_CODED = 3,
};

enum eDataKind {
    DATA_KIND_VIDEO = 0,
    DATA_KIND_AUDIO = 1,
};

class CDataBufferInfo {
public:
    virtual ~CDataBufferInfo() = default;
    // DATA_KIND_VIDEO or DATA_KIND_AUDIO.
    virtual int GetInfoKind() const = 0;
    // Bytes per element of the data as it is now (0 for coded data).
    virtual int GetElemSize() const = 0;
    // A new record of the same class and contents, owned by the caller.
    virtual CDataBufferInfo* Duplicate() const = 0;
    virtual std::string ConvertToString() const = 0;
};

class CVideoBufferInfo : public CDataBufferInfo {
public:
    CVideoBufferInfo() = default;

    int GetInfoKind() const override { return DATA_KIND_VIDEO; }
    int GetElemSize() const override { return GetPixelSize(dataFormat); }
    CVideoBufferInfo* Duplicate() const override { return new CVideoBufferInfo(*this); }
    // "w,h,fmt" for a whole frame in one format, "w,h,decoded,data" for a
    // whole frame, else "w,h,decoded,data,x,y,fullw,fullh".
    std::string ConvertToString() const override;

    // Parses 3, 4 or 8 comma-separated numbers (the long form's order) and
    // validates them: sizes 1..4096, formats 1..6, offsets -4096..4096.
    // On false the fields may already be overwritten.
    virtual bool ConvertFromString(const char* text);

    // Element size of any video format code, 0 for an invalid one.
    static int GetPixelSize(int format);

    int32_t width = 0;
    int32_t height = 0;
    int32_t xOffset = 0;
    int32_t yOffset = 0;
    int32_t fullWidth = 0; // row length used for all memory arithmetic
    int32_t fullHeight = 0;
    int32_t decodedFormat = 0;
    int32_t dataFormat = 0; // VIDEO_FORMAT_CODED while still coded
    uint8_t frameType = 0; // frame-type bit of the stream, or single colour
    int32_t frameNumber = 0; // set by the engine, printed by decoders
};

class CAudioBufferInfo : public CDataBufferInfo {
public:
    CAudioBufferInfo() = default;

    int GetInfoKind() const override { return DATA_KIND_AUDIO; }
    // (channels * bits) / 8 for PCM data, 0 otherwise.
    int GetElemSize() const override;
    CAudioBufferInfo* Duplicate() const override { return new CAudioBufferInfo(*this); }
    // "ch,bits,rate,decoded" when both encodings agree, else adds ",data".
    std::string ConvertToString() const override;

    virtual void Clear();
    // Parses 4 or 5 numbers: channels 1|2, bits 8|16, rate not 0,
    // encodings 1..3. On false the fields may already be overwritten.
    virtual bool ConvertFromString(const char* text);

    uint32_t channels = 0;
    uint32_t bitsPerSample = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t decodedEncoding = 0;
    uint32_t dataEncoding = 0;
};
