#pragma once
// kite2d::Texture2D: one GL 2D texture and what the engine knows about it:
// pixel format, size in pixels, filtering, premultiplied alpha, an optional
// separate alpha texture (an ETC1 picture's alpha channel) and optional
// nine-patch cap insets. It uploads raw pixels, decoded images and text,
// converting between the uncompressed formats on the way, and replaces a
// rectangle of its pixels in place.
//
// The game picture runs through updateWithData every frame: one bind through
// the GL state cache, one unpack-alignment set and one glTexSubImage2D, with
// no allocation and no conversion (the frame must already be in the
// texture's format).
//
// Failures answer false and leave the texture as it was (a failed upload
// deletes the half-made GL texture: getName() is then 0). Uploads check the
// data's length against the size and format before GL reads it.
//
// Kite thread only, with the GL context current (the texture cache's loader
// thread decodes images but never touches a texture).

#include "kite/base/Ref.h"
#include "kite/math/Rect.h"
#include "kite/math/Size.h"
#include "kite/math/Vec2.h"
#include "kite/platform/GL.h"
#include "kite/renderer/FontDefinition.h"
#include "kite/renderer/TexturePixelFormat.h"

#include <sys/types.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace kite2d {

class GLProgram;
class Image;
class SpriteFrame;

class Texture2D : public Ref {
public:
    using PixelFormat = TexturePixelFormat;
    using PixelFormatInfo = TexturePixelFormatInfo;
    using PixelFormatInfoMap = TexturePixelFormatInfoMap;

    struct _TexParams {
        GLuint minFilter;
        GLuint magFilter;
        GLuint wrapS;
        GLuint wrapT;
    };
    using TexParams = _TexParams;

