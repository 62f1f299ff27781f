/*
 * Unpacks compressed memory with zlib under a fixed output limit. The inflate functions run a
 * stream through a buffer that doubles until the data ends, the private overload yielding a zlib
 * code and the public one turning failure into 0 and a freed buffer. inflateKTZBuffer takes
 * another path: it checks a header, decrypts a copy when the magic asks for it, and unpacks in one
 * call because the header states the output size.
 */
#include "kite/base/ZipUtils.h"

#include "log/QVLog.h"

#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kite2d {
namespace {

constexpr ssize_t kDefaultInflateHint = 256 * 1024;
// Four bytes of magic, two of compression type, two of version, four not read here and four of
// unpacked length.
constexpr size_t kKtzHeaderLength = 16;

uint32_t readBE16(const unsigned char* p) { return (uint32_t(p[0]) << 8) | p[1]; }
uint32_t readBE32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

} // namespace

int ZipUtils::inflateMemoryWithHint(unsigned char* in, ssize_t inLength, unsigned char** out, ssize_t* outLength,
                                    ssize_t outLengthHint) {
    *out = nullptr;
    *outLength = 0;
    // zlib counts input in 32 bits; nothing the engine unpacks comes near that.
    if (in == nullptr || inLength <= 0 || static_cast<uint64_t>(inLength) > UINT_MAX) {
        return Z_STREAM_ERROR;
    }
    // A hint above the limit is cut down to it, which also keeps the buffer size within zlib's
    // 32-bit avail_out.
    size_t bufferSize = static_cast<size_t>(outLengthHint > 0 ? outLengthHint : kDefaultInflateHint);
    if (bufferSize > static_cast<size_t>(kMaxInflatedLength)) {
        bufferSize = static_cast<size_t>(kMaxInflatedLength);
    }
    *out = static_cast<unsigned char*>(std::malloc(bufferSize));
    if (*out == nullptr) {
        return Z_MEM_ERROR;
    }

    z_stream stream;
    // Zeroed zalloc, zfree and opaque make zlib use its default allocator; inflateInit2 reads
    // them, so this comes first.
    std::memset(&stream, 0, sizeof stream);
    stream.next_in = in;
    stream.avail_in = static_cast<uInt>(inLength);
    stream.next_out = *out;
    stream.avail_out = static_cast<uInt>(bufferSize);
    // 15 + 32: a zlib or a gzip header, detected by zlib.
    int err = inflateInit2(&stream, 15 + 32);
    // The buffer in *out stays allocated on this and later failures; the public overload frees it.
    if (err != Z_OK) {
        return err;
    }

    for (;;) {
        err = inflate(&stream, Z_NO_FLUSH);
        // Bytes after the end of the first stream are ignored.
        if (err == Z_STREAM_END) {
            *outLength = static_cast<ssize_t>(bufferSize - stream.avail_out);
            return inflateEnd(&stream);
        }
        if (err == Z_NEED_DICT || err == Z_DATA_ERROR || err == Z_MEM_ERROR || err == Z_STREAM_ERROR) {
            QVLogLine(WARNING, "ZipUtils: corrupt compressed data refused (zlib %d: %s)", err,
                      stream.msg != nullptr ? stream.msg : "no message");
            inflateEnd(&stream);
            return err == Z_NEED_DICT ? Z_DATA_ERROR : err;
        }
        // Z_OK or Z_BUF_ERROR. inflate stops only when the input or the output
        // room runs out, so room left over means the input ended early.
        if (stream.avail_out != 0) {
            QVLogLine(WARNING, "ZipUtils: truncated compressed data refused after %zu bytes",
                      bufferSize - stream.avail_out);
            inflateEnd(&stream);
            return Z_DATA_ERROR;
        }
        if (bufferSize >= static_cast<size_t>(kMaxInflatedLength)) {
            // Full at the limit: accept only a stream that ends without another byte.
            unsigned char probe;
            stream.next_out = &probe;
            stream.avail_out = 1;
            // A stream of exactly the limit can fill the buffer before zlib has processed its
            // trailer. This extra call then ends the stream with the probe byte unused; if the
            // byte gets written, the data is too long.
            err = inflate(&stream, Z_NO_FLUSH);
            if (err == Z_STREAM_END && stream.avail_out == 1) {
                *outLength = static_cast<ssize_t>(bufferSize);
                return inflateEnd(&stream);
            }
            QVLogLine(WARNING, "ZipUtils: compressed data unpacking to more than %zd bytes refused",
                      kMaxInflatedLength);
            inflateEnd(&stream);
            return Z_BUF_ERROR;
        }
        // From the default 256 KiB, ten doublings reach the limit; a hint of 100 MiB goes to 200
        // and is then clipped to 256.
        size_t newSize = bufferSize * 2;
        if (newSize > static_cast<size_t>(kMaxInflatedLength)) {
            newSize = static_cast<size_t>(kMaxInflatedLength);
        }
        // Kept apart from *out, because a failed realloc leaves the old block allocated and the
        // caller must still be able to free it.
        auto* grown = static_cast<unsigned char*>(std::realloc(*out, newSize));
        if (grown == nullptr) {
            inflateEnd(&stream);
            return Z_MEM_ERROR;
        }
        *out = grown;
        // Output resumes right behind the bytes already written, so this needs the old bufferSize,
        // before its update.
        stream.next_out = grown + bufferSize;
        stream.avail_out = static_cast<uInt>(newSize - bufferSize);
        bufferSize = newSize;
    }
}

