#pragma once
// kite2d::ZipUtils: unpacking compressed engine data. zlib or gzip streams in
// memory, gzip files, and the engine's KTZ container ("KTZ!" plain, "KTZp"
// encrypted; big-endian header of 16 bytes, then a zlib stream). The image
// loader unpacks KTZ and gzip input with these before it detects the format.
//
// Every result buffer comes from malloc and is freed by the caller with free.
// No output grows past kMaxInflatedLength: larger output (a decompression
// bomb), a truncated or corrupt stream all fail with no buffer left to the
// caller, and are logged at WARNING.
//
// Threads: any thread for the buffer functions (the kite thread and the
// texture loader use them); the file functions go through FileUtils and so
// belong to the kite thread. The KTZp key is process-wide and locked.

#include <sys/types.h>

namespace kite2d {

class ZipUtils {
public:
    // 256 MiB: an 8192 x 8192 RGBA texture; nothing the engine unpacks is larger.
    static constexpr ssize_t kMaxInflatedLength = ssize_t(256) << 20;

    // inflateMemoryWithHint with a hint of 256 KiB.
    static ssize_t inflateMemory(unsigned char* in, ssize_t inLength, unsigned char** out);

    // Unpacks a zlib or a gzip stream (told apart by its header). The output
    // buffer starts at outLengthHint bytes (256 KiB when the hint is not
    // positive) and doubles as needed. Returns the unpacked length with *out
    // set; 0 with *out null on any failure.
    static ssize_t inflateMemoryWithHint(unsigned char* in, ssize_t inLength, unsigned char** out,
                                         ssize_t outLengthHint);

    // The unpacked length of a gzip file (a plain file is read as it is, as
    // zlib's gzread does), with *out set; -1 with *out null on failure. The
    // path is handed to FileUtils::getSuitableFOpen. An empty file gives 0
    // with a 512 KiB buffer in *out.
    static int inflateGZipFile(const char* path, unsigned char** out);

    // len >= 2 and the gzip magic 1F 8B.
    static bool isGZipBuffer(const unsigned char* buffer, ssize_t len);
    // isGZipBuffer of the file's bytes (FileUtils::getDataFromFile).
    static bool isGZipFile(const char* path);

    // len >= 16 and the buffer starts with "KTZ!" or "KTZp".
    static bool isKTZBuffer(const unsigned char* buffer, ssize_t len);
    // isKTZBuffer of the file's bytes (FileUtils::getDataFromFile).
    static bool isKTZFile(const char* path);

    // Unpacks a KTZ container. Returns the length zlib produced (at most the
    // header's length) with *out set, or -1 with *out untouched when the
    // header is refused, null after a failed unpack. "KTZp" data is
    // decrypted in a copy: the caller's buffer is left as it was.
    static int inflateKTZBuffer(const unsigned char* buffer, ssize_t len, unsigned char** out);
    // inflateKTZBuffer of the file's bytes; -1 when nothing was read.
    static int inflateKTZFile(const char* path, unsigned char** out);

    // Sets part `index` (0 to 3) of the 128-bit "KTZp" key; other indices are
    // ignored. A changed part makes the next decryption derive a new stream.
    static void setPvrEncryptionKeyPart(int index, unsigned int value);
    // Parts 0 to 3 in this order.
    static void setPvrEncryptionKey(unsigned int keyPart1, unsigned int keyPart2, unsigned int keyPart3,
                                    unsigned int keyPart4);

    // XORs `len` host-order words in place with the key stream: words 0 to
    // 511 each, then every 64th word (512, 576, ...). Applying it twice gives
    // the data back, so it also encrypts.
    static void decodeEncodedPvr(unsigned int* data, ssize_t len);

private:
    // The zlib result code (Z_OK on success) and the length in *outLength;
    // on failure *out may still hold a buffer, which the public form frees.
    static int inflateMemoryWithHint(unsigned char* in, ssize_t inLength, unsigned char** out, ssize_t* outLength,
                                     ssize_t outLengthHint);
};

} // namespace kite2d
