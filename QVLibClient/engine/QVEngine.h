// CQVEngine: base of the streaming engine, one object per streaming session.
//
// It owns the records of its connections (and, later, its coders), its
// settings, one thread "EngineThread" and a command queue. Other threads never
// change engine state: the TCP network thread, the RTP thread and the owner
// post CQVEngineCmd records; the engine thread takes them off the queue in
// arrival order and runs them, calling the virtual handlers that a derived
// engine (the client engine) overrides.
//
// Threads: lifecycle calls (constructor, Setup, StartThread, StopThread,
// destructor) on the owner's thread; On... and AddReceived... from the
// network and RTP threads (they only post, except the immediate ping reply);
// every Process... handler on the engine thread. The transports reach the
// engine only through the interfaces they declare: CIReceiver, CIConnStatus
// and CINewConnection for TCP, CIRTPReceiver for RTP.
//
// Received payloads reach the handlers already parsed by the dispatcher: a
// fixed-size record that is shorter than its layout is logged and dropped
// before any handler sees it. Handlers that take raw bytes get the header,
// whose dataSize is the number of bytes behind the pointer, and read them
// with the QVParse... functions of QVPackets.h.
#pragma once

#include "engine/QVCoderInfo.h"
#include "engine/QVEngineCmd.h"
#include "engine/QVEngineConnectInfo.h"
#include "engine/QVEngineSettings.h"
#include "engine/QVPackets.h"
#include "transport/QVRTPSessionInterface.h"

#include "coder/DataBuffer.h"
#include "coder/CoderTypes.h"
#include "osa/CritSect.h"
#include "osa/LockedQueue.h"
#include "osa/SimpleLockedQueue.h"
#include "osa/OSAThread.h"
#include "osa/OSATimeProvider.h"
#include "transport/QVConnectionInterfaces.h"
#include "transport/QVRTPReceiver.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

class CAudioBuffer;
class CCoder;
class CCoderInfo;
class CDataBuffer;
class CQVConnection;

// Kinds of engine or peer (tQVEntityTypes): 3, 4 and 5 are audio/video sinks,
// 3 and 5 input entities; the client engine is 5; a server record starts as 4.
enum tQVEntityTypes : uint32_t {
    QV_ENTITY_0 = 0,
    QV_ENTITY_1 = 1,
    QV_ENTITY_2 = 2,
    QV_ENTITY_3 = 3,
    QV_ENTITY_SERVER = 4,
    QV_ENTITY_CLIENT = 5,
};
constexpr int QV_ENTITY_TYPE_COUNT = 6;

// Transmit queues of a TCP connection used by the engine.
constexpr int QV_QUEUE_CODER_OUTPUT = 1;
constexpr int QV_QUEUE_CONTROL = 2;

// Piggy-backing a 46-byte ping frame keeps the pair within one 1420-byte
// TCP frame limit only up to this data size (46 + 6 + 1368 = 1420).
constexpr uint32_t QV_PIGGYBACK_MAX_DATA_SIZE = 1368;

// One local player slot: which peer's player holds it. The player's input
// state joins it with the input work.
struct tEnginePlayerSlot {
    bool inUse = false;
    tEngineConnectInfo* owner = nullptr;
    int32_t peerPlayerIndex = -1; // on the owner's connection; -1 when free
    CSimpleLockedQueue<unsigned short> inputIndexes;
};

class CQVEngine : public CIReceiver, public CIConnStatus, public CINewConnection, public CIRTPReceiver {
public:
    CQVEngine();

    // --- virtual operations, in slot order ---

