// PVR texture files, versions 2 and 3. Levels the GPU takes point into a
// copy of the payload; PVRTC levels on a GPU without PVRTC and ETC1 levels
// (no GPU path here) are decoded into a buffer each, and the Image is then
// marked unpacked.

#include "kite/platform/Image.h"

#include "kite/platform/ETC1Codec.h"
#include "kite/platform/ImageBytes.h"
#include "kite/platform/ImageLog.h"
#include "kite/platform/PVRTCDecoder.h"
#include "kite/platform/TextureSupport.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kite2d {

using imagebytes::Reader;

namespace {

// Read by the loaders on the kite thread and the texture loader's thread.
std::atomic<bool> s_pvrHavePremultipliedAlpha{false};

// Both versions have a header of this length; in version 3 the metadata follows it.
constexpr uint64_t kPvrHeaderSize = 52;
constexpr uint32_t kPvr3Version = 0x03525650;
constexpr uint32_t kPvr3Premultiplied = 2;

using F = TexturePixelFormat;

// One row of the version 2 table, compared with the low byte of the header's flags. A type without
// a row leaves the format at NONE, and the file is refused.
struct V2Type {
    uint32_t type;
    F format;
};

// The published PVR version 2 pixel type numbers.
const V2Type kV2Types[] = {
    {0x10, F::RGBA4444}, {0x11, F::RGB5A1},  {0x12, F::RGBA8888}, {0x13, F::RGB565},   {0x15, F::RGB888}, {0x16, F::I8},
    {0x17, F::AI88},     {0x18, F::PVRTC2A}, {0x19, F::PVRTC4A},  {0x1A, F::BGRA8888}, {0x1B, F::A8},
};

// One row of the version 3 table, compared with the full 64-bit pixel format of the header.
struct V3Format {
    uint64_t value;
    F format;
};

// The published PVR version 3 formats: small numbers are compressed
// formats; otherwise channel letters in the low word, their bits above.
const V3Format kV3Formats[] = {
    {0, F::PVRTC2},
    {1, F::PVRTC2A},
    {2, F::PVRTC4},
    {3, F::PVRTC4A},
    {6, F::ETC},
    {0x0808080861726762ULL, F::BGRA8888},
    {0x0808080861626772ULL, F::RGBA8888},
    {0x0404040461626772ULL, F::RGBA4444},
    {0x0105050561626772ULL, F::RGB5A1},
    {0x0005060500626772ULL, F::RGB565},
    {0x0008080800626772ULL, F::RGB888},
    {0x0000000800000061ULL, F::A8},
    {0x000000080000006CULL, F::I8},
    {0x000008080000616CULL, F::AI88},
};
// These have no row in the table, so they are refused either way. They are named only to give a
// GPU with S3TC a message of its own.
constexpr uint64_t kV3Dxt1 = 7, kV3Dxt3 = 9, kV3Dxt5 = 11;

bool isPvrtc(F f) { return f == F::PVRTC2 || f == F::PVRTC2A || f == F::PVRTC4 || f == F::PVRTC4A; }
bool isPvrtc2bpp(F f) { return f == F::PVRTC2 || f == F::PVRTC2A; }

// The format the texture will be made in: PVRTC and ETC only where the GPU takes them.
F deviceFormat(F f, const TextureSupport& support) {
    // All four variants become RGBA8888, even those without alpha, because the software decoder
    // writes 4 bytes a pixel.
    if (isPvrtc(f)) {
        return support.pvrtc ? f : F::RGBA8888;
    }
    if (f == F::ETC) {
        return support.etc ? f : F::RGB888;
    }
    return f;
}

// Used only in log lines; the default makes the message read "PVR in this format".
const char* formatName(F f) {
    switch (f) {
    case F::PVRTC2: return "PVRTC2";
    case F::PVRTC2A: return "PVRTC2A";
    case F::PVRTC4: return "PVRTC4";
    case F::PVRTC4A: return "PVRTC4A";
    case F::ETC: return "ETC";
    default: return "this";
    }
}

// Bytes a level of w x h occupies in the file. PVRTC has a minimum of 2 x 2
// blocks; ETC1 rounds up to whole 4 x 4 blocks; other formats are packed
// pixels (so a 1 x 1 RGBA level is 4 bytes, not a 2 x 2 block's 16).
uint64_t levelBytes(F fileFormat, uint32_t w, uint32_t h, int bitsPerPixel) {
    if (isPvrtc(fileFormat)) {
        return pvrtcCompressedSize(w, h, isPvrtc2bpp(fileFormat));
    }
    if (fileFormat == F::ETC) {
        return etc1GetEncodedDataSize(w, h);
    }
    // A 3 x 3 level of a 16-bit format takes 3 * 3 * 16 / 8 = 18 bytes.
    return uint64_t(w) * h * uint64_t(bitsPerPixel) / 8;
}

} // namespace

