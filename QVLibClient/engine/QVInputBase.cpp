/*
 * Stores the server's input setup and the local players' pause flags, and passes each pause signal
 * on to the sink.
 */
#include "engine/QVInputBase.h"

bool CQVInputBase::OnInputSetup(const tQVPacketInputSetup& setup) {
    m_inputSetup = setup;
    return true;
}

void CQVInputBase::SubmitPauseSignal(int player, bool paused) {
    for (tInputData& data : m_aInputData)
        data.paused = paused ? 1 : 0;
    if (m_pSink)
        m_pSink->SubmitPauseSignal(player == -1 ? 0 : player, paused);
}

bool CQVInputBase::GetPauseState(int player) const {
    if (player == -1)
        player = 0;
    // Only -1 is mapped; other numbers out of range read as not paused.
    if (player < 0 || player >= QV_INPUT_MAX_LOCAL_PLAYERS)
        return false;
    return m_aInputData[player].paused != 0;
}
