/*
 * Lets minizip read an archive from memory by giving it a table of stream callbacks instead of
 * file access. unzOpenBuffer passes a small descriptor where minizip expects a file name;
 * openStream copies it into a heap stream with its own position, and the read, tell and seek
 * callbacks work on that until closeStream deletes it.
 */
#include "kite/base/ZipMemoryArchive.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace kite2d {
namespace {

struct MemoryArchive {
    const unsigned char* bytes;
    uint64_t size;
};

// One open stream over the archive; minizip opens one and closes it on unzClose.
struct MemoryStream {
    MemoryArchive archive;
    uint64_t position;
};

voidpf ZCALLBACK openStream(voidpf, const void* filename, int mode) {
    if (filename == nullptr || (mode & ZLIB_FILEFUNC_MODE_WRITE) != 0) {
        return nullptr;
    }
    const auto* archive = static_cast<const MemoryArchive*>(filename);
    // The descriptor is copied because the original lives on unzOpenBuffer's stack and is gone
    // once that returns.
    return new (std::nothrow) MemoryStream{*archive, 0};
}

uLong ZCALLBACK readStream(voidpf, voidpf stream, void* buf, uLong size) {
    auto* s = static_cast<MemoryStream*>(stream);
    // Cannot wrap, as seekStream and this function keep position at or below size. With 100 bytes
    // and position 90, a request for 20 copies 10 and returns 10.
    const uint64_t left = s->archive.size - s->position;
    const uint64_t n = size < left ? size : left;
    std::memcpy(buf, s->archive.bytes + s->position, static_cast<size_t>(n));
    s->position += n;
    return static_cast<uLong>(n);
}

uLong ZCALLBACK writeStream(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK tellStream(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->position; }

// Positions outside the archive are refused, as minizip reads the offsets
// it seeks to from the archive itself.
long ZCALLBACK seekStream(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* s = static_cast<MemoryStream*>(stream);
    uint64_t base;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = s->position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = s->archive.size; break;
    default: return -1;
    }
    // Compared by subtraction so that a huge offset cannot overflow the sum. In 100 bytes at
    // position 40, a relative offset of 60 lands on the end and is accepted; 61 is refused.
    if (offset > s->archive.size - base) {
        return -1;
    }
    s->position = base + offset;
    return 0;
}

int ZCALLBACK closeStream(voidpf, voidpf stream) {
    delete static_cast<MemoryStream*>(stream);
    return 0;
}

int ZCALLBACK errorStream(voidpf, voidpf) { return 0; }

} // namespace

unzFile unzOpenBuffer(const void* buffer, unsigned long size) {
    if (buffer == nullptr || size == 0) {
        return nullptr;
    }
    // minizip hands this to openStream once, during unzOpen2_64.
    MemoryArchive archive{static_cast<const unsigned char*>(buffer), size};
    zlib_filefunc64_def io;
    io.zopen64_file = openStream;
    io.zread_file = readStream;
    io.zwrite_file = writeStream;
    io.ztell64_file = tellStream;
    io.zseek64_file = seekStream;
    io.zclose_file = closeStream;
    io.zerror_file = errorStream;
    io.opaque = nullptr;
    return unzOpen2_64(&archive, &io);
}

} // namespace kite2d
