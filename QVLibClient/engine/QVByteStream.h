// Bounds-checked little-endian reader and writer for the game-server wire
// records. Every read of network data goes through CQVByteReader, which answers
// false (and reads nothing) when fewer bytes remain than asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The position never passes the size, since each read checks Remaining() before moving, so the
// subtraction there cannot wrap below zero. A refused read leaves the position and the caller's
// output as they were, but earlier reads of the same record stay consumed. Only a pointer is kept,
// so the source bytes must outlive the reader.
class CQVByteReader {
public:
    // A null pointer counts as zero bytes whatever size says, so a read of one byte or more then
    // fails.
    CQVByteReader(const void* data, size_t size)
        : m_pData(static_cast<const uint8_t*>(data)), m_uSize(data ? size : 0) {}

    size_t Remaining() const { return m_uSize - m_uPos; }
    size_t Position() const { return m_uPos; }

    bool U8(uint8_t& v) {
        if (Remaining() < 1)
            return false;
        v = m_pData[m_uPos++];
        return true;
    }
    bool I8(int8_t& v) {
        uint8_t u;
        if (!U8(u))
            return false;
        v = static_cast<int8_t>(u);
        return true;
    }
    bool U16(uint16_t& v) {
        if (Remaining() < 2)
            return false;
        // Low byte first: the bytes 34 12 (hex) give 0x1234 on a machine of either byte order.
        v = static_cast<uint16_t>(m_pData[m_uPos] | (m_pData[m_uPos + 1] << 8));
        m_uPos += 2;
        return true;
    }
    bool I16(int16_t& v) {
        uint16_t u;
        if (!U16(u))
            return false;
        v = static_cast<int16_t>(u);
        return true;
    }
    bool U32(uint32_t& v) {
        if (Remaining() < 4)
            return false;
        // Each byte is widened to unsigned before the shift, as a top byte of 128 or more shifted
        // by 24 would not fit a signed int.
        v = static_cast<uint32_t>(m_pData[m_uPos]) | (static_cast<uint32_t>(m_pData[m_uPos + 1]) << 8) |
            (static_cast<uint32_t>(m_pData[m_uPos + 2]) << 16) | (static_cast<uint32_t>(m_pData[m_uPos + 3]) << 24);
        m_uPos += 4;
        return true;
    }
    bool I32(int32_t& v) {
        uint32_t u;
        if (!U32(u))
            return false;
        v = static_cast<int32_t>(u);
        return true;
    }
    bool F32(float& v) {
        uint32_t u;
        if (!U32(u))
            return false;
        std::memcpy(&v, &u, sizeof v);
        return true;
    }
    // Hands out a view of the next n bytes (valid as long as the source buffer).
    bool Bytes(size_t n, const uint8_t*& out) {
        // Compares n with what remains rather than testing m_uPos + n, which could wrap round for
        // a huge n and pass.
        if (Remaining() < n)
            return false;
        out = m_pData + m_uPos;
        m_uPos += n;
        return true;
    }
    bool Copy(size_t n, void* out) {
        const uint8_t* p;
        if (!Bytes(n, p))
            return false;
        // memcpy must not get a null pointer even for zero bytes, and either side may be null
        // then.
        if (n)
            std::memcpy(out, p, n);
        return true;
    }
    bool Text(size_t n, std::string& out) {
        const uint8_t* p;
        if (!Bytes(n, p))
            return false;
        // The length is explicit, so zero bytes inside the text are kept and no terminator is
        // needed.
        out.assign(reinterpret_cast<const char*>(p), n);
        return true;
    }
    bool Skip(size_t n) {
        if (Remaining() < n)
            return false;
        m_uPos += n;
        return true;
    }

private:
    const uint8_t* m_pData;
    size_t m_uSize;
    size_t m_uPos = 0;
};

class CQVByteWriter {
public:
    // Appends to the caller's vector, which must outlive the writer; bytes already in it stay and
    // count in Size().
    explicit CQVByteWriter(std::vector<uint8_t>& out) : m_out(out) {}

    void U8(uint8_t v) { m_out.push_back(v); }
    void U16(uint16_t v) {
        m_out.push_back(static_cast<uint8_t>(v));
        m_out.push_back(static_cast<uint8_t>(v >> 8));
    }
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            m_out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v) {
        uint32_t u;
        std::memcpy(&u, &v, sizeof u);
        U32(u);
    }
    void Bytes(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        // p must not point into the output vector, as inserting a vector's own range into itself
        // is undefined.
        if (n)
            m_out.insert(m_out.end(), b, b + n);
    }
    void Zeros(size_t n) { m_out.insert(m_out.end(), n, 0); }
    size_t Size() const { return m_out.size(); }

private:
    std::vector<uint8_t>& m_out;
};
