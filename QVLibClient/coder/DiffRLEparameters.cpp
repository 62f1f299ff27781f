/*
 * Parses the text that declares a difference coder and provides the length and position coding its
 * tokens use. ReadParameters checks the method digit, ReadOffsetParams reads the length mode,
 * options and offset list, and ReadOffsetItem adds each item to the entry table. The position of
 * an entry in that table is its number in the stream, so the order of the AddOffset calls is part
 * of the format. Row offsets stay unresolved until ResolveOffsets is given the frame width.
 */
#include "coder/DiffRLEparameters.h"

#include "coder/Coder.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

CDiffRLEparameters::CDiffRLEparameters() {
    // 0 is a valid entry number, so -1 marks a digit without a motion item.
    for (int& e : m_motionEntryByDigit)
        e = -1;
}

bool CDiffRLEparameters::readMotionEstimationParameters(const char*) { return true; }

bool CDiffRLEparameters::ReadParameters(const char** cursor) {
    if (cursor == nullptr || *cursor == nullptr || **cursor == '\0')
        return false;
    const char* text = *cursor;
    // The cursor goes to the end of the text before anything is checked, so the whole rest counts
    // as used even on failure. In "41(0:-1,1:0)", 4 is the method, 1 the length mode, and the two
    // entries are the previous pixel of this frame and the same pixel of the newest reference.
    m_text = text;
    *cursor = text + std::strlen(text);
    if (!std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    m_method = text[0] - '0';
    if (m_method != 4)
        return false;
    return ReadOffsetParams(text + 1);
}

// A whole decimal integer with an optional sign, nothing else.
static bool ParseWholeNumber(const std::string& s, long* value) {
    if (s.empty())
        return false;
    const char* begin = s.c_str();
    // strtol would skip leading blanks, so the first character is tested here.
    if (!(std::isdigit(static_cast<unsigned char>(*begin)) || *begin == '+' || *begin == '-'))
        return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(begin, &end, 10);
    if (end == begin || *end != '\0' || errno == ERANGE)
        return false;
    // Offsets beyond a 4096x4096 frame in either direction are meaningless.
    if (v < -(1L << 26) || v > (1L << 26))
        return false;
    *value = v;
    return true;
}

bool CDiffRLEparameters::ReadOffsetItem(const std::string& item) {
    if (item.size() < 2 || !std::isdigit(static_cast<unsigned char>(item[0])) || item[1] != ':')
        return false;
    int digit = item[0] - '0';
    std::string term = item.substr(2);
    if (term.empty())
        return false;

    tQVoffsetInfo info;
    info.frameDigit = digit;
    if (term[0] == 'm') {
        if (term.size() != 2 || !std::isdigit(static_cast<unsigned char>(term[1])))
            return false;
        info.type = OFFSET_TYPE_MOTION_ITEM;
        info.K = term[1] - '0';
        // The first motion item brings in a table entry of its own just before it, through which
        // the stream fills the slots. Later motion items share it.
        if (m_motionTableEntry < 0) {
            tQVoffsetInfo table;
            table.type = OFFSET_TYPE_MOTION_TABLE;
            if (!AddOffset(&table))
                return false;
            m_motionTableEntry = m_entryCount - 1;
        }
        if (!AddOffset(&info))
            return false;
        m_motionEntryByDigit[digit] = m_entryCount - 1;
        if (digit > m_maxMotionDigit)
            m_maxMotionDigit = digit;
        if (info.K > m_maxMotionK)
            m_maxMotionK = info.K;
    } else {
        size_t h = term.find('h');
        if (h == std::string::npos) {
            long v;
            if (!ParseWholeNumber(term, &v))
                return false;
            info.type = OFFSET_TYPE_PLAIN;
            info.offset = v;
        } else {
            std::string a = term.substr(0, h);
            std::string b = term.substr(h + 1);
            // Both parts around the h may be left out: "h" is one row down, "-h3" one row up and 3
            // pixels on, which is -637 in a frame 640 wide.
            long rows = 1, pixels = 0;
            if (a == "-") {
                rows = -1;
            } else if (!a.empty() && !ParseWholeNumber(a, &rows)) {
                return false;
            }
            if (!b.empty() && !ParseWholeNumber(b, &pixels))
                return false;
            // 4096 rows up or down is the largest meaningful step.
            if (rows < -4096 || rows > 4096)
                return false;
            info.type = OFFSET_TYPE_ROWS;
            info.rows = rows;
            info.pixels = pixels;
        }
        if (!AddOffset(&info))
            return false;
    }
    // The highest digit is the number of stored frames the stream may refer to, as digit 0 is the
    // current frame.
    if (digit > m_framesNeeded)
        m_framesNeeded = digit;
    return true;
}

bool CDiffRLEparameters::ReadOffsetParams(const char* text) {
    if (*text < '1' || *text > '3')
        return false;
    m_lengthMode = *text - '0';
    const char* cursor = text + 1;

    while (*cursor == '[') {
        std::string option;
        if (!CCoder::ParseDelimited(cursor, option))
            return false;
        if (option == "S") {
            m_setPosition = true;
        } else if (!option.empty() && option[0] == 'C') {
            m_compressOption = std::atoi(option.c_str() + 1);
        } else if (!option.empty() && option[0] == 'M') {
            if (!readMotionEstimationParameters(option.c_str() + 1))
                return false;
        } else {
            return false;
        }
    }

    if (*cursor != '(')
        return false;
    std::string list;
    if (!CCoder::ParseDelimited(cursor, list))
        return false;

    // Added before the list, so set-position is entry 0 whenever the option is given.
    if (m_setPosition) {
        tQVoffsetInfo setPos;
        setPos.type = OFFSET_TYPE_SET_POSITION;
        if (!AddOffset(&setPos))
            return false;
        m_setPosEntry = m_entryCount - 1;
    }

    size_t start = 0;
    // The <= lets an empty list or a trailing comma yield an empty item, which ReadOffsetItem
    // refuses.
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!ReadOffsetItem(item))
            return false;
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }

    // mask = 2^k - 1 just covering the entry numbers; the run field sits above it.
    int k = 1;
    // Five entries need numbers up to 4, so k is 3, the mask 7 and the shift 4, one more than k
    // for the token's lowest bit. One or two entries use a single bit.
    if (m_entryCount >= 3) {
        while ((1 << k) - 1 < m_entryCount - 1)
            ++k;
    }
    m_indexMask = static_cast<uint16_t>((1 << k) - 1);
    m_lengthShift = static_cast<uint16_t>(k + 1);
    // The number of values the field can hold: with shift 4, 16 in a one-byte token and 4096 in
    // mode 2.
    m_lengthLimit = static_cast<uint16_t>(1u << ((m_lengthMode == 2 ? 16 : 8) - m_lengthShift));

    if (m_maxMotionK > 0) {
        // ReadToken takes slot and digit from the first byte alone, so mode 2 is cut back to that
        // byte's share. With shift 5 the limit is 8 and an item ending in m9 is refused.
        int limit = m_lengthMode == 2 ? m_lengthLimit / 256 : m_lengthLimit;
        if (m_maxMotionK > limit || m_maxMotionDigit > limit)
            return false;
    }
    return true;
}

