// NativeVN: the input target's life, construction step 12 and shutdown.
#include "client/native/NativeVN.h"

#include "log/QVLog.h"

namespace VorteluneConnection {

void NativeVN::CreateInputTarget(GameStyle style, PlatformController* controller, KeyboardType keyboard) {
    inputTarget =
        new CVNInputTarget(m_engine.get(), m_inputMap, style, controller, keyboard, INPUT_PARSER_ERROR_POLICY_RECOVER);
    m_engine->SetInputTarget(inputTarget);
}

void NativeVN::StartInputTarget() {
    // Without its thread the input target polls on the kite thread instead.
    if (inputTarget && !inputTarget->startThread())
        QVLogLine(WARNING, "NativeVN: InputPollingThread could not be started; input is polled each UI frame");
}

void NativeVN::DeleteInputTarget() {
    delete inputTarget;
    inputTarget = nullptr;
}

} // namespace VorteluneConnection
