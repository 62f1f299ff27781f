/*
 * Turns raw pixels, decoded images and drawn text into a GL texture, and keeps the record that
 * later updates, queries and draws rely on. The creation calls end in initWithMipmaps, which
 * checks the levels, makes a new GL texture and then fills in size, format and program. The image
 * and text routes settle the pixel format before that call and set the premultiplied flag after
 * it, because the upload clears it. updateWithData needs a texture made this way. State outside
 * the object matters too: the default alpha format is shared by the process, and uploads set GL's
 * unpack alignment for themselves.
 */
#include "kite/renderer/Texture2D.h"

#include "kite/base/Director.h"
#include "kite/base/Log.h"
#include "kite/base/StringUtils.h"
#include "kite/platform/Image.h"
#include "kite/platform/TextureSupport.h"
#include "kite/base/Configuration.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLProgramCache.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/PixelFormatConversion.h"
#include "kite/renderer/TextTextureSource.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace kite2d {

namespace {

// Read at the moment an image or text is loaded, so a change affects later loads and leaves
// existing textures as they are.
Texture2D::PixelFormat g_defaultAlphaPixelFormat = Texture2D::PixelFormat::KEEP_SOURCE;

// Names of formats 2 to 20, in value order.
constexpr const char* kFormatNames[] = {
    "RGBA8888",
    "RGB888",
    "RGB565",
    "A8",
    "I8",
    "AI88",
    "RGBA4444",
    "RGB5A1",
    "PVRTC4",
    "PVRTC4A",
    "PVRTC2",
    "PVRTC2A",
    "ETC",
    "S3TC_DXT1",
    "S3TC_DXT3",
    "S3TC_DXT5",
    "ATC_RGB",
    "ATC_EXPLICIT_ALPHA",
    "ATC_INTERPOLATED_ALPHA",
};
// getStringForFormat indexes the array by value minus 2, so a format added without its name must
// fail to compile rather than shift or overrun the names.
static_assert(sizeof(kFormatNames) / sizeof(kFormatNames[0]) == 19, "one name for each of formats 2 to 20");

// Null means no GL description exists, which initWithMipmaps treats as a format it cannot upload.
// Otherwise the pointer leads into the shared table, and a texture keeps it after the upload.
const Texture2D::PixelFormatInfo* findFormat(Texture2D::PixelFormat format) {
    const auto& table = Texture2D::getPixelFormatInfoMap();
    const auto it = table.find(format);
    return it == table.end() ? nullptr : &it->second;
}

// The largest of 4, 2 and 1 that divides a row, so GL reads tightly packed rows.
GLint unpackAlignmentForRow(uint64_t bytesPerRow) {
    // A row of 3 RGB565 pixels is 6 bytes and gets 2; a row of 3 RGB888 pixels is 9 bytes and gets
    // 1. With an alignment of 4, GL would expect that second row to take 12 bytes and would skew
    // the picture and read past the data.
    if (bytesPerRow % 4 == 0)
        return 4;
    if (bytesPerRow % 2 == 0)
        return 2;
    return 1;
}

// Bytes one level of w x h pixels takes: packed rows, or whole 4 x 4 blocks
// (bits per pixel x 16 / 8 bytes each) for the compressed formats.
uint64_t levelSize(const Texture2D::PixelFormatInfo& info, int width, int height) {
    // Widened before multiplying, so a large width times height cannot overflow int and make a
    // short buffer look long enough.
    const uint64_t w = static_cast<uint64_t>(width);
    const uint64_t h = static_cast<uint64_t>(height);
    // Partial blocks count as whole ones: a 5 x 5 level at 4 bits per pixel is 2 x 2 blocks of 8
    // bytes, 32 bytes in all. A 1 x 1 level still takes one full block.
    if (info.compressed)
        return ((w + 3) / 4) * ((h + 3) / 4) * static_cast<uint64_t>(info.bpp) * 2;
    return (w * static_cast<uint64_t>(info.bpp) / 8) * h;
}

// Asked only for formats whose table row is marked compressed. Anything outside the S3TC family is
// refused here, so a new compressed format needs a case of its own as well as a table row.
bool compressedFormatSupported(Texture2D::PixelFormat format) {
    const TextureSupport support = currentTextureSupport();
    switch (format) {
    case Texture2D::PixelFormat::S3TC_DXT1:
    case Texture2D::PixelFormat::S3TC_DXT3:
    case Texture2D::PixelFormat::S3TC_DXT5: return support.s3tc;
    default: return false;
    }
}

// Falls back to 1, where points and pixels are the same, when there is no Director. getContentSize
// divides by this value and initWithString multiplies by it.
float contentScaleFactor() {
    Director* director = Director::getInstance();
    return director != nullptr ? director->getContentScaleFactor() : 1.0f;
}

} // namespace

