// The coder's work queue. Locked so that bandwidth notifications may be
// queued from another thread while the engine thread runs the coder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "coder/CoderTypes.h"
#include "osa/CritSect.h"

enum eCodeQueueItemKind {
    CODE_ITEM_CODE = 0,
    CODE_ITEM_END_FRAME = 1,
    CODE_ITEM_BANDWIDTH_INCREASE = 2,
    CODE_ITEM_BANDWIDTH_DECREASE = 3,
};

struct tCodeQueueItem {
    int32_t kind = CODE_ITEM_CODE;
    int32_t step = 0;
    int32_t stage = 0;
    int32_t input = 0; // among the step's inputs
    int32_t numInputs = 1;
    int32_t flags = CODE_FLAG_NONE; // eCodeFlags
};

class CCodeQueue {
public:
    CCodeQueue();
    CCodeQueue(const CCodeQueue&) = delete;
    CCodeQueue& operator=(const CCodeQueue&) = delete;

    void Append(const tCodeQueueItem& item);
    void PushFront(const tCodeQueueItem& item);
    // Removes the front item; false when the queue is empty.
    bool GetHead(tCodeQueueItem* item);
    void Clear();
    size_t GetCount();

private:
    CritSect m_lock;
    std::deque<tCodeQueueItem> m_items;
    size_t m_count = 0;
};
