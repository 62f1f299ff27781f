/*
 * Manages the video packets and waiting frames that a coder record owns. The packet list makes
 * duplicates when copied, so each list deletes its own buffers; the jitter buffer queues frames
 * behind its lock and copies just its two counters. A frame enters through AddFrame and leaves
 * through GetFrame, which also updates those counters, or is deleted by Clear.
 */
#include "engine/QVCoderInfo.h"

#include "coder/DataBuffer.h"
#include "osa/CritSect.h"
#include "osa/OSARollingDiff.h"

#include <cstdint>

// --- CVideoBufferPtrList ---

CVideoBufferPtrList& CVideoBufferPtrList::operator=(const CVideoBufferPtrList& other) {
    // Without this check, self-assignment would lose the packets, as DuplicatePackets deletes the
    // current buffers before it reads the other list.
    if (this != &other)
        DuplicatePackets(other);
    return *this;
}

CVideoBufferPtrList::~CVideoBufferPtrList() { DeletePackets(); }

void CVideoBufferPtrList::DeletePackets() {
    for (CVideoBuffer* buffer : static_cast<Base&>(*this))
        delete buffer;
    Base::clear();
}

void CVideoBufferPtrList::DuplicatePackets(const CVideoBufferPtrList& other) {
    DeletePackets();
    for (const CVideoBuffer* buffer : static_cast<const Base&>(other)) {
        if (!buffer)
            continue;
        if (CVideoBuffer* copy = buffer->CreateCopy())
            Base::push_back(copy);
    }
}

void CVideoBufferPtrList::pop_front() {
    if (Base::empty())
        return;
    // The buffer is deleted before its node goes, as the list holds a plain pointer and would not
    // free it.
    delete Base::front();
    Base::pop_front();
}

// --- CAvJitterDataBuffer ---

CAvJitterDataBuffer::CAvJitterDataBuffer() : m_pLock(new CritSect("CAvJitterDataBuffer")) {}

// Each object makes its own lock, as each destructor deletes the one it holds.
CAvJitterDataBuffer::CAvJitterDataBuffer(const CAvJitterDataBuffer& other)
    : m_pLock(new CritSect("CAvJitterDataBuffer")) {
    CritSectScope scope(other.m_pLock);
    m_uLastFrame = other.m_uLastFrame;
    m_uFrameStep = other.m_uFrameStep;
}

CAvJitterDataBuffer& CAvJitterDataBuffer::operator=(const CAvJitterDataBuffer& other) {
    if (this == &other)
        return *this;
    // The source is read under its lock and the result stored under this one's, never holding
    // both, so two threads assigning a pair of buffers to each other cannot deadlock. Entries
    // already waiting here stay.
    unsigned last, step;
    {
        CritSectScope scope(other.m_pLock);
        last = other.m_uLastFrame;
        step = other.m_uFrameStep;
    }
    CritSectScope scope(m_pLock);
    m_uLastFrame = last;
    m_uFrameStep = step;
    return *this;
}

CAvJitterDataBuffer::~CAvJitterDataBuffer() {
    // Clear takes the lock, so the lock must be deleted after it.
    Clear();
    delete m_pLock;
}

void CAvJitterDataBuffer::AddFrame(unsigned frame, CDataBuffer* buffer, unsigned a, unsigned b, unsigned long c) {
    CritSectScope scope(m_pLock);
    m_entries.push_back({frame, buffer, a, b, c});
}

size_t CAvJitterDataBuffer::GetFrameCount() {
    CritSectScope scope(m_pLock);
    return m_entries.size();
}

bool CAvJitterDataBuffer::GetFrame(unsigned& frame, CDataBuffer*& buffer, unsigned& a, unsigned& b, unsigned long& c) {
    CritSectScope scope(m_pLock);
    if (m_entries.empty())
        return false;
    const tEntry& e = m_entries.front();
    frame = e.frame;
    buffer = e.buffer;
    a = e.a;
    b = e.b;
    c = e.c;
    // Worked out before m_uLastFrame is overwritten; a difference of -3 gives a step of 3.
    const int64_t step = RollingDiff(static_cast<uint32_t>(e.frame), static_cast<uint32_t>(m_uLastFrame));
    m_uFrameStep = static_cast<unsigned>(step < 0 ? -step : step);
    m_uLastFrame = e.frame;
    // Removed last, since e refers to this entry; the buffer itself is not deleted.
    m_entries.pop_front();
    return true;
}

bool CAvJitterDataBuffer::PeekFrame(unsigned& frame, CDataBuffer*& buffer, unsigned& a, unsigned& b) {
    CritSectScope scope(m_pLock);
    if (m_entries.empty())
        return false;
    const tEntry& e = m_entries.front();
    frame = e.frame;
    buffer = e.buffer;
    a = e.a;
    b = e.b;
    return true;
}

void CAvJitterDataBuffer::Clear() {
    CritSectScope scope(m_pLock);
    for (tEntry& e : m_entries)
        delete e.buffer;
    m_entries.clear();
}

unsigned CAvJitterDataBuffer::GetLastFrame() {
    CritSectScope scope(m_pLock);
    return m_uLastFrame;
}

unsigned CAvJitterDataBuffer::GetFrameStep() {
    CritSectScope scope(m_pLock);
    return m_uFrameStep;
}

// --- CCoderInfo ---

CCoderInfo::~CCoderInfo() { DeleteOutputPackets(); }

// other must be a different record, as this one's packets are deleted first.
void CCoderInfo::CopyFrom(const CCoderInfo& other) { m_outputPackets.DuplicatePackets(other.m_outputPackets); }