// ---- process-wide

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) { g_defaultAlphaPixelFormat = format; }

Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat() { return g_defaultAlphaPixelFormat; }

void Texture2D::PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
    Image::setPVRImagesHavePremultipliedAlpha(haveAlphaPremultiplied);
}

const Texture2D::PixelFormatInfoMap& Texture2D::getPixelFormatInfoMap() { return texturePixelFormatInfoMap(); }

const char* Texture2D::getStringForFormat(PixelFormat format) {
    // Value 2 maps to index 0 and value 20 to index 18, the last entry. The range test must come
    // first, since KEEP_SOURCE and other values outside the range have no slot.
    const int value = static_cast<int>(format);
    if (value < 2 || value > 20)
        return nullptr;
    return kFormatNames[value - 2];
}

// ---- life

Texture2D::Texture2D() = default;

// Gives back the references taken by setAlphaTexture and setGLProgram, then the GL texture, so the
// GL context must still be current when the last reference goes.
Texture2D::~Texture2D() {
    if (_alphaTexture != nullptr)
        _alphaTexture->release();
    if (_shaderProgram != nullptr)
        _shaderProgram->release();
    releaseGLTexture();
}

std::string Texture2D::getDescription() const {
    return StringUtils::format("<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>",
                               static_cast<unsigned>(_name), static_cast<long>(_pixelsWide),
                               static_cast<long>(_pixelsHigh), static_cast<double>(_maxS), static_cast<double>(_maxT));
}

// Clearing the format row together with the name makes updateWithData refuse until the next
// upload. The recorded size, pixel format and program are left alone. A second call does nothing,
// because the name is already 0.
void Texture2D::releaseGLTexture() {
    if (_name != 0)
        GL::deleteTexture(_name);
    _name = 0;
    _formatInfo = nullptr;
}

// ---- upload

bool Texture2D::initWithData(const void* data, ssize_t dataLen, PixelFormat pixelFormat, int pixelsWide, int pixelsHigh,
                             const Size& /*contentSize*/) {
    MipmapInfo mipmap;
    // The const is cast away only to fit MipmapInfo; initWithMipmaps just reads through the
    // pointer.
    mipmap.address = static_cast<unsigned char*>(const_cast<void*>(data));
    // The level length is an int, so a longer buffer is clamped instead of wrapping to a negative
    // number. A clamped buffer still passes as long as the level itself needs no more than
    // INT32_MAX bytes.
    mipmap.len = dataLen > INT32_MAX ? INT32_MAX : static_cast<int>(dataLen);
    return initWithMipmaps(&mipmap, 1, pixelFormat, pixelsWide, pixelsHigh);
}

