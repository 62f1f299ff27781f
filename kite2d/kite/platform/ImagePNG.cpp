// PNG reading and writing through libpng. libpng reports errors by longjmp,
// so everything a failed load or save must free lives in a state record made
// before setjmp, never in locals the jump would skip.

#include "kite/platform/Image.h"

#include "kite/platform/FileUtils.h"
#include "kite/platform/ImageLog.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kite2d {

namespace {

// Reads PNG bytes from memory into I8, AI88, RGB888 or RGBA8888 pixels, writes an Image out as an
// 8-bit RGB or RGBA PNG, and repacks pixels for both the PNG and the JPEG save. A load first asks
// libpng to convert the file's colour type and depth, then takes the pixel format and row size
// from the converted result. Errors go from the callback into the state record's message and on to
// the setjmp branch, which logs it. What the record holds is released by its destructor, while the
// pixels of a load stay with the Image.
struct PngMessage {
    char text[200] = "";
};

// libpng requires that its error callback does not return. The text is copied into the record
// before the jump and cut to 199 characters if longer.
[[noreturn]] void pngError(png_structp png, png_const_charp message) {
    auto* out = static_cast<PngMessage*>(png_get_error_ptr(png));
    snprintf(out->text, sizeof out->text, "%s", message ? message : "");
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

struct PngSource {
    const unsigned char* data;
    size_t size;
    // Never goes past size, which the subtraction in pngRead relies on.
    size_t offset;
};

void pngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // Compares with what is left instead of adding to offset, so a large length cannot wrap. With
    // size 100 and offset 90, a request for 12 bytes fails. png_error does not return, so the copy
    // is not reached.
    if (length > source->size - source->offset) {
        png_error(png, "pngReaderCallback failed");
    }
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

// libpng keeps pointers to message and source, so the record must live as long as png does. The
// destructor also copes with a record filled only in part.
struct PngReadState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Only the array of row pointers is owned here; the rows themselves lie in the Image's buffer.
    png_bytep* rows = nullptr;
    PngMessage message;
    PngSource source = {};

    ~PngReadState() {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        free(rows);
    }
};

struct PngWriteState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep* rows = nullptr;
    unsigned char* pixels = nullptr;
    FILE* file = nullptr;
    PngMessage message;

    ~PngWriteState() {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        free(rows);
        free(pixels);
        if (file) {
            fclose(file);
        }
    }
};

} // namespace

bool Image::initWithPngData(const unsigned char* data, ssize_t dataLen, const DecodeLimits& limits) {
    // The length is tested first, so the signature check does not read past the end of short data.
    if (dataLen < 8 || png_sig_cmp(data, 0, 8) != 0) {
        imagelog::refused("not a PNG signature");
        return false;
    }
    PngReadState state;
    // Reading starts at offset 0, signature included, because libpng checks the signature again
    // itself.
    state.source = {data, size_t(dataLen), 0};
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state.message, pngError, pngWarning);
    if (!state.png) {
        imagelog::refused("libpng could not start");
        return false;
    }
    state.info = png_create_info_struct(state.png);
    if (!state.info) {
        imagelog::refused("libpng could not start");
        return false;
    }
    // Must come before the first libpng call that can report an error by jumping; the two create
    // calls above report failure by returning null.
    if (setjmp(png_jmpbuf(state.png))) {
        imagelog::refused("PNG: %s", state.message.text);
        return false;
    }
    png_set_read_fn(state.png, &state.source, pngRead);
    png_read_info(state.png, state.info);

    const png_uint_32 width = png_get_image_width(state.png, state.info);
    const png_uint_32 height = png_get_image_height(state.png, state.info);
    if (width > png_uint_32(limits.maxWidth) || height > png_uint_32(limits.maxHeight)) {
        imagelog::refused("PNG of %u x %u is over the limit of %d x %d", unsigned(width), unsigned(height),
                          limits.maxWidth, limits.maxHeight);
        return false;
    }
    // These describe the file as stored. The transforms below bring it to 8 bits a channel without
    // a palette: a 4-bit palette picture with a tRNS chunk, for example, becomes RGB, then RGBA,
    // and ends as RGBA8888.
    const png_byte bitDepth = png_get_bit_depth(state.png, state.info);
    const png_byte colourType = png_get_color_type(state.png, state.info);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(state.png);
    }
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(state.png);
    }
    // Transparency kept apart from the pixels becomes an alpha channel, so grey turns into AI88
    // and RGB into RGBA8888.
    if (png_get_valid(state.png, state.info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(state.png);
    }
    if (bitDepth == 16) {
        png_set_strip_16(state.png);
    } else if (bitDepth < 8) {
        png_set_packing(state.png);
    }
    // Requested before the update below, so that png_read_image makes all the passes an interlaced
    // file needs.
    png_set_interlace_handling(state.png);
    // From here on libpng reports the colour type and row size of the converted pixels; asked
    // earlier, it would give the file's own.
    png_read_update_info(state.png, state.info);

    switch (png_get_color_type(state.png, state.info)) {
    case PNG_COLOR_TYPE_GRAY: _renderFormat = TexturePixelFormat::I8; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: _renderFormat = TexturePixelFormat::AI88; break;
    case PNG_COLOR_TYPE_RGB: _renderFormat = TexturePixelFormat::RGB888; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: _renderFormat = TexturePixelFormat::RGBA8888; break;
    default: break;
    }

    const uint64_t rowBytes = png_get_rowbytes(state.png, state.info);
    const uint64_t length = rowBytes * height;
    // Sides are kept as int and the length as a signed ssize_t, so each must fit its type before
    // the casts below.
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX || length > uint64_t(SSIZE_MAX)) {
        imagelog::refused("PNG of %u x %u cannot be held", unsigned(width), unsigned(height));
        return false;
    }
    _width = int(width);
    _height = int(height);
    _data = static_cast<unsigned char*>(malloc(size_t(length)));
    state.rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * height));
    if (!_data || !state.rows) {
        imagelog::refused("no memory for a PNG of %u x %u", unsigned(width), unsigned(height));
        return false;
    }
    _dataLen = ssize_t(length);
    for (png_uint_32 y = 0; y < height; ++y) {
        // The row pointers lead straight into the one buffer, so libpng decodes in place and the
        // rows follow each other without gaps.
        state.rows[y] = _data + uint64_t(y) * rowBytes;
    }
    png_read_image(state.png, state.rows);
    // Reads on to the end chunk, so a file cut off after its pixels fails too.
    png_read_end(state.png, nullptr);

    if (_renderFormat == TexturePixelFormat::RGBA8888 && PNG_PREMULTIPLIED_ALPHA_ENABLED) {
        premultipliedAlpha();
    }
    return true;
}

