/*
 * Creates the timer's counter block with the object and zeroes it on request.
 */
#include "osa/OSAPerformanceTimer.h"

CPerformanceTimer::CPerformanceTimer() : m_impl(new CPerformanceTimerImpl) {}

CPerformanceTimer::~CPerformanceTimer() = default;

void CPerformanceTimer::Reset() {
    m_impl->total = 0;
    m_impl->max = 0;
    m_impl->start = 0;
}
