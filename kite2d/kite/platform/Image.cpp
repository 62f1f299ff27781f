/*
 * Holds the parts of Image that do not depend on one file format: ownership of the pixels,
 * unwrapping, format detection and the choice of decoder. initWithImageData strips a gzip or KTZ
 * wrapper and passes the bytes to decodeUnwrapped, which picks a reader by signature.
 * initWithExternalImageData takes a narrower path that skips unwrapping, reaches only the PNG and
 * JPEG readers and hands them size limits. Every load here begins with Reset, so the readers can
 * rely on empty fields and set only what they produce.
 */
#include "kite/platform/Image.h"

#include "kite/base/ZipUtils.h"
#include "kite/platform/ETC1Codec.h"
#include "kite/platform/ImageLog.h"

#include <cstdlib>
#include <cstring>

namespace kite2d {

bool Image::PNG_PREMULTIPLIED_ALPHA_ENABLED = true;

Image::Image()
    : _data(nullptr), _dataLen(0), _width(0), _height(0), _unpack(false), _fileType(Format::UNKNOWN),
      _renderFormat(TexturePixelFormat::NONE), _numberOfMipmaps(0), _hasPremultipliedAlpha(false) {}

Image::~Image() { Reset(); }

void Image::Reset() {
    // _unpack decides how the memory is returned. When it is set, the levels are separate new[]
    // buffers and _data aliases the first, so freeing _data too would be a double free. Otherwise
    // _data is one malloc or calloc buffer and the level addresses point into it, so only _data is
    // freed. This must run before the fields below are cleared, since it reads _unpack and
    // _numberOfMipmaps.
    if (_unpack) {
        // data points at the first level; every level is its own new[] buffer.
        for (int i = 0; i < _numberOfMipmaps; ++i) {
            delete[] _mipmaps[i].address;
        }
    } else {
        free(_data);
    }
    for (auto& level : _mipmaps) {
        level = MipmapInfo();
    }
    _data = nullptr;
    _dataLen = 0;
    _width = 0;
    _height = 0;
    _unpack = false;
    _fileType = Format::UNKNOWN;
    _renderFormat = TexturePixelFormat::NONE;
    _numberOfMipmaps = 0;
    _hasPremultipliedAlpha = false;
}

// Each load starts from an empty Image (the file path kept), so decoding
// again without Reset does not lose the earlier pixels.
bool Image::initWithImageData(const unsigned char* data, ssize_t dataLen) {
    // Frees the current pixels before the input is looked at, so data must not point into this
    // Image's own buffer.
    Reset();
    if (!data || dataLen < 1) {
        return false;
    }
    unsigned char* unpacked = nullptr;
    ssize_t unpackedLen = 0;
    bool wrapped = true;
    if (ZipUtils::isKTZBuffer(data, dataLen)) {
        const int len = ZipUtils::inflateKTZBuffer(data, dataLen, &unpacked);
        // The two unwrappers report failure differently: KTZ by a negative length, gzip by a
        // length of 0. A KTZ result of 0 bytes passes here and is refused by decodeUnwrapped.
        if (len < 0) {
            imagelog::refused("the KTZ wrapper could not be unpacked");
            return false;
        }
        unpackedLen = len;
    } else if (ZipUtils::isGZipBuffer(data, dataLen)) {
        // zlib only reads the input; its interface is not const.
        unpackedLen = ZipUtils::inflateMemory(const_cast<unsigned char*>(data), dataLen, &unpacked);
        if (unpackedLen == 0) {
            free(unpacked);
            imagelog::refused("the gzip wrapper could not be unpacked");
            return false;
        }
    } else {
        wrapped = false;
    }
    const bool ok = wrapped ? decodeUnwrapped(unpacked, unpackedLen) : decodeUnwrapped(data, dataLen);
    // Still null when there was no wrapper, and free accepts null.
    free(unpacked);
    return ok;
}

// Expects a freshly Reset Image. The detected type is stored before decoding, so getFileType can
// name the format even when the load then fails.
bool Image::decodeUnwrapped(const unsigned char* data, ssize_t dataLen) {
    if (!data || dataLen < 1) {
        imagelog::refused("no bytes to decode");
        return false;
    }
    _fileType = detectFormat(data, dataLen);
    switch (_fileType) {
    case Format::JPG: return initWithJpgData(data, dataLen, DecodeLimits());
    case Format::PNG: return initWithPngData(data, dataLen, DecodeLimits());
    case Format::PVR: return initWithPVRData(data, dataLen);
    case Format::ETC: return initWithETCData(data, dataLen);
    case Format::S3TC: return initWithS3TCData(data, dataLen);
    case Format::ATITC: return initWithATITCData(data, dataLen);
    case Format::TIFF: imagelog::refused("TIFF images are not decoded"); return false;
    case Format::WEBP: imagelog::refused("WebP images are not decoded"); return false;
    case Format::UNKNOWN: break;
    }
    imagelog::refused("the format is not recognised");
    return false;
}

bool Image::initWithExternalImageData(const unsigned char* data, ssize_t dataLen) {
    return initWithExternalImageData(data, dataLen, ExternalLimits());
}

bool Image::initWithExternalImageData(const unsigned char* data, ssize_t dataLen, const ExternalLimits& limits) {
    Reset();
    if (!data || dataLen < 1) {
        imagelog::refused("no bytes to decode");
        return false;
    }
    // Checked before any byte is inspected. A file of exactly maxBytes is accepted.
    if (dataLen > limits.maxBytes) {
        imagelog::refused("%zd bytes is over the limit of %zd for an outside image", dataLen, limits.maxBytes);
        return false;
    }
    DecodeLimits decodeLimits;
    decodeLimits.maxWidth = limits.maxWidth;
    decodeLimits.maxHeight = limits.maxHeight;
    _fileType = detectFormat(data, dataLen);
    switch (_fileType) {
    case Format::PNG: return initWithPngData(data, dataLen, decodeLimits);
    case Format::JPG: return initWithJpgData(data, dataLen, decodeLimits);
    // A gzip or KTZ wrapper also ends here, because detection runs on the bytes as given and
    // nothing is unwrapped on this path.
    default: break;
    }
    imagelog::refused("an outside image must be PNG or JPEG");
    return false;
}

bool Image::initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height, int /*bitsPerComponent*/,
                            bool preMulti) {
    Reset();
    if (width <= 0 || height <= 0) {
        imagelog::refused("raw pixels of %d x %d", width, height);
        return false;
    }
    // Widened before multiplying: 30000 x 30000 x 4 is 3,600,000,000, which does not fit a 32-bit
    // int.
    const int64_t need = int64_t(width) * height * 4;
    if (!data || dataLen < need) {
        imagelog::refused("raw pixels of %d x %d need %lld bytes, %zd given", width, height, (long long)need, dataLen);
        return false;
    }
    // malloc and not new[], because Reset returns _data with free while _unpack is false. Only the
    // needed bytes are copied; anything beyond them in the input is ignored. The fields are set
    // after the last check, so a refusal leaves the Image empty.
    auto* copy = static_cast<unsigned char*>(malloc(size_t(need)));
    if (!copy) {
        imagelog::refused("no memory for %lld bytes of raw pixels", (long long)need);
        return false;
    }
    std::memcpy(copy, data, size_t(need));
    _data = copy;
    _dataLen = ssize_t(need);
    _width = width;
    _height = height;
    _renderFormat = TexturePixelFormat::RGBA8888;
    _hasPremultipliedAlpha = preMulti;
    return true;
}

