#pragma once
// CLockedQueue<T>: the hand-over point between producer threads (network,
// RTP, the engine API) and one consumer thread (the engine thread).
//
// Ownership: producers pass items made with `new`; GetAll hands them to the
// consumer, who deletes them; the queue's destructor deletes what is left.
// Threads: any number of producers may call AddItem/AddDelayedItem; exactly
// one consumer calls GetAll (a second concurrent waiter is refused with an
// ERROR line and an empty result). Adding never fails (no bound).
// Times are milliseconds on the time provider's clock, compared across the
// 32-bit wrap.
//
// The command type logged by AddItem comes from CLockedQueueItemTraits<T>:
// by default item.GetType() when T has one, else 0; specialise it for a
// type that names its type otherwise.

#include "log/QVLog.h"
#include "osa/CritSect.h"
#include "osa/OSAEvent.h"
#include "osa/OSARollingDiff.h"
#include "osa/OSATimeProvider.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <type_traits>
#include <utility>

template <class T, class = void> struct CLockedQueueItemTraits {
    static int Type(const T&) { return 0; }
};

template <class T> struct CLockedQueueItemTraits<T, std::void_t<decltype(std::declval<const T&>().GetType())>> {
    static int Type(const T& item) { return static_cast<int>(item.GetType()); }
};

template <class T> class CLockedQueue {
public:
    using ItemList = std::list<T*>;

    // `timeProvider` is borrowed and must outlive the queue; null uses the
    // plain OS clock.
    explicit CLockedQueue(OSATimeProvider* timeProvider = nullptr)
        : m_lock("CLockedQueue"), m_provider(timeProvider ? timeProvider : &m_ownClock) {}

    virtual ~CLockedQueue() {
        {
            CritSectScope scope(&m_lock);
            for (T* item : m_ready)
                delete item;
            m_ready.clear();
            for (auto& d : m_delayed)
                delete d.second;
            m_delayed.clear();
        }
        if (m_waiting.load())
            m_event.SetEvent();
    }

    CLockedQueue(const CLockedQueue&) = delete;
    CLockedQueue& operator=(const CLockedQueue&) = delete;

    // Appends `item` (ownership passes to the queue) and wakes a waiting
    // consumer. Returns the item.
    T* AddItem(T* item) {
        QVLogLine(LOG_THREAD_BLOCKERS, "AddItem engine item: %d to queue now.",
                  item ? CLockedQueueItemTraits<T>::Type(*item) : 0);
        {
            CritSectScope scope(&m_lock);
            m_ready.push_back(item);
        }
        if (m_waiting.load())
            m_event.SetEvent();
        QVLogTiming(LOG_THREAD_BLOCKERS, "AddItem: item added to queue");
        return item;
    }

    // Holds `item` back until `dueTimeMS` on the provider's clock; it then
    // joins the back of the ready list. Items with equal due times keep
    // the order they were added in.
    T* AddDelayedItem(T* item, uint32_t dueTimeMS) {
        {
            CritSectScope scope(&m_lock);
            auto it = m_delayed.end();
            while (it != m_delayed.begin()) {
                auto prev = std::prev(it);
                if (RollingDiff(prev->first, dueTimeMS) >= 0)
                    break;
                it = prev;
            }
            m_delayed.insert(it, std::make_pair(dueTimeMS, item));
        }
        if (m_waiting.load())
            m_event.SetEvent();
        return item;
    }

    // Waits given to GetAll from this value up never time out.
    static constexpr uint32_t WAIT_FOREVER = 0x80000000u;

    // Everything that has arrived, in the order added; when nothing has,
    // sleeps up to `waitMS` for the first item (0 returns at once; from
    // WAIT_FOREVER up, until an item arrives: a deadline that far ahead
    // cannot be told from the past on a wrapping clock). Ownership of the
    // returned items passes to the caller. Consumer thread only.
    ItemList GetAll(uint32_t waitMS) {
        if (waitMS == 0)
            return TakeOnce(0, nullptr);
        ItemList result;
        if (waitMS >= WAIT_FOREVER) {
            bool refused = false;
            while (result.empty() && !refused) {
                ItemList part = TakeOnce(COSAEvent::INFINITE_WAIT, &refused);
                result.splice(result.end(), part);
            }
            return result;
        }
        uint32_t now = m_provider->GetTimeMS();
        const uint32_t deadline = now + waitMS;
        bool refused = false;
        while (result.empty() && !refused && RollingDiff(now, deadline) > 0) {
            ItemList part = TakeOnce(static_cast<uint32_t>(RollingDiff(now, deadline)), &refused);
            result.splice(result.end(), part);
            now = m_provider->GetTimeMS();
        }
        return result;
    }

private:
    // Caller holds m_lock.
    void ReleaseDueItems() {
        if (m_delayed.empty())
            return;
        const uint32_t now = m_provider->GetTimeMS();
        while (!m_delayed.empty() && RollingDiff(m_delayed.front().first, now) >= 0) {
            m_ready.push_back(m_delayed.front().second);
            m_delayed.pop_front();
        }
    }

    ItemList TakeReady() {
        ItemList result;
        CritSectScope scope(&m_lock);
        ReleaseDueItems();
        result.swap(m_ready);
        return result;
    }

    // One take with at most one wait. A refused second waiter sets
    // *refused, so GetAll returns at once instead of spinning on refusals.
    ItemList TakeOnce(uint32_t waitMS, bool* refused) {
        ItemList result = TakeReady();
        if (!result.empty() || waitMS == 0)
            return result;

        bool expected = false;
        if (!m_waiting.compare_exchange_strong(expected, true)) {
            QVLogLine(ERROR, "Trying to do a delayed GetAll() and something's already waiting! "
                             "Cannot have another waiting thread.");
            if (refused)
                *refused = true;
            return result;
        }

        uint32_t sleep = waitMS;
        bool readyNow = false;
        {
            // Checked again after raising the waiting flag: a producer that
            // appended before this check is seen here, one that appends after
            // it sees the flag and signals, so no wake-up is lost.
            CritSectScope scope(&m_lock);
            readyNow = !m_ready.empty();
            if (!m_delayed.empty()) {
                int32_t untilDue = RollingDiff(m_provider->GetTimeMS(), m_delayed.front().first);
                if (untilDue <= 0)
                    sleep = 0;
                else if (static_cast<uint32_t>(untilDue) < sleep)
                    sleep = static_cast<uint32_t>(untilDue);
            }
        }
        if (readyNow)
            sleep = 0;
        m_provider->OnWait(sleep);
        if (sleep != 0)
            m_event.WaitEvent(sleep);

        {
            CritSectScope scope(&m_lock);
            m_waiting.store(false);
            ReleaseDueItems();
            result.swap(m_ready);
        }
        return result;
    }

    CritSect m_lock;
    std::atomic<bool> m_waiting{false}; // read by producers without the lock
    COSAEvent m_event;
    ItemList m_ready;
    std::list<std::pair<uint32_t, T*>> m_delayed; // by due time, wrap-aware
    OSANormalTimeProvider m_ownClock;
    OSATimeProvider* m_provider;
};