    // CIReceiver, network thread: counts the bytes, answers a ping request at
    // once, posts every other frame as CMD_RECVPACKET.
    int OnReceivePacket(CQVConnection* connection, tQVNetHeader* header, unsigned char* data) override;
    virtual ~CQVEngine();
    // Reads the settings (iniName empty or null: none, every default), sets
    // the thresholds and starts the engine thread through StartThread.
    // False when the spare buffer could not be made or the thread not started.
    virtual bool Setup(const char* iniName);
    virtual bool IsTerminating();
    virtual bool StartThread();
    // Sets terminating, posts CMD_NULL and joins the engine thread. A command
    // in progress finishes; the rest of its batch is destroyed unprocessed.
    // Then the network threads of the connections are joined (their sockets
    // stay open until the connections go), so no transport calls into an
    // engine that is being destroyed.
    virtual void StopThread();
    virtual void FrameReceived() {}
    // CINewConnection: adopt an accepted connection (peers and handshakes).
    int OnNewConnection(CQVConnection* connection) override;
    // CIConnStatus, network thread: post CMD_CONNRESULT / CMD_CONNEND.
    bool OnConnectionResult(CQVConnection* connection, bool connected) override;
    int OnEndConnection(CQVConnection* connection) override;
    virtual int ProcessEngineCommand(CQVEngineCmd* command);
    virtual void ProcessEngineIdle() {}
    virtual int ProcessConnectionResult(CQVConnection* connection, bool connected);
    virtual int ProcessVideoPacketSend(uint64_t payload);
    // The dispatch by packet type (engine thread).
    virtual int ProcessReceivePacket(CQVConnection* connection, const tQVNetHeader* header, const unsigned char* data,
                                     unsigned receiveTime);
    virtual int ProcessReceiveIdPacket(CQVConnection* connection, const tQVNetHeader* header, const tQVPacketID* id);
    virtual int ProcessReceivePingReply(CQVConnection* connection, const tQVNetHeader* header,
                                        const tQVPacketPing* reply, unsigned receiveTime);
    virtual int ProcessReceivePauseControl(CQVConnection*, const tQVNetHeader*, const tQVPacketPauseControl*);
    virtual int ProcessVideoStalled();
    virtual int ProcessVideoFlush(unsigned frame);
    virtual int ProcessReceiveVideoSetupPacket(CQVConnection* connection, const tQVNetHeader* header,
                                               const tQVPacketScreenHeader* setup, const std::string& method);
    virtual int ProcessReceiveAudioSetupPacket(CQVConnection* connection, const tQVNetHeader* header,
                                               const tQVPacketAudioHeader* setup, const std::string& method);
    // Exactly 28 payload bytes are required (else 0, no message).
    virtual int ProcessReceiveInputSetupPacket(CQVConnection* connection, const tQVNetHeader* header,
                                               const unsigned char* data);
    virtual int ProcessReceiveDataDisplaySetup(CQVConnection*, const tQVNetHeader*, const tQVPacketDataDisplaySetup*);
    virtual int ProcessReceiveSave(CQVConnection*, const tQVNetHeader*, const _tQVPacketSave*);
    virtual int ProcessReceivePauseConfirm(CQVConnection*, const tQVNetHeader*, const _tQVPacketPauseConfirm*);
    virtual int ProcessReceiveClientStats(CQVConnection*, const tQVNetHeader*, const unsigned char* data);
    virtual int ProcessReceiveGameEvent(CQVConnection*, const tQVNetHeader*, const tQVPacketGameEvent*);
    virtual int ProcessReceiveLocalPlayerSlot(CQVConnection*, const tQVNetHeader*, const _tQVPacketLocalPlayerSlot*);
    virtual int ProcessReceiveSaveResponse(CQVConnection*, const tQVNetHeader*, const _tQVPacketSaveResponse*);
    virtual int ProcessEndConnection(CQVConnection* connection);
    // data: the coded bytes after the A/V header (header->dataSize minus
    // av->HeaderSize() of them).
    virtual int ProcessReceiveVideoPacket(CQVConnection* connection, const tQVNetHeader* header,
                                          const tQVPacketAVdataHeader* av, const void* data, unsigned receiveTime);
    virtual int ProcessReceiveAudioPacket(CQVConnection* connection, const tQVNetHeader* header,
                                          const tQVPacketAVdataHeader* av, const void* data, unsigned receiveTime);
    virtual int ProcessReceiveHelloRTPPacket(CQVConnection* connection, const tQVNetHeader* header,
                                             const tQVPacketHelloRTP* hello);
    virtual int ProcessReceiveFrameDebugInfoPacket(CQVConnection*, const tQVNetHeader*, const unsigned char* data);
    virtual int ProcessReceiveFrameReport(CQVConnection*, const tQVNetHeader*, const _tQVPacketFrameReport*);
    virtual int ProcessReceiveInputPacket(CQVConnection*, const tQVNetHeader*, const unsigned char* data,
                                          unsigned receiveTime);
    virtual int ProcessReceiveInputHistoryPacket(CQVConnection*, const tQVNetHeader*, const unsigned char* data,
                                                 unsigned receiveTime);
    // RTP thread: hand a received A/V packet to the engine thread.
    virtual int AddReceivedVideoPacket(CQVConnection* connection, const tQVNetHeader* header,
                                       const tQVPacketAVdataHeader* av, const void* data, unsigned receiveTime);
    virtual int AddReceivedAudioPacket(CQVConnection* connection, const tQVNetHeader* header,
                                       const tQVPacketAVdataHeader* av, const void* data, unsigned receiveTime);
    // RTP thread: payload holds header->dataSize bytes (the RTP session has
    // checked they fit its packet). Each posts a CMD_RECVPACKET.
    virtual bool AddReceivedHelloRTPPacket(CQVConnection* connection, const tQVNetHeader* header,
                                           const unsigned char* payload);
    virtual bool AddReceivedDataDisplayUpdatePacket(CQVConnection* connection, const tQVNetHeader* header,
                                                    const unsigned char* payload);
    virtual bool AddReceivedFrameDebugInfoPacket(CQVConnection* connection, const tQVNetHeader* header,
                                                 const unsigned char* payload);
    // CIRTPReceiver, RTP thread: each accepted packet goes to the matching
    // AddReceived... operation, which queues it for the engine thread.
    void OnRTPHelloPacket(CQVConnection* connection, const tQVNetHeader* header,
                          const unsigned char* payload) override;
    void OnRTPVideoPacket(CQVConnection* connection, const tQVNetHeader* header, const tQVPacketAVdataHeader* av,
                          const void* coded, uint32_t receiveStamp) override;
    void OnRTPAudioPacket(CQVConnection* connection, const tQVNetHeader* header, const tQVPacketAVdataHeader* av,
                          const void* coded, uint32_t receiveStamp) override;
    void OnRTPDataDisplayUpdate(CQVConnection* connection, const tQVNetHeader* header,
                                const unsigned char* payload) override;
    void OnRTPFrameDebugInfo(CQVConnection* connection, const tQVNetHeader* header,
                             const unsigned char* payload) override;
    // The RTP session serving a connection, or null.
    virtual CIRTPSession* GetRTPSession(tEngineConnectInfo* record) = 0;
    virtual bool AssignRTPSession(tEngineConnectInfo* record);
    virtual void addRTPDestination(unsigned ipv4Address, const tEngineConnectInfo& record) = 0;
    virtual uint16_t getRTPPort(const CQVConnection* connection) = 0;
    virtual bool ClientOpenRTP(tEngineConnectInfo* record, unsigned short port);
    // Raw payload: its layout depends on the type the item was set up with.
    virtual int ProcessReceiveDataDisplayUpdate(CQVConnection*, const tQVNetHeader*, const unsigned char* data);
    virtual bool OnInputSetup(const tQVPacketInputSetup& setup);
    virtual void OnAudioStreamData(CCoderInfo* coder, CAudioBuffer* buffer);
    virtual void processRTPThread() = 0;
    virtual void DisconnectConnection(tEngineConnectInfo* record, bool alreadyClosed);
    virtual bool SendHelloRTPPacket(tEngineConnectInfo* record);
    virtual void ProcessDecodedAudio(CCoderInfo* coder, CAudioBuffer* buffer);
    virtual std::string DiagCreateString(std::string text, bool readable);
    virtual CCoder* createCoder() = 0;

