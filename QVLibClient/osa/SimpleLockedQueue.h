#pragma once
// CSimpleLockedQueue<T>: a plain list of values under a CritSect named
// "SimpleLockedQueue" (the engine holds a CSimpleLockedQueue<unsigned short>
// per player slot). Any thread. Copying takes the copy's own lock, then the
// source's lock.

#include "osa/CritSect.h"

#include <list>

template <class T> class CSimpleLockedQueue {
public:
    CSimpleLockedQueue() : m_lock("SimpleLockedQueue") {}

    CSimpleLockedQueue(const CSimpleLockedQueue& other) : m_lock("SimpleLockedQueue") {
        if (&other == this)
            return;
        CritSectScope own(&m_lock);
        CritSectScope theirs(&other.m_lock);
        m_items = other.m_items;
    }

    CSimpleLockedQueue& operator=(const CSimpleLockedQueue&) = delete;

    virtual ~CSimpleLockedQueue() { Clear(); }

    void Clear() {
        CritSectScope scope(&m_lock);
        m_items.clear();
    }

    void AddItem(const T& value) {
        CritSectScope scope(&m_lock);
        m_items.push_back(value);
    }

    // A copy of the values in the order added.
    std::list<T> GetItems() const {
        CritSectScope scope(&m_lock);
        return m_items;
    }

private:
    mutable CritSect m_lock;
    std::list<T> m_items;
};
