/*
 * Keeps a ring of owned frames and a parallel table of their data pointers, newest first. Setup
 * allocates the frames, and each store rotates the ring and overwrites the frame that was oldest,
 * so no frame is allocated per picture. Whatever reorders or fills frames must end in
 * UpdatePointers, or the table no longer matches m_frames.
 */
#include "coder/LastDataStore.h"

#include <cstring>

CLastDataStore::~CLastDataStore() { Free(); }

void CLastDataStore::Free() {
    for (int i = 0; i < m_count; ++i) {
        delete m_frames[i];
        m_frames[i] = nullptr;
        m_data[i] = nullptr;
    }
    m_count = 0;
}

void CLastDataStore::UpdatePointers() {
    for (int i = 0; i < m_count; ++i)
        m_data[i] = m_frames[i]->GetData();
}

bool CLastDataStore::Setup(int n, const CVideoBufferInfo* format) {
    Free();
    if (n < 1 || n > kDiffMaxReferenceFrames || format == nullptr)
        return false;
    for (int i = 0; i < n; ++i) {
        m_frames[i] = new CVideoBuffer();
        // Counted before Create, so that Free also deletes the frame whose creation failed.
        m_count = i + 1;
        if (!m_frames[i]->Create(format, 0)) {
            Free();
            return false;
        }
    }
    UpdatePointers();
    return true;
}

void CLastDataStore::Clear() {
    for (int i = 0; i < m_count; ++i) {
        if (m_frames[i]->GetData() != nullptr)
            std::memset(m_frames[i]->GetData(), 0, m_frames[i]->GetDataSize());
    }
}

void CLastDataStore::CycleLastData(bool copyPrevious) {
    if (m_count == 0)
        return;
    CVideoBuffer* oldest = m_frames[m_count - 1];
    // Runs from the back so no pointer is overwritten before it is moved: A B C becomes C A B.
    for (int i = m_count - 1; i > 0; --i)
        m_frames[i] = m_frames[i - 1];
    m_frames[0] = oldest;
    if (copyPrevious && m_count > 1)
        m_frames[0]->Copy(m_frames[1]);
    UpdatePointers();
}

bool CLastDataStore::StoreLastData(CVideoBuffer* buffer) {
    if (m_count == 0 || buffer == nullptr)
        return false;
    CycleLastData(false);
    bool ok = m_frames[0]->Copy(buffer);
    UpdatePointers();
    return ok;
}

bool CLastDataStore::StoreLastDataDiff(CVideoBuffer* buffer) { return StoreLastData(buffer); }
