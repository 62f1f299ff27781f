// CVNInputTarget: construction and life of the polling thread, the mapper,
// the server's setup, host modes and players, and the serialised
// submissions to the base and the sink.
#include "client/input/InputTarget.h"

#include "client/input/ControlStyles.h"
#include "client/input/InputItem.h"
#include "client/input/InputMapParser.h"
#include "engine/QVPackets.h"
#include "log/QVLog.h"

#include <algorithm>

using namespace inputitem;

namespace VorteluneConnection {

namespace {

// Taken once at the end of construction and once at the start of
// destruction, process-wide.
CritSect& QVInputLock() {
    // Allocated once and never deleted, so a target destroyed late in process exit still finds a
    // live lock. The function-local static makes its first use from several threads create only
    // one.
    static CritSect* lock = new CritSect("QVInput");
    return *lock;
}

// Both halves pass through uint32_t so that a negative player can't sign-extend over the mode:
// player -2 becomes 0xFFFFFFFE in the low half and leaves the high half alone. Mode 1 with player
// 2 packs to 0x0000000100000002.
constexpr int64_t PackHost(int32_t mode, int32_t player) {
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(mode)) << 32) |
                                static_cast<uint64_t>(static_cast<uint32_t>(player)));
}
constexpr int32_t HostModeOf(int64_t packed) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(packed) >> 32));
}
// The narrowing cast drops the mode half, and the signed cast brings negative players back:
// 0xFFFFFFFE reads as -2 again.
constexpr int32_t HostPlayerOf(int64_t packed) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(packed)));
}

// -1 stands for player 0; anything outside 0..3 is refused (-1 returned).
int NormalisePlayer(int player) {
    if (player == -1)
        return 0;
    // Past this point a caller holds either a valid index into m_players or -1, so testing for a
    // negative result is enough. 3 passes, while 4 and -2 both give -1; a caller for which -2 has
    // a meaning has to test for it first.
    return (player >= 0 && player < CVNInputTarget::kPlayers) ? player : -1;
}

} // namespace

CVNInputTarget::PlayerInfo::PlayerInfo()
    : mouseLock("MouseData"), cycleLock("InputCycleList"), delayLock("InputDelayList"),
      cursorTrack(std::make_shared<TouchTrack>()), analogueLock("AnalogueValues") {
    // INT32_MIN lies outside the -32768..32767 axis range, so no real axis value can be mistaken
    // for one already sent.
    for (int32_t& v : lastAnalogue)
        v = kAnalogueUnknown;
    for (std::atomic<uint32_t>& w : mappedWords)
        w.store(0);
}

CVNInputTarget::CVNInputTarget(CQVInputSink* sink, const std::wstring& inputMap, GameStyle style,
                               PlatformController* controller, KeyboardType keyboard, InputParserErrorPolicy policy)
    : CQVInputBase(sink), m_pollingLock("PollingCriticalSection"), m_startLock("StartState"),
      m_virtualJoystickLock("VirtualJoystick"), m_touchLock("TouchTracks"),
      m_host(PackHost(PLAYER_HOST_MODE_UNKNOWN, -2)), m_controller(controller), m_controllerScanLock("ControllerScan"),
      m_policy(policy), m_gameStyle(style), m_submitLock("InputSubmit"), m_clearRequestLock("ClearInputRequestSection"),
      m_keyboardType(keyboard), m_timeProvider(&m_ownClock) {
    // The four records have to exist before ResetMapperLocked runs, because it dereferences each
    // of them.
    for (std::unique_ptr<PlayerInfo>& p : m_players)
        p = std::make_unique<PlayerInfo>();
    {
        WORMCritSectScopeWrite scope(m_pollingLock);
        // The returned error text is dropped here since a constructor can't return it; the outcome
        // stays in m_parseSucceeded and m_parseError for the owner to query.
        ResetMapperLocked(inputMap, true);
    }
    CritSectScope scope(&QVInputLock());
}

CVNInputTarget::~CVNInputTarget() {
    { CritSectScope scope(&QVInputLock()); }
    // No lock here: the thread takes the polling lock for each poll, so
    // joining it under that lock could wait for ever.
    stopThread();
}

// --- life ---

