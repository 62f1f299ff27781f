#pragma once
// RollingWindow<T, N>: the last N samples of one statistic, with running
// sums and all-time extremes, read through STATS_VALUE.
//
// Sums are kept in a wider type than T (64-bit integers for integer T,
// double for floating T, double for the sum of squares), so large byte
// counts and 32-bit deltas do not overflow; the standard deviation clamps a
// rounding-negative variance at 0 and is never NaN.
// No lock of its own: the owner decides which thread adds and which lock,
// if any, guards it. Never fails; an unknown selector logs at ERROR and
// reads 0.

#include "log/QVLog.h"
#include "osa/StatsValue.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

template <class T> struct RollingWindowSumType {
    using type = std::conditional_t<std::is_floating_point<T>::value, double,
                                    std::conditional_t<std::is_signed<T>::value, int64_t, uint64_t>>;
};

template <class T, uint64_t N> class RollingWindow {
    static_assert(N > 0, "a window holds at least one sample");
    static_assert(std::is_arithmetic<T>::value, "samples are numbers");

public:
    using SumType = typename RollingWindowSumType<T>::type;
    using SquareSumType = double;

    // `emptyMinimum` is what STATS_MIN_EVER and STATS_MIN read while the
    // window is empty.
    explicit RollingWindow(T emptyMinimum = T()) : m_emptyMinimum(emptyMinimum) {}

    void AddRollingSample(T x) {
        if (x == m_last) {
            ++m_runLength;
        } else {
            m_last = x;
            m_runLength = 1;
        }
        if (m_count == N) {
            const T old = m_ring[m_writePos];
            m_sum -= static_cast<SumType>(old);
            m_sumSquares -= static_cast<SquareSumType>(old) * static_cast<SquareSumType>(old);
        } else {
            ++m_count;
        }
        m_sum += static_cast<SumType>(x);
        m_sumSquares += static_cast<SquareSumType>(x) * static_cast<SquareSumType>(x);
        m_ring[m_writePos] = x;
        if (++m_writePos == N)
            m_writePos = 0;
        if (x < m_minimum)
            m_minimum = x;
        if (x > m_maximum)
            m_maximum = x;
    }

    float Get(STATS_VALUE v) const {
        switch (v) {
        case STATS_MIN_EVER: return static_cast<float>(m_count == 0 ? m_emptyMinimum : m_minimum);
        case STATS_MAX_EVER: return static_cast<float>(m_maximum);
        case STATS_LAST: return static_cast<float>(m_last);
        case STATS_AVERAGE: return m_count == 0 ? 0.0f : static_cast<float>(Mean());
        case STATS_STD_DEV: {
            if (m_count == 0)
                return 0.0f;
            const double mean = Mean();
            double variance = m_sumSquares / static_cast<double>(m_count) - mean * mean;
            if (!(variance > 0.0)) // also catches NaN from rounding
                variance = 0.0;
            return static_cast<float>(std::sqrt(variance));
        }
        case STATS_MIN: {
            if (m_count == 0)
                return static_cast<float>(m_emptyMinimum);
            T m = std::numeric_limits<T>::max();
            for (uint64_t i = 0; i < m_count; ++i)
                if (m_ring[i] < m)
                    m = m_ring[i];
            return static_cast<float>(m);
        }
        case STATS_MAX: {
            T m = T();
            for (uint64_t i = 0; i < m_count; ++i)
                if (m_ring[i] > m)
                    m = m_ring[i];
            return static_cast<float>(m);
        }
        }
        QVLogLine(ERROR, "Calamity! Illegal STATS_VALUE %d", static_cast<int>(v));
        return 0.0f;
    }

    // Reads as empty again; the ring and the run length are kept.
    void Reset() {
        m_count = 0;
        m_writePos = 0;
        m_sum = SumType();
        m_sumSquares = SquareSumType();
        m_last = T();
        m_minimum = std::numeric_limits<T>::max();
        m_maximum = T();
    }

    // Members for the diagnostics, which print them one by one.
    uint64_t GetCount() const { return m_count; }
    uint64_t GetWritePosition() const { return m_writePos; }
    SumType GetSum() const { return m_sum; }
    SquareSumType GetSumOfSquares() const { return m_sumSquares; }
    T GetLast() const { return m_last; }
    uint64_t GetRunLength() const { return m_runLength; }
    T GetMinimum() const { return m_minimum; }
    T GetMaximum() const { return m_maximum; }
    T GetEmptyMinimum() const { return m_emptyMinimum; }
    static constexpr uint64_t Capacity() { return N; }

private:
    double Mean() const { return static_cast<double>(m_sum) / static_cast<double>(m_count); }

    T m_ring[N] = {};
    uint64_t m_count = 0;
    uint64_t m_writePos = 0;
    SumType m_sum = SumType();
    SquareSumType m_sumSquares = SquareSumType();
    T m_last = T();
    uint64_t m_runLength = 0;
    T m_minimum = std::numeric_limits<T>::max();
    T m_maximum = T();
    T m_emptyMinimum;
};
