/*
 * Turns the token stream of the difference codec into pixels. Desequence loops: ReadToken parses
 * one token into the member state, then the loop carries it out as a copy, a literal run or a move
 * of the write position. That state survives between calls, so a literal run may be spread over
 * several input spans; a run cut off by the end of a frame has to be dropped with ResetToken
 * before the next one. The entry table in CDiffRLEparameters is read and also changed here, since
 * motion tables and run counts are written back into it.
 */
#include "coder/DiffDesequencer.h"

#include <cstdio>
#include <cstring>

void CConvertNullULong::Convert(const uint8_t* in, uint8_t* out, long n) {
    std::memcpy(out, in, static_cast<size_t>(n) * 3);
}

void CConvertNullUShort::Convert(const uint8_t* in, uint8_t* out, long n) {
    std::memcpy(out, in, static_cast<size_t>(n) * 2);
}

// Bit 0 of the first byte separates literal runs (0) from table tokens (1). In a table token the
// next bits pick an entry, and the bits from m_lengthShift up hold a field whose meaning depends
// on the type of that entry. Members are set only after the last byte of the token has been read,
// so after DIFF_MORE_INPUT the same token can be parsed again from its start.
int CDiffDesequencer::ReadToken(const uint8_t** cursor, long* remaining) {
    // Work on copies: the caller's cursor moves only over a whole token.
    const uint8_t* p = *cursor;
    long left = *remaining;
    if (left < 1)
        return DIFF_MORE_INPUT;
    const uint8_t b = *p++;
    --left;

    if ((b & 1) == 0) {
        m_state = DIFF_STATE_LITERAL;
        // Seven bits hold the count less one, so a run is 1 to 128 pixels; byte 6 gives 4.
        m_pixelsLeft = (b >> 1) + 1;
    } else {
        CDiffRLEparameters& prm = *m_params;
        // With mask 3 and shift 3, byte 0x2B (binary 00101011) picks entry 1 with field 5, which
        // in length mode 1 is a copy of 6 pixels.
        const int e = (b >> 1) & prm.m_indexMask;
        tQVoffsetInfo& entry = prm.m_entries[e];
        const int shift = prm.m_lengthShift;
        switch (entry.type) {
        case OFFSET_TYPE_NONE:
        case OFFSET_TYPE_PLAIN:
        case OFFSET_TYPE_ROWS: {
            long field;
            if (prm.m_lengthMode == 1) {
                field = b >> shift;
            } else if (prm.m_lengthMode == 2) {
                if (left < 1)
                    return DIFF_MORE_INPUT;
                // The second byte is the high half of a little-endian word, so the entry bits stay
                // where they were and the field gains eight bits.
                unsigned w = b | (static_cast<unsigned>(*p++) << 8);
                --left;
                field = w >> shift;
            } else {
                field = prm.ReadVarLength(static_cast<short>(b >> shift), &p, &left);
                if (field < 0)
                    return DIFF_MORE_INPUT;
            }
            m_state = DIFF_STATE_COPY;
            m_pixelsLeft = field + 1;
            m_entry = e;
            m_frameDigit = entry.frameDigit;
            m_offset = static_cast<int32_t>(entry.offset);
            break;
        }
        case OFFSET_TYPE_MOTION_ITEM: {
            // Here the field is a slot number, not a length, so the run length follows in bytes of
            // its own: one in mode 1, two in mode 2, a variable number otherwise.
            const int slot = b >> shift;
            if (slot >= kDiffMotionSlots)
                return DIFF_ERROR;
            long length;
            if (prm.m_lengthMode == 1) {
                if (left < 1)
                    return DIFF_MORE_INPUT;
                length = *p++;
                --left;
            } else if (prm.m_lengthMode == 2) {
                if (left < 2)
                    return DIFF_MORE_INPUT;
                length = p[0] | (static_cast<long>(p[1]) << 8);
                p += 2;
                left -= 2;
            } else {
                // The -1 says that the first byte held no length bits to start from.
                length = prm.ReadVarLength(-1, &p, &left);
                if (length < 0)
                    return DIFF_MORE_INPUT;
            }
            m_state = DIFF_STATE_COPY;
            m_pixelsLeft = length + 1;
            m_entry = e;
            m_frameDigit = entry.frameDigit;
            m_offset = entry.motionTable[slot];
            break;
        }
        case OFFSET_TYPE_SET_POSITION: {
            const int v = b >> shift;
            // Preset because GetSetPosOffset leaves the position alone for fields above 1: field 5
            // then means pixel 5.
            long pos = v;
            if (GetSetPosOffset(v, &p, &left, &pos) == 0)
                return DIFF_MORE_INPUT;
            m_setPosition = pos;
            m_state = DIFF_STATE_SET_POSITION;
            m_pixelsLeft = 0;
            break;
        }
        case OFFSET_TYPE_MOTION_TABLE: {
            // Field 0 stands for frame digit 1. A digit for which no motion item was declared
            // still has -1 in the lookup below and is refused.
            const int digit = (b >> shift) + 1;
            if (digit > 9)
                return DIFF_ERROR;
            const int target = prm.m_motionEntryByDigit[digit];
            if (target < 0)
                return DIFF_ERROR;
            // Collected locally first, so an update cut short by the end of the input leaves the
            // table in use untouched.
            int32_t values[kDiffMotionSlots];
            int n = 0;
            for (;;) {
                if (n == kDiffMotionSlots)
                    return DIFF_ERROR; // a tenth pair
                if (left < 2)
                    return DIFF_MORE_INPUT;
                const uint8_t lo = p[0], hi = p[1];
                p += 2;
                left -= 2;
                // The top bit of the high byte marks the last pair and is masked off. Bytes FE FF
                // give 0x7FFE, which becomes -2, and end the list.
                int32_t v = lo | ((hi & 0x7F) << 8);
                if (v & 0x4000)
                    v -= 0x8000; // 15-bit two's complement
                values[n++] = v;
                if (hi & 0x80)
                    break;
            }
            tQVoffsetInfo& item = prm.m_entries[target];
            // Only the first n slots are replaced; the slots after them keep their earlier values.
            std::memcpy(item.motionTable, values, sizeof(int32_t) * n);
            item.tableCount = n;
            m_state = DIFF_STATE_NONE;
            m_pixelsLeft = 0;
            break;
        }
        default: return DIFF_ERROR;
        }
    }
    *cursor = p;
    *remaining = left;
    return DIFF_OK;
}

