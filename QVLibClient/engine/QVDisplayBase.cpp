/*
 * Names the transport and stores the frame geometry for display targets.
 */
#include "engine/QVDisplayBase.h"

const char* connectionProtocolString(CONNECTION_PROTOCOL protocol) {
    return protocol == CONNECTION_PROTOCOL_RTP ? "RTP" : "TCP";
}

void CQVDisplayBase::SetFrameGeometry(unsigned width, unsigned height, float aspect) {
    m_uWidth = width;
    m_uHeight = height;
    // Height 0 gives 0.0 instead of dividing by zero; 1920 by 1080 gives about 1.78.
    if (aspect == 0.0f)
        m_fAspect = height ? static_cast<float>(width) / static_cast<float>(height) : 0.0f;
    else
        m_fAspect = aspect;
}
