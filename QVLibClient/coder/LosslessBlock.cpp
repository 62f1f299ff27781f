#include "coder/LosslessBlock.h"

#include <new>

#include "osa/OSAByteOrder.h"

CLosslessBlockAssembler::CLosslessBlockAssembler(uint8_t magic0, uint8_t magic1, size_t (*compressBound)(size_t))
    : m_magic{magic0, magic1}, m_compressBound(compressBound) {}

void CLosslessBlockAssembler::Close() {
    m_open = false;
    m_expected = 0;
    m_compressed = 0;
    m_decompressed = 0;
    m_assembled.clear();
    m_whole = nullptr;
}

bool CLosslessBlockAssembler::ReadHeader(const uint8_t* header, uint64_t maxDecompressed) {
    m_compressed = osa_read_le32(header + 2);
    m_decompressed = osa_read_le32(header + 6);
    // Both lengths come from the network: bound them before sizing anything,
    // in 64 bits so C + 10 cannot wrap.
    if (m_decompressed > maxDecompressed ||
        m_compressed > static_cast<uint64_t>(m_compressBound(m_decompressed)) + 1024) {
        // Lengths stay readable for the caller's log line.
        m_open = false;
        m_expected = 0;
        m_assembled.clear();
        m_whole = nullptr;
        return false;
    }
    m_expected = static_cast<uint64_t>(m_compressed) + kLosslessBlockHeaderBytes;
    return true;
}

eLosslessBlockFeed CLosslessBlockAssembler::Feed(const uint8_t* data, size_t size, uint64_t maxDecompressed) {
    if (data == nullptr)
        size = 0;
    if (!m_open) {
        if (size < 2 || data[0] != m_magic[0] || data[1] != m_magic[1])
            return BLOCK_STRAY;
        Close();
        m_open = true;
        // The usual case, a block in one packet: decoded from the packet.
        if (size >= kLosslessBlockHeaderBytes) {
            if (!ReadHeader(data, maxDecompressed))
                return BLOCK_CORRUPT;
            if (size >= m_expected) {
                m_whole = data;
                return BLOCK_COMPLETE;
            }
            m_expected = 0; // assembled below, header included
        }
    }
    try {
        size_t used = 0;
        if (m_expected == 0) {
            // The header may be cut by a packet boundary: complete it first.
            size_t take = kLosslessBlockHeaderBytes - m_assembled.size();
            if (take > size)
                take = size;
            m_assembled.insert(m_assembled.end(), data, data + take);
            used = take;
            if (m_assembled.size() < kLosslessBlockHeaderBytes)
                return BLOCK_MORE;
            if (!ReadHeader(m_assembled.data(), maxDecompressed))
                return BLOCK_CORRUPT;
            m_assembled.reserve(static_cast<size_t>(m_expected));
        }
        size_t want = static_cast<size_t>(m_expected - m_assembled.size());
        size_t take = size - used;
        if (take > want)
            take = want;
        m_assembled.insert(m_assembled.end(), data + used, data + used + take);
    } catch (const std::bad_alloc&) {
        Close();
        return BLOCK_NO_MEMORY;
    }
    return m_assembled.size() == m_expected ? BLOCK_COMPLETE : BLOCK_MORE;
}