// Scales each colour by (alpha + 1) / 256, a shift in place of a division by 255. Alpha 255 leaves
// a colour unchanged and alpha 0 makes it 0; colour 200 at alpha 128 becomes 200 x 129 >> 8 = 100.
// The flag is not consulted first, so a second call would darken again, from 100 to 50.
void Image::premultipliedAlpha() {
    const int64_t pixels = int64_t(_width) * _height;
    // Also stops at the last whole pixel within _dataLen, so a buffer shorter than width x height
    // x 4 is not overrun.
    for (int64_t i = 0; i < pixels && (i + 1) * 4 <= _dataLen; ++i) {
        unsigned char* p = _data + i * 4;
        const unsigned a = p[3] + 1u;
        p[0] = static_cast<unsigned char>((p[0] * a) >> 8);
        p[1] = static_cast<unsigned char>((p[1] * a) >> 8);
        p[2] = static_cast<unsigned char>((p[2] * a) >> 8);
    }
    _hasPremultipliedAlpha = true;
}

int Image::getBitPerPixel() const { return texturePixelFormatInfoMap().at(_renderFormat).bpp; }

bool Image::hasAlpha() const { return texturePixelFormatInfoMap().at(_renderFormat).alpha; }

bool Image::isCompressed() const { return texturePixelFormatInfoMap().at(_renderFormat).compressed; }