    // --- thread entry and identity ---
    static void EngineThreadProcStatic(void* engine);
    static void thisIsEngineThreadProc();
    static bool IsEngineThread();
    static void assertOnEngineThread() {}

    // --- work for the engine thread (QVEngineCalls.cpp) ---
    // Runs work on the engine thread and waits up to timeoutMs for it when
    // that thread runs and the caller is another one; otherwise runs it at
    // once. False when it did not run in time (it may still run later, so it
    // must keep only shared state) or was dropped by a stopping engine. The
    // caller holds no lock that the engine thread takes.
    bool RunOnEngineThread(std::function<void()> work, uint32_t timeoutMs = 2000);
    // The engine thread runs and the caller is not it.
    bool EngineThreadRunsElsewhere();

    // --- statistics over the connection records (QVEngineStatistics.cpp;
    // engine thread: the ping windows change there) ---
    // Mean over the records of each ping window's mean; 0 without records.
    float GetAvgPingAvg();
    // Sum over the records of the TCP rate plus the rate of the record's RTP
    // session.
    uint32_t GetAvgBandwidthInBytesPerSecond();
    uint32_t GetAvgBandwidthOutBytesPerSecond();
    // Resets every record's ping window.
    void ResetStats();

    // --- diagnostics text of the base tokens (QVEngineDiagnostics.cpp) ---
    std::string DiagGetLastPingAvg();
    std::string DiagGetAvgPing();
    std::string DiagGetMaxPing();
    std::string DiagGetMinPing();
    std::string DiagGetAvgPingStdDev();
    std::string DiagGetAvgBandwidthIn();
    std::string DiagGetAvgBandwidthOut();
    // Raise the process-wide peaks (never reset).
    std::string DiagGetPeakBandwidthIn();
    std::string DiagGetPeakBandwidthOut();
    std::string DiagGetAvgBandwidthCost();

