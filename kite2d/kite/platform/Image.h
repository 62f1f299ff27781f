#pragma once
// kite2d::Image: the bytes of an image file turned into pixel data a texture
// can be made from, and pixel data written back as PNG or JPEG.
//
// Reads PNG (libpng) and JPEG (libjpeg), and the GPU texture containers PVR
// (versions 2 and 3), PKM (ETC1), DDS (S3TC) and KTX (ATC). Input may be
// wrapped in gzip or KTZ. TIFF and WebP are recognised and refused. Texture
// containers whose format the GPU does not take (TextureSupport.h) are
// decoded in software into 8-bit pixels.
//
// Pixels after a load, by source:
//   PNG: I8, AI88, RGB888 or RGBA8888 (8 bits a channel; palettes and tRNS
//        become alpha, 16-bit samples are cut to 8); RGBA is premultiplied
//        (c x (alpha + 1) >> 8) and then hasPremultipliedAlpha() is true.
//   JPEG: I8 for greyscale, RGB888 otherwise.
//   Containers: see the readers; levels are in getMipmaps().
//
// Loading runs on the kite thread, and through initWithImageFileThreadSafe on
// the texture loader's thread; an Image is used by one thread at a time.
// Failures are reported by false (with one WARNING log line saying why).
// Every load first frees what the Image held (as Reset does), so one Image
// can decode one picture after another.

#include "kite/base/Ref.h"
#include "kite/renderer/TexturePixelFormat.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

namespace kite2d {

namespace imagebytes {
struct BlockLevelPlan;
}

class Image : public Ref {
public:
    // What the format detector found. 8 and 9 are never produced.
    enum class Format { JPG = 0, PNG = 1, TIFF = 2, WEBP = 3, PVR = 4, ETC = 5, S3TC = 6, ATITC = 7, UNKNOWN = 10 };

    // Levels a texture container may hold; further levels in a file are ignored.
    static constexpr int MIPMAP_MAX = 16;

    // Limits for images that come from outside the program (the web page's
    // avatar): only PNG and JPEG, unwrapped, at most this many bytes of file
    // and pixels on each side.
    struct ExternalLimits {
        ssize_t maxBytes = ssize_t(8) << 20;
        int maxWidth = 4096;
        int maxHeight = 4096;
    };

    // PNG images with alpha are premultiplied when loaded (true; nothing changes it).
    static bool PNG_PREMULTIPLIED_ALPHA_ENABLED;

    // Whether PVR version 2 files hold premultiplied colour (false until set).
    // The Director sets it from "kite2d.texture.pvrv2_has_alpha_premultiplied".
    static void setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);

    Image();
    ~Image() override;

    // Frees the pixels and returns every field but the file path to its
    // state after construction.
    void Reset();

    // Resolves `path` through FileUtils' search paths, keeps the full path as
    // the file path, reads the file and decodes it. False when nothing was
    // read or the decode fails. Kite thread.
    bool initWithImageFile(const std::string& path);
    // The same for a full path, without resolution (the texture loader's thread).
    bool initWithImageFileThreadSafe(const std::string& fullpath);

    // Unwraps gzip or KTZ, detects the format and decodes. The bytes are not
    // kept; the Image owns what it decodes.
    bool initWithImageData(const unsigned char* data, ssize_t dataLen);

    // Decodes image bytes from outside the program: PNG or JPEG only, no
    // wrappers, within `limits` (checked before any pixel memory is taken).
    bool initWithExternalImageData(const unsigned char* data, ssize_t dataLen, const ExternalLimits& limits);
    // The same with the default limits.
    bool initWithExternalImageData(const unsigned char* data, ssize_t dataLen);

