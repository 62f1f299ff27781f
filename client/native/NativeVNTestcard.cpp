// NativeVN: the internal test card of a session without a server. A thread
// ("TestcardThread") hands a fixed generated picture to the video target at
// the URL's frame rate, through the same path as a decoded frame, with a
// fake coder and fake HUD items so the rest of the system runs as in a real
// session.
#include "client/native/NativeVN.h"

#include "client/native/NativeText.h"
#include "client/native/SessionURL.h"
#include "client/native/TestcardSchedule.h"
#include "client/native/VideoTarget.h"
#include "log/QVLog.h"

#include <stdexcept>

namespace VorteluneConnection {

namespace {

constexpr int kTestcardWidth = 192;
constexpr int kTestcardHeight = 240;
constexpr float kTestcardAspect = 0.8f;
constexpr int kTestcardPixels = kTestcardWidth * kTestcardHeight;

} // namespace

// Kite thread, construction step 13 with NATIVE_ERROR_TEST_CARD in force.
void NativeVN::SetUpTestcard() {
    // 1.
    const std::wstring rate = sessionurl::PercentDecode(GetURLOption(m_url, L"frameRate"));
    m_testcardFrameRate = 60.0f;
    if (!rate.empty() && !sessionurl::ParseFrameRate(rate, m_testcardFrameRate)) {
        QVLogLine(ERROR, "NativeVN: the frameRate (%zu characters) is not a number from 0 to 1000", rate.size());
        throw std::runtime_error("bad frame rate");
    }
    m_testcardRunning = true;

    // 2.
    m_testcardPicture.resize(static_cast<size_t>(kTestcardPixels) * 4);
    for (int i = 0; i < kTestcardPixels; ++i) {
        uint8_t* p = &m_testcardPicture[static_cast<size_t>(i) * 4];
        p[0] = static_cast<uint8_t>(i % 256);
        p[1] = static_cast<uint8_t>(i % 255);
        p[2] = static_cast<uint8_t>(i % 254);
        p[3] = 255;
    }
    // 3. (height before width)
    if (!m_testcardBuffer.CreateFromRawData(VIDEO_FORMAT_RGBA, kTestcardHeight, kTestcardWidth,
                                            m_testcardPicture.data()))
        throw std::runtime_error("test card picture");
    m_testcardBuffer.SetFrameNumber(1);
    // 4.
    if (m_videoTarget)
        m_videoTarget->SetFrameGeometry(kTestcardWidth, kTestcardHeight, kTestcardAspect);
    else
        QVLogLine(WARNING, "NativeVN: no video target, so the internal test card draws nothing");
    m_testcardCoder.SetTimeProvider(m_clock);
    // 5.
    DrawTestcardFrame();
    // 6.
    m_connected = true;
    m_testcardCoderInfo.m_pCoder = &m_testcardCoder;
    // 7.
    m_engine->SetFakeVideoCoder(&m_testcardCoderInfo);
    m_engine->SetFakeMaxPlayers(4);
    // 8.
    SimulationCheck();
    // 9.
    m_testcardStop = false;
    if (!m_testcardThread.CreateThread(&NativeVN::TestcardThreadStatic, this, "TestcardThread"))
        throw std::runtime_error("TestcardThread could not be started");
    // 10.
    m_engine->fakeHUDData();
    if (inputTarget)
        inputTarget->FakeInputSetup();
}

// TestcardThread (the first frame on the kite thread). The engine client and
// the video target live until Shutdown has joined this thread.
void NativeVN::DrawTestcardFrame() {
    {
        CritSectScope scope(&m_testcardCoder.StatisticsLock());
        m_testcardCoder.FakeFrame();
    }
    const uint16_t n = static_cast<uint16_t>(m_testcardBuffer.GetFrameNumber());
    m_lastTestcardFrame = n;
    if (m_engine) {
        for (int step = FIRST_PACKET_ARRIVAL; step <= FRAME_DECODED; ++step)
            m_engine->RecordFrameEventTime(n, static_cast<VIDEO_DECODE_EVENT_STEP>(step), AccurateNow());
    }
    if (m_videoTarget) {
        const FRAME_TYPE type = FRAME_TYPE_DECODED_NO_FLAG;
        m_videoTarget->DrawScreen(&m_testcardBuffer, type);
    }
    const uint16_t next = static_cast<uint16_t>(n + 1);
    m_testcardBuffer.SetFrameNumber(next);
    QVLogLine(LOG_INTERNAL_TESTCARD, "Generating internal frame %d", static_cast<int>(next));
}

void NativeVN::TestcardThreadStatic(void* self) { static_cast<NativeVN*>(self)->TestcardThreadProc(); }

void NativeVN::TestcardThreadProc() {
    QVLogRegisterThread("TestcardThread");
    QVLogLine(IMPORTANT, "Starting Internal Testcard Thread");
    const uint32_t start = PlainNow();
    // At rate 0 the picture the set-up drew is the only one.
    if (m_testcardFrameRate != 0.0f)
        DrawTestcardFrame();
    if (!m_testcardStop.load() && m_testcardFrameRate != 0.0f) {
        TestcardSchedule schedule(start, m_testcardFrameRate);
        for (;;) {
            uint32_t now = PlainNow();
            QVLogLine(LOG_INTERNAL_TESTCARD, "Loop : stats now: %lu nextUpdateTime: %lu (%d)",
                      static_cast<unsigned long>(now), static_cast<unsigned long>(schedule.Next()),
                      static_cast<int>(schedule.Count()));
            if (schedule.IsDue(now)) {
                DrawTestcardFrame();
                schedule.FrameDrawn(PlainNow());
                QVLogLine(LOG_INTERNAL_TESTCARD, "Updated next time: %lu (%d)",
                          static_cast<unsigned long>(schedule.Next()), static_cast<int>(schedule.Count()));
            }
            if (m_testcardStop.load())
                break;
            now = PlainNow();
            const uint32_t wait = schedule.WaitMs(now);
            if (wait) {
                if (m_clock)
                    m_clock->OnWait(wait);
                m_testcardWake.WaitEvent(wait);
            }
            if (m_testcardStop.load())
                break;
        }
    }
    QVLogLine(IMPORTANT, "Ending Internal Testcard Thread");
}

// Kite thread (Shutdown): signal, wake, join.
void NativeVN::StopTestcard() {
    m_testcardStop = true;
    m_testcardWake.SetEvent();
    COSAThread::StopThread(m_testcardThread);
    m_testcardRunning = false;
}

} // namespace VorteluneConnection
