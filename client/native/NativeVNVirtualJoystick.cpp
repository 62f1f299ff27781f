// NativeVN: the on-screen virtual joystick, sent once per UI frame. Its
// entries are filled by the native client's input API (touches and digital
// pads); until that is in place there are none and nothing is sent.
#include "client/native/NativeVN.h"

namespace VorteluneConnection {

void NativeVN::SendVirtualJoystick() {
    if (m_vjEntries.empty())
        return;
}

} // namespace VorteluneConnection