// Applies to version 2 files loaded after the call. Version 3 files carry the flag in their
// header, and images already loaded keep what they have.
void Image::setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
    s_pvrHavePremultipliedAlpha = haveAlphaPremultiplied;
}

// Tries version 2 first and version 3 if that fails. A version 2 file refused for its contents is
// offered to version 3 as well, so the first log line is the one that gives its reason.
bool Image::initWithPVRData(const unsigned char* data, ssize_t dataLen) {
    if (initWithPVRv2Data(data, dataLen)) {
        return true;
    }
    // The version 2 attempt may have set the size, format or alpha flag before failing, so the
    // Image is reset in between. The file type is saved and put back around each Reset.
    const Format fileType = _fileType;
    Reset();
    _fileType = fileType;
    if (initWithPVRv3Data(data, dataLen)) {
        return true;
    }
    Reset();
    _fileType = fileType;
    return false;
}

bool Image::initWithPVRv2Data(const unsigned char* data, ssize_t dataLen) {
    const Reader file(data, dataLen);
    uint32_t height = 0, width = 0, flags = 0, dataLength = 0;
    if (!file.has(0, kPvrHeaderSize) || !file.equals(44, "PVR!", 4) || !file.le32(4, &height) ||
        !file.le32(8, &width) || !file.le32(16, &flags) || !file.le32(20, &dataLength)) {
        return false; // not version 2: the caller tries version 3
    }
    _hasPremultipliedAlpha = s_pvrHavePremultipliedAlpha;
    const TextureSupport support = currentTextureSupport();
    if (!imagebytes::isUsableSide(width) || !imagebytes::isUsableSide(height)) {
        imagelog::refused("PVR of %u x %u", width, height);
        return false;
    }
    // On such a GPU a side of 128 passes and a side of 100 is refused.
    if (!support.npot && (!imagebytes::isPowerOfTwo(width) || !imagebytes::isPowerOfTwo(height))) {
        imagelog::refused("PVR of %u x %u: the GPU takes only powers of two", width, height);
        return false;
    }
    // The low byte holds the pixel type: flags of 0x8019 give 0x19, which is PVRTC4A.
    const uint32_t type = flags & 0xFF;
    F fileFormat = F::NONE;
    for (const auto& t : kV2Types) {
        if (t.type == type) {
            fileFormat = t.format;
        }
    }
    if (fileFormat == F::NONE) {
        imagelog::refused("PVR pixel type %u is not read", type);
        return false;
    }
    if (fileFormat == F::BGRA8888 && !support.bgra8888) {
        imagelog::refused("PVR in BGRA8888: the GPU does not take it");
        return false;
    }
    // Cannot wrap, as the header was found complete above. A file of 1000 bytes has a payload of
    // 948, so a data length of 949 is refused.
    const uint64_t payloadLen = file.size() - kPvrHeaderSize;
    if (dataLength > payloadLen) {
        imagelog::refused("PVR data length %u is over the %llu bytes in the file", dataLength,
                          (unsigned long long)payloadLen);
        return false;
    }
    const F device = deviceFormat(fileFormat, support);
    // readPvrLevels looks this format up with at(), which throws for a missing key, so it has to
    // be in the map by then.
    if (!texturePixelFormatInfoMap().count(device)) {
        imagelog::refused("PVR in %s format: no texture can be made in it", formatName(device));
        return false;
    }
    // Set before the call below, which takes the size of level 0 from these members.
    _width = int(width);
    _height = int(height);
    _renderFormat = device;
    // The data length ends the walk here, since no level count is passed on. The last argument is
    // false because the version 2 table has no ETC row.
    return readPvrLevels(data + kPvrHeaderSize, payloadLen, dataLength, MIPMAP_MAX, fileFormat, device,
                         isPvrtc(fileFormat) && !support.pvrtc, isPvrtc2bpp(fileFormat), false);
}