bool CVNInputTarget::startThread() {
    if (m_thread.Started()) {
        QVLogLine(ERROR, "InputThread: already running");
        return false;
    }
    // Cleared before the thread exists. After an earlier stopThread the flag is still set, and a
    // new thread that saw it would leave its loop without polling.
    m_terminating.store(false);
    const bool ok = m_thread.CreateThread(&CVNInputTarget::pollingThreadProcStatic, this, "InputPollingThread");
    if (!ok)
        QVLogLine(ERROR, "InputThread: could not be started");
    // Without a thread PollGameInputs keeps polling on its caller's thread.
    m_threadStarted.store(ok);
    return ok;
}

void CVNInputTarget::stopThread() {
    // The flag goes up before the event is signalled, so a thread woken by it finds the flag set.
    // In the other order it could poll once more and then sleep for a whole idle wait.
    m_terminating.exchange(true);
    m_wakeEvent.SetEvent();
    // Reached from the polling thread itself, a join would wait for its own caller and never
    // return.
    if (IsThisInputThread()) {
        // The loop ends on the flag; the owner joins it.
        return;
    }
    COSAThread::StopThread(m_thread);
}

void CVNInputTarget::Disconnect() {
    {
        // Taking the submit lock lets a submission in progress finish before the sink goes. The
        // lock is released before stopThread, because a poll takes it too and the join would
        // otherwise wait on a thread that waits for this lock.
        CritSectScope scope(&m_submitLock);
        SetInputSink(nullptr);
    }
    stopThread();
}

void CVNInputTarget::MarkAsInputThread() { m_inputThread.store(std::this_thread::get_id()); }

bool CVNInputTarget::IsThisInputThread() const {
    const std::thread::id recorded = m_inputThread.load();
    // A default id means no thread is recorded. Before the polling thread has marked itself, and
    // again after its loop ends, this is false for every caller.
    return recorded != std::thread::id() && recorded == std::this_thread::get_id();
}

void CVNInputTarget::KeyEventHappened() { m_wakeEvent.SetEvent(); }

void CVNInputTarget::KeyEventHappenedStatic(void* target) {
    if (target)
        static_cast<CVNInputTarget*>(target)->KeyEventHappened();
}

void CVNInputTarget::ControllerActivityStatic(void* target) {
    if (target)
        static_cast<CVNInputTarget*>(target)->WakePoll();
}

void CVNInputTarget::WakePoll() {
    if (!IsThisInputThread())
        m_wakeEvent.SetEvent();
}

void CVNInputTarget::SetTimeProvider(OSATimeProvider* provider) {
    // Null falls back to the built-in clock, so Now() can use the pointer without a check. A
    // provider passed in must stay alive until it is replaced, as Now() reads it from whichever
    // thread asks.
    m_timeProvider.store(provider ? provider : &m_ownClock);
}

uint32_t CVNInputTarget::Now() const { return m_timeProvider.load()->GetTimeMS(); }

void CVNInputTarget::pollingThreadProcStatic(void* target) {
    QVLogRegisterThread("InputPollingThread");
    static_cast<CVNInputTarget*>(target)->pollingThreadProc();
}

void CVNInputTarget::pollingThreadProc() {
    QVLogLine(IMPORTANT, "InputThread: Started");
    // Recorded before the callbacks are installed, so that a controller callback arriving on this
    // very thread is recognised by WakePoll and doesn't signal the event needlessly.
    MarkAsInputThread();
    setKeyChangeCallback(&CVNInputTarget::KeyEventHappenedStatic, this);
    if (m_controller)
        m_controller->SetActivityCallback(&CVNInputTarget::ControllerActivityStatic, this);
    while (!m_terminating.load()) {
        bool live;
        {
            // Held for one poll only and released before the wait, which gives ResetMapper and
            // SetInputMapperMode their chance at the write side between polls.
            WORMCritSectScopeRead scope(m_pollingLock);
            PollGameInputsInternal();
            live = PollIsLive();
        }
        // A counting event: a wake-up signalled since the poll looked ends
        // the wait at once, so a long idle wait loses nothing.
        m_wakeEvent.WaitEvent(live ? kLivePollMs : m_idlePollMs.load());
    }
    // Only our own callbacks: another target's thread may have installed its.
    if (m_controller)
        m_controller->RemoveActivityCallback(this);
    removeKeyChangeCallback(this);
    m_inputThread.store(std::thread::id());
    QVLogLine(IMPORTANT, "InputThread: Stopped");
}

