/*
 * Runs one engine thread that alternates periodic work with commands taken from m_commandQueue.
 * Callbacks turn connection results, lost connections and most packets into CQVEngineCmd objects,
 * and ProcessEngineCommand hands each to its handler on the engine thread. Ping requests are
 * answered on the calling thread, and RTP video and audio go straight to their AddReceived
 * methods. Setup loads the settings and then starts the thread; StopThread has to run before
 * destruction. The handlers near the end are defaults that do nothing or log that this engine does
 * not process such a packet.
 */
#include "engine/QVEngine.h"

#include "log/QVLog.h"
#include "osa/OSAClock.h"
#include "osa/OSAEvent.h"

#include <cstring>
#include <thread>

namespace {

// Process-wide: the system runs one engine at a time.
std::atomic<std::thread::id> g_engineThreadId{};
// Counts loop passes for the ping check. It is process-wide and is not reset when a thread starts,
// so a later engine goes on from the old count.
std::atomic<uint32_t> g_loopPassCounter{0};

// Passes between the periodic ping checks of the engine loop.
constexpr uint32_t kPingCheckPasses = 120;
// Longest wait for commands in one pass.
constexpr uint32_t kCommandWaitMs = 100;

} // namespace

CQVEngine::CQVEngine()
    : m_pClock(&m_timeProvider), m_commandQueue(&m_timeProvider), m_connectionsLock("CQVEngineConnections"),
      m_coderLock("CQVEngineCoderPacketQueue"), m_inputStructuresLock("CQVEngineInputStructures") {
    osa_platform_time_setup();
}

// The check only reports a missing StopThread; it does not stop the thread here. Retired
// connections are reaped before the platform timer setup made in the constructor is undone.
CQVEngine::~CQVEngine() {
    if (!m_bTerminating.load())
        QVLogLine(ERROR, "QVEngine Destructor: You need to call StopThread() before destruction! (Can't call in "
                         "destructor as it's virtual)");
    ReapRetiredConnections(true);
    osa_platform_time_cleanup();
}

bool CQVEngine::Setup(const char* iniName) {
    // The first non-empty name stays: a later Setup with another name loads the settings from the
    // first one again.
    if (m_szIniName[0] == '\0' && iniName) {
        std::strncpy(m_szIniName, iniName, sizeof m_szIniName - 1);
        // strncpy writes no terminator when the name fills the space it is given, so the last byte
        // is set by hand.
        m_szIniName[sizeof m_szIniName - 1] = '\0';
    }
    QVLogLine(IMPORTANT, "IniName:%s\r\n", m_szIniName);
    if (m_szIniName[0] != '\0')
        m_settings.LoadFromFile(m_szIniName);

    // Packets per transmit queue of each connection: a peer that stops
    // reading makes the queue drop, not grow.
    SetTransmitBufferLimitAllConnections(m_settings.TransmitBufferMax());
    QVLogLine(IMPORTANT, "m_iTransmitBufferLimit:%d\r\n", m_iTransmitBufferLimit);

    CVideoBufferInfo format;
    format.decodedFormat = 3;
    format.dataFormat = 3;
    bool bufferMade = m_spareVideoBuffer.Create(&format, 2000);

    SetTCPPacketThresholdAllConnections(0);
    QVLogLine(IMPORTANT, "m_iTCPPackets:%d", m_iTCPPackets);

    // Started last, so the engine thread finds the settings, limits and spare buffer in place. It
    // starts even when the buffer could not be made, so a false result from Setup does not mean
    // that no thread is running.
    bool started = StartThread();
    return bufferMade && started;
}

bool CQVEngine::IsTerminating() { return m_bTerminating.load(); }

bool CQVEngine::StartThread() {
    return m_thread.CreateThread(&CQVEngine::EngineThreadProcStatic, this, "EngineThread");
}

// The flag is set before the CMD_NULL is queued. In the other order the loop could take the
// wake-up, still see the flag clear and go back to waiting for up to kCommandWaitMs. The engine
// thread is stopped before the connection threads.
void CQVEngine::StopThread() {
    m_bTerminating.store(true);
    CQVEngineCmd* wake = new CQVEngineCmd;
    wake->type = CMD_NULL;
    m_commandQueue.AddItem(wake);
    COSAThread::StopThread(m_thread);
    StopConnectionThreads();
}

// Thread entry point; the argument is the this pointer that StartThread passes in, so the engine
// object must outlive the thread.
void CQVEngine::EngineThreadProcStatic(void* engine) {
    QVLogRegisterThread("EngineThread");
    static_cast<CQVEngine*>(engine)->EngineThreadProc();
}

