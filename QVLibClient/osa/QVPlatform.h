#pragma once
// QVPlatform: facts about the platform the client runs on. Static, safe from
// any thread; the answers never change while the client runs.

class QVPlatform {
public:
    // "linux" in this build (a C string with static storage).
    static const char* GetPlatformName();
    // A desktop build: a mouse, no touch screen.
    static bool HasMouse();
    static bool HasTouch();
};
