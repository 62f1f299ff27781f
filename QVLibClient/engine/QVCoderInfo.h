// The engine's record of one coder and its stream (CCoderInfo), with the
// list of buffered video packets it owns (CVideoBufferPtrList) and its
// jitter buffer (CAvJitterDataBuffer); also the application record of the
// engine's application map.
//
// The engine's coder list holds records by value, so records copy: a copy
// gets duplicates of the buffered packets and an empty jitter buffer. The
// coder itself is not owned by the record: CQVEngine::ReleaseCoder deletes
// it. Records are used on the engine thread only; a jitter buffer guards
// itself with its own lock.
#pragma once

#include "engine/QVPackets.h"
#include "osa/FrameTimers.h"
#include "osa/INIdata.h"
#include "osa/RollingWindow.h"

#include <cstdint>
#include <limits>
#include <list>
#include <string>

class CCoder;
class CDataBuffer;
class CQVConnection;
class CVideoBuffer;
class CritSect;

// Owned video buffers, deleted with the list.
class CVideoBufferPtrList : private std::list<CVideoBuffer*> {
    using Base = std::list<CVideoBuffer*>;

public:
    using Base::back;
    using Base::begin;
    using Base::empty;
    using Base::end;
    using Base::front;
    using Base::push_back;
    using Base::size;

    CVideoBufferPtrList() = default;
    CVideoBufferPtrList(const CVideoBufferPtrList& other) : Base() { DuplicatePackets(other); }
    CVideoBufferPtrList& operator=(const CVideoBufferPtrList& other);
    virtual ~CVideoBufferPtrList();

    void DeletePackets();
    // Replaces the contents by duplicates of other's buffers, in order
    // (a buffer that cannot be duplicated is skipped).
    void DuplicatePackets(const CVideoBufferPtrList& other);
    // Deletes the first buffer, when there is one.
    void pop_front();
    // Hands every buffer over to the caller (who deletes them); the list is
    // left empty.
    std::list<CVideoBuffer*> TakeAll() {
        std::list<CVideoBuffer*> out;
        out.swap(static_cast<Base&>(*this));
        return out;
    }
};

// Frames waiting to be decoded in arrival order (no caller fills it in this
// client: it stays empty). Every operation takes the buffer's own lock.
class CAvJitterDataBuffer {
public:
    CAvJitterDataBuffer();
    // Entries are never copied: the copy starts empty with the source's
    // last frame and frame step.
    CAvJitterDataBuffer(const CAvJitterDataBuffer& other);
    CAvJitterDataBuffer& operator=(const CAvJitterDataBuffer& other);
    ~CAvJitterDataBuffer();

    // The buffer now belongs to the jitter buffer.
    void AddFrame(unsigned frame, CDataBuffer* buffer, unsigned a, unsigned b, unsigned long c);
    size_t GetFrameCount();
    // Hands out the oldest entry (its buffer passes to the caller); false,
    // outputs untouched, when empty.
    bool GetFrame(unsigned& frame, CDataBuffer*& buffer, unsigned& a, unsigned& b, unsigned long& c);
    // The oldest entry without removing it (the buffer stays owned).
    bool PeekFrame(unsigned& frame, CDataBuffer*& buffer, unsigned& a, unsigned& b);
    void Clear();

    unsigned GetLastFrame();
    unsigned GetFrameStep();

private:
    struct tEntry {
        unsigned frame;
        CDataBuffer* buffer;
        unsigned a;
        unsigned b;
        unsigned long c;
    };
    std::list<tEntry> m_entries;
    unsigned m_uLastFrame = 0;
    unsigned m_uFrameStep = 0;
    CritSect* m_pLock; // "CAvJitterDataBuffer"
};

using CoderDeltaWindow = RollingWindow<uint32_t, 150>;

class CCoderInfo_Base {
public:
    CCoderInfo_Base() = default;
    virtual ~CCoderInfo_Base() = default;

    CCoder* m_pCoder = nullptr; // not owned; ReleaseCoder deletes it
    std::string m_methodString;
    std::string m_reverseInstruction; // what setup packets carry
    // Frame receive state of the client engine.
    uint16_t m_uFrameNumber = 0;
    uint16_t m_uPacketSequence = 0;
    uint16_t m_uPacketCount = 0;
    uint32_t m_uPacketsReceived = 0; // of the frame being assembled
    uint32_t m_uPacketsLost = 0;
    uint16_t m_uLastAVTimestamp = 0;
    CoderDeltaWindow m_timestampDeltas{std::numeric_limits<uint32_t>::max()};
    uint32_t m_uLastArrivalTime = 0;
    CoderDeltaWindow m_arrivalDeltas{std::numeric_limits<uint32_t>::max()};
    CQVFrameRcvTimer m_receiveTimer;
    CAvJitterDataBuffer m_jitterBuffer;
    tQVPacketScreenHeader m_videoHeader;
    tQVPacketAudioHeader m_audioHeader;
    std::list<CCoder*> m_downstreamCoders;
    std::list<CQVConnection*> m_destinations;
    std::list<int32_t> m_applications;
    std::list<CQVConnection*> m_sources;
    std::list<CCoder*> m_upstreamCoders;
    uint32_t m_auFrameTiming[3] = {0, 0, 0};
    CoderDeltaWindow m_deliveryDeltas{std::numeric_limits<uint32_t>::max()};
    CoderDeltaWindow m_queuedDeltas{std::numeric_limits<uint32_t>::max()};
    tQVPacketAVdataHeader m_lastAVHeader;
    // Bytes the coder's buffers took at setup (sized by its method string);
    // what the record counts against its connection's coder budget.
    uint64_t m_uSetupBytes = 0;
};

class CCoderInfo : public CCoderInfo_Base {
public:
    static constexpr uint16_t kNoBufferedFrame = 0xFFFF;

    CCoderInfo() = default;
    CCoderInfo(const CCoderInfo& other) = default;
    CCoderInfo& operator=(const CCoderInfo& other) = default;
    ~CCoderInfo() override;

    // Replaces only the output packets by duplicates of other's.
    void CopyFrom(const CCoderInfo& other);
    void Delete() { DeleteOutputPackets(); }
    void DeleteOutputPackets() { m_outputPackets.DeletePackets(); }

    CVideoBufferPtrList m_outputPackets; // packets of the frame being assembled
    uint16_t m_uBufferedFrame = kNoBufferedFrame;
    // No frame of this stream has gone to the decoder yet: the starting
    // kNoBufferedFrame is no frame number then.
    bool m_bFrameSubmitted = false;
    // Frames-per-second reference of the diagnostics, re-based on a wrap.
    uint16_t m_uFPSReferenceFrame = 0;
    uint16_t m_uFPSReferenceOffset = 0;
};

// One application the engine serves (no operation of this client adds one).
struct tQVApplicationInfo {
    std::list<CCoder*> m_videoCoders;
    std::list<CCoder*> m_audioCoders;
    CINIdata m_settings;
    CQVFrameGenTimerVideo m_videoTimer;
    CQVFrameGenTimerAudio m_audioTimer;
};
