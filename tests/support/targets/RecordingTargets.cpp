/*
 * Records what the engine calls on its targets and lets a test thread wait for it. A call adds to
 * its target's list or counter under that target's mutex, then signals the condition variable
 * where the target has one, and WaitUntil tests a predicate over the same data. Readers return
 * copies made under the lock, so a test can walk them while calls keep arriving.
 */
#include "support/targets/RecordingTargets.h"

#include "coder/DataBuffer.h"

#include <cstring>

namespace vltargets {

// The predicate runs with the mutex held, so it must read the members directly and not call a
// method that locks the same mutex. It is tested before the first wait, so a call already recorded
// returns at once; on time-out the result is its last value.
bool WaitUntil(std::mutex& mutex, std::condition_variable& cv, const std::function<bool()>& pred,
               std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex);
    return cv.wait_for(lock, timeout, pred);
}

void RecordingDisplay::SetFrameGeometry(unsigned width, unsigned height, float aspect) {
    CQVDisplayBase::SetFrameGeometry(width, height, aspect);
    std::lock_guard<std::mutex> g(m_mutex);
    // The aspect kept is m_fAspect as the base class left it, not the argument.
    m_geometries.push_back({width, height, m_fAspect});
    m_changed.notify_all();
}

void RecordingDisplay::DrawScreen(CVideoBuffer* picture, const FRAME_TYPE& type) {
    // The draw is recorded even without a picture, with sizes and pixel 0. A picture under 4 bytes
    // also leaves firstPixel 0.
    Draw d{type, 0, 0, 0, 0};
    if (picture) {
        // The picture is the producer's: copy what is kept during the call.
        d.width = picture->GetInfo().width;
        d.height = picture->GetInfo().height;
        d.bytes = picture->GetDataSize();
        if (picture->GetData() && d.bytes >= 4)
            std::memcpy(&d.firstPixel, picture->GetData(), 4);
    }
    std::lock_guard<std::mutex> g(m_mutex);
    m_draws.push_back(d);
    m_changed.notify_all();
}

// Disconnected draws do not count as video, so a list of nothing else answers false.
bool RecordingDisplay::WasVideoReceived() {
    std::lock_guard<std::mutex> g(m_mutex);
    for (const Draw& d : m_draws)
        if (d.type != FRAME_TYPE_DISCONNECTED)
            return true;
    return false;
}

std::vector<RecordingDisplay::Draw> RecordingDisplay::Draws() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_draws;
}

std::vector<RecordingDisplay::Geometry> RecordingDisplay::Geometries() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_geometries;
}

size_t RecordingDisplay::CountDraws(FRAME_TYPE type) const {
    std::lock_guard<std::mutex> g(m_mutex);
    size_t n = 0;
    for (const Draw& d : m_draws)
        n += d.type == type ? 1 : 0;
    return n;
}

// Counts from the start of the recording, not from this call: with two such draws already kept, a
// count of 3 waits for one more. CountDraws would lock the mutex again, hence the loop here.
bool RecordingDisplay::WaitForDraws(FRAME_TYPE type, size_t count, std::chrono::milliseconds timeout) {
    return WaitUntil(
        m_mutex, m_changed,
        [&] {
            size_t n = 0;
            for (const Draw& d : m_draws)
                n += d.type == type ? 1 : 0;
            return n >= count;
        },
        timeout);
}

void RecordingAudio::Stop() {
    std::lock_guard<std::mutex> g(m_mutex);
    ++m_stops;
    m_changed.notify_all();
}

bool RecordingAudio::StreamAudioBody(int, const CAudioBuffer*) {
    std::lock_guard<std::mutex> g(m_mutex);
    ++m_buffers;
    m_changed.notify_all();
    return true;
}

int RecordingAudio::Stops() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_stops;
}

int RecordingAudio::Buffers() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_buffers;
}

bool RecordingAudio::WaitForStops(int count, std::chrono::milliseconds timeout) {
    return WaitUntil(
        m_mutex, m_changed, [&] { return m_stops >= count; }, timeout);
}

// Answers true whatever the base method does.
bool RecordingInput::OnInputSetup(const tQVPacketInputSetup& setup) {
    CQVInputBase::OnInputSetup(setup);
    std::lock_guard<std::mutex> g(m_mutex);
    m_setups.push_back(setup);
    m_changed.notify_all();
    return true;
}

void RecordingInput::SubmitPauseSignal(int player, bool paused) {
    CQVInputBase::SubmitPauseSignal(player, paused);
    std::lock_guard<std::mutex> g(m_mutex);
    m_pauses.emplace_back(player, paused);
    m_changed.notify_all();
}

std::vector<tQVPacketInputSetup> RecordingInput::Setups() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_setups;
}

std::vector<std::pair<int, bool>> RecordingInput::PauseSignals() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_pauses;
}

bool RecordingInput::WaitForSetups(size_t count, std::chrono::milliseconds timeout) {
    return WaitUntil(
        m_mutex, m_changed, [&] { return m_setups.size() >= count; }, timeout);
}

// This target has no condition variable, so nothing wakes a waiting test when an event arrives.
void RecordingReporting::ReportGameEvent(int localPlayer, const std::string& text) {
    CQVReportingBase::ReportGameEvent(localPlayer, text);
    std::lock_guard<std::mutex> g(m_mutex);
    m_events.emplace_back(localPlayer, text);
}

void RecordingReporting::ReportServerPauseState(bool paused) {
    CQVReportingBase::ReportServerPauseState(paused);
    std::lock_guard<std::mutex> g(m_mutex);
    m_serverPauses.push_back(paused);
}

std::vector<std::pair<int, std::string>> RecordingReporting::GameEvents() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_events;
}

std::vector<bool> RecordingReporting::ServerPauseStates() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_serverPauses;
}

// Checks the written bytes, not the struct's memory, so padding cannot matter. The size test
// rejects an empty result, which the loop alone would pass.
bool IsZeroInputSetup(const tQVPacketInputSetup& s) {
    std::vector<uint8_t> bytes;
    QVWriteInputSetup(s, bytes);
    for (uint8_t b : bytes)
        if (b)
            return false;
    return bytes.size() == tQVPacketInputSetup::kSize;
}

} // namespace vltargets
