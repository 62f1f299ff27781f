#include "coder/CodeQueue.h"

CCodeQueue::CCodeQueue() : m_lock("CCodeQueue", CritSect::HOLD_TYPE(0)) {}

void CCodeQueue::Append(const tCodeQueueItem& item) {
    CritSectScope scope(&m_lock);
    m_items.push_back(item);
    m_count = m_items.size();
}

void CCodeQueue::PushFront(const tCodeQueueItem& item) {
    CritSectScope scope(&m_lock);
    m_items.push_front(item);
    m_count = m_items.size();
}

bool CCodeQueue::GetHead(tCodeQueueItem* item) {
    CritSectScope scope(&m_lock);
    if (m_items.empty())
        return false;
    if (item != nullptr)
        *item = m_items.front();
    m_items.pop_front();
    m_count = m_items.size();
    return true;
}

void CCodeQueue::Clear() {
    CritSectScope scope(&m_lock);
    m_items.clear();
    m_count = 0;
}

size_t CCodeQueue::GetCount() {
    CritSectScope scope(&m_lock);
    return m_count;
}
