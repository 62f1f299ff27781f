/*
 * Routes audio buffers by the muted flag, which mute and unmute switch by atomic exchange so that
 * the old value shows a repeated call.
 */
#include "osa/QVAudioBase.h"

#include "coder/DataBuffer.h"
#include "log/QVLog.h"

// Engine thread, under the read side of "ClientAudioTarget".
bool CQVAudioBase::StreamAudio(int stream, const CAudioBuffer* buffer) {
    if (buffer == nullptr)
        return false;
    // Only the call that finds the flag unset logs; null buffers have already been turned away and
    // do not count.
    if (!m_bFirstPacketReceived.exchange(true))
        QVLogLine(IMPORTANT, "StreamAudio: Received first audio packet");
    if (m_bMuted)
        return DiscardAudio(stream, &buffer->GetInfo());
    return StreamAudioBody(stream, buffer);
}

// UI thread.
void CQVAudioBase::mute() {
    if (m_bMuted.exchange(true))
        QVLogLine(INFO, "Cannot mute because we're already muted");
}

void CQVAudioBase::unmute() {
    if (!m_bMuted.exchange(false))
        QVLogLine(INFO, "Cannot unmute because we're not muted");
}

bool CQVAudioBase::DiscardAudio(int, const CAudioBufferInfo*) { return true; }
