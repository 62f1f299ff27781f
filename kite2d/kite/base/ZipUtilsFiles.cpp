// The file forms of ZipUtils: gzip files through zlib's gz reader, KTZ and
// gzip tests and unpacking of whole files read through FileUtils.
#include "kite/base/ZipUtils.h"

#include "kite/base/Data.h"
#include "kite/platform/FileUtils.h"
#include "log/QVLog.h"

#include <zlib.h>

#include <cstdlib>
#include <string>

namespace kite2d {
namespace {

constexpr size_t kFirstGZipRead = 512 * 1024;

// A null path and an absent FileUtils both give an empty Data.
Data readWholeFile(const char* path) {
    if (path == nullptr) {
        return Data();
    }
    FileUtils* files = FileUtils::getInstance();
    return files != nullptr ? files->getDataFromFile(path) : Data();
}

} // namespace

int ZipUtils::inflateGZipFile(const char* path, unsigned char** out) {
    FileUtils* files = FileUtils::getInstance();
    if (path == nullptr || files == nullptr) {
        return -1;
    }
    const std::string fsPath = files->getSuitableFOpen(path);
    gzFile in = gzopen(fsPath.c_str(), "rb");
    if (in == nullptr) {
        return -1;
    }
    const auto limit = static_cast<size_t>(kMaxInflatedLength);
    size_t request = kFirstGZipRead;
    size_t capacity = request;
    size_t total = 0;
    auto* buffer = static_cast<unsigned char*>(std::malloc(capacity));
    // Shared exit while the file is open. It captures buffer by reference and so frees the block
    // that the latest realloc returned; a null reason, used when memory runs out, logs nothing.
    auto fail = [&](const char* why) {
        if (why != nullptr) {
            QVLogLine(WARNING, "ZipUtils: gzip file %s refused: %s", path, why);
        }
        std::free(buffer);
        *out = nullptr;
        gzclose(in);
        return -1;
    };
    if (buffer == nullptr) {
        return fail(nullptr);
    }
    for (;;) {
        const int n = gzread(in, buffer + total, static_cast<unsigned>(request));
        if (n < 0) {
            return fail("corrupt data");
        }
        total += static_cast<size_t>(n);
        // gzread returns less than asked only at the end of the data, or where a truncated stream
        // stops; gzerror below separates the two.
        if (static_cast<size_t>(n) < request) {
            break;
        }
        if (capacity >= limit) {
            // Full at the limit: accept only a file that ends here.
            unsigned char probe;
            // Anything but 0 is refused: 1 means more data, -1 a read error.
            if (gzread(in, &probe, 1) != 0) {
                return fail("unpacks past the size limit");
            }
            break;
        }
        // Reads double (1 MiB, 2 MiB, ...) and the buffer grows by each.
        request *= 2;
        // Capacity runs 0.5, 1.5, 3.5 MiB and so on up to 255.5 MiB. The next request would be 256
        // MiB, so it is cut to the 0.5 MiB left below the limit.
        size_t grown = capacity + request;
        if (grown > limit) {
            grown = limit;
            request = limit - capacity;
        }
        // buffer must keep the old block if realloc fails, as fail frees it.
        auto* bigger = static_cast<unsigned char*>(std::realloc(buffer, grown));
        if (bigger == nullptr) {
            return fail(nullptr);
        }
        buffer = bigger;
        capacity = grown;
    }
    // gzread hands out what it has of a truncated stream and only notes it.
    int err = Z_OK;
    // Asked before gzclose, which invalidates the handle.
    gzerror(in, &err);
    if (err != Z_OK) {
        return fail("truncated or corrupt stream");
    }
    // gzclose frees the handle even when it reports an error, so fail, which would close it again,
    // cannot be used here.
    if (gzclose(in) != Z_OK) {
        std::free(buffer);
        *out = nullptr;
        QVLogLine(WARNING, "ZipUtils: gzip file %s refused: truncated stream", path);
        return -1;
    }
    *out = buffer;
    return static_cast<int>(total);
}

bool ZipUtils::isGZipFile(const char* path) {
    // Reads the whole file to look at its first two bytes.
    const Data data = readWholeFile(path);
    return isGZipBuffer(data.getBytes(), data.getSize());
}

bool ZipUtils::isKTZFile(const char* path) {
    const Data data = readWholeFile(path);
    return isKTZBuffer(data.getBytes(), data.getSize());
}

int ZipUtils::inflateKTZFile(const char* path, unsigned char** out) {
    const Data data = readWholeFile(path);
    if (data.isNull()) {
        return -1;
    }
    return inflateKTZBuffer(data.getBytes(), data.getSize(), out);
}

} // namespace kite2d
