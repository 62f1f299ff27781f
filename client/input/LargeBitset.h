#pragma once
// A fixed set of N flags indexed by an enumeration (key codes), stored as
// N / 64 unsigned 64-bit words: index i is bit i % 64 of word i / 64.
// Indexes outside 0..N-1, negative ones too, are ignored by the writers and
// read as clear. A plain value: copy it freely; not thread-safe by itself.

#include <cstddef>
#include <cstdint>

namespace vortelune {

template <typename E, size_t N> class LargeBitset {
    static_assert(N > 0 && N % 64 == 0, "whole 64-bit words");

public:
    static constexpr size_t kBits = N;
    static constexpr size_t kWords = N / 64;

    static constexpr bool InRange(E index) {
        return static_cast<long long>(index) >= 0 && static_cast<long long>(index) < static_cast<long long>(N);
    }

    void set(E index) {
        if (InRange(index))
            m_words[Word(index)] |= Mask(index);
    }
    void reset(E index) {
        if (InRange(index))
            m_words[Word(index)] &= ~Mask(index);
    }
    bool test(E index) const { return InRange(index) && (m_words[Word(index)] & Mask(index)) != 0; }
    bool any() const {
        for (size_t i = 0; i < kWords; ++i)
            if (m_words[i])
                return true;
        return false;
    }
    void clear() {
        for (size_t i = 0; i < kWords; ++i)
            m_words[i] = 0;
    }
    uint64_t word(size_t i) const { return i < kWords ? m_words[i] : 0; }

    bool operator==(const LargeBitset& o) const {
        for (size_t i = 0; i < kWords; ++i)
            if (m_words[i] != o.m_words[i])
                return false;
        return true;
    }
    bool operator!=(const LargeBitset& o) const { return !(*this == o); }

private:
    static constexpr size_t Word(E index) { return static_cast<size_t>(index) / 64; }
    static constexpr uint64_t Mask(E index) { return uint64_t(1) << (static_cast<size_t>(index) % 64); }

    uint64_t m_words[kWords] = {};
};

} // namespace vortelune