// --- mapper ---

std::wstring CVNInputTarget::ResetMapper(const std::wstring& text) {
    WORMCritSectScopeWrite scope(m_pollingLock);
    return ResetMapperLocked(text, false);
}

// The caller holds the polling lock's write side, or is the constructor. Old state is cleared
// first, then the text is parsed for each player, then the cycle positions are sized to the new
// maps. The mapper mode is not touched, so a reset while Typing stays in Typing.
std::wstring CVNInputTarget::ResetMapperLocked(const std::wstring& text, bool fromConstructor) {
    m_inputMapText = text;
    // Controller polling is held off only while the constructor builds the
    // players; a later map must not lift a suspension the scene asked for.
    if (fromConstructor)
        m_suspendController.exchange(false);
    // A plain store, unlike the exchange in SetPlayerHostMode, so it replaces a host that was
    // already settled and lets the next caller claim the role.
    m_host.store(PackHost(PLAYER_HOST_MODE_UNKNOWN, -2));
    QVLogLine(VERY_IMPORTANT, "Set Player Host Mode to: %d player %d ", PLAYER_HOST_MODE_UNKNOWN, -2);
    QVLogLine(LOG_HOST_CONTROLS, "ResetMapper(): Player host mode set to Unknown");

    for (std::unique_ptr<PlayerInfo>& p : m_players) {
        p->lastSentX = p->lastSentY = -100000;
        p->startHeld = false;
        {
            CritSectScope scope(&p->delayLock);
            p->lastDelayTick = 0;
        }
        std::fill(std::begin(p->triggerButtons), std::end(p->triggerButtons), false);
        std::fill(std::begin(p->stickButtons), std::end(p->stickButtons), false);
        p->lastSubmittedWords[0] = p->lastSubmittedWords[1] = 0;
        std::fill(std::begin(p->lastAnalogue), std::end(p->lastAnalogue), kAnalogueUnknown);
    }
    // Runs before the parse below, while the maps that the held inputs were dispatched through are
    // still in place.
    for (int p = 0; p < kPlayers; ++p)
        ZeroInputsLocked(p);
    {
        CritSectScope scope(&m_virtualJoystickLock);
        m_virtualJoystick = VLINPUT_STATE();
    }
    m_newInputFrame.store(false);

    m_parseSucceeded = true;
    m_parseError.clear();
    for (int p = 0; p < kPlayers; ++p) {
        PlayerInfo& info = *m_players[p];
        std::wstring error;
        const bool ok = ParseInputSpecs(text, info.map, error, m_policy == INPUT_PARSER_ERROR_POLICY_RECOVER, p);
        // The first failure's text: a later player's success must not hide it.
        if (!ok && m_parseError.empty())
            m_parseError = error;
        m_parseSucceeded = m_parseSucceeded && ok;
        {
            CritSectScope scope(&info.delayLock);
            // Entries still waiting were queued under the old map; kept, they could fire its items
            // into the new one.
            info.delays.clear();
        }
        CritSectScope scope(&info.cycleLock);
        info.cyclePositions.clear();
        // One position per cycle item, all starting at 0: a map with three game cycles gets {0, 0,
        // 0}. The lists run parallel to the map's vectors, so they must be resized whenever the
        // map changes.
        info.cyclePositions[INPUT_MAPPER_MODE_GAME].assign(info.map.mapCycles.size(), 0);
        info.cyclePositions[INPUT_MAPPER_MODE_TYPING].assign(info.map.vkeyCycles.size(), 0);
    }

    // Player 0's typing table alone decides this. Without one the stick mask is 0, which matches
    // no button.
    const bool vkeymap = !m_players[0]->map.vkeyMappings.empty();
    m_keyboardStickMask = vkeymap ? VLINPUT_GAMEPAD_RIGHT_THUMB : 0;
    m_tabKey = vkeymap ? QVK_TAB : 0;

    return m_parseSucceeded ? std::wstring() : m_parseError;
}

bool CVNInputTarget::WasInputParseSuccessful() const {
    WORMCritSectScopeRead scope(m_pollingLock);
    return m_parseSucceeded;
}

std::wstring CVNInputTarget::GetInputParseError() const {
    WORMCritSectScopeRead scope(m_pollingLock);
    return m_parseError;
}

