// NativeVN: construction in its numbered steps, the URL options and the
// ordered shutdown.
#include "client/native/NativeVN.h"

#include "client/native/NativeText.h"
#include "client/native/SessionURL.h"
#include "client/native/VideoTarget.h"
#include "engine/QVReportingBase.h"
#include "osa/OSAStrings.h"
#include "log/QVLog.h"
#include "log/QVLogRedaction.h"
#include "osa/OSAClock.h"
#include "osa/QVAudioBase.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace VorteluneConnection {

namespace {

const std::wstring kScheme = L"vortelune://";

// Matches a prefix, in this exact case, so any text may follow the word. The scheme is optional:
// the second test compares the first 20 characters, 12 of scheme plus 8 of the word. A URL shorter
// than that simply compares unequal.
bool IsNoServerURL(const std::wstring& url) {
    return url.compare(0, 8, L"noServer") == 0 || url.compare(0, kScheme.size() + 8, kScheme + L"noServer") == 0;
}

// An option's value, percent-decoded once.
std::wstring Option(const std::wstring& url, const wchar_t* name) {
    // An option given with an empty value looks the same to callers as one that is absent.
    return sessionurl::PercentDecode(sessionurl::FindOption(url, name));
}

// Tries the two spellings in order, then the fallback. An empty value counts as missing, and a
// null second or fallback skips that try, so the result can still be empty.
std::wstring OptionOr(const std::wstring& url, const wchar_t* first, const wchar_t* second, const wchar_t* fallback) {
    std::wstring value = Option(url, first);
    if (value.empty() && second)
        value = Option(url, second);
    if (value.empty() && fallback)
        value = fallback;
    return value;
}

} // namespace

std::wstring NativeVN::GetURLOption(const std::wstring& url, const std::wstring& name) {
    return sessionurl::FindOption(url, name);
}

long NativeVN::GetLongURLOption(const std::wstring& url, const std::wstring& name) {
    // The value is not percent-decoded here, so "%31" gives 0, not 1. Trailing text is ignored:
    // "12ab" gives 12.
    const std::string text = NarrowForLog(GetURLOption(url, name));
    if (text.empty())
        return 0;
    // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE would turn
    // a good number into 0.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // No digits leaves end at the start of the text. An out-of-range number gives 0 instead of
    // strtol's clamped limit.
    if (end == text.c_str() || errno == ERANGE)
        return 0;
    return value;
}

NativeVN::NativeVN(const std::wstring& url, const std::wstring& inputMap, GameStyle style,
                   PlatformController* controller, float displayFrameRate, KeyboardType keyboard,
                   COSAEvent* healthEvent, const NativeVNSeams& seams)
    : m_clock(seams.clock), m_newFrameLock("NativeNewFrameCallback") {
    // 1. Members take their initial values above; the first step's text.
    SetStep(L"Couldn't create QV engine.", NATIVE_ERROR_ENGINE);

    // 2. The simulated failure. It acts in every build: a page that can
    // start a session can start one against any server anyway.
    m_simulatedCode = Option(url, L"nativeCreationError");

    // 3. NATIVE_ERROR_INVALID_INPUT_MAP only feeds the input target a map that does not parse.
    m_inputMap = m_simulatedCode == NATIVE_ERROR_INVALID_INPUT_MAP ? L"InvalidInputMap" : inputMap;

    // 4.
    const std::wstring gameId = OptionOr(url, L"gameid", L"gameId", nullptr);

    // 5. These codes make the step that reads the URL fail for a real reason.
    m_url = url;
    // The game id and the simulated code were already read from the page's URL, while later
    // options come from the replacement. N08's text yields an empty server, N09's has a server but
    // an empty port, and N10's port "three" fails the port check.
    if (m_simulatedCode == NATIVE_ERROR_TEST_CARD)
        m_url = L"noServer";
    else if (m_simulatedCode == NATIVE_ERROR_NO_SERVER)
        m_url = L"vortelune://thereIsNoServerInThisURL";
    else if (m_simulatedCode == NATIVE_ERROR_NO_PORT)
        m_url = L"vortelune://server=presentButNoPort";
    else if (m_simulatedCode == NATIVE_ERROR_ENGINE_SETUP)
        m_url = L"vortelune://server=anIPAddress&port=three";
    // Tested after the replacement above, so that a simulated N07 takes the test card branch.
    m_noServer = IsNoServerURL(m_url);

    // 6. The URL and the map come from the page: the line names the URL's
    // options and counts the map, and shows no value of either.
    QVLogLine(IMPORTANT, "NativeVN created with url '%s', inputMap '(%zu characters)' , controller %p",
              QVLogParameterNames(NarrowForLog(m_url)).c_str(), m_inputMap.size(), static_cast<void*>(controller));

    // 7.
    QVLogRegisterThread("MainThread");
    // Gives the stall rule a starting time before any picture has arrived.
    m_lastFrameTime = AccurateNow();
    m_connected = false;
    m_backPressed = false;

    try {
        Construct(gameId, style, controller, displayFrameRate, keyboard, healthEvent, seams.rtpLocalPortOffset);
    } catch (const std::exception& e) {
        QVLogLine(ERROR, "NativeVN: creation failed with code %s (%s): %s", NarrowForLog(m_errorCode).c_str(),
                  NarrowForLog(m_errorMessage).c_str(), e.what());
        // Frees whatever the finished steps made. Shutdown leaves the error code and message
        // alone, so the creator can still read them from the live object.
        Shutdown();
    }
}

