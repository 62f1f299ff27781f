/*
 * Test bytes are made here by sending data through outside programs or the lz4 library, and small
 * helpers frame or cut the results. The makers that need a program build a shell command and hand
 * it to RunFilter, which moves input and output through temporary files and succeeds only if the
 * command exits with 0 and its output can be read back. RawDeflateSyncFlushed and
 * FfmpegTestPicture then cut that output into pieces or frames. No state is kept between calls.
 */
#include "support/codecs/CompressTools.h"

#include <lz4.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace vltest {

namespace {

// mkstemp creates the untagged file, which reserves a unique name, and the tagged path is a second
// name beside it. The caller therefore has two files to remove for each call.
std::string TempPath(const char* tag) {
    char name[] = "/tmp/vl_codecs_XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0)
        close(fd);
    return std::string(name) + tag;
}

bool WriteFile(const std::string& path, const Bytes& data) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(f);
}

// In one read: decoded clips run to tens of megabytes, and a byte-wise copy
// of them is slow under the sanitizers.
bool ReadFile(const std::string& path, Bytes* data) {
    // Opening at the end makes tellg report the file size; the seek back to 0 must come before the
    // read.
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    if (!f)
        return false;
    const std::streamoff size = f.tellg();
    if (size < 0)
        return false;
    data->resize(static_cast<size_t>(size));
    f.seekg(0);
    return size == 0 || static_cast<bool>(f.read(reinterpret_cast<char*>(data->data()), size));
}

} // namespace

