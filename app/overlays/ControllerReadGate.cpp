/*
 * Pauses the input target's controller polling around a read, remembering whether it was already
 * paused; a null target makes both calls do nothing.
 */
#include "app/overlays/ControllerReadGate.h"

#include "client/input/InputTarget.h"

void InputTargetReadGate::BeginControllerRead() {
    if (m_target)
        m_wasSuspended = m_target->SuspendGameControllerPoll();
}

void InputTargetReadGate::EndControllerRead() {
    if (m_target && !m_wasSuspended)
        m_target->ResumeGameControllerPoll();
}