// After a failed construction this is the second Shutdown, which finds the pointers already null.
NativeVN::~NativeVN() {
    Shutdown();
    QVLogLine(VERY_IMPORTANT, "NativeVN destroyed");
}

// Called before a step's work, because whatever is thrown next is reported under the code stored
// here.
void NativeVN::SetStep(const wchar_t* message, const wchar_t* code) {
    m_errorMessage = message;
    m_errorCode = code;
}

// Fails the current step when its code is the simulated one. It runs after the step's real work,
// so the teardown then has that step's objects to free. A code that matches no step has no effect
// here.
void NativeVN::SimulationCheck() {
    if (!m_simulatedCode.empty() && m_simulatedCode == m_errorCode)
        throw std::runtime_error("Simulated constructor failure");
}

// Runs the steps in order and leaves by exception on the first failure, with that step's code
// still set. The engine client comes first because each target is attached to it. It is handed raw
// pointers while this object keeps ownership, which is why Shutdown must detach the targets before
// freeing them.
void NativeVN::Construct(const std::wstring& gameId, GameStyle style, PlatformController* controller,
                         float displayFrameRate, KeyboardType keyboard, COSAEvent* healthEvent,
                         int rtpLocalPortOffset) {
    // 8.
    SetStep(L"Couldn't create QV engine.", NATIVE_ERROR_ENGINE);
    m_engine.reset(new CQVEngineClient());
    m_engine->SetPreConnectionStreamQuality(0);
    m_engine->GetVideoEfficiencyStats().SetDisplayFrameRate(displayFrameRate);
    if (rtpLocalPortOffset)
        m_engine->SetRTPLocalPortOffset(rtpLocalPortOffset);
    SimulationCheck();

    // 9.
    SetStep(L"Couldn't create video target.", NATIVE_ERROR_VIDEO_TARGET);
    // Any non-empty value turns video off, even "novideo=0". The check is skipped as well, so a
    // simulated N02 does not fail then.
    if (Option(m_url, L"novideo").empty()) {
        m_videoTarget.reset(new CVNVideoTarget());
        m_videoTarget->SetFrameReadyCallback(&NativeVN::FrameReadyStatic, this);
        m_videoTarget->SetFrameDroppedCallback(&NativeVN::FrameDroppedStatic, this);
        m_engine->SetVideoTarget(m_videoTarget.get());
        SimulationCheck();
    } else {
        QVLogLine(IMPORTANT, "No video target requested, so none created");
    }

    // 10.
    SetStep(L"Couldn't create audio target.", NATIVE_ERROR_AUDIO_TARGET);
    if (Option(m_url, L"noaudio").empty()) {
        m_audioTarget.reset(CQVAudioBase::create());
        m_engine->SetAudioTarget(m_audioTarget.get());
        SimulationCheck();
    } else {
        QVLogLine(IMPORTANT, "No audio target requested, so none created");
    }

    // 11.
    SetStep(L"Couldn't create reporting target.", NATIVE_ERROR_REPORTING_TARGET);
    m_reportingTarget.reset(new CQVReportingBase(healthEvent));
    m_engine->SetReportingTarget(m_reportingTarget.get());
    SimulationCheck();

    // 12.
    SetStep(L"Couldn't create input target.", NATIVE_ERROR_INPUT_TARGET);
    CreateInputTarget(style, controller, keyboard);
    SimulationCheck();
    // Comes after the check, so a simulated N05 throws before the input target is started.
    StartInputTarget();

    // 13.
    if (m_noServer) {
        SetStep(L"Couldn't show internal test card", NATIVE_ERROR_TEST_CARD);
        SetUpTestcard();
    } else {
        ConnectToServer(gameId);
    }

    // 14. HaveError looks at the code only; the message stays.
    if (!m_connected.load()) {
        QVLogLine(IMPORTANT, "NativeVN: Connected");
        m_connected = true;
    }
    // The last step's code is still stored although the step succeeded; left there, HaveError
    // would report a failure.
    m_errorCode.clear();
}