void CVNInputTarget::SetInputMapperMode(InputMapperMode mode) {
    WORMCritSectScopeWrite scope(m_pollingLock);
    // Compared under the write lock, so two callers can't both see the old mode. Asking for the
    // current mode returns before the clear below, and held inputs stay held.
    if (mode == m_mapperMode.load())
        return;
    QVLogLine(INFO, "Switched input mapper mode to %s", InputMapperModeName(mode));
    // Everything held is released through the old mode's tables, while no
    // poll or event dispatches (the write side keeps them out).
    ClearInputsNow(ALL_INPUT_FORMS);
    m_mapperMode.store(mode);
}

const char* CVNInputTarget::InputMapperModeName(InputMapperMode mode) {
    switch (mode) {
    case INPUT_MAPPER_MODE_GAME: return "Game";
    case INPUT_MAPPER_MODE_TYPING: return "Typing";
    }
    return "Unknown (behaves as normal)";
}

// Any value other than Typing counts as Game, so the three table selectors below always have a
// table to return.
InputMapperMode CVNInputTarget::EffectiveMode() const {
    return m_mapperMode.load() == INPUT_MAPPER_MODE_TYPING ? INPUT_MAPPER_MODE_TYPING : INPUT_MAPPER_MODE_GAME;
}

const InputMappingTable& CVNInputTarget::CurrentTable(const InputMap& map) const {
    return EffectiveMode() == INPUT_MAPPER_MODE_TYPING ? map.vkeyMappings : map.gameMappings;
}

const std::vector<MapDelayItem>& CVNInputTarget::CurrentDelays(const InputMap& map) const {
    return EffectiveMode() == INPUT_MAPPER_MODE_TYPING ? map.vkeyDelays : map.mapDelays;
}

const std::vector<MapCycleItem>& CVNInputTarget::CurrentCycles(const InputMap& map) const {
    return EffectiveMode() == INPUT_MAPPER_MODE_TYPING ? map.vkeyCycles : map.mapCycles;
}

// Returns a copy on purpose: a reference would outlive the read lock, and a later ResetMapper
// would change the table under the reader.
InputMappingTable CVNInputTarget::GetCurrentMappings(int player) const {
    const int p = NormalisePlayer(player);
    if (p < 0)
        return InputMappingTable();
    WORMCritSectScopeRead scope(m_pollingLock);
    return CurrentTable(m_players[p]->map);
}

std::vector<MapDelayItem> CVNInputTarget::GetCurrentDelays(int player) const {
    const int p = NormalisePlayer(player);
    if (p < 0)
        return {};
    WORMCritSectScopeRead scope(m_pollingLock);
    return CurrentDelays(m_players[p]->map);
}

std::vector<MapCycleItem> CVNInputTarget::GetCyclesForMode(int player, InputMapperMode mode) const {
    const int p = NormalisePlayer(player);
    if (p < 0)
        return {};
    WORMCritSectScopeRead scope(m_pollingLock);
    const InputMap& map = m_players[p]->map;
    // Uses the mode asked for, not the current one as GetCurrentDelays does; anything but Typing
    // gives the game cycles.
    return mode == INPUT_MAPPER_MODE_TYPING ? map.vkeyCycles : map.mapCycles;
}

bool CVNInputTarget::ShouldSendInitialStart() const {
    WORMCritSectScopeRead scope(m_pollingLock);
    return m_players[0]->map.initialstart;
}

bool CVNInputTarget::IsVirtualKeyboardNeeded() const {
    WORMCritSectScopeRead scope(m_pollingLock);
    return !m_players[0]->map.vkeyMappings.empty();
}

bool CVNInputTarget::IsVirtualKeyboardShiftSticky() const {
    WORMCritSectScopeRead scope(m_pollingLock);
    return m_players[0]->map.shifttoggles;
}

float CVNInputTarget::GetVirtualJoystickDeadzone() const {
    WORMCritSectScopeRead scope(m_pollingLock);
    return m_players[0]->map.deadzone;
}

bool CVNInputTarget::IsVirtualJoystickDigital() const {
    WORMCritSectScopeRead scope(m_pollingLock);
    return m_players[0]->map.digital;
}

