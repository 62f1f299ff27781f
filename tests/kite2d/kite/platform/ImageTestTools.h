#pragma once
// Helpers shared by the image tests: files as bytes, the reference tools
// (ImageMagick, Pillow, etc1tool) run on them, and writers of the texture
// container files the tests build byte by byte.

#include <cstdint>
#include <string>
#include <vector>

namespace imagetest {

using Bytes = std::vector<uint8_t>;

// The real ImageMagick and Debian's python with Pillow (names on PATH may be
// wrappers or a python without Pillow).
constexpr const char* kConvert = "/usr/bin/convert";

Bytes ReadFile(const std::string& path);
void WriteFile(const std::string& path, const Bytes& bytes);

// Runs a shell command; on failure the test fails with its output.
bool RunTool(const std::string& command);

// Runs a python program (Pillow and numpy available) given as text, with
// argv[1...] = args.
bool RunPython(const std::string& program, const std::vector<std::string>& args = {});

// The pixels of an image file as Pillow reads them, converted to `mode`
// ("RGBA", "RGB", "L", "LA"), row after row.
Bytes PillowPixels(const std::string& path, const std::string& mode);

// ImageMagick's reading of a file (first frame) as 8-bit RGBA bytes.
Bytes MagickRgba(const std::string& path);

// Deterministic pseudo-random bytes.
Bytes RandomBytes(size_t count, uint32_t seed);

void PutLE16(Bytes& b, size_t at, uint32_t v);
void PutLE32(Bytes& b, size_t at, uint32_t v);
void PutLE64(Bytes& b, size_t at, uint64_t v);
void PutBE16(Bytes& b, size_t at, uint32_t v);

// A DDS file: the 128-byte header (FourCC "DXT1", "DXT3" or "DXT5", the
// mipmap count field as given) followed by `payload`.
Bytes MakeDds(const std::string& fourCC, uint32_t width, uint32_t height, uint32_t mipmapCount, const Bytes& payload);

// A KTX file: 64-byte header, `keyValue` bytes, then each level preceded by
// its 4-byte image size.
Bytes MakeKtx(uint32_t internalFormat, uint32_t width, uint32_t height, const std::vector<Bytes>& levels,
              const Bytes& keyValue = {});

// A PVR version 2 file: 52-byte header (flags' low byte = pixel type, the data
// length field = payload size unless given) and the payload.
Bytes MakePvr2(uint32_t pixelType, uint32_t width, uint32_t height, const Bytes& payload, int64_t dataLength = -1);

// A PVR version 3 file: 52-byte header, `metadata`, payload.
Bytes MakePvr3(uint64_t pixelFormat, uint32_t flags, uint32_t width, uint32_t height, uint32_t mipmapCount,
               const Bytes& payload, const Bytes& metadata = {});

// A PKM file: the 16-byte header (encoded sizes rounded up to 4) and blocks.
Bytes MakePkm(uint32_t width, uint32_t height, const Bytes& blocks);

} // namespace imagetest
