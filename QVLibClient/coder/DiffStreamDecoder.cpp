/*
 * Decodes one frame from packets that may cut a token anywhere. ParseParameters runs first, then
 * Configure, then DecodePacket for each packet, with EndFrame between frames. The write position
 * and the room left persist from packet to packet, and the tail of a cut token waits in m_carry
 * until later bytes complete it.
 */
#include "coder/DiffStreamDecoder.h"

#include <cstring>

bool CDiffStreamDecoder::ParseParameters(const char* text) {
    m_params = CDiffRLEparameters();
    // The token decoder was created with a pointer to m_params for the old text, so it is dropped;
    // DecodePacket fails until Configure builds another.
    m_desequencer.reset();
    const char* cursor = text;
    return m_params.ReadParameters(&cursor);
}

bool CDiffStreamDecoder::Configure(int decodedFormat, long fullWidth, long fullHeight) {
    m_desequencer = CreateDiffDesequencer(&m_params, decodedFormat, fullWidth, fullHeight, m_params.m_framesNeeded);
    m_carried = 0;
    m_inFrame = false;
    return m_desequencer != nullptr;
}

int CDiffStreamDecoder::DecodePacket(const uint8_t* data, long size, uint8_t* frame, long frameBytes,
                                     uint8_t* const* references) {
    if (!m_desequencer || frame == nullptr || frameBytes != m_desequencer->GetFrameBytes() || size < 0 ||
        (data == nullptr && size > 0))
        return DIFF_RESULT_ERROR;
    if (!m_inFrame) {
        m_inFrame = true;
        m_position = 0;
        m_room = frameBytes;
    }

    const uint8_t* cursor = data;
    long left = size;
    if (m_carried > 0) {
        if (left == 0)
            return DIFF_RESULT_MOREDATA;
        const long capacity = static_cast<long>(sizeof(m_carry));
        const long take = left < capacity - m_carried ? left : capacity - m_carried;
        std::memcpy(m_carry + m_carried, cursor, static_cast<size_t>(take));
        const long total = m_carried + take;
        const uint8_t* c = m_carry;
        long cl = total;
        int r = m_desequencer->Desequence(&c, frame, references, &cl, &m_position, &m_room);
        if (r == DIFF_ERROR) {
            m_carried = 0;
            return DIFF_RESULT_ERROR;
        }
        const long consumed = total - cl;
        if (consumed < m_carried) {
            // The carried token is still incomplete: wait for more only when the
            // whole packet went into the carry, else no token can be this long.
            if (take == left) {
                // The two ranges can overlap within m_carry, hence memmove.
                std::memmove(m_carry, m_carry + consumed, static_cast<size_t>(total - consumed));
                m_carried = static_cast<int>(total - consumed);
                return DIFF_RESULT_MOREDATA;
            }
            m_carried = 0;
            return DIFF_RESULT_ERROR;
        }
        // The carried bytes come first in m_carry, so only the excess belongs to this packet: 3
        // carried and 5 consumed advance the cursor by 2. Bytes copied but not consumed are read
        // again from the packet.
        cursor += consumed - m_carried;
        left -= consumed - m_carried;
        m_carried = 0;
    }

    int r = m_desequencer->Desequence(&cursor, frame, references, &left, &m_position, &m_room);
    // m_inFrame stays set, so EndFrame must run before the next frame can start at position 0.
    if (r == DIFF_OK)
        return DIFF_RESULT_FRAME_DONE;
    if (r == DIFF_ERROR)
        return DIFF_RESULT_ERROR;
    if (left == 0)
        return DIFF_RESULT_MOREDATA;
    // A longer tail cannot be one cut token; the bound also keeps the copy inside m_carry.
    if (left > kDiffMaxTokenBytes)
        return DIFF_RESULT_ERROR;
    std::memcpy(m_carry, cursor, static_cast<size_t>(left));
    m_carried = static_cast<int>(left);
    return DIFF_RESULT_MOREDATA;
}

void CDiffStreamDecoder::EndFrame() {
    m_inFrame = false;
    m_carried = 0;
    if (m_desequencer)
        m_desequencer->ResetToken();
}
