// The reference frames of the difference decoder, newest first. The store
// owns its frames; one difference decoder uses it on the thread that owns
// the coder (EngineThread), without locks.
#pragma once

#include <cstdint>

#include "coder/DataBuffer.h"
#include "coder/DiffRLEparameters.h"

class CLastDataStore {
public:
    CLastDataStore() = default;
    CLastDataStore(const CLastDataStore&) = delete;
    CLastDataStore& operator=(const CLastDataStore&) = delete;
    virtual ~CLastDataStore();

    // n frames (1 to 9) of the given format, zero-filled; false otherwise.
    bool Setup(int n, const CVideoBufferInfo* format);
    // Zeroes the used bytes of every frame.
    void Clear();
    // The oldest frame moves to the front, the others back by one; with
    // copyPrevious the front then takes the data of the second.
    void CycleLastData(bool copyPrevious);
    // Rotates, then the front frame takes a copy of buffer.
    bool StoreLastData(CVideoBuffer* buffer);
    bool StoreLastDataDiff(CVideoBuffer* buffer);

    int GetCount() const { return m_count; }
    // The data pointers, newest first (GetCount() of them).
    uint8_t* const* GetDataPointers() const { return m_data; }
    CVideoBuffer* GetFrame(int i) const { return i >= 0 && i < m_count ? m_frames[i] : nullptr; }

private:
    void Free();
    void UpdatePointers();

    int m_count = 0;
    CVideoBuffer* m_frames[kDiffMaxReferenceFrames] = {};
    uint8_t* m_data[kDiffMaxReferenceFrames] = {};
};
