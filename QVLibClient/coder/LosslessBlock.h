// Assembly of one LZ4 or Zstandard block from the packets it is split over.
// A block is a 10-byte header, all little-endian:
//   0  2  magic ("LZ" for LZ4, "Zs" for Zstandard)
//   2  4  compressed length C
//   6  4  decompressed length R
//  10  C  the compressed data
// Plain bytes in, so tests and fuzzers drive it directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr size_t kLosslessBlockHeaderBytes = 10;

enum eLosslessBlockFeed {
    BLOCK_STRAY, // no block open and no header: the packet is dropped
    BLOCK_MORE, // the block is open and still incomplete
    BLOCK_COMPLETE, // the whole block is assembled
    BLOCK_CORRUPT, // the header's lengths are out of bounds; nothing open
    BLOCK_NO_MEMORY, // the block could not be held; nothing open
};

class CLosslessBlockAssembler {
public:
    // compressBound: the largest compressed size the codec produces for a
    // given decompressed size.
    CLosslessBlockAssembler(uint8_t magic0, uint8_t magic1, size_t (*compressBound)(size_t));

    // Adds one packet. maxDecompressed caps R (the frame size of a fixed
    // output, or a fixed limit). While a block is open every packet is a
    // continuation, also one that starts with the magic bytes. Bytes past
    // the block's end are dropped.
    eLosslessBlockFeed Feed(const uint8_t* data, size_t size, uint64_t maxDecompressed);

    bool IsOpen() const { return m_open; }
    bool HeaderKnown() const { return m_open && m_assembled.size() >= kLosslessBlockHeaderBytes; }
    uint32_t GetCompressedLength() const { return m_compressed; }
    uint32_t GetDecompressedLength() const { return m_decompressed; }
    // The C compressed bytes of a complete block. A block that came whole in
    // one packet is not copied: its payload is then the packet's own bytes,
    // valid until that buffer changes (a Flush keeps them) or the next Feed.
    const uint8_t* GetPayload() const {
        return (m_whole != nullptr ? m_whole : m_assembled.data()) + kLosslessBlockHeaderBytes;
    }
    // Closes the block; the memory is kept for the next one.
    void Close();

private:
    uint8_t m_magic[2];
    size_t (*m_compressBound)(size_t);
    bool m_open = false;
    uint64_t m_expected = 0; // C + 10, 0 until the header is complete
    uint32_t m_compressed = 0;
    uint32_t m_decompressed = 0;
    std::vector<uint8_t> m_assembled;
    const uint8_t* m_whole = nullptr; // the packet holding a whole block, not copied

    // Reads C and R from a complete header; false (block closed) when they
    // are out of bounds.
    bool ReadHeader(const uint8_t* header, uint64_t maxDecompressed);
};
