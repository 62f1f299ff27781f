#pragma once
// Helpers of the native client's tests: bounded waits, the test card's
// picture as the client generates it, and a new-frame recorder that stands
// in for the scene's callback (it only records and wakes, as the scene's
// must).

#include "osa/OSAEvent.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace nativetest {

inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}

// 192 x 240 pixels: i mod 256, i mod 255, i mod 254, 255.
inline std::vector<uint8_t> TestcardPicture() {
    std::vector<uint8_t> p;
    p.reserve(192 * 240 * 4);
    for (int i = 0; i < 192 * 240; ++i) {
        p.push_back(static_cast<uint8_t>(i % 256));
        p.push_back(static_cast<uint8_t>(i % 255));
        p.push_back(static_cast<uint8_t>(i % 254));
        p.push_back(255);
    }
    return p;
}

class FrameRecorder {
public:
    static void Callback(uint16_t frame, void* self) { static_cast<FrameRecorder*>(self)->Add(frame); }
    void Add(uint16_t frame) {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_frames.push_back(frame);
        }
        wake.SetEvent();
    }
    std::vector<uint16_t> Frames() const {
        std::lock_guard<std::mutex> g(m_lock);
        return m_frames;
    }
    size_t Count() const { return Frames().size(); }
    COSAEvent wake;

private:
    mutable std::mutex m_lock;
    std::vector<uint16_t> m_frames;
};

} // namespace nativetest