bool CVNInputTarget::ShouldVirtualJoystickDigitalHaveDiagonals() const {
    WORMCritSectScopeRead scope(m_pollingLock);
    return m_players[0]->map.digitaldiagonals;
}

int CVNInputTarget::GetVirtualJoystickCount() const {
    WORMCritSectScopeRead scope(m_pollingLock);
    if (!VIRTUAL_JOYSTICK_STYLES.Has(GetControlStyle()))
        return 0;
    // A negative count in the map is reported as 0.
    return std::max(0, m_players[0]->map.count);
}

// Takes no polling lock although it reads the map, so the caller must already hold it.
bool CVNInputTarget::VirtualJoystickActive() const {
    return VIRTUAL_JOYSTICK_STYLES.Has(GetControlStyle()) && m_players[0]->map.count > 0;
}

// --- server setup ---

bool CVNInputTarget::OnInputSetup(const tQVPacketInputSetup& setup) {
    {
        // Released before DropTouchTracks, since "TouchTracks" comes before "InputSubmit" in the
        // lock order and must not be taken inside it.
        CritSectScope scope(&m_submitLock);
        CQVInputBase::OnInputSetup(setup);
    }
    DropTouchTracks();
    WakePoll(); // the style decides what the next poll sends
    return true;
}

void CVNInputTarget::FakeInputSetup() {
    static const uint8_t kFake[tQVPacketInputSetup::kSize] = {
        0xff, 0xff, 0x08, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0x04, 0x00, 0x01, 0x00};
    tQVPacketInputSetup setup;
    // Takes the same route as a server's packet, parser and OnInputSetup included, so the tracks
    // are dropped and the poll is woken here as well.
    QVParseInputSetup(kFake, sizeof kFake, setup);
    OnInputSetup(setup);
}

int CVNInputTarget::GetCursorType() const {
    CritSectScope scope(&m_submitLock);
    return CQVInputBase::GetCursorType();
}

void CVNInputTarget::SetFocusState(bool focus) {
    CritSectScope scope(&m_submitLock);
    CQVInputBase::SetFocusState(focus);
}

void CVNInputTarget::SubmitPauseSignal(int player, bool paused) {
    {
        CritSectScope scope(&m_submitLock);
        CQVInputBase::SubmitPauseSignal(player, paused);
    }
    WakePoll(); // bounces and delays stand still while a player is paused
}

tQVPacketInputSetup CVNInputTarget::GetInputSetupCopy() const {
    CritSectScope scope(&m_submitLock);
    return m_inputSetup;
}

uint16_t CVNInputTarget::GetControlStyle() const {
    CritSectScope scope(&m_submitLock);
    return m_inputSetup.controlStyle;
}

// --- host and players ---

void CVNInputTarget::SetPlayerHostMode(PlayerHostMode mode, int player) {
    // -2, meaning no known host player, is let through as it stands; other values are checked, and
    // -1 becomes 0.
    if (player != -2) {
        player = NormalisePlayer(player);
        if (player < 0) {
            QVLogLine(ERROR, "SetPlayerHostMode: player out of range");
            return;
        }
    }
    int64_t current = m_host.load();
    for (;;) {
        if (mode != PLAYER_HOST_MODE_UNKNOWN && HostModeOf(current) != PLAYER_HOST_MODE_UNKNOWN)
            return;
        // A failed exchange reloads `current`, so the test above runs again on the fresh value.
        // When two threads both try to leave the unknown mode, the first wins; the second then
        // sees a known mode and returns without logging.
        if (m_host.compare_exchange_weak(current, PackHost(mode, player)))
            break;
    }
    QVLogLine(VERY_IMPORTANT, "Set Player Host Mode to: %d player %d ", static_cast<int>(mode), player);
}

int CVNInputTarget::GetCurrentMaxPlayers() const {
    switch (m_gameStyle) {
    case GAME_STYLE_NONE: {
        int players;
        {
            CritSectScope scope(&m_submitLock);
            players = CQVInputBase::GetMaxPlayers();
        }
        // The server's figure is a byte from the network: this client has
        // four local players at most.
        return std::min(std::max(players, 0), kPlayers);
    }
    case GAME_STYLE_INTRO:
    case GAME_STYLE_TOURNAMENT: return 1;
    // With 0 players PlayerGamepads hands out no pads at all.
    case GAME_STYLE_TEST: return 0;
    }
    // Asked on every poll: said once.
    if (!m_loggedUnknownStyle.exchange(true))
        QVLogLine(ERROR, "Unrecognised game style: Assuming 1 player");
    return 1;
}