template <class In, class Out, class Conv>
int CDiffDesequencerFixed<In, Out, Conv>::Desequence(const uint8_t** cursor, uint8_t* frame, uint8_t* const* references,
                                                     long* remaining, long* position, long* room) {
    constexpr long kPix = Out::kSize;
    // The copy and literal branches test only room before they write, so this check is what ties
    // room to the real size of the frame.
    if (*position < 0 || *room < 0 || *position + *room > m_frameBytes)
        return DIFF_ERROR;

    while (*remaining > 0) {
        // A count other than zero means a literal run is still open, possibly from an earlier
        // call, and the next bytes are pixels, not a token.
        if (m_pixelsLeft == 0) {
            int r = ReadToken(cursor, remaining);
            if (r != DIFF_OK)
                return r;
            if (m_state == DIFF_STATE_SET_POSITION) {
                // A position at or past the end of the frame would make room negative.
                if (m_setPosition < 0 || m_setPosition >= m_frameBytes / kPix)
                    return DIFF_ERROR;
                // The sum of position and room stays the same: from position 300 with room 100, a
                // move to byte 120 leaves room 280.
                long newPos = m_setPosition * kPix;
                *room += *position - newPos;
                *position = newPos;
                m_state = DIFF_STATE_NONE;
                continue;
            }
            if (m_state == DIFF_STATE_NONE)
                continue;
        }

        if (m_state == DIFF_STATE_COPY) {
            // A copy needs no further stream bytes, so it is done in the same pass as its token,
            // even when that token used up the input.
            const long run = m_pixelsLeft;
            const long runBytes = run * kPix;
            if (runBytes > *room)
                return DIFF_ERROR;
            const long current = *position / kPix;
            // Offsets count pixels, not bytes, from the current write position, also when the
            // source is a reference frame.
            const long source = current + m_offset;
            if (source < 0 || source + run > m_frameBytes / kPix)
                return DIFF_ERROR;
            const uint8_t* base;
            if (m_frameDigit == 0) {
                base = frame;
            } else {
                // Digit 0 is the frame being built; digit d is references[d - 1], so digit 1 is
                // the newest stored frame.
                if (m_frameDigit > m_referenceCount || references == nullptr)
                    return DIFF_ERROR;
                base = references[m_frameDigit - 1];
            }
            uint8_t* dst = frame + *position;
            const uint8_t* src = base + source * kPix;
            // With run 10, offset -10 ends the source just where the destination begins, so memcpy
            // is allowed; offset -2 overlaps and repeats the last two pixels five times. Offset 0
            // in the same frame copies nothing and keeps the pixels already there.
            if (base != frame || m_offset <= -run) {
                std::memcpy(dst, src, static_cast<size_t>(runBytes));
            } else if (m_offset > 0) {
                std::memmove(dst, src, static_cast<size_t>(runBytes));
            } else if (m_offset < 0) {
                // Overlapping copy backwards in the same frame repeats the pattern:
                // byte order matters, so no memmove.
                for (long i = 0; i < runBytes; ++i)
                    dst[i] = src[i];
            }
            // Counts copies only, in pixels; literal runs do not show in the statistics.
            tQVoffsetInfo& entry = m_params->m_entries[m_entry];
            entry.runs += 1;
            entry.length += static_cast<uint64_t>(run);
            *position += runBytes;
            *room -= runBytes;
            m_pixelsLeft = 0;
        } else if (m_state == DIFF_STATE_LITERAL) {
            if (m_pixelsLeft * kPix > *room)
                return DIFF_ERROR;
            // Only whole pixels are taken. With 7 bytes left of 3-byte pixels, two are converted
            // and the odd byte stays unread, so the caller must present it again in front of the
            // next data.
            long avail = *remaining / In::kSize;
            if (avail > m_pixelsLeft)
                avail = m_pixelsLeft;
            if (avail == 0)
                return DIFF_MORE_INPUT;
            Conv::Convert(*cursor, frame + *position, avail);
            *cursor += avail * In::kSize;
            *remaining -= avail * In::kSize;
            *position += avail * kPix;
            *room -= avail * kPix;
            m_pixelsLeft -= avail;
        } else {
            return DIFF_ERROR;
        }
    }
    // Input used up with room left means the frame goes on in the next span.
    return *room == 0 ? DIFF_OK : DIFF_MORE_INPUT;
}

