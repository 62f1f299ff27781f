#pragma once
// A controller listener that records every call as a short text
// ("connected 0 r0", "missing -1", "press 1 4096", "left 0 0 32767",
// "lt 2 255"), for tests of the controller back ends. Thread-safe: a back
// end may report from the thread that scans while the test reads.

#include "client/controller/PlatformController.h"

#include <mutex>
#include <string>
#include <vector>

namespace vltest {

class RecordingListener : public PlatformControllerListener {
public:
    void OnControllerConnected(GamepadIndex i, CONTROLLER_GAMEPLAY_ROTATION r) override {
        Add("connected " + std::to_string(i.get()) + " r" + std::to_string(r));
    }
    void OnControllerMissing(GamepadIndex i) override { Add("missing " + std::to_string(i.get())); }
    void OnControllerDisconnected(GamepadIndex i) override { Add("disconnected " + std::to_string(i.get())); }
    void OnControllerButtonPressed(GamepadIndex i, uint16_t b) override { Add(Text("press", i, b)); }
    void OnControllerButtonReleased(GamepadIndex i, uint16_t b) override { Add(Text("release", i, b)); }
    void OnControllerLeftStick(GamepadIndex i, int16_t x, int16_t y) override { Add(Text("left", i, x, y)); }
    void OnControllerRightStick(GamepadIndex i, int16_t x, int16_t y) override { Add(Text("right", i, x, y)); }
    void OnControllerLeftTrigger(GamepadIndex i, uint8_t v) override { Add(Text("lt", i, v)); }
    void OnControllerRightTrigger(GamepadIndex i, uint8_t v) override { Add(Text("rt", i, v)); }

    // Everything since the last Take.
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> g(m_mutex);
        std::vector<std::string> out;
        out.swap(m_events);
        return out;
    }

private:
    void Add(const std::string& e) {
        std::lock_guard<std::mutex> g(m_mutex);
        m_events.push_back(e);
    }
    static std::string Text(const char* what, GamepadIndex i, int a) {
        return std::string(what) + " " + std::to_string(i.get()) + " " + std::to_string(a);
    }
    static std::string Text(const char* what, GamepadIndex i, int a, int b) {
        return Text(what, i, a) + " " + std::to_string(b);
    }
    std::mutex m_mutex;
    std::vector<std::string> m_events;
};

} // namespace vltest