bool CDiffRLEparameters::AddOffset(tQVoffsetInfo* info) {
    if (m_entryCount >= kDiffMaxEntries)
        return false;
    // The entry is copied into the table, so callers can pass a local.
    info->index = m_entryCount;
    m_entries[m_entryCount++] = *info;
    return true;
}

void CDiffRLEparameters::ResolveOffsets(long fullWidth) {
    for (int i = 0; i < m_entryCount; ++i) {
        tQVoffsetInfo& e = m_entries[i];
        // Rows and pixels are kept, so this can run again for another width.
        if (e.type == OFFSET_TYPE_ROWS)
            e.offset = e.rows * fullWidth + e.pixels;
    }
}

long CDiffRLEparameters::ReadVarLength(short value, const uint8_t** cursor, long* remaining) const {
    long length;
    // The highest field value is the escape for longer runs. With limit 32, fields 0 to 30 are the
    // length itself, while 31 followed by bytes 255 and 10 gives 31 + 255 + 10 = 296.
    if (value >= 0 && value < m_lengthLimit - 1)
        return value;
    if (value < 0) {
        // Bytes may already have been taken when -1 is returned, so the caller has to pass copies
        // of its cursor and count, as ReadToken does.
        if (*remaining < 1)
            return -1;
        uint8_t first = **cursor;
        ++*cursor;
        --*remaining;
        if (first != 255)
            return first;
        length = 255;
    } else {
        length = value;
    }
    // At most three further bytes; the third always ends the length.
    for (int i = 0; i < 3; ++i) {
        if (*remaining < 1)
            return -1;
        uint8_t b = **cursor;
        ++*cursor;
        --*remaining;
        length += b;
        if (b != 255)
            break;
    }
    return length;
}

int GetSetPosOffset(int value, const uint8_t** cursor, long* remaining, long* position) {
    // Field 1 announces a three-byte little-endian pixel position: 10 27 00 is 10000. If those
    // bytes are not all there, nothing is consumed.
    if (value == 1) {
        if (*remaining < 3)
            return 0;
        const uint8_t* p = *cursor;
        *position = static_cast<long>(p[0]) | (static_cast<long>(p[1]) << 8) | (static_cast<long>(p[2]) << 16);
        *cursor += 3;
        *remaining -= 3;
    } else if (value == 0) {
        *position = 0;
    }
    return 1;
}

// Writes the two forms GetSetPosOffset reads for fields 0 and 1: one byte for position 0, four for
// any other. Entry 0, shift 3 and position 10000 give 09 10 27 00. Returns 2 for a position out of
// range and 0 when the buffer is too short, in both cases before anything is written.
int WriteSetPosOffset(uint8_t** cursor, long* remaining, long, long position, int entry, int shift) {
    if (position < 0 || position > 0x7FFFFF)
        return 2;
    long need = position != 0 ? 4 : 1;
    if (*remaining < need)
        return 0;
    uint8_t* p = *cursor;
    p[0] = static_cast<uint8_t>(((position != 0 ? 1 : 0) << shift) | (entry << 1) | 1);
    if (position != 0) {
        p[1] = static_cast<uint8_t>(position & 0xFF);
        p[2] = static_cast<uint8_t>((position >> 8) & 0xFF);
        p[3] = static_cast<uint8_t>((position >> 16) & 0xFF);
    }
    *cursor += need;
    *remaining -= need;
    return 1;
}
