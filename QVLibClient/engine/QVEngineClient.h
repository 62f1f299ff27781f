// CQVEngineClient: the client side of one streaming session with one game
// server, the only concrete engine. It owns the session's RTP endpoint and
// drives four targets its owner creates and hands in: display, audio, input
// and reporting. It is also the input sink the input target submits to.
//
// Owner's calling order (owner's thread): construct; SetPreConnectionStream
// Quality; the four Set...Target calls (each optional, null clears);
// setDisconnectImage (optional); Setup("a.b.c.d:port"); ... StopThread();
// clear the targets; destroy. Targets must stay alive until then.
//
// Threads: every Process... handler and the idle step run on "EngineThread";
// "RTPThread" hands received packets over; the owner's thread calls set-up,
// target and input operations. Each target pointer is read and written
// under its own lock ("ClientAudioTarget" many-readers, "ClientInputTarget",
// "ClientVideoTarget", "ClientReportingTarget"); the client's code holds one
// of them at a time.
#pragma once

#include "engine/QVDisplayBase.h"
#include "engine/QVEngine.h"
#include "engine/QVEngineClientVideo.h"
#include "engine/QVClientHUDItems.h"
#include "engine/QVInputBase.h"
#include "engine/QVInputPackets.h"
#include "engine/QVReportingBase.h"
#include "osa/QVAudioBase.h"
#include "coder/DataBuffer.h"
#include "osa/CritSect.h"
#include "osa/WORMCritSect.h"
#include "transport/QVRTPClientSession.h"
#include "engine/QVAudioInputBuffer.h"

#include <atomic>
#include <cstdint>
#include <string>

// The client's RTP session, with the destination probe taken under the
// session's own lock (AddDestination requires the caller to hold it).
class CQVClientRTPSession : public CRTPClientSession {
public:
    int AddDestinationLocked(uint32_t ipv4Address, int port) {
        CritSectScope scope(&m_lock);
        return AddDestination(ipv4Address, port);
    }
};

// Disconnect picture before setDisconnectImage: 1280 x 720 of one colour.
constexpr uint32_t QV_DISCONNECT_PICTURE_WIDTH = 1280;
constexpr uint32_t QV_DISCONNECT_PICTURE_HEIGHT = 720;

// Most memory the coders of one connection may take at setup; a setup that
// would need more is refused. The method string sizes a coder's buffers (up
// to 4096 x 4096 each, zero-filled), so without a bound one small setup
// packet costs hundreds of megabytes. A real session decodes one video and
// one audio stream; a generous game picture is 1920 x 1080 (above the
// 1280 x 720 of the client's own pictures) at 4 bytes a pixel, the largest
// element size. The deepest chain of stages keeps 13 frame-sized buffers
// (the difference decoder's output and nine reference frames, a temporal XOR
// output and reference, a lossless stage's pixel output): 16 such frames
// hold that chain and the audio coder's small buffers with room to spare.
constexpr uint64_t QV_MAX_CONNECTION_CODER_BYTES = 16ull * 1920 * 1080 * 4;

class CQVEngineClient : public CQVEngine, public CQVInputSink {
public:
    CQVEngineClient();
    ~CQVEngineClient() override;
    CQVEngineClient(const CQVEngineClient&) = delete;
    CQVEngineClient& operator=(const CQVEngineClient&) = delete;

    // --- set-up (owner's thread) ---
    // server: "a.b.c.d:port", parsed strictly (a dotted IPv4 address that
    // inet_pton takes, a decimal port 1..65535, nothing after it). False for
    // any other text (nothing created), or when the engine could not start.
    // Otherwise starts "EngineThread" and "RTPThread", shows the disconnect
    // picture and returns whether the TCP connection could be opened.
    bool Setup(const char* server) override;
    void SetPreConnectionStreamQuality(int quality);
    void SetVideoTarget(CQVDisplayBase* target);
    void SetAudioTarget(CQVAudioBase* target);
    void SetReportingTarget(CQVReportingBase* target);
    void SetInputTarget(CQVInputBase* target);
    // width x height 32-bit pixels (pixel format 1), copied.
    void setDisconnectImage(const unsigned char* pixels, int width, int height);
    // Test-only seam: the local RTP ports become the server's number plus
    // offset, so a test server on the same host can own the port it names.
    void SetRTPLocalPortOffset(int offset) { m_rtpSession.SetLocalPortOffset(offset); }