bool Image::initWithPVRv3Data(const unsigned char* data, ssize_t dataLen) {
    const Reader file(data, dataLen);
    uint32_t version = 0, flags = 0, height = 0, width = 0, mipmapCount = 0, metadataSize = 0;
    uint64_t pixelFormat = 0;
    if (!file.le32(0, &version) || version != kPvr3Version || !file.has(0, kPvrHeaderSize)) {
        imagelog::refused("not a PVR version 2 or 3 header");
        return false;
    }
    // The results need no check: the last field ends at byte 52, and the full header is known to
    // be there.
    file.le32(4, &flags);
    file.le64(8, &pixelFormat);
    file.le32(24, &height);
    file.le32(28, &width);
    file.le32(44, &mipmapCount);
    file.le32(48, &metadataSize);

    const TextureSupport support = currentTextureSupport();
    const bool dxt = pixelFormat == kV3Dxt1 || pixelFormat == kV3Dxt3 || pixelFormat == kV3Dxt5;
    F fileFormat = F::NONE;
    for (const auto& f : kV3Formats) {
        if (f.value == pixelFormat) {
            fileFormat = f.format;
        }
    }
    if (dxt && support.s3tc) {
        imagelog::refused("PVR in DXT format %llu is not read", (unsigned long long)pixelFormat);
        return false;
    }
    if (fileFormat == F::NONE || (fileFormat == F::BGRA8888 && !support.bgra8888)) {
        imagelog::refused("PVR pixel format 0x%llx is not read", (unsigned long long)pixelFormat);
        return false;
    }
    const F device = deviceFormat(fileFormat, support);
    if (!texturePixelFormatInfoMap().count(device)) {
        imagelog::refused("PVR in %s format: no texture can be made in it", formatName(device));
        return false;
    }
    if (!imagebytes::isUsableSide(width) || !imagebytes::isUsableSide(height)) {
        imagelog::refused("PVR of %u x %u", width, height);
        return false;
    }
    if (mipmapCount == 0) {
        imagelog::refused("PVR with no levels");
        return false;
    }
    if (!file.has(kPvrHeaderSize, metadataSize)) {
        imagelog::refused("PVR metadata of %u bytes is over the file's end", metadataSize);
        return false;
    }
    // The metadata was found to fit, so the payload length cannot wrap. Metadata of 15 bytes puts
    // level 0 at offset 67.
    const uint64_t payloadOffset = kPvrHeaderSize + metadataSize;
    const uint64_t payloadLen = file.size() - payloadOffset;
    _width = int(width);
    _height = int(height);
    _renderFormat = device;
    _hasPremultipliedAlpha = (flags & kPvr3Premultiplied) != 0;
    // Compared while still unsigned, so a huge count becomes MIPMAP_MAX and not a negative int.
    const int levels = mipmapCount < uint32_t(MIPMAP_MAX) ? int(mipmapCount) : MIPMAP_MAX;
    return readPvrLevels(data + payloadOffset, payloadLen, payloadLen, levels, fileFormat, device,
                         isPvrtc(fileFormat) && !support.pvrtc, isPvrtc2bpp(fileFormat),
                         fileFormat == F::ETC && !support.etc);
}

