/*
 * Advances the inherited coder statistics by one generated frame at a time, with no stages and no
 * decoding behind them.
 */
#include "client/native/InternalTestcardCoder.h"

namespace VorteluneConnection {

InternalTestcardCoder::InternalTestcardCoder() : m_statisticsLock("TestcardStatistics") {
    SetCoderClass(CODER_CLASS_VIDEO);
}

void InternalTestcardCoder::FakeFrame() {
    ++m_frameNo;
    // Frame number 0 is skipped when the counter wraps.
    if (m_frameNo == 0)
        m_frameNo = 1;
    ++m_frames;
    m_totalBytesIn += m_frameBytesIn;
    m_totalBytesOut += m_frameBytesOut;
    if (m_frameBytesIn > m_maxBytesIn)
        m_maxBytesIn = m_frameBytesIn;
    if (m_frameBytesOut > m_maxBytesOut)
        m_maxBytesOut = m_frameBytesOut;
    m_inputWindow.AddRollingSample(m_frameBytesIn);
    m_outputWindow.AddRollingSample(m_frameBytesOut);
    m_fpsStats.FrameArrived(0);
    // Cleared last, after the totals, maxima and windows have read them.
    m_frameBytesIn = 0;
    m_frameBytesOut = 0;
}

} // namespace VorteluneConnection