// Moves the error code on before each test, so the code tells how far the URL got: "server=a"
// without a port ends with N09, and with "port=0" it ends with N10.
void NativeVN::ConnectToServer(const std::wstring& gameId) {
    m_sessionId = OptionOr(m_url, L"sessionId", L"sessionID", L"UnknownSessionID");
    m_userId = OptionOr(m_url, L"userId", nullptr, L"UnknownUserID");
    m_gameId = gameId.empty() ? L"UnknownGameID" : gameId;
    m_requestId = Option(m_url, L"requestId");
    m_server = Option(m_url, L"server");

    SetStep(L"Couldn't find server option in URL.", NATIVE_ERROR_NO_SERVER);
    if (m_server.empty())
        throw std::runtime_error("no server option");
    SetStep(L"Couldn't find port option in URL.", NATIVE_ERROR_NO_PORT);
    const std::wstring port = Option(m_url, L"port");
    if (port.empty())
        throw std::runtime_error("no port option");
    m_serverAddress = m_server + L":" + port;

    SetStep(L"QV engine setup failed.", NATIVE_ERROR_ENGINE_SETUP);
    uint16_t portNumber = 0;
    // The engine receives the port as text inside the address, so this is a range check made
    // before that text is passed on. The log gives only the length, since the value comes from the
    // page.
    if (!sessionurl::ParsePort(port, portNumber)) {
        QVLogLine(ERROR, "NativeVN: the port (%zu characters) is not a decimal number from 1 to 65535", port.size());
        throw std::runtime_error("bad port");
    }
    // The engine takes a C string: a server with a NUL (or a character
    // that does not narrow) would be cut or emptied on the way.
    const std::string address = toString(m_serverAddress);
    // For example "server=a%00b" decodes to a name with a NUL inside; as a C string the address
    // would end after "a" and lose its port.
    if (address.empty() || m_server.find(L'\0') != std::wstring::npos) {
        QVLogLine(ERROR, "NativeVN: the server (%zu characters) is no address", m_server.size());
        throw std::runtime_error("bad server");
    }
    if (!m_engine->Setup(address.c_str()))
        throw std::runtime_error("engine set-up failed");
    SimulationCheck();
}

// An injected clock answers both this and PlainNow. Without one they read different OS timers, so
// a time taken from one must not be compared with the other; m_lastFrameTime belongs to this one.
uint32_t NativeVN::AccurateNow() const { return m_clock ? m_clock->GetTimeMS() : OSA_ReadAccurateMillisecondTimer(); }

uint32_t NativeVN::PlainNow() const { return m_clock ? m_clock->GetTimeMS() : OSA_ReadMillisecondTimer(); }

void NativeVN::ClearError() {
    m_errorCode.clear();
    m_errorMessage.clear();
}

// Each step tolerates a member that is null, so this works after a construction that stopped at
// any step. Callbacks and threads are stopped before the objects they use are freed.
void NativeVN::Shutdown() {
    // 1.
    if (m_connected.load() && inputTarget)
        inputTarget->SuspendGameControllerPoll();
    // 2. After this no frame-ready call reaches this object.
    if (m_videoTarget) {
        m_videoTarget->SetFrameReadyCallback(nullptr, nullptr);
        m_videoTarget->SetFrameDroppedCallback(nullptr, nullptr);
    }
    // 3.
    if (m_reportingTarget)
        m_reportingTarget->SetSettleEvent(nullptr);
    // 4.
    StopTestcard();
    // 5.
    m_connected = false;
    // 6.
    if (inputTarget)
        inputTarget->Disconnect();
    // 7.
    if (m_engine) {
        // The engine holds raw pointers to the targets, so they are detached, its thread stopped
        // and the client deleted before any target is freed below. From the reset on,
        // GetEngineClient returns null.
        m_engine->SetAudioTarget(nullptr);
        m_engine->SetInputTarget(nullptr);
        m_engine->SetReportingTarget(nullptr);
        m_engine->SetVideoTarget(nullptr);
        m_engine->StopThread();
        m_engine.reset();
    }
    // 8.
    m_reportingTarget.reset();
    // The input target is a plain owning pointer, not a unique_ptr, so it needs this explicit
    // call.
    DeleteInputTarget();
    m_audioTarget.reset();
    m_videoTarget.reset();
}

} // namespace VorteluneConnection
