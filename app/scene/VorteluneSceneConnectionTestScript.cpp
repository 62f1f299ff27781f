#include "app/scene/VorteluneSceneConnectionTestScript.h"

#include "engine/QVInputBase.h"

namespace vortelune {

namespace {
constexpr unsigned kStepMs = 250;
constexpr unsigned kTapMs = 125;
} // namespace

ConnectionTestExecutor::ConnectionTestExecutor(unsigned now, CQVInputSink* client)
    : m_chainA(now), m_chainB(now), m_client(client) {
    // {release, press} per step; 0 releases nothing.
    static const unsigned kSteps[5][3] = {
        {0, 0x01, 0x08}, {0x08, 0, 0x04}, {0x01, 0, 0x02}, {0x04, 0, 0x08}, {0x02, 0, 0x08}};
    for (const auto& step : kSteps) {
        const unsigned first = step[0] != 0 ? step[0] : step[1];
        const bool firstDown = step[0] == 0;
        const unsigned press = step[2];
        m_chainA.Do([this, first, firstDown, press] {
            submit(first, firstDown);
            submit(press, true);
        });
        m_chainA.Pause(kStepMs);
    }
    m_chainA.Repeat();

    m_chainB.Do([this] { submit(0x10, true); });
    m_chainB.Pause(kTapMs);
    m_chainB.Do([this] { submit(0x10, false); });
    m_chainB.Pause(kTapMs);
    m_chainB.Repeat();
}

void ConnectionTestExecutor::Update(unsigned now) {
    m_chainA.Update(now);
    m_chainB.Update(now);
}

void ConnectionTestExecutor::submit(unsigned bits, bool down) {
    if (m_client != nullptr)
        m_client->SubmitJoystickInput(0, 0, static_cast<eQVDigitalJoystick>(bits), down);
}

} // namespace vortelune