    // --- connection records (any thread) ---
    // Copies the template into the list (stamping times, the own hello number
    // and the TCP threshold) and points the connection's owner data at it.
    void AddConnection(tEngineConnectInfo* record);
    // The first record of the connection, or null. The pointer is used after
    // the lock is released; records are erased only on the engine thread.
    tEngineConnectInfo* FindConnectionInfo(const CQVConnection* connection);
    // For callers already holding "CQVEngineConnections".
    tEngineConnectInfo* FindConnectionInfoLocked(const CQVConnection* connection);

    // Keeps a record, and its connection, alive for a thread other than the
    // engine thread: a record disconnected while pinned leaves the list at
    // once but is freed by the engine thread only after the last pin goes.
    class CRecordPin {
    public:
        CRecordPin() = default;
        // Caller holds m_connectionsLock and took the record from the list.
        explicit CRecordPin(tEngineConnectInfo* record) : m_record(record) {
            if (m_record)
                ++m_record->m_iPins;
        }
        CRecordPin(CRecordPin&& other) noexcept : m_record(other.m_record) { other.m_record = nullptr; }
        CRecordPin(const CRecordPin&) = delete;
        CRecordPin& operator=(const CRecordPin&) = delete;
        CRecordPin& operator=(CRecordPin&&) = delete;
        ~CRecordPin() {
            if (m_record)
                --m_record->m_iPins;
        }
        tEngineConnectInfo* get() const { return m_record; }

    private:
        tEngineConnectInfo* m_record = nullptr;
    };
    // The first connection's record, pinned; empty when there is none. Takes
    // m_connectionsLock.
    CRecordPin PinFirstConnection();
    // Frees disconnected records no longer pinned (all of them when forced,
    // at destruction, after the owner has stopped the other threads).
    void ReapRetiredConnections(bool force);
    // Joins the network thread of every listed and retired connection.
    void StopConnectionThreads();
    // Runs use(record) with the connection's record while "CQVEngineConnections"
    // is held, so the engine thread cannot erase the record meanwhile; false
    // (use not run) without a record. For threads other than the engine
    // thread (network, input); use must not take that lock again.
    template <class Use> bool WithConnectionInfo(const CQVConnection* connection, Use&& use) {
        CritSectScope scope(&m_connectionsLock);
        tEngineConnectInfo* record = FindConnectionInfoLocked(connection);
        if (!record)
            return false;
        use(*record);
        return true;
    }
    void SetTCPPacketThresholdAllConnections(int packets);
    // Stores [Engine] TransmitBufferMax and gives it to every listed
    // connection as its transmit queue limit (later records get it when
    // added); a value below 1 leaves the connections at their default.
    void SetTransmitBufferLimitAllConnections(int packets);
    size_t GetConnectionCount();
    int GetEntityCount(uint32_t type) const;

    // --- pings (any thread that may send on the connection) ---
    bool SendPingRequest(CQVConnection* connection);
    // The reply to request: refused (false, logged) when the request is
    // shorter than its 40-byte layout.
    bool SendPingReply(CQVConnection* connection, const tQVNetHeader* header, const unsigned char* request);
    void PreparePingRequest(tQVNetHeader* header, tQVPacketPing* ping);