// Desequence is defined in this .cpp, so these lines provide its code to other units that use the
// three forms.
template class CDiffDesequencerFixed<CAccessorRGB, CAccessorXRGB, CConvertRGBtoXRGB>;
template class CDiffDesequencerFixed<CAccessorRGB, CAccessorRGB, CConvertNullULong>;
template class CDiffDesequencerFixed<CAccessorWord, CAccessorWord, CConvertNullUShort>;

void CDiffDesequencer::GetOffsetStatistics(std::list<std::string>* lines) {
    char line[256];
    for (int i = 0; i < m_params->m_entryCount; ++i) {
        const tQVoffsetInfo& e = m_params->m_entries[i];
        const double avg = e.runs ? static_cast<double>(e.length) / static_cast<double>(e.runs) : 0.0;
        const char digit = static_cast<char>('0' + e.frameDigit);
        const unsigned long runs = e.runs, length = e.length;
        // Stays -1 for entries that copy nothing, such as set-position and motion table, so they
        // get no line.
        int n = -1;
        if (e.type == OFFSET_TYPE_PLAIN) {
            n = std::snprintf(line, sizeof(line), "   * %03d: Runs %10lu, Len %10lu, Avg. run %10.2f   (%c:%ld)", i,
                              runs, length, avg, digit, static_cast<long>(e.offset));
        } else if (e.type == OFFSET_TYPE_ROWS) {
            n = std::snprintf(line, sizeof(line), "   * %03d: Runs %10lu, Len %10lu, Avg. run %10.2f   (%c:%ld h %ld)",
                              i, runs, length, avg, digit, static_cast<long>(e.rows), static_cast<long>(e.pixels));
        } else if (e.type == OFFSET_TYPE_MOTION_ITEM) {
            n = std::snprintf(line, sizeof(line), "   * %03d: Runs %10lu, Len %10lu, Avg. run %10.2f   (%c:m%d)", i,
                              runs, length, avg, digit, e.K);
        }
        if (n >= 0)
            lines->push_back(line);
    }
}

bool CDiffDesequencer::GetStatistics(std::list<std::string>* lines) {
    lines->push_back("");
    lines->push_back("   Fixed offset decoder results:");
    lines->push_back("");
    GetOffsetStatistics(lines);
    return true;
}

int DiffOutputPixelSize(int decodedFormat) {
    switch (decodedFormat) {
    case 1: return 4;
    case 2: return 3;
    case 4:
    case 5: return 2;
    default: return 0;
    }
}

std::unique_ptr<CDiffDesequencer> CreateDiffDesequencer(CDiffRLEparameters* params, int decodedFormat, long fullWidth,
                                                        long fullHeight, int referenceCount) {
    // The result keeps the params pointer and writes through it, so params must outlive it, and
    // two desequencers on one object would share motion tables and counts.
    if (params == nullptr || params->m_method != 4)
        return nullptr;
    if (fullWidth < 1 || fullWidth > 4096 || fullHeight < 1 || fullHeight > 4096)
        return nullptr;
    if (referenceCount < 1 || referenceCount > kDiffMaxReferenceFrames)
        return nullptr;
    const int pix = DiffOutputPixelSize(decodedFormat);
    if (pix == 0)
        return nullptr;
    // Must come before the first token, because ReadToken uses the offset of a row entry as it
    // stands and the parser knows no row length.
    params->ResolveOffsets(fullWidth);
    const long frameBytes = fullWidth * fullHeight * pix;
    switch (decodedFormat) {
    case 1:
        return std::make_unique<CDiffDesequencerFixed<CAccessorRGB, CAccessorXRGB, CConvertRGBtoXRGB>>(
            params, frameBytes, referenceCount);
    case 2:
        return std::make_unique<CDiffDesequencerFixed<CAccessorRGB, CAccessorRGB, CConvertNullULong>>(
            params, frameBytes, referenceCount);
    // Only formats 4 and 5 get here; the others were refused by the pixel size test.
    default:
        return std::make_unique<CDiffDesequencerFixed<CAccessorWord, CAccessorWord, CConvertNullUShort>>(
            params, frameBytes, referenceCount);
    }
}
