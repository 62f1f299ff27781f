// Lossless test data made at test time by real compressors: the lz4
// library and Debian's python3-lz4, the zstd command-line tool, python3's
// zlib (raw deflate with sync flushes). Each returns false (with an empty
// result) when the tool is missing or fails, so a test can say why.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vltest {

using Bytes = std::vector<uint8_t>;

// Runs a shell command with input on its stdin; its stdout into *output.
bool RunFilter(const std::string& command, const Bytes& input, Bytes* output);

// Raw LZ4 block (no frame) of data, by the lz4 library's compressor.
Bytes Lz4BlockFromLibrary(const Bytes& data);
// The same, by /usr/bin/python3 with python3-lz4 (store_size=False).
bool Lz4BlockFromPython(const Bytes& data, Bytes* block);
// One Zstandard frame of data, by the zstd tool at the given level.
bool ZstdFrameFromTool(const Bytes& data, int level, Bytes* frame);
// One raw deflate stream (window bits -15) over all chunks, one output piece
// per chunk, each ending with a sync flush (python3's zlib, level 6).
bool RawDeflateSyncFlushed(const std::vector<Bytes>& chunks, std::vector<Bytes>* pieces);

// The server's block: magic, C and R little-endian, then the compressed bytes.
Bytes WrapBlock(const char magic[2], const Bytes& compressed, uint32_t decompressedLength);
// Cuts data into pieces of the given sizes, the last size repeating.
std::vector<Bytes> SplitBytes(const Bytes& data, const std::vector<size_t>& sizes);

// A picture of width x height pixels of pixelSize bytes by ffmpeg's testsrc2
// source, frame index (0..): real content with edges, gradients and motion.
// pixelFormat is ffmpeg's name ("bgr0", "bgr24", "rgb565le").
bool FfmpegTestPicture(int width, int height, const std::string& pixelFormat, int frames, std::vector<Bytes>* out);

} // namespace vltest