    // --- state ---
    bool IsTerminating() override;
    // Starts the engine thread, then (only if that worked) the RTP thread.
    bool StartThread() override;
    // Stops the RTP thread first, then the engine thread.
    void StopThread() override;
    // RTP while the RTP session reports incoming data, else TCP.
    CONNECTION_PROTOCOL GetConnectionType();
    bool IsConnectionEnded() const { return m_bConnectionEnded.load(); }
    // Whether the TCP connection to the server failed to open, or opened
    // (set on the connection's result; any thread).
    bool HasConnectionFailed() const { return m_bConnectionFailed.load(); }
    bool HasConnectionSucceeded() const { return m_bConnectionSucceeded.load(); }
    const std::string& GetServerAddress() const { return m_serverAddress; }
    // Under the video lock: the disconnect picture to the video target.
    void ShowDisconnectedGraphic();
    CRTPClientSession& GetRTPClientSession() { return m_rtpSession; }

    // --- connection health and statistics (QVEngineClientHealth.cpp) ---
    // Any thread: the counters are atomics, the windows and figures lock
    // themselves, and DiagGetCodecFPS and the reset run on the engine thread
    // (posted there from other threads, which hold no engine-client lock).
    // lost * 100 / (lost + received), per dump and in total; 0 for no packets.
    float GetPacketsLostPercentRecent();
    float GetPacketsLostPercentEver();
    float GetNormalisedVideoEfficiency(STATS_VALUE value);
    float DiagGetDisplayFPS(STATS_VALUE value);
    // Average rate of the video coder (the test card's without a server);
    // 60 when there is neither. Other threads than the engine thread get the
    // figure of its last idle pass, so a drawing thread never waits.
    float DiagGetCodecFPS();
    int DiagGetMsSinceLastInputAsInt();
    float DiagGetInputLagStatAsFloat(const STATS_VALUE& value);
    float DiagGetVideoLagStatAsFloat(const STATS_VALUE& value);
    float DiagGetBurstinessAsFloat(const STATS_VALUE& value);
    // "RTP", "TCP"; "Unknown" (logged) for any other value.
    static const char* GetConnectionTypeString(CONNECTION_PROTOCOL protocol);
    std::string DiagGetConnectionTypeDescription();
    // "1" over RTP, "0" over TCP.
    std::string DiagGetConnectionType();
    // Clears the per-dump statistics: coder statistics and frame-rate
    // references, per-dump counters, the health window, the lag and
    // burstiness windows and the ping windows.
    void DiagResetFPSStats();