bool Texture2D::initWithMipmaps(MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat, int pixelsWide,
                                int pixelsHigh) {
    if (mipmapsNum <= 0 || mipmaps == nullptr)
        return false;
    const PixelFormatInfo* info = findFormat(pixelFormat);
    if (info == nullptr) {
        log("Texture2D: pixel format %d has no GL format", static_cast<int>(pixelFormat));
        return false;
    }
    if (pixelsWide <= 0 || pixelsHigh <= 0) {
        log("Texture2D: refused a texture of %d x %d pixels", pixelsWide, pixelsHigh);
        return false;
    }
    if (info->compressed && !compressedFormatSupported(pixelFormat)) {
        log("Texture2D: the GPU does not take %s textures", getStringForFormat(pixelFormat));
        return false;
    }

    // Every level must hold what GL will read from it, before anything is replaced.
    {
        // Walks the same sizes as the upload loop below, and the two must stay in step: 8 x 2 is
        // followed by 4 x 1, 2 x 1 and 1 x 1.
        int width = pixelsWide;
        int height = pixelsHigh;
        for (int i = 0; i < mipmapsNum; ++i) {
            const uint64_t needed = levelSize(*info, width, height);
            // A null address is allowed for an uncompressed level, where GL then only reserves
            // storage. Compressed levels must bring their blocks.
            const bool absent = mipmaps[i].address == nullptr;
            if ((absent && info->compressed) ||
                (!absent && (mipmaps[i].len < 0 || uint64_t(mipmaps[i].len) < needed))) {
                log("Texture2D: level %d of a %d x %d %s texture has %d bytes, needs %llu", i, pixelsWide, pixelsHigh,
                    getStringForFormat(pixelFormat), mipmaps[i].len, static_cast<unsigned long long>(needed));
                return false;
            }
            width = width > 1 ? width / 2 : 1;
            height = height > 1 ? height / 2 : 1;
        }
    }

    // Rows are tightly packed: one uncompressed level may use the widest
    // alignment its rows allow; several levels or block data use 1.
    GLint alignment = 1;
    if (mipmapsNum == 1 && !info->compressed)
        alignment = unpackAlignmentForRow(static_cast<uint64_t>(pixelsWide) * info->bpp / 8);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);

    // From here on the old GL texture is gone, which is why every check on the arguments stands
    // above this line.
    releaseGLTexture();
    glGenTextures(1, &_name);
    GL::bindTexture2D(_name);

    // Must be set before applyFilters, which picks the minifying filter from it. A mipmap filter
    // on a texture with a single level would leave it incomplete, and GL would not sample it
    // properly.
    _hasMipmaps = mipmapsNum > 1;
    applyFilters();
    // Clamping keeps linear filtering from blending in the opposite edge, and OpenGL ES 2 requires
    // it for sizes that are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // Reading the error clears it, so one left over from earlier calls is logged here and not
    // mistaken for a failure of level 0 in the loop below.
    const GLenum setupError = glGetError();
    if (setupError != GL_NO_ERROR)
        log("OpenGL error 0x%04X in %s %s %d\n", setupError, "kite2d/kite/renderer/KTTexture2D", "initWithMipmaps",
            686);

    int width = pixelsWide;
    int height = pixelsHigh;
    for (int i = 0; i < mipmapsNum; ++i) {
        const unsigned char* data = mipmaps[i].address;
        if (info->compressed) {
            // GL wants exactly the size the blocks take, so the computed size is passed rather
            // than the caller's length, which may be larger.
            glCompressedTexImage2D(GL_TEXTURE_2D, i, info->internalFormat, width, height, 0,
                                   static_cast<GLsizei>(levelSize(*info, width, height)), data);
        } else {
            glTexImage2D(GL_TEXTURE_2D, i, static_cast<GLint>(info->internalFormat), width, height, 0, info->format,
                         info->type, data);
        }
        const GLenum error = glGetError();
        if (error != GL_NO_ERROR) {
            log("Texture2D: OpenGL error 0x%04X uploading level %d (%d x %d) of a %s texture", error, i, width, height,
                getStringForFormat(pixelFormat));
            // A texture with only some of its levels is of no use, so it is deleted and the caller
            // sees name 0.
            releaseGLTexture();
            return false;
        }
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }

    // The description is written only once all levels are uploaded. It is in pixels;
    // getContentSize converts to points.
    _contentSize = Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _pixelFormat = pixelFormat;
    _formatInfo = info;
    _maxS = 1;
    _maxT = 1;
    // Raw data says nothing about premultiplication, so each upload starts from false. Callers
    // that know better set the flag after this method returns.
    _hasPremultipliedAlpha = false;
    setGLProgram(GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE));
    return true;
}