bool Image::saveImageToPNG(const std::string& filePath, bool isToRGB) {
    const auto formatInfo = texturePixelFormatInfoMap().find(_renderFormat);
    if (formatInfo == texturePixelFormatInfoMap().end()) {
        imagelog::refused("PNG save: pixel format %d cannot be written", int(_renderFormat));
        return false;
    }
    // Alpha is written only if the format has it and the caller did not ask for RGB.
    const bool withAlpha = formatInfo->second.alpha && !isToRGB;
    PngWriteState state;
    // Done before fopen, which would empty an existing file even if the pixels could not be
    // written.
    state.pixels = packedPixels(withAlpha);
    if (!state.pixels) {
        imagelog::refused("PNG save: pixel format %d cannot be written", int(_renderFormat));
        return false;
    }
    const FileUtils* files = FileUtils::getInstance();
    state.file = fopen((files ? files->getSuitableFOpen(filePath) : filePath).c_str(), "wbe");
    if (!state.file) {
        imagelog::refused("PNG save: %s cannot be opened for writing", filePath.c_str());
        return false;
    }
    state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state.message, pngError, pngWarning);
    if (!state.png) {
        return false;
    }
    state.info = png_create_info_struct(state.png);
    state.rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * size_t(_height)));
    if (!state.info || !state.rows) {
        return false;
    }
    if (setjmp(png_jmpbuf(state.png))) {
        imagelog::refused("PNG save: %s", state.message.text);
        return false;
    }
    png_init_io(state.png, state.file);
    // The colour type has to match the layout packedPixels made: 4 bytes a pixel with alpha, 3
    // without.
    png_set_IHDR(state.png, state.info, png_uint_32(_width), png_uint_32(_height), 8,
                 withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(state.png, state.info);
    png_set_packing(state.png);
    const size_t rowBytes = size_t(_width) * (withAlpha ? 4 : 3);
    for (int y = 0; y < _height; ++y) {
        state.rows[y] = state.pixels + size_t(y) * rowBytes;
    }
    png_write_image(state.png, state.rows);
    png_write_end(state.png, state.info);
    // The record gives up the file so that it is closed once, and a write that fails only at
    // closing is still reported.
    FILE* file = state.file;
    state.file = nullptr;
    if (fclose(file) != 0) {
        imagelog::refused("PNG save: writing %s failed", filePath.c_str());
        return false;
    }
    return true;
}

// Returns a new buffer of RGB or RGBA pixels which the caller must release with free(). The result
// is null for a format outside the switch, for missing or too short pixel data, and when memory
// runs out.
unsigned char* Image::packedPixels(bool withAlpha) const {
    int sourceBytes = 0;
    switch (_renderFormat) {
    case TexturePixelFormat::RGBA8888:
    case TexturePixelFormat::BGRA8888: sourceBytes = 4; break;
    case TexturePixelFormat::RGB888: sourceBytes = 3; break;
    case TexturePixelFormat::AI88: sourceBytes = 2; break;
    case TexturePixelFormat::I8: sourceBytes = 1; break;
    default: return nullptr;
    }
    const int64_t pixels = int64_t(_width) * _height;
    // A 10 x 10 RGB888 image needs at least 300 bytes in _dataLen, otherwise the loop below would
    // read past the buffer.
    if (!_data || _width <= 0 || _height <= 0 || _dataLen < pixels * sourceBytes) {
        return nullptr;
    }
    const int outBytes = withAlpha ? 4 : 3;
    auto* out = static_cast<unsigned char*>(malloc(size_t(pixels) * outBytes));
    if (!out) {
        return nullptr;
    }
    for (int64_t i = 0; i < pixels; ++i) {
        const unsigned char* s = _data + i * sourceBytes;
        unsigned char* d = out + i * outBytes;
        // Formats without alpha keep 255, which is opaque.
        unsigned char r, g, b, a = 255;
        switch (_renderFormat) {
        case TexturePixelFormat::RGBA8888: r = s[0], g = s[1], b = s[2], a = s[3]; break;
        case TexturePixelFormat::BGRA8888: r = s[2], g = s[1], b = s[0], a = s[3]; break;
        case TexturePixelFormat::RGB888: r = s[0], g = s[1], b = s[2]; break;
        case TexturePixelFormat::AI88: r = g = b = s[0], a = s[1]; break;
        default: r = g = b = s[0]; break; // I8
        }
        d[0] = r;
        d[1] = g;
        d[2] = b;
        // Without alpha the value is dropped, not blended, and the colours are copied as they are
        // stored.
        if (withAlpha) {
            d[3] = a;
        }
    }
    return out;
}

} // namespace kite2d