    // Copies width x height RGBA8888 pixels (4 bytes each, rows of width x 4).
    // False when width or height is not positive or dataLen is below
    // width x height x 4. bitsPerComponent is not consulted (always 8).
    bool initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height, int bitsPerComponent,
                         bool preMulti = false);

    // Writes the pixels as an 8-bit PNG: RGBA when the format has alpha and
    // isToRGB is false, else RGB. RGBA8888, RGB888, BGRA8888, I8 and AI88 are
    // converted as needed; other formats (packed 16-bit, A8, compressed) are
    // refused. Kite thread (the path goes through FileUtils).
    bool saveImageToPNG(const std::string& filePath, bool isToRGB = true);
    // Writes the pixels as a baseline JPEG of quality 90 (alpha dropped), for
    // the same formats as saveImageToPNG.
    bool saveImageToJPG(const std::string& filePath);

    // Format tests on the first bytes of a file (see detectFormat).
    static bool isPng(const unsigned char* data, ssize_t dataLen);
    static bool isJpg(const unsigned char* data, ssize_t dataLen);
    static bool isTiff(const unsigned char* data, ssize_t dataLen);
    static bool isWebp(const unsigned char* data, ssize_t dataLen);
    static bool isPvr(const unsigned char* data, ssize_t dataLen);
    static bool isEtc(const unsigned char* data, ssize_t dataLen);
    static bool isS3TC(const unsigned char* data, ssize_t dataLen);
    static bool isATITC(const unsigned char* data, ssize_t dataLen);
    // The first format whose test passes, in the order PNG, JPG, TIFF, WEBP,
    // PVR, ETC, S3TC, ATITC; UNKNOWN otherwise.
    static Format detectFormat(const unsigned char* data, ssize_t dataLen);

    unsigned char* getData() const { return _data; }
    ssize_t getDataLen() const { return _dataLen; }
    Format getFileType() const { return _fileType; }
    TexturePixelFormat getRenderFormat() const { return _renderFormat; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    int getNumberOfMipmaps() const { return _numberOfMipmaps; }
    const MipmapInfo* getMipmaps() const { return _mipmaps; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    const std::string& getFilePath() const { return _filePath; }

    // Bits per pixel, alpha and compressed flags of the render format, from
    // the texture pixel-format table. A format the table lacks (NONE, PVRTC,
    // ETC, ATC) throws std::out_of_range.
    int getBitPerPixel() const;
    bool hasAlpha() const;
    bool isCompressed() const;

private:
    // Limits applied while decoding; unlimited for the engine's own files.
    struct DecodeLimits {
        int maxWidth = INT32_MAX;
        int maxHeight = INT32_MAX;
    };

    bool decodeUnwrapped(const unsigned char* data, ssize_t dataLen);

    bool initWithPngData(const unsigned char* data, ssize_t dataLen, const DecodeLimits& limits);
    bool initWithJpgData(const unsigned char* data, ssize_t dataLen, const DecodeLimits& limits);
    bool initWithTiffData(const unsigned char* data, ssize_t dataLen);
    bool initWithWebpData(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRData(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRv2Data(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRv3Data(const unsigned char* data, ssize_t dataLen);
    bool initWithETCData(const unsigned char* data, ssize_t dataLen);
    bool initWithS3TCData(const unsigned char* data, ssize_t dataLen);
    bool initWithATITCData(const unsigned char* data, ssize_t dataLen);

    // Walks the levels of a PVR payload (both versions); Algorithms in ImagePVR.cpp.
    bool readPvrLevels(const unsigned char* payload, uint64_t payloadLen, uint64_t walkLen, int levelLimit,
                       TexturePixelFormat fileFormat, TexturePixelFormat deviceFormat, bool pvrtcSoftware,
                       bool pvrtc2bpp, bool etcSoftware);

    // Takes the 4 x 4 block levels of a DDS or KTX file (ImageBlockLevels.cpp):
    // copied as they are when gpuTakesBlocks, else each decoded into RGBA8888,
    // one after another in a single buffer. `kind` names the container in the
    // log lines; levelData is the file from the first level on.
    using BlockLevelDecoder = std::function<void(const unsigned char* blocks, uint32_t* out, int width, int height)>;
    bool takeBlockLevels(const char* kind, const unsigned char* levelData, uint64_t levelDataLen,
                         const imagebytes::BlockLevelPlan& plan, uint32_t width, uint32_t height, bool gpuTakesBlocks,
                         TexturePixelFormat compressedFormat, const BlockLevelDecoder& decodeLevel);

    // Premultiplies RGBA8888 data in place and sets has-premultiplied-alpha.
    void premultipliedAlpha();

    // The pixels as tightly packed 8-bit RGB (withAlpha false) or RGBA, in a
    // malloc buffer the caller frees; null for formats that cannot be
    // converted or data shorter than the size says.
    unsigned char* packedPixels(bool withAlpha) const;

    unsigned char* _data;
    ssize_t _dataLen;
    int _width;
    int _height;
    bool _unpack; // levels decoded in software, each its own new[] buffer
    Format _fileType;
    TexturePixelFormat _renderFormat;
    MipmapInfo _mipmaps[MIPMAP_MAX];
    int _numberOfMipmaps;
    bool _hasPremultipliedAlpha;
    std::string _filePath;
};

} // namespace kite2d