bool Texture2D::updateWithData(const void* data, int offsetX, int offsetY, int width, int height) {
    // The stored row supplies format and type without a table lookup, and is null whenever there
    // is no GL texture.
    const PixelFormatInfo* info = _formatInfo;
    if (_name == 0 || info == nullptr || info->compressed || data == nullptr)
        return false;
    // Widths and offsets are compared as 64-bit sums so no int overflows.
    if (offsetX < 0 || offsetY < 0 || width <= 0 || height <= 0 || int64_t(offsetX) + width > _pixelsWide ||
        int64_t(offsetY) + height > _pixelsHigh)
        return false;
    // Only level 0 is replaced. A mipmapped texture keeps its old smaller levels until
    // generateMipmap is called again.
    GL::bindTexture2D(_name);
    // Whatever the last upload of any texture left, this data's rows are tight.
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignmentForRow(static_cast<uint64_t>(width) * info->bpp / 8));
    glTexSubImage2D(GL_TEXTURE_2D, 0, offsetX, offsetY, width, height, info->format, info->type, data);
    return true;
}

bool Texture2D::initWithImage(Image* image) { return initWithImage(image, g_defaultAlphaPixelFormat); }

bool Texture2D::initWithImage(Image* image, PixelFormat format) {
    if (image == nullptr)
        return false;
    _filePath = image->getFilePath();

    const int imageWidth = image->getWidth();
    const int imageHeight = image->getHeight();
    // Zero until the GL view has been probed; nothing to hold the image to then.
    const int maxTextureSize = Configuration::getInstance()->getMaxTextureSize();
    // Checked before any conversion, so an image too large for the GPU costs no extra buffer.
    if (maxTextureSize > 0 && (imageWidth > maxTextureSize || imageHeight > maxTextureSize))
        return false;

    const PixelFormat imageFormat = image->getRenderFormat();
    // Both values resolve to the image's own format, so the conversion below is asked for the
    // format the pixels already have.
    if (format == PixelFormat::NONE || format == PixelFormat::KEEP_SOURCE)
        format = imageFormat;

    bool uploaded = false;
    const int mipmapCount = image->getNumberOfMipmaps();
    const PixelFormatInfo* imageInfo = findFormat(imageFormat);
    // The levels go up in the image's own format and the requested format is ignored, as it is for
    // a single compressed level below.
    if (mipmapCount > 1) {
        uploaded = initWithMipmaps(const_cast<MipmapInfo*>(image->getMipmaps()), mipmapCount, imageFormat, imageWidth,
                                   imageHeight);
    } else if (imageInfo != nullptr && imageInfo->compressed) {
        MipmapInfo level;
        level.address = image->getData();
        level.len = image->getDataLen() > INT32_MAX ? INT32_MAX : static_cast<int>(image->getDataLen());
        uploaded = initWithMipmaps(&level, 1, imageFormat, imageWidth, imageHeight);
    } else {
        unsigned char* converted = nullptr;
        ssize_t convertedLen = 0;
        // The returned format describes what the buffer now holds, and can differ from the
        // requested one when the pair has no converter. The upload must use the returned one, or
        // GL would read the pixels with the wrong layout.
        const PixelFormat uploadFormat =
            convertDataToFormat(image->getData(), image->getDataLen(), imageFormat, format, &converted, &convertedLen);
        MipmapInfo level;
        level.address = converted;
        level.len = convertedLen > INT32_MAX ? INT32_MAX : static_cast<int>(convertedLen);
        uploaded = initWithMipmaps(&level, 1, uploadFormat, imageWidth, imageHeight);
        // When nothing was converted the pointer is the image's own buffer, which the image still
        // owns; only a separate buffer is freed, and only after the upload has read it.
        if (converted != image->getData())
            std::free(converted);
    }

    // Has to follow the upload, which resets the flag to false.
    _hasPremultipliedAlpha = image->hasPremultipliedAlpha();
    return uploaded;
}

