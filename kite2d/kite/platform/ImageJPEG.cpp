// JPEG reading and writing through libjpeg (libjpeg62-turbo here). The
// library's default error exit ends the process, so both directions replace
// it with one that jumps back and fails the call; everything to free lives in
// a state record made before setjmp.

#include "kite/platform/Image.h"

#include "kite/platform/FileUtils.h"
#include "kite/platform/ImageLog.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace kite2d {

namespace {

// Turns JPEG bytes into an I8 or RGB888 pixel buffer for an Image, and writes an Image's pixels
// out as a JPEG of quality 90. Each direction makes its state record, installs the error handlers,
// calls setjmp and only then creates the library object, because library calls from there on may
// jump back. The record's destructor releases the library object, and for a save also the file and
// the packed pixels, on success and failure alike. The buffer of a load is held by the Image, not
// by the record.
struct JpegError {
    // Has to stay the first member: jpegErrorExit gets a pointer to this manager and casts it to
    // the whole JpegError.
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg does not expect its error exit to return, so this one leaves by longjmp. The text is
// formatted first, while the library's message code and parameters are at hand, and the setjmp
// branch then logs it.
[[noreturn]] void jpegErrorExit(j_common_ptr cinfo) {
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->message);
    longjmp(error->jump, 1);
}

// Warnings (corrupt data the library works around) are not errors.
void jpegOutputMessage(j_common_ptr) {}

void installErrorHandler(JpegError& error) {
    // Fills in the whole table of handlers, so the two replacements below must come after it.
    jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.output_message = jpegOutputMessage;
    error.message[0] = '\0';
}

struct JpegReadState {
    jpeg_decompress_struct cinfo;
    JpegError error;
    // Stays false until the create call has returned. If that call fails, the destructor must not
    // destroy a cinfo that was never set up.
    bool created = false;

    ~JpegReadState() {
        if (created) {
            jpeg_destroy_decompress(&cinfo);
        }
    }
};

struct JpegWriteState {
    jpeg_compress_struct cinfo;
    JpegError error;
    bool created = false;
    FILE* file = nullptr;
    unsigned char* pixels = nullptr;

    ~JpegWriteState() {
        // The library object goes first, since its destination still refers to the file closed
        // below.
        if (created) {
            jpeg_destroy_compress(&cinfo);
        }
        if (file) {
            fclose(file);
        }
        free(pixels);
    }
};

} // namespace

bool Image::initWithJpgData(const unsigned char* data, ssize_t dataLen, const DecodeLimits& limits) {
    JpegReadState state;
    installErrorHandler(state.error);
    // Set before the create call, which can already report an error through it.
    state.cinfo.err = &state.error.manager;
    if (setjmp(state.error.jump)) {
        imagelog::refused("JPEG: %s", state.error.message);
        return false;
    }
    jpeg_create_decompress(&state.cinfo);
    state.created = true;
    jpeg_mem_src(&state.cinfo, data, static_cast<unsigned long>(dataLen));
    jpeg_read_header(&state.cinfo, TRUE);

    // Checked on the header alone, before jpeg_start_decompress sets up working memory for the
    // picture.
    if (state.cinfo.image_width > unsigned(limits.maxWidth) || state.cinfo.image_height > unsigned(limits.maxHeight)) {
        imagelog::refused("JPEG of %u x %u is over the limit of %d x %d", state.cinfo.image_width,
                          state.cinfo.image_height, limits.maxWidth, limits.maxHeight);
        return false;
    }
    // The output colour space must be chosen between reading the header and starting, as the first
    // sets a default and the second acts on it.
    if (state.cinfo.jpeg_color_space == JCS_GRAYSCALE) {
        _renderFormat = TexturePixelFormat::I8;
    } else {
        state.cinfo.out_color_space = JCS_RGB;
        _renderFormat = TexturePixelFormat::RGB888;
    }
    jpeg_start_decompress(&state.cinfo);

    // Rows are packed without padding, and the sums are done in 64 bits. A 3 x 2 RGB picture has
    // rows of 9 bytes and a length of 18.
    const uint64_t rowBytes = uint64_t(state.cinfo.output_width) * state.cinfo.output_components;
    const uint64_t length = rowBytes * state.cinfo.output_height;
    if (state.cinfo.output_width > INT32_MAX || state.cinfo.output_height > INT32_MAX || length == 0) {
        imagelog::refused("JPEG of %u x %u cannot be held", state.cinfo.output_width, state.cinfo.output_height);
        return false;
    }
    _width = int(state.cinfo.output_width);
    _height = int(state.cinfo.output_height);
    _data = static_cast<unsigned char*>(malloc(size_t(length)));
    if (!_data) {
        imagelog::refused("no memory for a JPEG of %d x %d", _width, _height);
        return false;
    }
    _dataLen = ssize_t(length);
    // The library advances output_scanline with each row read, so the loop needs no counter of its
    // own.
    while (state.cinfo.output_scanline < state.cinfo.output_height) {
        JSAMPROW row = _data + uint64_t(state.cinfo.output_scanline) * rowBytes;
        if (jpeg_read_scanlines(&state.cinfo, &row, 1) != 1) {
            imagelog::refused("JPEG: scan line %u could not be read", state.cinfo.output_scanline);
            return false;
        }
    }
    return true;
}

bool Image::saveImageToJPG(const std::string& filePath) {
    JpegWriteState state;
    installErrorHandler(state.error);
    state.cinfo.err = &state.error.manager;
    if (setjmp(state.error.jump)) {
        imagelog::refused("JPEG save: %s", state.error.message);
        return false;
    }
    jpeg_create_compress(&state.cinfo);
    state.created = true;
    // Packed before the file is opened, so a format that cannot be written leaves an existing file
    // untouched.
    state.pixels = packedPixels(false);
    if (!state.pixels) {
        imagelog::refused("JPEG save: pixel format %d cannot be written", int(_renderFormat));
        return false;
    }
    const FileUtils* files = FileUtils::getInstance();
    state.file = fopen((files ? files->getSuitableFOpen(filePath) : filePath).c_str(), "wbe");
    if (!state.file) {
        imagelog::refused("JPEG save: %s cannot be opened for writing", filePath.c_str());
        return false;
    }
    jpeg_stdio_dest(&state.cinfo, state.file);
    // jpeg_set_defaults derives its settings from the input colour space, so these fields come
    // before it, and the quality after it.
    state.cinfo.image_width = JDIMENSION(_width);
    state.cinfo.image_height = JDIMENSION(_height);
    state.cinfo.input_components = 3;
    state.cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&state.cinfo);
    jpeg_set_quality(&state.cinfo, 90, TRUE);
    jpeg_start_compress(&state.cinfo, TRUE);
    const size_t rowBytes = size_t(_width) * 3;
    while (state.cinfo.next_scanline < state.cinfo.image_height) {
        JSAMPROW row = state.pixels + size_t(state.cinfo.next_scanline) * rowBytes;
        jpeg_write_scanlines(&state.cinfo, &row, 1);
    }
    // Writes out what the library still buffers, so it must run before the file is closed.
    jpeg_finish_compress(&state.cinfo);
    // Taken out of the record so that the destructor does not close it a second time. The result
    // of fclose counts, because buffered bytes may fail to be written only then.
    FILE* file = state.file;
    state.file = nullptr;
    if (fclose(file) != 0) {
        imagelog::refused("JPEG save: writing %s failed", filePath.c_str());
        return false;
    }
    return true;
}

} // namespace kite2d