    // --- diagnostics text and JSON (QVEngineClientDiagnostics.cpp) ---
    // The base tokens, then the client tokens; on the engine thread (posted
    // there from other threads; "" when the engine thread did not answer).
    std::string DiagCreateString(std::string text, bool human) override;
    // The diagnostics record (plain values), then DiagResetFPSStats.
    virtual std::string DiagGetJSON();
    // The record's template: 33 pairs "Key": "%TOKEN%" in one line.
    static const std::string& DiagJSONTemplate();
    std::string DiagGetAvAvgBytesInPerFrame(bool human, eCoderClasses coderClass);
    std::string DiagGetAvTotalBytesIn(bool human, eCoderClasses coderClass);
    // Video plus audio.
    std::string DiagGetAvTotalBytesIn(bool human);
    std::string DiagGetAvRollAvgBytesInPerFrame(bool human, eCoderClasses coderClass);
    std::string DiagGetAvRollStdDevBytesInPerFrame(bool human, eCoderClasses coderClass);
    std::string DiagGetAvMaxBytesInPerFrame(bool human, eCoderClasses coderClass);
    std::string DiagGetCoderFPS(STATS_VALUE value, bool human, eCoderClasses coderClass);
    // Frames decoded / submitted since the last dump; 0 when none submitted.
    std::string DiagGetVideoCodecEfficiency();
    std::string DiagGetDisplayFPS(STATS_VALUE value, bool human);
    std::string DiagGetVideoEfficiency();
    std::string DiagGetAvAvgDecodeTime(bool human, eCoderClasses coderClass);
    std::string DiagGetAvMaxDecodeTime(bool human, eCoderClasses coderClass);
    std::string DiagGetAvRollAvgTimestampDelta(bool human, eCoderClasses coderClass);
    std::string DiagGetAvRollStdDevTimestampDelta(bool human, eCoderClasses coderClass);
    std::string DiagGetAvRollAvgPacketArrivalDelta(bool human, eCoderClasses coderClass);
    std::string DiagGetAvRollStdDevPacketArrivalDelta(bool human, eCoderClasses coderClass);
    std::string DiagGetAvRollAvgPacketQueuedDelta(bool human);
    std::string DiagGetAvRollStdDevPacketQueuedDelta(bool human);
    std::string DiagGetAvRollAvgPacketDeliveryDelta(bool human);
    std::string DiagGetAvRollStdDevPacketDeliveryDelta(bool human);
    std::string DiagGetPacketsLostTotal();
    std::string DiagGetPacketsReceivedTotal();
    std::string DiagGetPacketsLost();
    std::string DiagGetPacketsReceived();
    std::string DiagGetPacketsLostPercent();
    // "Reporting disabled" without a reporting target.
    std::string DiagGetConnectionHealthRating(bool human);
    std::string DiagGetConnectionHealthStat(STATS_VALUE value);
    std::string DiagGetVideoLagStat(STATS_VALUE value);
    std::string DiagGetInputLagStat(STATS_VALUE value);
    std::string DiagGetBurstinessStat();
    std::string DiagGetMyVersion();
    // "None reported." without connections.
    std::string DiagGetPeerVersion();
    std::string DiagGetFrameGenerationFPS();
    std::string DiagGetFrameArrivalFPS();
    std::string DiagGetFrameQueuedFPS();
    std::string DiagGetFrameDeliveredFPS();
    std::string DiagGetMsSinceLastInput();

    // Save-status callback of the save request (success, reason); set by
    // the owner through SetSaveStatusCallback (any thread: under the save
    // lock, which the engine thread reads it under).
    using SaveStatusCallback = void (*)(bool success, const wchar_t* reason);
    SaveStatusCallback m_pSaveStatusCallback = nullptr;
    void SetSaveStatusCallback(SaveStatusCallback callback);

    // --- engine operations (engine thread) ---
    void ProcessEngineIdle() override;
    int ProcessConnectionResult(CQVConnection* connection, bool connected) override;
    int ProcessEndConnection(CQVConnection* connection) override;
    void DisconnectConnection(tEngineConnectInfo* record, bool alreadyClosed) override;
    int ProcessReceiveVideoSetupPacket(CQVConnection* connection, const tQVNetHeader* header,
                                       const tQVPacketScreenHeader* setup, const std::string& method) override;
    int ProcessReceiveAudioSetupPacket(CQVConnection* connection, const tQVNetHeader* header,
                                       const tQVPacketAudioHeader* setup, const std::string& method) override;
    CIRTPSession* GetRTPSession(tEngineConnectInfo* record) override;
    void addRTPDestination(unsigned ipv4Address, const tEngineConnectInfo& record) override;
    uint16_t getRTPPort(const CQVConnection* connection) override;
    bool ClientOpenRTP(tEngineConnectInfo* record, unsigned short port) override;
    bool OnInputSetup(const tQVPacketInputSetup& setup) override;
    void processRTPThread() override;
    CCoder* createCoder() override;
    // Audio receive (QVEngineClientAudio.cpp): engine thread, except
    // AddReceivedAudioPacket on the RTP thread.
    int ProcessReceiveAudioPacket(CQVConnection* connection, const tQVNetHeader* header,
                                  const tQVPacketAVdataHeader* av, const void* data, unsigned receiveTime) override;
    int AddReceivedAudioPacket(CQVConnection* connection, const tQVNetHeader* header, const tQVPacketAVdataHeader* av,
                               const void* data, unsigned receiveTime) override;
    void OnAudioStreamData(CCoderInfo* coder, CAudioBuffer* buffer) override;

