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
}

eLosslessBlockFeed CLosslessBlockAssembler::Feed(const uint8_t* data, size_t size, uint64_t maxDecompressed) {
    if (data == nullptr)
        size = 0;
    if (!m_open) {
        if (size < 2 || data[0] != m_magic[0] || data[1] != m_magic[1])
            return BLOCK_STRAY;
        Close();
        m_open = true;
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
            m_compressed = osa_read_le32(m_assembled.data() + 2);
            m_decompressed = osa_read_le32(m_assembled.data() + 6);
            // Both lengths come from the network: bound them before sizing
            // anything, in 64 bits so C + 10 cannot wrap.
            if (m_decompressed > maxDecompressed ||
                m_compressed > static_cast<uint64_t>(m_compressBound(m_decompressed)) + 1024) {
                // Lengths stay readable for the caller's log line.
                m_open = false;
                m_expected = 0;
                m_assembled.clear();
                return BLOCK_CORRUPT;
            }
            m_expected = static_cast<uint64_t>(m_compressed) + kLosslessBlockHeaderBytes;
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