    // --- peers: identification, RTP hello handshake, ending a connection ---
    // QV_PACKET_ID on queue 2: own type, version 2.3.0, then mode 0 with
    // getRTPPort(connection) when quality is -1, else mode 1 with quality.
    bool SendIDpacket(CQVConnection* connection, int quality, unsigned char maxPlayers);
    // Engine thread, once per pass: a hello to every record whose interval
    // (50 ms until the peer's number is known, then 1000 ms) has passed.
    void AttemptRTPHandshake();
    void DumpHelloRTPPacket(const char* direction, const tQVPacketHelloRTP* hello);
    // Takes the connection out of its player slots and coder links. Engine
    // thread, caller holds "CQVEngineConnections".
    void UnlinkConnection(tEngineConnectInfo* record);
    static bool IsAVsinkEntity(tQVEntityTypes type) { return type == 3 || type == 4 || type == 5; }
    static bool IsInputEntity(tQVEntityTypes type) { return type == 3 || type == 5; }

    // --- player slots (engine thread; under "CQVEngineInputStructures") ---
    void SetupPlayerSlots(int count);
    void ResetPlayerSlot(int slot);
    // The slot for the owner's player peerIndex (its slot already, else the
    // free preferredSlot when above 0, else the lowest free one), or -1 when
    // all are taken. The owner's player index entry must exist.
    int AllocatePlayer(tEngineConnectInfo* owner, int peerIndex, int preferredSlot);
    void ReleasePlayer(int slot);
    size_t GetPlayerSlotCount();
    tEnginePlayerSlot GetPlayerSlot(int slot);

    // --- sending ---
    // Over TCP on queue 0, 1 or 2; record may be null and is then looked up.
    // Puts a ping request in front of the packet when one is due and the pair
    // fits one frame limit.
    bool TransmitPacket(tEngineConnectInfo* record, CQVConnection* connection, int queue, const tQVNetHeader* header,
                        const unsigned char* data);
    // One coder output packet to every destination of the coder.
    bool SendOutputPacketImmediate(CCoder* coder, CDataBuffer* buffer);
    bool SendInputSetupPacket(const tQVPacketInputSetup* setup, tEngineConnectInfo* record);
    static bool WriteInputWithTransition(bool value, int& counter, bool invert);
    void DebugDumpPacket(const char*, eCoderClasses, unsigned char*, unsigned long) {}

    // The packet's name in the dispatcher's log lines.
    static std::string GetPacketName(int16_t type);

    // --- coder records (engine thread; QVEngineCoders.cpp) ---
    // A record for method on that class and stream: an existing one that
    // may be shared (same method, no adaptive bandwidth; *shared set), or a
    // new coder from createCoder() put at the front of the list. Null when
    // the coder cannot be made or set up. The caller sets the stream number.
    // A new coder's setup may allocate at most memoryLimit bytes; a setup
    // that needs more fails without allocating past it (*overBudget set).
    CCoderInfo* AllocateCoder(eCoderClasses coderClass, int stream, std::string method, bool* shared,
                              uint64_t memoryLimit = UINT64_MAX, bool* overBudget = nullptr);
    // The coder's record, or CoderListEnd() when it has none.
    std::list<CCoderInfo>::iterator FindCoderInfo(CCoder* coder);
    std::list<CCoderInfo>::iterator CoderListEnd() { return m_coders.end(); }
    bool CheckCoderAvailable(CCoderInfo* record);
    size_t GetCoderCount() const { return m_coders.size(); }
    // Setup bytes of every coder in the list (engine thread).
    uint64_t GetCoderSetupBytes() const;
    bool LinkCoderToConnection(CCoderInfo* record, tEngineConnectInfo* connection);
    // Ends with CheckCoderRefCount, which may release the record.
    bool UnlinkCoderFromConnection(CCoderInfo* record, tEngineConnectInfo* connection, bool asOutput);
    // Releases a record that lacks an input or an output link.
    void CheckCoderRefCount(CCoderInfo* record);
    void ReleaseCoder(CCoderInfo* record);
    bool SendCoderSetupPacket(CCoderInfo* record, tEngineConnectInfo* connection);
    bool GetTargetCodingMethod(CINIdata* settings, tEngineConnectInfo* connection, std::string& encodeVideo,
                               std::string& decodeVideo, std::string& encodeAudio, std::string& decodeAudio);
    void DumpCoderStats(CCoder* coder);