// Must run on the engine thread itself, as it stores the caller's id.
void CQVEngine::thisIsEngineThreadProc() { g_engineThreadId.store(std::this_thread::get_id()); }

// False on every thread until the engine thread has stored its id, because a default thread id
// matches no running thread.
bool CQVEngine::IsEngineThread() { return g_engineThreadId.load() == std::this_thread::get_id(); }

// One pass does the RTP and idle work, waits for a batch of commands, handles them in list order
// and, on every 120th pass, looks for connections due a ping. The idle work therefore runs even
// when no command arrives, but a slow command delays it.
void CQVEngine::EngineThreadProc() {
    QVLogLine(IMPORTANT, "EngineThreadProc: Start");
    thisIsEngineThreadProc();
    while (!m_bTerminating.load()) {
        const uint32_t t0 = OSA_ReadMillisecondTimer();
        // The unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFFF0
        // to 0x10 gives 32.
        auto since = [t0] { return static_cast<int>(OSA_ReadMillisecondTimer() - t0); };

        QVLogLine(LOG_ENGINE_TRACE, "EngineThreadProc: Starting Loop");
        processRTPThread();
        QVLogLine(LOG_ENGINE_TRACE, "EngineThreadProc: Processed RTP: %4d ms", since());
        ProcessEngineIdle();
        // The atomic count is read first, so passes with nothing retired skip the call.
        if (m_iRetiredConnections.load() != 0)
            ReapRetiredConnections(false);
        QVLogLine(LOG_ENGINE_TRACE, "EngineThreadProc: Processed Idle: %4d ms", since());
        // A stop requested during the work above leaves here instead of waiting for commands
        // first.
        if (m_bTerminating.load())
            break;

        QVLogTiming(LOG_THREAD_BLOCKERS, "EngineThreadProc: Waiting for some commands to come in");
        // The loop owns the commands in the batch from here on and has to delete each one, whether
        // processed or not.
        std::list<CQVEngineCmd*> batch = m_commandQueue.GetAll(kCommandWaitMs);
        QVLogTiming(LOG_THREAD_BLOCKERS, "EngineThreadProc: Commands avaiable: %d", static_cast<int>(batch.size()));
        QVLogLine(LOG_ENGINE_TRACE, "EngineThreadProc: Got %d queue commands : %4d ms", static_cast<int>(batch.size()),
                  since());

        while (!batch.empty()) {
            CQVEngineCmd* command = batch.front();
            batch.pop_front();
            QVLogLine(LOG_ENGINE_TRACE, "EngineThreadProc: Processing command : %4d ms", since());
            if (!command)
                continue;
            int r = ProcessEngineCommand(command);
            // The result is stored before the event is signalled; a poster that wakes on the event
            // may read it at once.
            if (command->result)
                *command->result = r;
            if (command->doneEvent) {
                COSAEvent* done = command->doneEvent;
                // Cleared before signalling, because the delete below signals any event still
                // attached. The woken poster may already have released the event by then, so it
                // must not be touched again.
                command->doneEvent = nullptr;
                done->SetEvent();
            }
            delete command;
            if (m_bTerminating.load() && !batch.empty()) {
                // Stopping: the rest is destroyed unprocessed; destruction
                // signals any done event so no poster is left waiting.
                for (CQVEngineCmd* rest : batch)
                    delete rest;
                batch.clear();
            }
        }

        // fetch_add returns the count before the increment, so the first check comes at the end of
        // pass 120, where 119 % 120 equals 119. If each pass waits its full 100 ms, checks are
        // about 12 seconds apart.
        if (g_loopPassCounter.fetch_add(1) % kPingCheckPasses == kPingCheckPasses - 1) {
            const uint32_t now = NowMS();
            std::list<CQVConnection*> due;
            {
                // Under the lock just the due connections are collected, since the records may
                // change from other threads.
                CritSectScope scope(&m_connectionsLock);
                for (tEngineConnectInfo& record : m_connections)
                    if (record.CheckPingDue(now))
                        due.push_back(record.m_pConnection);
            }
            // Sent outside the lock: TransmitPacket looks the record up again.
            for (CQVConnection* connection : due)
                if (connection)
                    SendPingRequest(connection);
        }
        QVLogLine(LOG_ENGINE_TRACE, "EngineThreadProc: Completing Loop : %4d ms", since());
    }
    QVLogLine(IMPORTANT, "EngineThreadProc: Exit");
}

