/*
 * Attaches a virtual SDL joystick, opens it and keeps both the handle and its instance ID. The
 * handle doubles as the attached flag: the setters return false without it.
 */
#include "support/controllers/SDLVirtualPad.h"

#include <SDL2/SDL.h>

namespace vltest {

SDLVirtualPad::SDLVirtualPad(const std::string& name) : m_name(name) {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    // Button numbers start at 0, so the last one plus 1 is the count.
    desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
    desc.name = m_name.c_str();
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    // A failure here throws nothing; m_joystick stays null, which Attached shows.
    if (device < 0)
        return;
    m_joystick = SDL_JoystickOpen(device);
    if (m_joystick)
        m_instance = SDL_JoystickInstanceID(m_joystick);
}

SDLVirtualPad::~SDLVirtualPad() { Detach(); }

bool SDLVirtualPad::SetAxis(int axis, int16_t value) {
    return m_joystick && SDL_JoystickSetVirtualAxis(m_joystick, axis, value) == 0;
}

bool SDLVirtualPad::SetButton(int button, bool down) {
    return m_joystick && SDL_JoystickSetVirtualButton(m_joystick, button, down ? 1 : 0) == 0;
}

void SDLVirtualPad::Detach() {
    // Makes a second Detach, or the destructor after one, do nothing.
    if (!m_joystick)
        return;
    SDL_JoystickClose(m_joystick);
    // m_instance is kept, as the search below needs it and InstanceId still answers with it
    // afterwards.
    m_joystick = nullptr;
    // Device indexes shift as devices come and go: find ours by instance.
    for (int device = 0; device < SDL_NumJoysticks(); ++device) {
        if (SDL_JoystickGetDeviceInstanceID(device) == m_instance) {
            SDL_JoystickDetachVirtual(device);
            break;
        }
    }
}

} // namespace vltest