// Version 2 walks while bytes of the data length remain (walkLen), version 3
// the header's level count; both stop at the 16 level slots. A level whose
// bytes are not all there fails the load.
bool Image::readPvrLevels(const unsigned char* payload, uint64_t payloadLen, uint64_t walkLen, int levelLimit,
                          TexturePixelFormat fileFormat, TexturePixelFormat deviceFormat, bool pvrtcSoftware,
                          bool pvrtc2bpp, bool etcSoftware) {
    // Decides who owns the level memory. With software decoding each level has its own new[]
    // buffer; otherwise all levels point into one malloc copy of the payload.
    const bool software = pvrtcSoftware || etcSoftware;
    if (pvrtcSoftware &&
        (!imagebytes::isPowerOfTwo(uint32_t(_width)) || !imagebytes::isPowerOfTwo(uint32_t(_height)))) {
        imagelog::refused("PVRTC of %d x %d: the format needs powers of two", _width, _height);
        return false;
    }
    unsigned char* copy = nullptr;
    if (!software) {
        // An empty payload still asks for 1 byte, so a null result can only mean that memory ran
        // out.
        copy = static_cast<unsigned char*>(malloc(payloadLen ? size_t(payloadLen) : 1));
        if (!copy) {
            imagelog::refused("no memory for %llu bytes of PVR data", (unsigned long long)payloadLen);
            return false;
        }
        std::memcpy(copy, payload, size_t(payloadLen));
    }
    // levelBytes uses this only for packed pixels, where the file's format and the device's are
    // the same.
    const int bitsPerPixel = texturePixelFormatInfoMap().at(deviceFormat).bpp;
    // Levels are gathered here first, so the Image's own mipmaps stay untouched until all of them
    // have been read.
    MipmapInfo levels[MIPMAP_MAX];
    int count = 0;
    // Releases what was made so far. Levels that point into the copy must not be deleted one by
    // one; free(copy) covers them, and does nothing when copy is null.
    auto fail = [&]() {
        if (software) {
            for (int i = 0; i < count; ++i) {
                delete[] levels[i].address;
            }
        }
        free(copy);
        return false;
    };

    uint64_t offset = 0;
    uint32_t w = uint32_t(_width), h = uint32_t(_height);
    // For an 8 x 8 RGBA8888 version 2 file with a data length of 336, the levels take 256, 64 and
    // 16 bytes; the offset then equals walkLen and the loop ends with a count of 3.
    while (count < levelLimit && offset < walkLen) {
        const uint64_t bytes = levelBytes(fileFormat, w, h, bitsPerPixel);
        // The loop condition keeps offset below walkLen, so the subtraction cannot wrap.
        if (bytes > walkLen - offset) {
            imagelog::refused("PVR level %d needs %llu bytes, %llu are left", count, (unsigned long long)bytes,
                              (unsigned long long)(walkLen - offset));
            return fail();
        }
        if (software) {
            // Size after decoding, 4 bytes a pixel for PVRTC and 3 for ETC1. It must fit the int
            // that a level's length is stored in.
            const uint64_t outBytes = uint64_t(w) * h * (pvrtcSoftware ? 4 : 3);
            if (outBytes > uint64_t(INT32_MAX)) {
                imagelog::refused("PVR level of %u x %u is too large to decode", w, h);
                return fail();
            }
            auto* out = new (std::nothrow) unsigned char[size_t(outBytes)];
            if (!out) {
                imagelog::refused("no memory to decode a PVR level of %u x %u", w, h);
                return fail();
            }
            // Recorded and counted before decoding, so that fail() also deletes this buffer if the
            // decoder reports an error.
            levels[count] = {out, int(outBytes)};
            ++count;
            if (pvrtcSoftware) {
                pvrtcDecodeImage(payload + offset, int(w), int(h), out, pvrtc2bpp ? 1 : 0);
            } else if (etc1DecodeImage(payload + offset, out, w, h, 3, w * 3) != 0) {
                imagelog::refused("PVR ETC1 level %d could not be decoded", count - 1);
                return fail();
            }
        } else {
            if (bytes > uint64_t(INT32_MAX)) {
                imagelog::refused("PVR level of %llu bytes is too large", (unsigned long long)bytes);
                return fail();
            }
            levels[count] = {copy + offset, int(bytes)};
            ++count;
        }
        // The next level starts right behind this one, with both sides halved.
        offset += bytes;
        w = imagebytes::halved(w);
        h = imagebytes::halved(h);
    }
    // Happens when walkLen is 0: a version 2 data length of 0, or a version 3 file that ends after
    // its metadata.
    if (count == 0) {
        imagelog::refused("PVR without level data");
        return fail();
    }
    for (int i = 0; i < count; ++i) {
        _mipmaps[i] = levels[i];
    }
    _numberOfMipmaps = count;
    // In the software case _data is the same buffer as level 0, not one more allocation, and
    // _dataLen covers that level alone. Otherwise _data holds the whole payload with the levels
    // inside it. Code that frees an Image has to tell the two apart by _unpack.
    if (software) {
        _unpack = true;
        _data = levels[0].address;
        _dataLen = levels[0].len;
    } else {
        _data = copy;
        _dataLen = ssize_t(payloadLen);
    }
    return true;
}

} // namespace kite2d
