#pragma once
// A set of the values 0..bits-1 of an enumeration (input forms), stored in
// one unsigned word W: value v is bit v. Values outside the word are
// ignored by the writers and read as absent. A plain value: copy it
// freely; not thread-safe by itself.

#include <cstddef>
#include <limits>
#include <type_traits>

namespace vortelune {

template <typename E, typename W> class SmallBitset {
    static_assert(std::is_unsigned<W>::value, "an unsigned word");

public:
    static constexpr size_t kBits = std::numeric_limits<W>::digits;

    constexpr SmallBitset() = default;
    // The set whose bits are `bits` (bit v for value v).
    static constexpr SmallBitset FromBits(W bits) {
        SmallBitset s;
        s.m_bits = bits;
        return s;
    }

    static constexpr bool InRange(E value) {
        return static_cast<long long>(value) >= 0 && static_cast<long long>(value) < static_cast<long long>(kBits);
    }
    void set(E value) {
        if (InRange(value))
            m_bits = static_cast<W>(m_bits | Mask(value));
    }
    void reset(E value) {
        if (InRange(value))
            m_bits = static_cast<W>(m_bits & ~Mask(value));
    }
    constexpr bool test(E value) const { return InRange(value) && (m_bits & Mask(value)) != 0; }
    constexpr bool any() const { return m_bits != 0; }
    constexpr bool none() const { return m_bits == 0; }
    void clear() { m_bits = 0; }
    constexpr W bits() const { return m_bits; }

    SmallBitset& operator|=(const SmallBitset& o) {
        m_bits = static_cast<W>(m_bits | o.m_bits);
        return *this;
    }
    constexpr bool operator==(const SmallBitset& o) const { return m_bits == o.m_bits; }
    constexpr bool operator!=(const SmallBitset& o) const { return m_bits != o.m_bits; }

private:
    static constexpr W Mask(E value) { return static_cast<W>(W(1) << static_cast<size_t>(value)); }

    W m_bits = 0;
};

} // namespace vortelune
