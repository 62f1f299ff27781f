#pragma once
// Recording fakes of the four targets the client engine drives. Each keeps
// every call it is given, in order, under a mutex of its own (the engine
// calls them on its thread while a test reads them on another), and can
// wait, bounded, for a call to arrive.

#include "engine/QVDisplayBase.h"
#include "engine/QVInputBase.h"
#include "engine/QVReportingBase.h"
#include "osa/QVAudioBase.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace vltargets {

// Waits on cv/mutex until pred holds or the time-out passes.
bool WaitUntil(std::mutex& mutex, std::condition_variable& cv, const std::function<bool()>& pred,
               std::chrono::milliseconds timeout);

class RecordingDisplay : public CQVDisplayBase {
public:
    struct Draw {
        FRAME_TYPE type;
        int width;
        int height;
        uint32_t firstPixel; // the picture's first four bytes, little-endian
        size_t bytes;
    };
    struct Geometry {
        unsigned width;
        unsigned height;
        float aspect;
    };

    void SetFrameGeometry(unsigned width, unsigned height, float aspect) override;
    void DrawScreen(CVideoBuffer* picture, const FRAME_TYPE& type) override;
    bool WasVideoReceived() override;

    std::vector<Draw> Draws() const;
    std::vector<Geometry> Geometries() const;
    size_t CountDraws(FRAME_TYPE type) const;
    bool WaitForDraws(FRAME_TYPE type, size_t count, std::chrono::milliseconds timeout);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Draw> m_draws;
    std::vector<Geometry> m_geometries;
};

class RecordingAudio : public CQVAudioBase {
public:
    void Stop() override;
    bool StreamAudioBody(int stream, const CAudioBuffer* buffer) override;

    int Stops() const;
    int Buffers() const;
    bool WaitForStops(int count, std::chrono::milliseconds timeout);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_stops = 0;
    int m_buffers = 0;
};

class RecordingInput : public CQVInputBase {
public:
    explicit RecordingInput(CQVInputSink* sink = nullptr) : CQVInputBase(sink) {}

    bool OnInputSetup(const tQVPacketInputSetup& setup) override;
    void SubmitPauseSignal(int player, bool paused) override;
    void DispatchMappable(int, unsigned int, bool) override {}
    void DispatchMappable(int, unsigned int, float, bool) override {}
    void DispatchMappedSingle(int, unsigned int, float, bool) override {}

    std::vector<tQVPacketInputSetup> Setups() const;
    std::vector<std::pair<int, bool>> PauseSignals() const;
    bool WaitForSetups(size_t count, std::chrono::milliseconds timeout);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<tQVPacketInputSetup> m_setups;
    std::vector<std::pair<int, bool>> m_pauses;
};

// The real reporting target, with its health updates and game events
// recorded as well.
class RecordingReporting : public CQVReportingBase {
public:
    explicit RecordingReporting(COSAEvent* settle = nullptr) : CQVReportingBase(settle) {}

    void ReportGameEvent(int localPlayer, const std::string& text) override;
    void ReportServerPauseState(bool paused) override;

    std::vector<std::pair<int, std::string>> GameEvents() const;
    std::vector<bool> ServerPauseStates() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<int, std::string>> m_events;
    std::vector<bool> m_serverPauses;
};

// True when all 28 bytes of the setup are zero.
bool IsZeroInputSetup(const tQVPacketInputSetup& setup);

} // namespace vltargets
