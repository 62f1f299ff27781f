#pragma once
// A gamepad for the SDL back end without hardware: an SDL2 virtual joystick
// (SDL_JoystickAttachVirtualEx) of the game-controller kind, six axes and
// fifteen buttons in SDL_GameControllerButton order, under a name of the
// test's choosing (a TV-remote name makes it a remote). SDL gives it its
// own mapping, so its buttons and axes arrive as game-controller events.
// It exists only inside this process. Needs SDL's joystick subsystem up
// (an SDLController made first). Call from the thread that pumps SDL
// events, or while it does not.

#include <SDL2/SDL_joystick.h>

#include <cstdint>
#include <string>

namespace vltest {

class SDLVirtualPad {
public:
    explicit SDLVirtualPad(const std::string& name = "Virtual Gamepad");
    // Detaches it when still attached.
    ~SDLVirtualPad();
    SDLVirtualPad(const SDLVirtualPad&) = delete;
    SDLVirtualPad& operator=(const SDLVirtualPad&) = delete;

    bool Attached() const { return m_joystick != nullptr; }
    SDL_JoystickID InstanceId() const { return m_instance; }
    // SDL axis 0..5 (left x, left y, right x, right y, left and right
    // trigger) and button 0..14; true when SDL took the value.
    bool SetAxis(int axis, int16_t value);
    bool SetButton(int button, bool down);
    // The device leaves (SDL reports its removal at the next pump).
    void Detach();

private:
    std::string m_name;
    SDL_Joystick* m_joystick = nullptr;
    SDL_JoystickID m_instance = -1;
};

} // namespace vltest