    // --- CQVInputSink (input thread): each submission becomes an input
    // packet to the server (QVEngineClientInputSink.cpp) ---
    void SubmitJoystickInput(int player, int joystick, eQVDigitalJoystick bits, bool pressed) override;
    void SubmitAnalogueButtonInput(int player, eQVDigitalJoystick bits, bool pressed) override;
    void SubmitAnalogueInputs(int player, eQVInputContents contents, eQVDigitalJoystick set, eQVDigitalJoystick clear,
                              int* values) override;
    void SubmitPauseSignal(int player, bool paused) override;
    void SubmitCoinInput(int player, bool pressed) override;
    void SubmitStartInput(int player, bool pressed) override;
    void SubmitKeyboardInput(int player, eQVKeyCode key, bool pressed) override;
    void SubmitPlayerDisconnected(int player) override;
    int GetMaxPlayers() const override;

    // --- input, pause, save and control packets (QVEngineClientInputSink.cpp,
    // QVEngineClientControl.cpp) ---
    // Players 0..3 own a fixed table of input state, under
    // "CQVEngineInputStructures"; an entry counts once input named it.
    bool AllocatePlayerClientInfo(int index);
    void ResetPlayerClientInfoSlot(int index);
    size_t GetPlayerClientInfoCount();
    tInputData GetPlayerClientInfo(int index);
    uint16_t GenerateInputPacketIndex(tEngineConnectInfo* record);
    void AddInputSequenceData(tEngineConnectInfo* record, tQVNetHeader& header, std::vector<unsigned char>& data);
    // Input thread: TCP for peers before 2.1.1 or before RTP is usable,
    // otherwise the whole input history over RTP (TCP as the fallback).
    bool TransmitInputPacket(tEngineConnectInfo* record, CQVConnection* connection, tQVNetHeader* header,
                             unsigned char* data);
    size_t GetInputHistoryEntryCount() { return m_inputHistory.EntryCount(); }
    uint32_t GetLastInputTime() const;
    void SetFakeMaxPlayers(int players);
    // Owner's thread. The targets are optional: a missing one is skipped.
    enum ResumeType { RESUME_NORMAL = 0, RESUME_OTHER = 1 };
    void ClientTakeOverPauseControl();
    void ClientRelinquishPauseControl();
    void PauseGame();
    void ResumeGame(ResumeType type);
    // False with the reason set (or, without a connection, unset) when the
    // request could not be queued.
    bool SendSaveRequest(int player, const std::string& json);
    bool IsSavePending();
    std::wstring GetSaveFailureReason();
    int ProcessReceiveIdPacket(CQVConnection* connection, const tQVNetHeader* header, const tQVPacketID* id) override;
    int ProcessReceivePauseConfirm(CQVConnection*, const tQVNetHeader*, const _tQVPacketPauseConfirm*) override;
    int ProcessReceiveGameEvent(CQVConnection*, const tQVNetHeader*, const tQVPacketGameEvent*) override;
    int ProcessReceiveSaveResponse(CQVConnection*, const tQVNetHeader*, const _tQVPacketSaveResponse*) override;
    int ProcessReceiveFrameDebugInfoPacket(CQVConnection*, const tQVNetHeader*, const unsigned char* data) override;

    // --- HUD items (QVEngineClientHUD.cpp; engine thread) ---
    int ProcessReceiveDataDisplaySetup(CQVConnection*, const tQVNetHeader*, const tQVPacketDataDisplaySetup*) override;
    int ProcessReceiveDataDisplayUpdate(CQVConnection*, const tQVNetHeader*, const unsigned char* data) override;
    // Copies the items into the video target's model under "ClientVideoTarget"
    // (caller holds no target lock); nothing without a video target.
    void SyncHUDDataWithDisplay();
    // Owner's thread, session without a server: two items and a sync.
    void fakeHUDData();

