/*
 * Makes the inputs of the image tests and fetches the reference results to compare with. Outside
 * programs run through RunTool, which records a test failure but lets the caller go on; their
 * output goes to a file beside the picture and is read back as bytes. The Make functions build
 * container files in memory: a zeroed header, fields written at fixed offsets by the Put helpers,
 * then the payload appended. They don't check that the payload fits the stated size, so a test can
 * build a file that contradicts its own header.
 */
#include "ImageTestTools.h"

#include "support/common/RunCommand.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

namespace imagetest {

// A missing file gives an empty buffer and no error, so after a failed tool the caller sees a size
// mismatch.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool RunTool(const std::string& command) {
    std::string output;
    // Error output is joined to the normal output so that the failure message shows what the tool
    // complained about.
    const bool ok = vltest::RunCommand(command + " 2>&1", &output);
    EXPECT_TRUE(ok) << "command failed: " << command << "\n" << output;
    return ok;
}

namespace {
// A single quote can't stand inside a single-quoted shell word, so the word is closed, an escaped
// quote added and the word opened again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') {
            q += "'\\''";
        } else {
            q += c;
        }
    }
    return q + "'";
}
} // namespace

// The program is passed as one quoted word, so its line breaks survive; args arrive as sys.argv[1]
// onwards.
bool RunPython(const std::string& program, const std::vector<std::string>& args) {
    std::string command = std::string(vltest::kSystemPython) + " -c " + Quote(program);
    for (const auto& a : args) {
        command += " " + Quote(a);
    }
    return RunTool(command);
}

Bytes PillowPixels(const std::string& path, const std::string& mode) {
    // The mode is part of the name, so reading one picture as RGB and as RGBA gives two files.
    const std::string out = path + "." + mode + ".raw";
    RunPython("import sys\nfrom PIL import Image\n"
              "open(sys.argv[3], 'wb').write(Image.open(sys.argv[1]).convert(sys.argv[2]).tobytes())\n",
              {path, mode, out});
    return ReadFile(out);
}

Bytes MagickRgba(const std::string& path) {
    const std::string out = path + ".magick.rgba";
    // [0] selects only the first image of a file that holds several; quoting keeps the shell from
    // treating the brackets as a pattern.
    RunTool(std::string(kConvert) + " " + Quote(path + "[0]") + " -depth 8 " + Quote("rgba:" + out));
    return ReadFile(out);
}

Bytes RandomBytes(size_t count, uint32_t seed) {
    // The standard fixes this generator's sequence, so a seed gives the same bytes on every
    // platform.
    std::mt19937 rng(seed);
    Bytes b(count);
    for (auto& v : b) {
        v = uint8_t(rng());
    }
    return b;
}

// The Put helpers overwrite bytes in place and don't grow the buffer, which must already reach
// past the field.
void PutLE16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

void PutLE32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = uint8_t(v >> (8 * i));
    }
}

void PutLE64(Bytes& b, size_t at, uint64_t v) {
    PutLE32(b, at, uint32_t(v));
    PutLE32(b, at + 4, uint32_t(v >> 32));
}

void PutBE16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}

