#pragma once
// Opening a zip archive that lies in memory with minizip. Debian's minizip
// has no such opener, so the archive is read through an I/O table over the
// bytes (unzOpen2_64).

#include <minizip/unzip.h>

namespace kite2d {

// Opens the archive in `buffer` (size bytes) for reading. The bytes are not
// copied: they must stay valid and unchanged until unzClose. Null when the
// buffer is null or empty, or holds no readable archive. Any thread; the
// handle belongs to one thread at a time.
unzFile unzOpenBuffer(const void* buffer, unsigned long size);

} // namespace kite2d