    // --- video receive and frame timing (QVEngineClientVideo.cpp,
    // QVEngineClientFrameTiming.cpp) ---
    // What a flush waits for: 0 whatever is buffered, 1 the whole frame.
    enum SendFrameCondition { SEND_FRAME_ANY = 0, SEND_FRAME_COMPLETE = 1 };
    int ProcessReceiveVideoPacket(CQVConnection* connection, const tQVNetHeader* header,
                                  const tQVPacketAVdataHeader* av, const void* data, unsigned receiveTime) override;
    // RTP thread: queues the packet for the engine thread.
    int AddReceivedVideoPacket(CQVConnection* connection, const tQVNetHeader* header, const tQVPacketAVdataHeader* av,
                               const void* data, unsigned receiveTime) override;
    int ProcessVideoFlush(unsigned frame) override;
    int ProcessVideoStalled() override;
    CCoderInfo* FindVideoConnectionCoderInfo(CQVConnection* connection, unsigned short stream);
    CCoderInfo* FindFirstCoder(eCoderClasses coderClass);
    void ReportCorruptFrame(unsigned short frame);
    void ReportValidFrame(unsigned short frame);
    void repeatedFrameDisplayed() {}
    void SetFakeVideoCoder(CCoderInfo* coder) { m_pFakeVideoCoder = coder; }
    // Owner's thread: every fifth call one step of the sync offset.
    unsigned ReviewSyncTimings(unsigned fine);
    // Native client and draw loop: display steps 6 to 10 of a frame.
    bool RecordFrameEventTime(uint16_t frame, VIDEO_DECODE_EVENT_STEP step, uint32_t time);
    void RecordFrameDropped(uint16_t frame);
    FrameTimingTracker& GetFrameTimingTracker() { return m_video.frameTiming; }
    VideoEfficiencyStats& GetVideoEfficiencyStats() { return m_video.efficiency; }
    InputTimingTracker& GetInputTimingTracker() { return m_video.inputTiming; }
    // Reads of the 720-sample windows (any thread).
    float GetVideoLag(STATS_VALUE value);
    float GetInputLag(STATS_VALUE value);
    float GetFrameBurstiness(STATS_VALUE value);
    // Counters for a reader outside the engine thread (a snapshot; the
    // engine thread alone writes them).
    uint32_t GetPacketsReceived() const { return m_uPacketsReceived; }
    uint32_t GetPacketsLost() const { return m_uPacketsLost; }
    uint32_t GetFramesSubmitted() const { return m_uFramesSubmitted; }
    uint32_t GetFramesDecoded() const { return m_uFramesDecoded; }

protected:
    // The health rating of every idle pass, to the reporting target
    // (QVEngineClientHealth.cpp). Engine thread.
    virtual void CheckConnectionHealth();
    // The diagnostics' coder record of a class: the first connection's
    // first coder of it; for video the test card's record in its place.
    // Engine thread (records change there).
    CCoderInfo* DiagCoderRecord(eCoderClasses coderClass);
    CCoder* DiagCoder(eCoderClasses coderClass);
    // Links a new coder for a setup packet's stream to its source connection
    // (replacing the stream's old coder). Null after a logged failure; a
    // stream number that data packets cannot address (outside 0..7) and a
    // coder whose setup needs more than the connection's coder budget has
    // left (QV_MAX_CONNECTION_CODER_BYTES) are refused with an ERROR line.
    CCoderInfo* SetupStreamCoder(CQVConnection* connection, eCoderClasses coderClass, int stream,
                                 const std::string& method, const char* who);
    // Setup bytes of the coders that decode the connection's streams.
    uint64_t ConnectionCoderBytes(const tEngineConnectInfo& record);
    int ProcessReceiveVideoPacketDetails(CQVConnection* connection, const tQVPacketAVdataHeader* header,
                                         const void* data, size_t size, unsigned receiveTime);
    void bufferPacket(CCoderInfo* record, const tQVPacketAVdataHeader& header, const void* data, size_t size);
    void sendBufferedFrameAndSetupNext(CCoderInfo* record, const tQVPacketAVdataHeader& header, unsigned receiveTime);
    bool sendBufferedFrame(CCoderInfo* record, int condition);
    void submitBufferedFrame(CCoderInfo* record);
    eCoderResult submitPacket(CCoder* coder, const tQVPacketAVdataHeader& header, CVideoBuffer* buffer);
    void ProcessDecodedVideoFrame(CCoderInfo* record, CVideoBuffer* picture);
    void OnVideoStreamData(CCoderInfo* record, CVideoBuffer* picture);
    // The flush of one stream's coder (a packet's own stream, not the first).
    int FlushVideoCoder(CCoderInfo* record, unsigned frame);
    // After a video setup: the stored early packets, in arrival order.
    void ReplayEarlyVideoPackets();
    // Seam for the HUD items: copy them into the display's model when they
    // changed. Engine thread, before DrawScreen; no lock held.
    virtual void SynchroniseHUDWithDisplay(); // QVEngineClientHUD.cpp