// Runs on the engine thread. The value returned is what the loop stores through command->result;
// CMD_NULL, unknown types and a received packet without a header give 0.
int CQVEngine::ProcessEngineCommand(CQVEngineCmd* command) {
    int r = 0;
    switch (command->type) {
    case CMD_CONNRESULT:
        QVLogLine(LOG_ENGINE_EVENTS, "ProcessEngineCommand: Event CMD_CONNRESULT");
        // The payload carries the flag packed by OnConnectionResult: 1 for connected, 0 for
        // failed.
        r = ProcessConnectionResult(command->connection, command->payload != 0);
        break;
    case CMD_RECVPACKET:
        QVLogLine(LOG_ENGINE_EVENTS, "ProcessEngineCommand: Event CMD_RECVPACKET - Data packet received");
        if (command->header)
            r = ProcessReceivePacket(command->connection, command->header, command->data, command->receiveTime);
        break;
    case CMD_CONNEND:
        QVLogLine(LOG_ENGINE_EVENTS, "ProcessEngineCommand: Event CMD_CONNEND - Lost connection");
        r = ProcessEndConnection(command->connection);
        break;
    case CMD_VIDEOPACKETSEND:
        QVLogLine(LOG_ENGINE_EVENTS, "ProcessEngineCommand: Event CMD_VIDEOPACKETSEND - Sending a video packet");
        r = ProcessVideoPacketSend(command->payload);
        break;
    case CMD_VIDEOSTALLED:
        QVLogLine(LOG_ENGINE_EVENTS, "ProcessEngineCommand: Event CMD_VIDEOSTALLED - Shown same video for two "
                                     "frames. Do something if possible");
        r = ProcessVideoStalled();
        break;
    case CMD_VIDEOFLUSH: {
        // The 64-bit payload is narrowed to its low 32 bits, which hold the frame number.
        unsigned frame = static_cast<uint32_t>(command->payload);
        QVLogLine(LOG_ENGINE_EVENTS,
                  "ProcessEngineCommand: Event CMD_VIDEOFLUSH for frame %d - Submit current decode video frame if "
                  "possible, whatever state it's in",
                  static_cast<int>(frame));
        r = ProcessVideoFlush(frame);
        break;
    }
    case CMD_NULL: QVLogLine(LOG_ENGINE_EVENTS, "ProcessEngineCommand: Event CMD_NULL - Nothing to do"); break;
    // Runs the posted call object here, so work from other threads can be carried out on the
    // engine thread in turn with the other commands.
    case CMD_CALL: r = RunEngineCall(command->object); break;
    default: break;
    }
    QVLogLine(LOG_ENGINE_EVENTS, "ProcessEngineCommand: Done");
    return r;
}

// --- posting ---

int CQVEngine::OnReceivePacket(CQVConnection* connection, tQVNetHeader* header, unsigned char* data) {
    // Tested first because both the byte count and the queued command read the header.
    if (!header)
        return 0;
    // Counted under the connections lock: the engine thread may erase the
    // record at any moment on this network thread's behalf.
    WithConnectionInfo(connection, [header](tEngineConnectInfo& record) {
        // The header is counted along with the data, so a packet with dataSize 0 still adds
        // QV_NET_HEADER_SIZE bytes.
        record.m_bytesIn.AddBytes(static_cast<int>(header->dataSize + QV_NET_HEADER_SIZE));
    });
    if (header->packetType == QV_PACKET_PING_REQ) {
        // Answered here on the network thread so the round trip does not
        // include the engine thread's queue.
        SendPingReply(connection, header, data);
        // A ping request ends here and is not queued, though its bytes have been counted above.
        return 0;
    }
    // The receive time is taken while posting, so the time a packet waits in the queue does not
    // shift it.
    m_commandQueue.AddItem(
        CQVEngineCmd::MakeReceivedPacket(connection, *header, data, OSA_ReadAccurateMillisecondTimer()));
    return 0;
}

// True means that the result was queued, not that the connection succeeded;
// ProcessConnectionResult deals with the outcome later on the engine thread.
bool CQVEngine::OnConnectionResult(CQVConnection* connection, bool connected) {
    CQVEngineCmd* cmd = new CQVEngineCmd;
    cmd->type = CMD_CONNRESULT;
    cmd->connection = connection;
    cmd->payload = connected ? 1 : 0;
    m_commandQueue.AddItem(cmd);
    return true;
}