    // The format images are converted to when no format is asked for
    // (KEEP_SOURCE until the Director sets it from its configuration).
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();
    // Image::setPVRImagesHavePremultipliedAlpha.
    static void PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);
    // The GL description of the 12 formats a texture can be made in.
    static const PixelFormatInfoMap& getPixelFormatInfoMap();
    // "RGBA8888", "S3TC_DXT1", ... for formats 2 to 20; null otherwise.
    static const char* getStringForFormat(PixelFormat format);

    Texture2D();
    ~Texture2D() override;

    // "<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>".
    virtual std::string getDescription() const;

    // ---- creation and upload

    // One level of `dataLen` bytes; contentSize is not used (the content size
    // is the pixel size). Null data makes a texture of undefined pixels.
    bool initWithData(const void* data, ssize_t dataLen, PixelFormat pixelFormat, int pixelsWide, int pixelsHigh,
                      const Size& contentSize);
    // Replaces the GL texture with `mipmapsNum` levels, the first
    // pixelsWide x pixelsHigh, each next one half as large (at least 1).
    // False for no level, a format the table lacks, a compressed format the
    // GPU does not take, a level shorter than its size needs, or a GL error
    // during the upload.
    bool initWithMipmaps(MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat, int pixelsWide, int pixelsHigh);
    // initWithImage(image, the default alpha pixel format).
    bool initWithImage(Image* image);
    // The image's pixels, converted to `format` when the pair has a converter
    // (NONE and KEEP_SOURCE keep the image's format; mipmapped and compressed
    // images are never converted). False for a null image, one larger than
    // the GPU's maximum texture size, or a failed upload.
    bool initWithImage(Image* image, PixelFormat format);
    // Text drawn by the platform's text rendering (TextTextureSource.h) at the
    // Director's content scale, in the default alpha pixel format when that
    // is neither KEEP_SOURCE nor RGBA8888. False for empty text or when the
    // platform draws nothing.
    bool initWithString(const char* text, const std::string& fontName, float fontSize,
                        const Size& dimensions = Size(0, 0), TextHAlignment hAlignment = TextHAlignment::CENTER,
                        TextVAlignment vAlignment = TextVAlignment::TOP, bool enableWrap = true, int overflow = 0);
    bool initWithString(const char* text, const FontDefinition& textDefinition);

    // Replaces the width x height rectangle at (offsetX, offsetY) with `data`,
    // tightly packed rows in the texture's own format. False, with nothing
    // sent, when the texture has no GL texture, is compressed, the data is
    // null or the rectangle does not lie inside the texture (a frame of
    // another size: the caller makes a new texture). The per-frame path:
    // allocation-free, no conversion.
    bool updateWithData(const void* data, int offsetX, int offsetY, int width, int height);

    // ---- conversion (malloc'd output the caller frees when it is not `data`;
    // see PixelFormatConversion.h)

    static PixelFormat convertDataToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat originFormat,
                                           PixelFormat format, unsigned char** outData, ssize_t* outDataLen);
    static PixelFormat convertI8ToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat format,
                                         unsigned char** outData, ssize_t* outDataLen);
    static PixelFormat convertAI88ToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat format,
                                           unsigned char** outData, ssize_t* outDataLen);
    static PixelFormat convertRGB888ToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat format,
                                             unsigned char** outData, ssize_t* outDataLen);
    static PixelFormat convertRGBA8888ToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat format,
                                               unsigned char** outData, ssize_t* outDataLen);

    // The pixel converters; `dataLen` is the source's length in bytes and
    // `outData` has room for the converted pixels.
    static void convertI8ToRGB888(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
    static void convertI8ToRGBA8888(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
    static void convertI8ToRGB565(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
    static void convertI8ToRGBA4444(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
    static void convertI8ToRGB5A1(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
    static void convertI8ToAI88(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
    static void convertAI88ToRGB888(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
    static void convertAI88ToRGBA8888(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
    static void convertAI88ToRGB565(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
    static void convertAI88ToRGBA4444(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
    static void convertAI88ToRGB5A1(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
    static void convertAI88ToA8(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
    static void convertAI88ToI8(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
    static void convertRGB888ToRGBA8888(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
    static void convertRGB888ToRGB565(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
    static void convertRGB888ToA8(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
    static void convertRGB888ToI8(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
    static void convertRGB888ToAI88(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
    static void convertRGB888ToRGBA4444(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
    static void convertRGB888ToRGB5A1(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
    static void convertRGBA8888ToRGB888(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
    static void convertRGBA8888ToRGB565(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
    static void convertRGBA8888ToI8(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
    static void convertRGBA8888ToA8(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
    static void convertRGBA8888ToAI88(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
    static void convertRGBA8888ToRGBA4444(const unsigned char* data, ssize_t dataLen, unsigned char* outData);
    static void convertRGBA8888ToRGB5A1(const unsigned char* data, ssize_t dataLen, unsigned char* outData);

    // ---- drawing helpers (immediate: the texture's program, a triangle strip)

    // The picture with its bottom-left corner at `point`, at its pixel size.
    void drawAtPoint(const Vec2& point);
    void drawInRect(const Rect& rect);

    // ---- parameters

    // Binds the texture and sets the four values as given.
    void setTexParameters(const TexParams& texParams);
    // Nearest or linear filtering (with the mipmap variant when mipmapped);
    // without a GL texture the choice applies to the next upload.
    void setAntiAliasTexParameters();
    void setAliasTexParameters();
    // glGenerateMipmap; the filters stay as they are.
    void generateMipmap();
    bool hasMipmaps() const { return _hasMipmaps; }

    // ---- queries

    // Bits per pixel of the texture's format, or of `format`: 0 for NONE and
    // KEEP_SOURCE; the table's value; for the formats decoded before they
    // reach a texture (PVRTC, ETC, ATC) the bits of their compressed blocks.
    unsigned int getBitsPerPixelForFormat() const;
    unsigned int getBitsPerPixelForFormat(PixelFormat format) const;
    // The name of the texture's own format (null for KEEP_SOURCE, BGRA8888, ...).
    const char* getStringForFormat() const;

    PixelFormat getPixelFormat() const { return _pixelFormat; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    GLuint getName() const { return _name; }
    GLfloat getMaxS() const { return _maxS; }
    void setMaxS(GLfloat maxS) { _maxS = maxS; }
    GLfloat getMaxT() const { return _maxT; }
    void setMaxT(GLfloat maxT) { _maxT = maxT; }
    // Pixels.
    Size getContentSizeInPixels() const { return _contentSize; }
    // Points: the pixel size over the Director's content scale factor.
    Size getContentSize() const;
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    const std::string& getPath() const { return _filePath; }

    GLProgram* getGLProgram() const { return _shaderProgram; }
    // Retains the new program, releases the old one.
    void setGLProgram(GLProgram* program);

    // A null texture changes nothing; otherwise the texture is retained as
    // this one's alpha channel and this one counts as premultiplied.
    void setAlphaTexture(Texture2D* alphaTexture);
    Texture2D* getAlphaTexture() const { return _alphaTexture; }
    GLuint getAlphaTextureName() const;

    // Deletes the GL texture (name 0).
    void releaseGLTexture();

    // ---- nine-patch cap insets (points)

    // Under `spriteFrame`, or for the texture as a whole when it is null.
    void addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets);
    bool isContain9PatchInfo() const { return _ninePatchInfo != nullptr; }
    // The frame's insets, else the texture's (zero without any record).
    const Rect& getSpriteFrameCapInset(SpriteFrame* spriteFrame) const;
    void removeSpriteFrameCapInset(SpriteFrame* spriteFrame);

private:
    struct NinePatchInfo {
        Rect capInsetSize;
        std::unordered_map<SpriteFrame*, Rect> capInsetMap;
    };

    void applyFilters() const;
    void drawQuad(const GLfloat* vertices);

    PixelFormat _pixelFormat = PixelFormat::KEEP_SOURCE;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    GLuint _name = 0;
    GLfloat _maxS = 0;
    GLfloat _maxT = 0;
    Size _contentSize;
    bool _hasPremultipliedAlpha = false;
    bool _hasMipmaps = false;
    GLProgram* _shaderProgram = nullptr;
    bool _antialiasEnabled = true;
    std::unique_ptr<NinePatchInfo> _ninePatchInfo;
    std::string _filePath;
    Texture2D* _alphaTexture = nullptr;
    // Where the GL table row of the texture's format lives, so the per-frame
    // update needs no map lookup (null without a GL texture).
    const PixelFormatInfo* _formatInfo = nullptr;
};

} // namespace kite2d