bool Texture2D::initWithString(const char* text, const std::string& fontName, float fontSize, const Size& dimensions,
                               TextHAlignment hAlignment, TextVAlignment vAlignment, bool enableWrap, int overflow) {
    FontDefinition definition;
    definition._fontName = fontName;
    // The fraction is dropped: a size of 12.7 becomes 12, before the content scale is applied in
    // the other overload.
    definition._fontSize = static_cast<int>(fontSize);
    definition._dimensions = dimensions;
    definition._alignment = hAlignment;
    definition._vertAlignment = vAlignment;
    definition._fontFillColor = Color3B::WHITE;
    definition._enableWrap = enableWrap;
    definition._overflow = overflow;
    definition._shadow._shadowEnabled = false;
    definition._stroke._strokeEnabled = false;
    return initWithString(text, definition);
}

bool Texture2D::initWithString(const char* text, const FontDefinition& textDefinition) {
    if (text == nullptr || text[0] == '\0')
        return false;

    // Builds the one-byte code the text source expects, vertical in the high nibble and horizontal
    // in the low one: top and centre give 0x13, bottom and left give 0x21. An unknown vertical
    // value fails, while any horizontal value other than centre and left counts as right.
    int align = 0;
    switch (textDefinition._vertAlignment) {
    case TextVAlignment::TOP: align = 0x10; break;
    case TextVAlignment::CENTER: align = 0x30; break;
    case TextVAlignment::BOTTOM: align = 0x20; break;
    default: return false;
    }
    switch (textDefinition._alignment) {
    case TextHAlignment::CENTER: align += 3; break;
    case TextHAlignment::LEFT: align += 1; break;
    default: align += 2; break;
    }

    const float scale = contentScaleFactor();
    // Scaling works on a copy, so the caller's definition stays in points and can be used again.
    FontDefinition scaled = textDefinition;
    // Rounded down after scaling: size 15 at a scale of 1.5 is 22.5 and becomes 22.
    scaled._fontSize = static_cast<int>(static_cast<float>(scaled._fontSize) * scale);
    scaled._dimensions.width *= scale;
    scaled._dimensions.height *= scale;
    scaled._stroke._strokeSize *= scale;
    scaled._shadow._shadowEnabled = false;

    int width = 0;
    int height = 0;
    bool premultiplied = false;
    Data pixels = textTextureSource().getTextureDataForText(text, scaled, align, width, height, premultiplied);
    if (pixels.isNull())
        return false;
    // Negative sizes count as 0 before the cast, since they would otherwise turn into huge
    // unsigned numbers. A 100 x 20 text needs 8000 bytes.
    const uint64_t expected = uint64_t(width > 0 ? width : 0) * uint64_t(height > 0 ? height : 0) * 4;
    if (width <= 0 || height <= 0 || uint64_t(pixels.getSize()) < expected) {
        log("Texture2D: the text renderer gave %zd bytes for %d x %d pixels", pixels.getSize(), width, height);
        return false;
    }

    unsigned char* out = pixels.getBytes();
    // Only the bytes the picture needs are converted and uploaded; any surplus in the source's
    // buffer is ignored.
    ssize_t outLen = static_cast<ssize_t>(expected);
    PixelFormat format = PixelFormat::RGBA8888;
    // The text always arrives as RGBA8888, so for these two settings the buffer is uploaded as it
    // is and out keeps pointing into pixels.
    if (g_defaultAlphaPixelFormat != PixelFormat::KEEP_SOURCE && g_defaultAlphaPixelFormat != PixelFormat::RGBA8888)
        format = convertRGBA8888ToFormat(pixels.getBytes(), outLen, g_defaultAlphaPixelFormat, &out, &outLen);

    MipmapInfo level;
    level.address = out;
    level.len = outLen > INT32_MAX ? INT32_MAX : static_cast<int>(outLen);
    const bool uploaded = initWithMipmaps(&level, 1, format, width, height);
    // The pixels object frees its own buffer, so only a buffer made by the conversion is freed
    // here.
    if (out != pixels.getBytes())
        std::free(out);
    _hasPremultipliedAlpha = premultiplied;
    return uploaded;
}