    // Input helpers (input thread): the first connection record after the
    // common steps, or null; a record's peer version.
    CRecordPin PrepareInput(int player);
    tQVPeerVersion PeerVersion(const tEngineConnectInfo* record);
    bool SendInputPayload(tEngineConnectInfo* record, std::vector<unsigned char> payload);

    std::atomic<bool> m_bConnectionEnded{false};
    std::atomic<bool> m_bConnectionFailed{false};
    std::atomic<bool> m_bConnectionSucceeded{false};
    CQVClientRTPSession m_rtpSession;
    std::atomic<bool> m_bClientControlsPausing{false}; // owner sets, engine thread reads
    CQVInputBase* m_pInputTarget = nullptr; // under m_inputLock
    CQVDisplayBase* m_pVideoTarget = nullptr; // under m_videoLock
    CQVAudioBase* m_pAudioTarget = nullptr; // under m_audioLock
    CQVReportingBase* m_pReportingTarget = nullptr; // under m_reportingLock
    WORMCritSect m_audioLock; // "ClientAudioTarget"
    CritSect m_inputLock; // "ClientInputTarget"
    CritSect m_videoLock; // "ClientVideoTarget"
    CritSect m_reportingLock; // "ClientReportingTarget"
    CVideoBuffer m_disconnectPicture; // under m_videoLock once the engine runs
    uint32_t m_uDisconnectWidth = QV_DISCONNECT_PICTURE_WIDTH;
    uint32_t m_uDisconnectHeight = QV_DISCONNECT_PICTURE_HEIGHT;
    CCoderInfo* m_pFakeVideoCoder = nullptr;
    int m_iPreConnectionStreamQuality = 0;
    // Packet counters (video, audio and audio setup packets received; lost;
    // frames submitted and decoded), since start and since the last reset.
    // Atomics: the engine thread counts, the diagnostics read from others.
    std::atomic<uint32_t> m_uPacketsReceived{0};
    std::atomic<uint32_t> m_uPacketsReceivedSinceReset{0};
    std::atomic<uint32_t> m_uPacketsLost{0};
    std::atomic<uint32_t> m_uPacketsLostSinceReset{0};
    std::atomic<uint32_t> m_uFramesSubmitted{0};
    std::atomic<uint32_t> m_uFramesDecoded{0};
    std::string m_serverAddress;
    std::atomic<uint32_t> m_uClientMaxPlayers{0};
    CritSect m_saveLock{"ClientSaveRequest"}; // save pending, reason, callback read
    bool m_bSavePending = false; // under m_saveLock
    std::wstring m_saveFailureReason; // under m_saveLock
    CQVInputHistory m_inputHistory;
    tInputData m_aPlayerClientInfos[QV_INPUT_MAX_LOCAL_PLAYERS]; // under m_inputStructuresLock
    size_t m_uPlayerClientInfoCount = 0; // under m_inputStructuresLock
    // Game-event text parts of each local player until the last part (engine thread).
    std::map<int, std::string> m_gameEventTexts;
    CQVClientHUDItems m_hudItems; // engine thread
    std::atomic<uint32_t> m_uLastInputTime{0}; // any input operation
    std::atomic<float> m_fCodecFPS{60.0f}; // DiagGetCodecFPS as of the last idle pass
    CQVAudioInputBuffer m_audioInputBuffer; // engine thread
    CQVClientVideoState m_video{&m_timeProvider};
};

// Parses "a.b.c.d:port" strictly: a dotted IPv4 address inet_pton accepts,
// a decimal port 1..65535 and nothing else. On success address is the
// dotted text and port the decimal text. Pure, any thread.
bool QVParseServerAddress(const char* text, std::string& address, std::string& port);