bool Image::initWithTiffData(const unsigned char*, ssize_t) { return false; }

bool Image::initWithWebpData(const unsigned char*, ssize_t) { return false; }

// ---- detection ----

bool Image::isPng(const unsigned char* data, ssize_t dataLen) {
    static const unsigned char kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    // The length test asks for one byte beyond the signature, so a bare 8-byte signature is not a
    // PNG. It comes before memcmp, which would otherwise read past short input; the other tests
    // keep the same order.
    return data && dataLen >= 9 && std::memcmp(data, kSignature, 8) == 0;
}

bool Image::isJpg(const unsigned char* data, ssize_t dataLen) {
    return data && dataLen >= 5 && data[0] == 0xFF && data[1] == 0xD8;
}

bool Image::isTiff(const unsigned char* data, ssize_t dataLen) {
    static const unsigned char kIntel[4] = {0x49, 0x49, 0x2A, 0x00};
    static const unsigned char kMotorola[4] = {0x4D, 0x4D, 0x00, 0x2A};
    return data && dataLen >= 5 && (std::memcmp(data, kIntel, 4) == 0 || std::memcmp(data, kMotorola, 4) == 0);
}

bool Image::isWebp(const unsigned char* data, ssize_t dataLen) {
    return data && dataLen >= 13 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0;
}

bool Image::isPvr(const unsigned char* data, ssize_t dataLen) {
    static const unsigned char kVersion3[4] = {0x50, 0x56, 0x52, 0x03};
    // Version 2 has its tag at byte 44 of a 52-byte header, while version 3 starts with its tag.
    // The minimum of 52 covers both.
    return data && dataLen >= 52 && (std::memcmp(data + 44, "PVR!", 4) == 0 || std::memcmp(data, kVersion3, 4) == 0);
}

bool Image::isEtc(const unsigned char* data, ssize_t dataLen) {
    // etc1PkmIsValid gets only a pointer, so the full header length has to be established first.
    return data && dataLen >= ssize_t(ETC_PKM_HEADER_SIZE) && etc1PkmIsValid(data);
}

bool Image::isS3TC(const unsigned char* data, ssize_t dataLen) {
    return data && dataLen >= 3 && std::memcmp(data, "DDS", 3) == 0;
}

bool Image::isATITC(const unsigned char* data, ssize_t dataLen) {
    // The letters of a KTX identifier start at byte 1, after a non-text byte.
    return data && dataLen >= 4 && std::memcmp(data + 1, "KTX", 3) == 0;
}

// Null or too short input fails each test and comes out as UNKNOWN, so callers need no check of
// their own before detecting.
Image::Format Image::detectFormat(const unsigned char* data, ssize_t dataLen) {
    if (isPng(data, dataLen)) {
        return Format::PNG;
    }
    if (isJpg(data, dataLen)) {
        return Format::JPG;
    }
    if (isTiff(data, dataLen)) {
        return Format::TIFF;
    }
    if (isWebp(data, dataLen)) {
        return Format::WEBP;
    }
    if (isPvr(data, dataLen)) {
        return Format::PVR;
    }
    if (isEtc(data, dataLen)) {
        return Format::ETC;
    }
    if (isS3TC(data, dataLen)) {
        return Format::S3TC;
    }
    if (isATITC(data, dataLen)) {
        return Format::ATITC;
    }
    return Format::UNKNOWN;
}

} // namespace kite2d