PlayerHostMode CVNInputTarget::GetPlayerHostMode() const {
    return static_cast<PlayerHostMode>(HostModeOf(m_host.load()));
}

// A single-player session reports the gamepad mode whatever is stored; GetPlayerHostMode gives the
// stored value.
PlayerHostMode CVNInputTarget::GetHostMode() const {
    return GetCurrentMaxPlayers() == 1 ? PLAYER_HOST_MODE_GAMEPAD : GetPlayerHostMode();
}

int CVNInputTarget::GetHostPlayerIndex() const { return HostPlayerOf(m_host.load()); }

std::set<GamepadIndex> CVNInputTarget::GetPlayerGamepads(int player) const {
    GamepadIndex pads[kMaxPlayerPads];
    const int count = PlayerGamepads(player, pads);
    return std::set<GamepadIndex>(pads, pads + count);
}

int CVNInputTarget::PlayerGamepads(int player, GamepadIndex* pads) const {
    int count = 0;
    const int p = NormalisePlayer(player);
    if (p < 0)
        return 0;
    const int maxPlayers = GetCurrentMaxPlayers();
    // This also keeps the modulo in the keyboard case below from dividing by zero.
    if (maxPlayers == 0)
        return 0;
    // Loaded once, so the mode and the player used below belong to the same setting even if
    // another thread changes it meanwhile.
    const int64_t host = m_host.load();
    const int hostPlayer = HostPlayerOf(host);
    if (maxPlayers == 1) {
        // With one player, all pads go to the host: if it is player 2, only player 2 gets them.
        // While the host is unknown (-2), whichever player is asked about gets them all.
        if (hostPlayer == -2 || hostPlayer == p)
            for (int pad = -1; pad < GAMEPAD_INDEX_COUNT; ++pad)
                pads[count++] = GamepadIndex(pad);
        return count;
    }
    if (p == 0)
        pads[count++] = GAMEPAD_INDEX_SYSTEM;
    switch (HostModeOf(host)) {
    case PLAYER_HOST_MODE_UNKNOWN:
    case PLAYER_HOST_MODE_GAMEPAD: pads[count++] = GamepadIndex(p); break;
    // With a keyboard host, player 1 takes pad 0 and so on.
    case PLAYER_HOST_MODE_KEYBOARD: pads[count++] = GamepadIndex((maxPlayers + p - 1) % maxPlayers); break;
    default:
        if (!m_loggedUnknownHostMode.exchange(true))
            QVLogLine(ERROR, "GetPlayerGamepads: Unknown host mode %d", HostModeOf(host));
        break;
    }
    return count;
}

// --- submissions ---

void CVNInputTarget::LockedSubmitJoystick(int player, int joystick, uint32_t bits, bool set) {
    CritSectScope scope(&m_submitLock);
    // Only the low 16 bits are passed on: 0x00010004 is submitted as 0x0004.
    SubmitJoystickInput(player, joystick, static_cast<eQVDigitalJoystick>(bits & 0xFFFF), set);
}

void CVNInputTarget::LockedSubmitAnalogue(int player, int stick, int x, int y) {
    CritSectScope scope(&m_submitLock);
    SubmitAnalogueJoystickInput(player, stick, x, y);
}

void CVNInputTarget::LockedSubmitKey(int player, eQVKeyCode key, bool pressed) {
    CritSectScope scope(&m_submitLock);
    SubmitKey(player, key, pressed);
}

void CVNInputTarget::LockedSubmitStart(int player, bool pressed) {
    CritSectScope scope(&m_submitLock);
    SubmitStartInput(player, pressed);
}

void CVNInputTarget::LockedSubmitCoin(int player, bool pressed) {
    CritSectScope scope(&m_submitLock);
    SubmitCoinInput(player, pressed);
}

void CVNInputTarget::LockedSubmitPlayerDisconnected(int player) {
    CritSectScope scope(&m_submitLock);
    SubmitPlayerDisconnected(player);
}

bool CVNInputTarget::LockedPauseState(int player) const {
    CritSectScope scope(&m_submitLock);
    return GetPauseState(player);
}

} // namespace VorteluneConnection