// Just posts the news. The connection pointer is used again when the engine thread reaches the
// command, so it has to stay valid until then.
int CQVEngine::OnEndConnection(CQVConnection* connection) {
    CQVEngineCmd* cmd = new CQVEngineCmd;
    cmd->type = CMD_CONNEND;
    cmd->connection = connection;
    m_commandQueue.AddItem(cmd);
    return 0;
}

// Queues the hello as an ordinary received packet, so it reaches ProcessReceivePacket like one
// that came through OnReceivePacket, but without the byte count and ping handling done there.
// False means there was no header and nothing was queued.
bool CQVEngine::AddReceivedHelloRTPPacket(CQVConnection* connection, const tQVNetHeader* header,
                                          const unsigned char* payload) {
    if (!header)
        return false;
    m_commandQueue.AddItem(CQVEngineCmd::MakeReceivedPacket(connection, *header, payload, OSA_ReadMillisecondTimer()));
    return true;
}

// Same path as the hello packet: the update is handled on the engine thread, not on the caller's.
bool CQVEngine::AddReceivedDataDisplayUpdatePacket(CQVConnection* connection, const tQVNetHeader* header,
                                                   const unsigned char* payload) {
    if (!header)
        return false;
    m_commandQueue.AddItem(CQVEngineCmd::MakeReceivedPacket(connection, *header, payload, OSA_ReadMillisecondTimer()));
    return true;
}

// Also queued as a received packet; a null header is refused before it is dereferenced.
bool CQVEngine::AddReceivedFrameDebugInfoPacket(CQVConnection* connection, const tQVNetHeader* header,
                                                const unsigned char* payload) {
    if (!header)
        return false;
    m_commandQueue.AddItem(CQVEngineCmd::MakeReceivedPacket(connection, *header, payload, OSA_ReadMillisecondTimer()));
    return true;
}

// The result is dropped, so a hello without a header is ignored silently.
void CQVEngine::OnRTPHelloPacket(CQVConnection* connection, const tQVNetHeader* header, const unsigned char* payload) {
    AddReceivedHelloRTPPacket(connection, header, payload);
}

// Passes the caller's receive stamp on unchanged and does not use the command queue, so
// AddReceivedVideoPacket runs on the calling thread.
void CQVEngine::OnRTPVideoPacket(CQVConnection* connection, const tQVNetHeader* header, const tQVPacketAVdataHeader* av,
                                 const void* coded, uint32_t receiveStamp) {
    AddReceivedVideoPacket(connection, header, av, coded, receiveStamp);
}

// As for video: no command is queued and the return value is ignored.
void CQVEngine::OnRTPAudioPacket(CQVConnection* connection, const tQVNetHeader* header, const tQVPacketAVdataHeader* av,
                                 const void* coded, uint32_t receiveStamp) {
    AddReceivedAudioPacket(connection, header, av, coded, receiveStamp);
}

// Unlike video and audio, this goes through the command queue and gets a new time stamp there.
void CQVEngine::OnRTPDataDisplayUpdate(CQVConnection* connection, const tQVNetHeader* header,
                                       const unsigned char* payload) {
    AddReceivedDataDisplayUpdatePacket(connection, header, payload);
}

void CQVEngine::OnRTPFrameDebugInfo(CQVConnection* connection, const tQVNetHeader* header,
                                    const unsigned char* payload) {
    AddReceivedFrameDebugInfoPacket(connection, header, payload);
}

// --- base handlers ---

int CQVEngine::ProcessVideoPacketSend(uint64_t) { return 1; }
// The silent defaults here return a fixed value and touch no state, so an engine without this
// feature can receive the packet without any effect.
int CQVEngine::ProcessReceivePauseControl(CQVConnection*, const tQVNetHeader*, const tQVPacketPauseControl*) {
    return 1;
}
// The 0 becomes the result of the CMD_VIDEOSTALLED command.
int CQVEngine::ProcessVideoStalled() { return 0; }
int CQVEngine::ProcessVideoFlush(unsigned) { return 0; }

// Logs instead of ignoring the packet, since a stream setup that reaches an engine without video
// handling points to a wrong pairing.
int CQVEngine::ProcessReceiveVideoSetupPacket(CQVConnection*, const tQVNetHeader*, const tQVPacketScreenHeader*,
                                              const std::string&) {
    QVLogLine(ERROR, "Attempt to process received video setup packet on device that isn't a video frame processor");
    return 0;
}