// ---- conversion

Texture2D::PixelFormat Texture2D::convertDataToFormat(const unsigned char* data, ssize_t dataLen,
                                                      PixelFormat originFormat, PixelFormat format,
                                                      unsigned char** outData, ssize_t* outDataLen) {
    // This and the wrappers below only forward, so the rule on who frees the output is the one the
    // pixelconv functions follow.
    return pixelconv::convertDataToFormat(data, dataLen, originFormat, format, outData, outDataLen);
}
Texture2D::PixelFormat Texture2D::convertI8ToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat format,
                                                    unsigned char** outData, ssize_t* outDataLen) {
    return pixelconv::convertI8ToFormat(data, dataLen, format, outData, outDataLen);
}
Texture2D::PixelFormat Texture2D::convertAI88ToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat format,
                                                      unsigned char** outData, ssize_t* outDataLen) {
    return pixelconv::convertAI88ToFormat(data, dataLen, format, outData, outDataLen);
}
Texture2D::PixelFormat Texture2D::convertRGB888ToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat format,
                                                        unsigned char** outData, ssize_t* outDataLen) {
    return pixelconv::convertRGB888ToFormat(data, dataLen, format, outData, outDataLen);
}
Texture2D::PixelFormat Texture2D::convertRGBA8888ToFormat(const unsigned char* data, ssize_t dataLen,
                                                          PixelFormat format, unsigned char** outData,
                                                          ssize_t* outDataLen) {
    return pixelconv::convertRGBA8888ToFormat(data, dataLen, format, outData, outDataLen);
}

// Defines one static member that forwards to the pixelconv function of the same name. A new
// converter needs a line in the list below and a declaration in the class.
#define KT_TEXTURE_PIXEL_CONVERTER(name)                                                                               \
    void Texture2D::name(const unsigned char* data, ssize_t dataLen, unsigned char* outData) {                         \
        pixelconv::name(data, dataLen, outData);                                                                       \
    }
KT_TEXTURE_PIXEL_CONVERTER(convertI8ToRGB888)
KT_TEXTURE_PIXEL_CONVERTER(convertI8ToRGBA8888)
KT_TEXTURE_PIXEL_CONVERTER(convertI8ToRGB565)
KT_TEXTURE_PIXEL_CONVERTER(convertI8ToRGBA4444)
KT_TEXTURE_PIXEL_CONVERTER(convertI8ToRGB5A1)
KT_TEXTURE_PIXEL_CONVERTER(convertI8ToAI88)
KT_TEXTURE_PIXEL_CONVERTER(convertAI88ToRGB888)
KT_TEXTURE_PIXEL_CONVERTER(convertAI88ToRGBA8888)
KT_TEXTURE_PIXEL_CONVERTER(convertAI88ToRGB565)
KT_TEXTURE_PIXEL_CONVERTER(convertAI88ToRGBA4444)
KT_TEXTURE_PIXEL_CONVERTER(convertAI88ToRGB5A1)
KT_TEXTURE_PIXEL_CONVERTER(convertAI88ToA8)
KT_TEXTURE_PIXEL_CONVERTER(convertAI88ToI8)
KT_TEXTURE_PIXEL_CONVERTER(convertRGB888ToRGBA8888)
KT_TEXTURE_PIXEL_CONVERTER(convertRGB888ToRGB565)
KT_TEXTURE_PIXEL_CONVERTER(convertRGB888ToA8)
KT_TEXTURE_PIXEL_CONVERTER(convertRGB888ToI8)
KT_TEXTURE_PIXEL_CONVERTER(convertRGB888ToAI88)
KT_TEXTURE_PIXEL_CONVERTER(convertRGB888ToRGBA4444)
KT_TEXTURE_PIXEL_CONVERTER(convertRGB888ToRGB5A1)
KT_TEXTURE_PIXEL_CONVERTER(convertRGBA8888ToRGB888)
KT_TEXTURE_PIXEL_CONVERTER(convertRGBA8888ToRGB565)
KT_TEXTURE_PIXEL_CONVERTER(convertRGBA8888ToI8)
KT_TEXTURE_PIXEL_CONVERTER(convertRGBA8888ToA8)
KT_TEXTURE_PIXEL_CONVERTER(convertRGBA8888ToAI88)
KT_TEXTURE_PIXEL_CONVERTER(convertRGBA8888ToRGBA4444)
KT_TEXTURE_PIXEL_CONVERTER(convertRGBA8888ToRGB5A1)
#undef KT_TEXTURE_PIXEL_CONVERTER