    // --- settings ---
    const CQVEngineSettings& GetSettings() const { return m_settings; }
    void ReadControlInfo(const CQVEngineSettings& settings, tQVPacketInputSetup& setup);
    bool ReadAppSettingLong(int source, int application, const char* section, const char* key, const char* defaultValue,
                            long* value);
    int ReadAppSettingString(int source, int application, const char* section, const char* key,
                             const char* defaultValue, char* buffer, int bufferSize);
    int GetTransmitBufferLimit() const { return m_iTransmitBufferLimit; }
    int GetTCPPacketThreshold() const { return m_iTCPPackets; }
    const char* GetIniName() const { return m_szIniName; }

protected:
    // One destination of a coder's output (what the coder records hold).
    struct tCoderOutputRoute {
        eCoderClasses coderClass = CODER_CLASS_VIDEO;
        std::list<CQVConnection*> destinations;
    };
    // Finds a coder's class and destinations in the coder list; false when
    // the coder has no record. No coder list here yet: always false.
    virtual bool GetCoderOutputRoute(CCoder* coder, tCoderOutputRoute& route);
    bool SendOutputPacketToRoute(const tCoderOutputRoute& route, CDataBuffer* buffer);

    // Clock of the dispatch timings and the ping checks (the engine's accurate
    // provider unless a test supplies one before Setup).
    void SetClock(OSATimeProvider* clock) { m_pClock = clock ? clock : &m_timeProvider; }
    uint32_t NowMS() { return m_pClock->GetTimeMS(); }

    // The engine thread's body.
    void EngineThreadProc();
    void AppendCommand(CQVEngineCmd* command) { m_commandQueue.AddItem(command); }

    char m_szIniName[257] = {};
    uint32_t m_uRTPDestinationPort = 0;
    CQVEngineSettings m_settings;
    OSAAccurateTimeProvider m_timeProvider;
    OSATimeProvider* m_pClock;
    CLockedQueue<CQVEngineCmd> m_commandQueue;
    uint32_t m_uOwnEntityType = 0;
    std::list<tEngineConnectInfo> m_connections; // under m_connectionsLock
    CritSect m_connectionsLock;
    std::list<tEngineConnectInfo> m_retiredConnections; // under m_connectionsLock: disconnected, still pinned
    std::atomic<int> m_iRetiredConnections{0}; // their count, read without the lock
    // Written on the engine thread, read from any (connection queries).
    std::atomic<int32_t> m_aiEntityCounts[QV_ENTITY_TYPE_COUNT] = {};
    CritSect m_coderLock; // "CQVEngineCoderPacketQueue"
    CVideoBuffer m_spareVideoBuffer;
    CritSect m_inputStructuresLock; // "CQVEngineInputStructures"
    uint32_t m_uMaxPlayers = 0;
    int32_t m_iTransmitBufferLimit = -1;
    int32_t m_iTCPPackets = -1;
    COSAThread m_thread;
    // Written by the stopping thread, read by the engine thread every pass
    // and after every command.
    std::atomic<bool> m_bTerminating{false};

    void IncreaseEntityCount(uint32_t type);
    void ReduceEntityCount(uint32_t type);

    // Coder records, newest first (engine thread; removal under m_coderLock).
    std::list<CCoderInfo> m_coders;
    std::map<int32_t, tQVApplicationInfo> m_applications;
    // Set by the engine thread while it holds "CQVEngineConnections" around
    // unlinking (UnlinkConnection), so the coder code's record look-ups do
    // not take that non-recursive lock again.
    bool m_bConnectionsHeldForUnlink = false;
    // The base tokens of DiagCreateString, on the calling thread.
    std::string DiagExpandBaseTokens(std::string text);
    // CMD_CALL on the engine thread.
    int RunEngineCall(CQVEngineCmdObject* object);
    std::vector<tEnginePlayerSlot> m_playerSlots; // under m_inputStructuresLock
    tEngineConnectInfo* FindConnectionInfoForCoders(const CQVConnection* connection);

private:
    int DispatchPacket(CQVConnection* connection, const tQVNetHeader* header, const unsigned char* data,
                       unsigned receiveTime, const std::string& name);
};