int CQVEngine::ProcessReceiveAudioSetupPacket(CQVConnection*, const tQVNetHeader*, const tQVPacketAudioHeader*,
                                              const std::string&) {
    QVLogLine(ERROR, "Attempt to process received audio setup packet on device that isn't an audio processor");
    return 0;
}

int CQVEngine::ProcessReceiveDataDisplaySetup(CQVConnection*, const tQVNetHeader*, const tQVPacketDataDisplaySetup*) {
    return 1;
}
int CQVEngine::ProcessReceiveSave(CQVConnection*, const tQVNetHeader*, const _tQVPacketSave*) { return 1; }
int CQVEngine::ProcessReceivePauseConfirm(CQVConnection*, const tQVNetHeader*, const _tQVPacketPauseConfirm*) {
    return 1;
}
int CQVEngine::ProcessReceiveClientStats(CQVConnection*, const tQVNetHeader*, const unsigned char*) { return 0; }
int CQVEngine::ProcessReceiveGameEvent(CQVConnection*, const tQVNetHeader*, const tQVPacketGameEvent*) { return 1; }
int CQVEngine::ProcessReceiveLocalPlayerSlot(CQVConnection*, const tQVNetHeader*, const _tQVPacketLocalPlayerSlot*) {
    return 1;
}
int CQVEngine::ProcessReceiveSaveResponse(CQVConnection*, const tQVNetHeader*, const _tQVPacketSaveResponse*) {
    return 1;
}

// Coded video is dropped here with one error line per packet.
int CQVEngine::ProcessReceiveVideoPacket(CQVConnection*, const tQVNetHeader*, const tQVPacketAVdataHeader*, const void*,
                                         unsigned) {
    QVLogLine(ERROR, "Attempt to process received video packet on device that isn't a video frame processor");
    return 0;
}

int CQVEngine::ProcessReceiveAudioPacket(CQVConnection*, const tQVNetHeader*, const tQVPacketAVdataHeader*, const void*,
                                         unsigned) {
    QVLogLine(ERROR, "Attempt to process received audio packet on device that isn't an audio processor");
    return 0;
}

int CQVEngine::ProcessReceiveFrameDebugInfoPacket(CQVConnection*, const tQVNetHeader*, const unsigned char*) {
    return 1;
}
int CQVEngine::ProcessReceiveFrameReport(CQVConnection*, const tQVNetHeader*, const _tQVPacketFrameReport*) {
    return 1;
}
int CQVEngine::ProcessReceiveInputPacket(CQVConnection*, const tQVNetHeader*, const unsigned char*, unsigned) {
    return 1;
}
int CQVEngine::ProcessReceiveInputHistoryPacket(CQVConnection*, const tQVNetHeader*, const unsigned char*, unsigned) {
    return 1;
}

// Reached directly from OnRTPVideoPacket, so this error is logged on the thread that delivered the
// packet. The -1 differs from the 0 of the Process handlers.
int CQVEngine::AddReceivedVideoPacket(CQVConnection*, const tQVNetHeader*, const tQVPacketAVdataHeader*, const void*,
                                      unsigned) {
    QVLogLine(ERROR,
              "AddReceivedVideoPacket: Engine component that shouldn't receive video packets received a video packet");
    return -1;
}

int CQVEngine::AddReceivedAudioPacket(CQVConnection*, const tQVNetHeader*, const tQVPacketAVdataHeader*, const void*,
                                      unsigned) {
    QVLogLine(ERROR,
              "AddReceivedAudioPacket: Engine component that shouldn't receive audio packets received an audio packet");
    return -1;
}

// Succeeds without assigning anything, so an engine that needs no session is not held up.
bool CQVEngine::AssignRTPSession(tEngineConnectInfo*) { return true; }
// Opens nothing and reports so with false.
bool CQVEngine::ClientOpenRTP(tEngineConnectInfo*, unsigned short) { return false; }
int CQVEngine::ProcessReceiveDataDisplayUpdate(CQVConnection*, const tQVNetHeader*, const unsigned char*) { return 1; }
// Accepts any input setup without looking at it.
bool CQVEngine::OnInputSetup(const tQVPacketInputSetup&) { return true; }
void CQVEngine::OnAudioStreamData(CCoderInfo*, CAudioBuffer*) {}
// Hands the decoded buffer to OnAudioStreamData, which does nothing in this class.
void CQVEngine::ProcessDecodedAudio(CCoderInfo* coder, CAudioBuffer* buffer) { OnAudioStreamData(coder, buffer); }