// ---- drawing

void Texture2D::drawQuad(const GLfloat* vertices) {
    if (_name == 0 || _shaderProgram == nullptr)
        return;
    // Pairs with vertices in the order bottom left, bottom right, top left, top right, which the
    // triangle strip relies on. The t coordinate is largest at the bottom because the first row
    // uploaded is the top of the picture.
    const GLfloat coordinates[] = {0.0f, _maxT, _maxS, _maxT, 0.0f, 0.0f, _maxS, 0.0f};
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_TEX_COORD);
    if (!_shaderProgram->use())
        return;
    _shaderProgram->setUniformsForBuiltins();
    GL::bindTexture2D(this);
    // Client-side arrays: no buffer may be bound while GL reads them.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Stride 0 means tightly packed pairs. GL reads both arrays during glDrawArrays, so they must
    // stay alive until that call.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void Texture2D::drawAtPoint(const Vec2& point) {
    // The maximum coordinates scale the quad as well as the sampling: 100 pixels wide with _maxS
    // at 0.5 draws the left half, 50 units wide.
    const GLfloat width = _maxS * static_cast<GLfloat>(_pixelsWide);
    const GLfloat height = _maxT * static_cast<GLfloat>(_pixelsHigh);
    const GLfloat vertices[] = {point.x, point.y,          point.x + width, point.y,
                                point.x, point.y + height, point.x + width, point.y + height};
    drawQuad(vertices);
}

void Texture2D::drawInRect(const Rect& rect) {
    const GLfloat x = rect.origin.x;
    const GLfloat y = rect.origin.y;
    const GLfloat w = rect.size.width;
    const GLfloat h = rect.size.height;
    const GLfloat vertices[] = {x, y, x + w, y, x, y + h, x + w, y + h};
    drawQuad(vertices);
}

// ---- parameters

void Texture2D::applyFilters() const {
    // Acts on whatever texture is bound, so callers bind this one first. Magnification has no
    // mipmap variant in GL and depends only on the antialias flag.
    GLint minFilter;
    if (_hasMipmaps)
        minFilter = _antialiasEnabled ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else
        minFilter = _antialiasEnabled ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
}