ssize_t ZipUtils::inflateMemoryWithHint(unsigned char* in, ssize_t inLength, unsigned char** out,
                                        ssize_t outLengthHint) {
    ssize_t outLength = 0;
    const int err = inflateMemoryWithHint(in, inLength, out, &outLength, outLengthHint);
    if (err != Z_OK) {
        std::free(*out);
        *out = nullptr;
        return 0;
    }
    return outLength;
}

ssize_t ZipUtils::inflateMemory(unsigned char* in, ssize_t inLength, unsigned char** out) {
    return inflateMemoryWithHint(in, inLength, out, kDefaultInflateHint);
}

bool ZipUtils::isGZipBuffer(const unsigned char* buffer, ssize_t len) {
    return buffer != nullptr && len >= 2 && buffer[0] == 0x1F && buffer[1] == 0x8B;
}

bool ZipUtils::isKTZBuffer(const unsigned char* buffer, ssize_t len) {
    if (buffer == nullptr || len < static_cast<ssize_t>(kKtzHeaderLength)) {
        return false;
    }
    return std::memcmp(buffer, "KTZ!", 4) == 0 || std::memcmp(buffer, "KTZp", 4) == 0;
}

int ZipUtils::inflateKTZBuffer(const unsigned char* buffer, ssize_t len, unsigned char** out) {
    if (!isKTZBuffer(buffer, len)) {
        return -1;
    }
    const bool encrypted = buffer[3] == 'p';
    const uint32_t compressionType = readBE16(buffer + 4);
    const uint32_t version = readBE16(buffer + 6);
    // Plain data may carry version 0, 1 or 2, encrypted data only 0.
    if (compressionType != 0 || (encrypted ? version != 0 : version > 2)) {
        return -1;
    }

    // "KTZp": the words from offset 12 on are decrypted in a copy, so the
    // caller's buffer can be unpacked again.
    const unsigned char* source = buffer;
    std::vector<unsigned char> decrypted;
    if (encrypted) {
        decrypted.assign(buffer, buffer + len);
        // Only whole words are decrypted. With len 30 there are 18 bytes from offset 12, giving 4
        // words; the last 2 bytes stay as they are.
        const size_t words = static_cast<size_t>(len - 12) / 4;
        std::vector<unsigned int> block(words);
        for (size_t i = 0; i < words; ++i) {
            const unsigned char* p = decrypted.data() + 12 + i * 4;
            // Words are put together low byte first, unlike the big-endian header fields, and
            // written back the same way below.
            block[i] = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        }
        decodeEncodedPvr(block.data(), static_cast<ssize_t>(words));
        for (size_t i = 0; i < words; ++i) {
            unsigned char* p = decrypted.data() + 12 + i * 4;
            p[0] = static_cast<unsigned char>(block[i]);
            p[1] = static_cast<unsigned char>(block[i] >> 8);
            p[2] = static_cast<unsigned char>(block[i] >> 16);
            p[3] = static_cast<unsigned char>(block[i] >> 24);
        }
        source = decrypted.data();
    }

    // Read from source, not buffer: in encrypted data this field is the first decrypted word.
    const uint32_t headerLength = readBE32(source + 12);
    if (static_cast<ssize_t>(headerLength) > kMaxInflatedLength) {
        QVLogLine(WARNING, "ZipUtils: KTZ data of %u bytes refused (limit %zd)", headerLength, kMaxInflatedLength);
        return -1;
    }
    auto* unpacked = static_cast<unsigned char*>(std::malloc(headerLength > 0 ? headerLength : 1));
    if (unpacked == nullptr) {
        return -1;
    }
    // Goes in as the room in unpacked and comes out as the bytes written. A payload longer than
    // the header says fails; a shorter one is accepted with its real length.
    uLongf produced = headerLength;
    const int err = uncompress(unpacked, &produced, source + kKtzHeaderLength,
                               static_cast<uLong>(len - static_cast<ssize_t>(kKtzHeaderLength)));
    if (err != Z_OK) {
        QVLogLine(WARNING, "ZipUtils: KTZ payload refused (zlib %d)", err);
        std::free(unpacked);
        *out = nullptr;
        return -1;
    }
    *out = unpacked;
    return static_cast<int>(produced);
}

} // namespace kite2d