Bytes MakeDds(const std::string& fourCC, uint32_t width, uint32_t height, uint32_t mipmapCount, const Bytes& payload) {
    Bytes b(128, 0);
    b[0] = 'D';
    b[1] = 'D';
    b[2] = 'S';
    b[3] = ' ';
    PutLE32(b, 4, 124);
    // CAPS | HEIGHT | WIDTH | PIXELFORMAT | LINEARSIZE, and MIPMAPCOUNT with levels.
    PutLE32(b, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000 | (mipmapCount > 1 ? 0x20000 : 0));
    PutLE32(b, 12, height);
    PutLE32(b, 16, width);
    const uint32_t blockBytes = fourCC == "DXT1" ? 8 : 16;
    // Sizes round up to whole 4 x 4 blocks: 5 x 4 in DXT1 is 2 blocks, 16 bytes. Only the top
    // level is counted, even with mipmaps.
    PutLE32(b, 20, ((width + 3) / 4) * ((height + 3) / 4) * blockBytes);
    PutLE32(b, 28, mipmapCount);
    PutLE32(b, 76, 32); // pixel format size
    PutLE32(b, 80, 0x4); // FOURCC
    for (int i = 0; i < 4; ++i) {
        b[84 + i] = uint8_t(fourCC[i]);
    }
    PutLE32(b, 108, 0x1000 | (mipmapCount > 1 ? 0x400008 : 0)); // TEXTURE (| MIPMAP | COMPLEX)
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

Bytes MakeKtx(uint32_t internalFormat, uint32_t width, uint32_t height, const std::vector<Bytes>& levels,
              const Bytes& keyValue) {
    static const uint8_t kIdentifier[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
    Bytes b(64, 0);
    std::copy(kIdentifier, kIdentifier + 12, b.begin());
    PutLE32(b, 12, 0x04030201);
    PutLE32(b, 28, internalFormat);
    PutLE32(b, 32, 0x1907); // GL_RGB base internal format
    PutLE32(b, 36, width);
    PutLE32(b, 40, height);
    PutLE32(b, 52, 1); // faces
    PutLE32(b, 56, uint32_t(levels.size()));
    PutLE32(b, 60, uint32_t(keyValue.size()));
    b.insert(b.end(), keyValue.begin(), keyValue.end());
    // Each level is preceded by its own 4 byte length, and the levels follow each other without
    // padding.
    for (const auto& level : levels) {
        Bytes size(4);
        PutLE32(size, 0, uint32_t(level.size()));
        b.insert(b.end(), size.begin(), size.end());
        b.insert(b.end(), level.begin(), level.end());
    }
    return b;
}

Bytes MakePvr2(uint32_t pixelType, uint32_t width, uint32_t height, const Bytes& payload, int64_t dataLength) {
    Bytes b(52, 0);
    PutLE32(b, 0, 52);
    PutLE32(b, 4, height);
    PutLE32(b, 8, width);
    PutLE32(b, 16, pixelType);
    // A negative dataLength means the payload's real size; any other value is written as given, so
    // the header can claim more or less than follows.
    PutLE32(b, 20, dataLength < 0 ? uint32_t(payload.size()) : uint32_t(dataLength));
    b[44] = 'P';
    b[45] = 'V';
    b[46] = 'R';
    b[47] = '!';
    PutLE32(b, 48, 1);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

Bytes MakePvr3(uint64_t pixelFormat, uint32_t flags, uint32_t width, uint32_t height, uint32_t mipmapCount,
               const Bytes& payload, const Bytes& metadata) {
    Bytes b(52, 0);
    // In little-endian order these are the bytes 50 56 52 03: PVR and the number 3.
    PutLE32(b, 0, 0x03525650);
    PutLE32(b, 4, flags);
    PutLE64(b, 8, pixelFormat);
    PutLE32(b, 24, height);
    PutLE32(b, 28, width);
    PutLE32(b, 32, 1);
    PutLE32(b, 36, 1);
    PutLE32(b, 40, 1);
    PutLE32(b, 44, mipmapCount);
    PutLE32(b, 48, uint32_t(metadata.size()));
    // The metadata lies between header and pixels, so the payload starts at 52 plus the metadata's
    // size, which a reader takes from offset 48.
    b.insert(b.end(), metadata.begin(), metadata.end());
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

Bytes MakePkm(uint32_t width, uint32_t height, const Bytes& blocks) {
    Bytes b = {'P', 'K', 'M', ' ', '1', '0', 0, 0};
    b.resize(16, 0);
    // Unlike the other headers, this one is big-endian. It holds the size rounded up to whole
    // blocks and then the true size: 30 x 30 is stored as 32, 32, 30, 30.
    PutBE16(b, 8, (width + 3) & ~3u);
    PutBE16(b, 10, (height + 3) & ~3u);
    PutBE16(b, 12, width);
    PutBE16(b, 14, height);
    b.insert(b.end(), blocks.begin(), blocks.end());
    return b;
}

} // namespace imagetest