// input and output must be different vectors, because output is emptied before input is written.
// The redirections are appended to the command text, so in a pipeline they would bind to its last
// program only.
bool RunFilter(const std::string& command, const Bytes& input, Bytes* output) {
    output->clear();
    const std::string in = TempPath(".in"), out = TempPath(".out");
    bool ok = WriteFile(in, input);
    if (ok) {
        const std::string line = command + " < '" + in + "' > '" + out + "' 2>/dev/null";
        ok = std::system(line.c_str()) == 0 && ReadFile(out, output);
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    // Dropping the 3 characters of ".in" and the 4 of ".out" gives back the names mkstemp
    // reserved, so these numbers must change along with the tags.
    std::remove(in.substr(0, in.size() - 3).c_str());
    std::remove(out.substr(0, out.size() - 4).c_str());
    if (!ok)
        output->clear();
    return ok;
}

Bytes Lz4BlockFromLibrary(const Bytes& data) {
    // The bound is the worst case for incompressible data, so the compressor cannot run out of
    // room; the buffer is cut to the real length afterwards.
    Bytes out(static_cast<size_t>(LZ4_compressBound(static_cast<int>(data.size()))));
    int n = LZ4_compress_default(reinterpret_cast<const char*>(data.data()), reinterpret_cast<char*>(out.data()),
                                 static_cast<int>(data.size()), static_cast<int>(out.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

// Without the stored size the block has no length prefix, so whoever decodes it must know the
// decompressed length from elsewhere.
bool Lz4BlockFromPython(const Bytes& data, Bytes* block) {
    return RunFilter("/usr/bin/python3 -c 'import sys, lz4.block; "
                     "sys.stdout.buffer.write(lz4.block.compress(sys.stdin.buffer.read(), store_size=False))'",
                     data, block);
}

bool ZstdFrameFromTool(const Bytes& data, int level, Bytes* frame) {
    return RunFilter("zstd -q -c -" + std::to_string(level), data, frame);
}

// One compressor object serves all chunks, so a later piece may refer back to data of earlier
// ones: the pieces must be decoded in order by one inflater. The stream is never finished, only
// flushed. The script stands in single quotes for the shell and so may use only double quotes
// itself.
bool RawDeflateSyncFlushed(const std::vector<Bytes>& chunks, std::vector<Bytes>* pieces) {
    // Chunks go in and pieces come out with 4-byte little-endian lengths.
    Bytes framed;
    for (const Bytes& c : chunks) {
        uint32_t n = static_cast<uint32_t>(c.size());
        for (int i = 0; i < 4; ++i)
            framed.push_back(static_cast<uint8_t>(n >> (8 * i)));
        framed.insert(framed.end(), c.begin(), c.end());
    }
    Bytes out;
    if (!RunFilter("/usr/bin/python3 -c '"
                   "import sys, zlib, struct\n"
                   "d = sys.stdin.buffer.read(); z = zlib.compressobj(6, zlib.DEFLATED, -15); i = 0\n"
                   "while i < len(d):\n"
                   "    n = struct.unpack_from(\"<I\", d, i)[0]; i += 4\n"
                   "    p = z.compress(d[i:i + n]) + z.flush(zlib.Z_SYNC_FLUSH); i += n\n"
                   "    sys.stdout.buffer.write(struct.pack(\"<I\", len(p)) + p)\n"
                   "'",
                   framed, &out))
        return false;
    pieces->clear();
    size_t i = 0;
    while (i + 4 <= out.size()) {
        // The top byte is widened before the shift because a value of 128 or more shifted by 24
        // would overflow int. Bytes 01 02 00 00 give 513.
        uint32_t n = out[i] | (out[i + 1] << 8) | (out[i + 2] << 16) | (static_cast<uint32_t>(out[i + 3]) << 24);
        i += 4;
        if (i + n > out.size())
            return false;
        pieces->emplace_back(out.begin() + static_cast<long>(i), out.begin() + static_cast<long>(i + n));
        i += n;
    }
    return pieces->size() == chunks.size();
}

// The header takes 10 bytes: 2 of magic and two lengths of 4. A compressed size of 300 is written
// as 2C 01 00 00.
Bytes WrapBlock(const char magic[2], const Bytes& compressed, uint32_t decompressedLength) {
    Bytes b;
    b.push_back(static_cast<uint8_t>(magic[0]));
    b.push_back(static_cast<uint8_t>(magic[1]));
    const uint32_t c = static_cast<uint32_t>(compressed.size());
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(c >> (8 * i)));
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(decompressedLength >> (8 * i)));
    b.insert(b.end(), compressed.begin(), compressed.end());
    return b;
}

// Ten bytes with sizes {2, 3} become pieces of 2, 3, 3 and 2. Without sizes all data is one piece,
// and empty data gives no pieces at all.
std::vector<Bytes> SplitBytes(const Bytes& data, const std::vector<size_t>& sizes) {
    std::vector<Bytes> out;
    size_t pos = 0, k = 0;
    while (pos < data.size()) {
        size_t n = sizes.empty() ? data.size() : sizes[std::min(k, sizes.size() - 1)];
        // A size of 0 counts as 1, or the loop would never advance.
        if (n == 0)
            n = 1;
        n = std::min(n, data.size() - pos);
        out.emplace_back(data.begin() + static_cast<long>(pos), data.begin() + static_cast<long>(pos + n));
        pos += n;
        ++k;
    }
    return out;
}

bool FfmpegTestPicture(int width, int height, const std::string& pixelFormat, int frames, std::vector<Bytes>* out) {
    const std::string command = "ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=" + std::to_string(width) +
                                "x" + std::to_string(height) + ":rate=25 -frames:v " + std::to_string(frames) +
                                " -pix_fmt " + pixelFormat + " -f rawvideo -";
    Bytes all;
    if (!RunFilter(command, Bytes(), &all) || frames <= 0)
        return false;
    // The frame size is derived from the output, so no table of pixel formats is needed: 96 bytes
    // for 3 frames make 32 each. The check of frames above keeps this from dividing by zero.
    const size_t frameBytes = all.size() / static_cast<size_t>(frames);
    if (frameBytes == 0 || all.size() % static_cast<size_t>(frames) != 0)
        return false;
    out->clear();
    for (int f = 0; f < frames; ++f)
        out->emplace_back(all.begin() + static_cast<long>(f * frameBytes),
                          all.begin() + static_cast<long>((f + 1) * frameBytes));
    return true;
}

} // namespace vltest