void Texture2D::setTexParameters(const TexParams& texParams) {
    // These values are not recorded in the object, so the next upload, which makes a new GL
    // texture, goes back to applyFilters' choice and edge clamping.
    GL::bindTexture2D(_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(texParams.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(texParams.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(texParams.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(texParams.wrapT));
}

void Texture2D::setAntiAliasTexParameters() {
    if (_antialiasEnabled)
        return;
    // The flag is stored even without a GL texture; initWithMipmaps reads it through applyFilters
    // when one is made.
    _antialiasEnabled = true;
    if (_name == 0)
        return;
    GL::bindTexture2D(_name);
    applyFilters();
}

void Texture2D::setAliasTexParameters() {
    if (!_antialiasEnabled)
        return;
    _antialiasEnabled = false;
    if (_name == 0)
        return;
    GL::bindTexture2D(_name);
    applyFilters();
}

void Texture2D::generateMipmap() {
    if (_name == 0)
        return;
    GL::bindTexture2D(_name);
    glGenerateMipmap(GL_TEXTURE_2D);
    // From now on a switch between the two filter modes picks the mipmap variants, until an upload
    // sets the flag anew.
    _hasMipmaps = true;
}

// ---- queries

unsigned int Texture2D::getBitsPerPixelForFormat(PixelFormat format) const {
    if (format == PixelFormat::NONE || format == PixelFormat::KEEP_SOURCE)
        return 0;
    if (const PixelFormatInfo* info = findFormat(format))
        return static_cast<unsigned int>(info->bpp);
    // Reached only for formats the table lacks. The values follow from the block sizes: ETC stores
    // 4 x 4 pixels in 64 bits, which is 4 bits each, and ATC with alpha stores them in 128 bits,
    // which is 8.
    switch (format) {
    case PixelFormat::PVRTC2:
    case PixelFormat::PVRTC2A: return 2;
    case PixelFormat::PVRTC4:
    case PixelFormat::PVRTC4A:
    case PixelFormat::ETC:
    case PixelFormat::ATC_RGB: return 4;
    case PixelFormat::ATC_EXPLICIT_ALPHA:
    case PixelFormat::ATC_INTERPOLATED_ALPHA: return 8;
    default: return 0;
    }
}

unsigned int Texture2D::getBitsPerPixelForFormat() const { return getBitsPerPixelForFormat(_pixelFormat); }

const char* Texture2D::getStringForFormat() const { return getStringForFormat(_pixelFormat); }

Size Texture2D::getContentSize() const {
    const float scale = contentScaleFactor();
    // 200 pixels at a scale of 2 are 100 points. The scale is read on each call, so the answer
    // follows a later change of it.
    return Size(_contentSize.width / scale, _contentSize.height / scale);
}

void Texture2D::setGLProgram(GLProgram* program) {
    // Setting the same program again leaves its reference count alone. Null is accepted and drops
    // the program, after which drawQuad draws nothing.
    if (program == _shaderProgram)
        return;
    if (program != nullptr)
        program->retain();
    if (_shaderProgram != nullptr)
        _shaderProgram->release();
    _shaderProgram = program;
}

void Texture2D::setAlphaTexture(Texture2D* alphaTexture) {
    if (alphaTexture == nullptr)
        return;
    // Retained before the old one is released: if the same texture is passed again and this holds
    // its last reference, releasing first would destroy it.
    alphaTexture->retain();
    if (_alphaTexture != nullptr)
        _alphaTexture->release();
    _alphaTexture = alphaTexture;
    _hasPremultipliedAlpha = true;
}

GLuint Texture2D::getAlphaTextureName() const { return _alphaTexture != nullptr ? _alphaTexture->getName() : 0; }

// ---- nine-patch cap insets

void Texture2D::addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets) {
    // The record is created on first use, and from then on isContain9PatchInfo answers true, even
    // if each frame's entry is removed later.
    if (_ninePatchInfo == nullptr)
        _ninePatchInfo = std::make_unique<NinePatchInfo>();
    if (spriteFrame == nullptr)
        _ninePatchInfo->capInsetSize = capInsets;
    else
        _ninePatchInfo->capInsetMap[spriteFrame] = capInsets;
}

// The reference points into the record, so it is good only until that entry is changed or removed
// or the texture is destroyed; copy it to keep it longer.
const Rect& Texture2D::getSpriteFrameCapInset(SpriteFrame* spriteFrame) const {
    if (_ninePatchInfo == nullptr)
        return Rect::ZERO;
    if (spriteFrame != nullptr) {
        const auto it = _ninePatchInfo->capInsetMap.find(spriteFrame);
        if (it != _ninePatchInfo->capInsetMap.end())
            return it->second;
    }
    return _ninePatchInfo->capInsetSize;
}

void Texture2D::removeSpriteFrameCapInset(SpriteFrame* spriteFrame) {
    // Erasing a frame without an entry does nothing. The insets of the texture as a whole are kept
    // outside the map, so passing null does not clear them. The map keys are plain pointers that
    // are not retained, so a frame's entry should go before the frame does.
    if (_ninePatchInfo != nullptr)
        _ninePatchInfo->capInsetMap.erase(spriteFrame);
}

} // namespace kite2d
