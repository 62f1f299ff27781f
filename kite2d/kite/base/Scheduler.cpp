/*
 * Runs callbacks bound to target addresses each time update is called. Per-frame callbacks sit in
 * three linked lists split by the sign of their priority, with a hash from target to list entry;
 * timers sit in one array per target, reached through a second hash. update walks the lists first
 * and the timer table second. Callbacks may change these structures during the walk, so an object
 * the walk may still hold is detached at once but freed later. _updateHashLocked decides this for
 * list entries, _currentTarget and currentTimer for timers.
 */
#include "kite/base/Scheduler.h"

#include "kite/base/ktRefArray.h"

#include <uthash.h>
#include <utlist.h>

#include <cstdlib>

namespace kite2d {

// One per-frame update, in one of the three priority lists.
struct _listEntry {
    _listEntry* prev;
    _listEntry* next;
    // A callback object needs its constructor and destructor run, so list entries use new and
    // delete while the two hash entry types use calloc and free.
    ktSchedulerFunc callback;
    void* target;
    int priority;
    bool paused;
    bool markedForDeletion; // unscheduled during update; deleted at its end
};

// Target -> its update entry (and the list holding it).
struct _hashUpdateEntry {
    // Address of the scheduler's head pointer, not the head itself: unlinking the first entry has
    // to rewrite that member.
    _listEntry** list;
    _listEntry* entry;
    void* target;
    UT_hash_handle hh;
};

// Target -> its timers. Allocated zero-filled.
struct _hashSelectorEntry {
    ktRefArray* timers;
    void* target;
    int timerIndex; // index being run
    Timer* currentTimer; // timer being run, or null
    bool paused;
    UT_hash_handle hh;
};

namespace {
constexpr int64_t kInitialTimerCapacity = 10;

// The first of the entry's timers that is a T and matches, with its index in
// *index; null when there is none (or no entry).
template <class T, class Match> T* findTimer(const _hashSelectorEntry* element, Match match, int64_t* index = nullptr) {
    if (element == nullptr || element->timers == nullptr)
        return nullptr;
    for (int64_t i = 0; i < element->timers->count; ++i) {
        // Callback and selector timers of a target share one array. The cast passes over timers of
        // the other kind, so a key is compared only with callback timers.
        auto* timer = dynamic_cast<T*>(static_cast<Timer*>(element->timers->items[i]));
        if (timer != nullptr && match(timer)) {
            if (index != nullptr)
                *index = i;
            return timer;
        }
    }
    return nullptr;
}
} // namespace

// Ownership of the queue is shared, so a handle kept by a producer can outlive the scheduler. That
// is why the destructor shuts the queue down explicitly instead of relying on its destruction.
Scheduler::Scheduler(OSATimeProvider* taskClock) : _kiteQueue(std::make_shared<KiteThreadTaskQueue>(taskClock)) {}

Scheduler::~Scheduler() {
    unscheduleAll();
    _kiteQueue->shutdown();
}

_hashSelectorEntry* Scheduler::findTimerEntry(const void* target) const {
    _hashSelectorEntry* element = nullptr;
    // uthash takes the address of a pointer key and hashes the pointer's own bytes. The target is
    // not dereferenced here, so it can be any address, but it must be the same one used when
    // scheduling.
    HASH_FIND_PTR(_hashForTimers, &target, element);
    return element;
}

_hashUpdateEntry* Scheduler::findUpdateEntry(const void* target) const {
    _hashUpdateEntry* element = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, element);
    return element;
}

void Scheduler::removeHashElement(_hashSelectorEntry* element) {
    ktRefArrayFree(element->timers);
    // The entry has to leave the table before it is freed, because HASH_DEL reads the links stored
    // inside it.
    HASH_DEL(_hashForTimers, element);
    std::free(element);
}

// ---- timers

void Scheduler::scheduleTimer(Timer* timer, void* target, bool paused) {
    // A target whose last timer was removed from within its own callback still has its entry here
    // until update moves on. Scheduling again from that callback reuses the entry and its pause
    // state, and the paused argument is ignored.
    _hashSelectorEntry* element = findTimerEntry(target);
    if (element == nullptr) {
        element = static_cast<_hashSelectorEntry*>(std::calloc(1, sizeof(_hashSelectorEntry)));
        if (element == nullptr)
            uthash_fatal("out of memory");
        // Set before the add, since uthash takes the key from this field. It must not change while
        // the entry is in the table.
        element->target = target;
        HASH_ADD_PTR(_hashForTimers, target, element);
        element->paused = paused;
    }
    if (element->timers == nullptr) {
        element->timers = ktRefArrayNew(kInitialTimerCapacity);
        if (element->timers == nullptr)
            uthash_fatal("out of memory");
    }
    // The array's reference becomes the only one. A refused append (out of
    // memory, logged by the array) drops the timer.
    ktRefArrayAppendObjectWithResize(element->timers, timer);
    timer->release();
}

void Scheduler::schedule(const ktSchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                         float delay, bool paused, const std::string& key) {
    // An aborted timer does not count as existing, so a callback that unschedules its own key and
    // then schedules it again gets a new timer.
    if (auto* timer = findTimer<TimerTargetCallback>(
            findTimerEntry(target), [&](TimerTargetCallback* t) { return !t->isAborted() && t->getKey() == key; })) {
        timer->setInterval(interval);
        return;
    }
    auto* timer = new TimerTargetCallback();
    timer->initWithCallback(this, callback, target, key, interval, repeat, delay);
    scheduleTimer(timer, target, paused);
}

void Scheduler::schedule(const ktSchedulerFunc& callback, void* target, float interval, bool paused,
                         const std::string& key) {
    schedule(callback, target, interval, KT_REPEAT_FOREVER, 0.0f, paused, key);
}

void Scheduler::schedule(ScheduleSelector selector, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused) {
    if (auto* timer = findTimer<TimerTargetSelector>(findTimerEntry(target), [&](TimerTargetSelector* t) {
            return !t->isAborted() && t->getSelector() == selector;
        })) {
        timer->setInterval(interval);
        return;
    }
    auto* timer = new TimerTargetSelector();
    timer->initWithSelector(this, selector, target, interval, repeat, delay);
    scheduleTimer(timer, target, paused);
}

void Scheduler::schedule(ScheduleSelector selector, Ref* target, float interval, bool paused) {
    schedule(selector, target, interval, KT_REPEAT_FOREVER, 0.0f, paused);
}

// Removes one timer and keeps a running loop on course. With timers A, B, C and B running at index
// 1, removing B moves C into slot 1; timerIndex drops to 0 and the loop's increment brings it back
// to 1, so C still runs. Removing C instead leaves timerIndex alone. If the timer at index 0
// removes itself, timerIndex is briefly -1.
void Scheduler::unscheduleTimerAt(_hashSelectorEntry* element, int64_t index) {
    auto* timer = static_cast<Timer*>(element->timers->items[index]);
    // The running timer finishes its step on this extra reference; update
    // releases it when the step ends.
    if (timer == element->currentTimer && !timer->isAborted()) {
        // Must come before the array drops its reference, which could otherwise destroy the timer
        // inside its own update.
        timer->retain();
        timer->setAborted();
    }
    ktRefArrayRemoveObjectAtIndex(element->timers, index, true);
    // The running loop must not skip the timer that moved into this slot.
    if (element->timerIndex >= index)
        element->timerIndex--;
    if (element->timers->count == 0) {
        if (_currentTarget == element)
            _currentTargetSalvaged = true;
        else
            removeHashElement(element);
    }
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (target == nullptr || key.empty())
        return;
    _hashSelectorEntry* element = findTimerEntry(target);
    int64_t index = 0;
    // The index is written only on a match, so it is used only when a timer was found.
    if (findTimer<TimerTargetCallback>(
            element, [&](TimerTargetCallback* t) { return t->getKey() == key; }, &index))
        unscheduleTimerAt(element, index);
}

void Scheduler::unschedule(ScheduleSelector selector, Ref* target) {
    if (target == nullptr || selector == nullptr)
        return;
    _hashSelectorEntry* element = findTimerEntry(target);
    int64_t index = 0;
    if (findTimer<TimerTargetSelector>(
            element, [&](TimerTargetSelector* t) { return t->getSelector() == selector; }, &index))
        unscheduleTimerAt(element, index);
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return findTimer<TimerTargetCallback>(findTimerEntry(target),
                                          [&](TimerTargetCallback* t) { return t->getKey() == key; }) != nullptr;
}

bool Scheduler::isScheduled(ScheduleSelector selector, const Ref* target) const {
    return findTimer<TimerTargetSelector>(
               findTimerEntry(target), [&](TimerTargetSelector* t) { return t->getSelector() == selector; }) != nullptr;
}

// ---- per-frame updates

void Scheduler::appendIn(_listEntry** list, const ktSchedulerFunc& callback, void* target, bool paused) {
    // Every entry in this list has priority 0, so appending keeps registration order without a
    // search.
    auto* entry = new _listEntry{nullptr, nullptr, callback, target, 0, paused, false};
    DL_APPEND(*list, entry);

    auto* element = static_cast<_hashUpdateEntry*>(std::calloc(1, sizeof(_hashUpdateEntry)));
    if (element == nullptr)
        uthash_fatal("out of memory");
    element->target = target;
    element->list = list;
    element->entry = entry;
    HASH_ADD_PTR(_hashForUpdates, target, element);
}

void Scheduler::priorityIn(_listEntry** list, const ktSchedulerFunc& callback, void* target, int priority,
                           bool paused) {
    auto* entry = new _listEntry{nullptr, nullptr, callback, target, priority, paused, false};
    // Before the first entry of greater priority: equal priorities keep the
    // order of registration.
    _listEntry* before = nullptr;
    // With priorities 1, 3, 3, 5 in the list, a new 3 stops at the 5 and goes in front of it,
    // behind both older 3s. A new 7 finds no greater entry and is appended, as is the first entry
    // of an empty list.
    for (_listEntry* e = *list; e != nullptr; e = e->next) {
        if (priority < e->priority) {
            before = e;
            break;
        }
    }
    if (before != nullptr) {
        DL_PREPEND_ELEM(*list, before, entry);
    } else {
        DL_APPEND(*list, entry);
    }

    auto* element = static_cast<_hashUpdateEntry*>(std::calloc(1, sizeof(_hashUpdateEntry)));
    if (element == nullptr)
        uthash_fatal("out of memory");
    element->target = target;
    element->list = list;
    element->entry = entry;
    HASH_ADD_PTR(_hashForUpdates, target, element);
}

void Scheduler::schedulePerFrame(const ktSchedulerFunc& callback, void* target, int priority, bool paused) {
    if (_hashUpdateEntry* element = findUpdateEntry(target); element != nullptr) {
        if (element->entry->priority == priority)
            return;
        // Replacing means a new entry, possibly in another list. A callback that moves its own
        // target from priority -1 to 5 unpaused is called again in the same frame, because the
        // positive list has not been walked yet.
        unscheduleUpdate(target);
    }
    if (priority == 0)
        appendIn(&_updates0List, callback, target, paused);
    else if (priority < 0)
        priorityIn(&_updatesNegList, callback, target, priority, paused);
    else
        priorityIn(&_updatesPosList, callback, target, priority, paused);
}

void Scheduler::unscheduleUpdate(void* target) {
    if (target == nullptr)
        return;
    _hashUpdateEntry* element = findUpdateEntry(target);
    if (element == nullptr)
        return;
    _listEntry* entry = element->entry;
    // Unlinked immediately in both modes, so a later walk does not meet the entry. DL_DELETE
    // leaves the entry's own next pointer intact, which update relies on when it already holds
    // this entry as its successor.
    DL_DELETE(*element->list, entry);
    if (_updateHashLocked) {
        // update() may still hold this entry as the next one to visit.
        entry->markedForDeletion = true;
        _updateDeleteVector.push_back(entry);
    } else {
        delete entry;
    }
    // The hash entry can be freed even during update, because the walk over the lists holds list
    // entries only.
    HASH_DEL(_hashForUpdates, element);
    std::free(element);
}

// ---- bulk removal and pausing

void Scheduler::unscheduleAllForTarget(void* target) {
    if (target == nullptr)
        return;
    if (_hashSelectorEntry* element = findTimerEntry(target); element != nullptr) {
        Timer* current = element->currentTimer;
        // If the running timer was already unscheduled earlier in this callback, it is no longer
        // in the array and has its extra reference. Retaining it a second time would leak it, as
        // update releases it once.
        if (current != nullptr && element->timers != nullptr && ktRefArrayContainsObject(element->timers, current) &&
            !current->isAborted()) {
            current->retain();
            current->setAborted();
        }
        if (element->timers != nullptr)
            ktRefArrayRemoveAllObjects(element->timers);
        // update still reads this entry's timers and its link to the next target after the
        // callback returns, so the entry is only flagged while it is current.
        if (_currentTarget == element)
            _currentTargetSalvaged = true;
        else
            removeHashElement(element);
    }
    unscheduleUpdate(target);
}

void Scheduler::unscheduleAll() { unscheduleAllWithMinPriority(PRIORITY_SYSTEM); }

void Scheduler::unscheduleAllWithMinPriority(int minPriority) {
    _hashSelectorEntry* element = nullptr;
    _hashSelectorEntry* nextElement = nullptr;
    // HASH_ITER reads the successor before the body runs, which is needed because the body
    // normally frees the entry.
    HASH_ITER(hh, _hashForTimers, element, nextElement) { unscheduleAllForTarget(element->target); }

    _listEntry* entry = nullptr;
    _listEntry* nextEntry = nullptr;
    // The sign of minPriority rules out whole lists: with 1, neither the negative nor the zero
    // list is scanned, while INT32_MIN lets every entry through.
    if (minPriority < 0) {
        DL_FOREACH_SAFE(_updatesNegList, entry, nextEntry) {
            if (entry->priority >= minPriority)
                unscheduleUpdate(entry->target);
        }
    }
    if (minPriority <= 0) {
        DL_FOREACH_SAFE(_updates0List, entry, nextEntry) { unscheduleUpdate(entry->target); }
    }
    DL_FOREACH_SAFE(_updatesPosList, entry, nextEntry) {
        if (entry->priority >= minPriority)
            unscheduleUpdate(entry->target);
    }
}

void Scheduler::pauseTarget(void* target) {
    if (_hashSelectorEntry* element = findTimerEntry(target); element != nullptr)
        element->paused = true;
    if (_hashUpdateEntry* element = findUpdateEntry(target); element != nullptr)
        element->entry->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    if (_hashSelectorEntry* element = findTimerEntry(target); element != nullptr)
        element->paused = false;
    if (_hashUpdateEntry* element = findUpdateEntry(target); element != nullptr)
        element->entry->paused = false;
}

bool Scheduler::isTargetPaused(void* target) const {
    // The timer entry answers first; the per-frame entry is asked only when the target has no
    // timer entry.
    if (const _hashSelectorEntry* element = findTimerEntry(target); element != nullptr)
        return element->paused;
    if (const _hashUpdateEntry* element = findUpdateEntry(target); element != nullptr)
        return element->entry->paused;
    return false;
}

std::set<void*> Scheduler::pauseAllTargets() { return pauseAllTargetsWithMinPriority(PRIORITY_SYSTEM); }

std::set<void*> Scheduler::pauseAllTargetsWithMinPriority(int minPriority) {
    std::set<void*> paused;
    for (_hashSelectorEntry* element = _hashForTimers; element != nullptr;
         element = static_cast<_hashSelectorEntry*>(element->hh.next)) {
        element->paused = true;
        // A target with both timers and a per-frame update is inserted twice but appears once in
        // the set.
        paused.insert(element->target);
    }
    _listEntry* entry = nullptr;
    if (minPriority < 0) {
        DL_FOREACH(_updatesNegList, entry) {
            if (entry->priority >= minPriority) {
                entry->paused = true;
                paused.insert(entry->target);
            }
        }
    }
    if (minPriority <= 0) {
        DL_FOREACH(_updates0List, entry) {
            entry->paused = true;
            paused.insert(entry->target);
        }
    }
    DL_FOREACH(_updatesPosList, entry) {
        if (entry->priority >= minPriority) {
            entry->paused = true;
            paused.insert(entry->target);
        }
    }
    return paused;
}

void Scheduler::resumeTargets(const std::set<void*>& targets) {
    for (void* target : targets)
        resumeTarget(target);
}

// ---- the frame

void Scheduler::update(float dt) {
    _updateHashLocked = true;
    // With a scale of 0.5, a frame of 0.02 seconds reaches every callback and timer as 0.01.
    if (_timeScale != 1.0f)
        dt *= _timeScale;

    // The successor is read before each call: a callback may unschedule its
    // own entry (unlinked, but only deleted after the frame).
    _listEntry* entry = nullptr;
    _listEntry* nextEntry = nullptr;
    for (_listEntry** list : {&_updatesNegList, &_updates0List, &_updatesPosList}) {
        // If a callback unschedules the entry already read as next, the loop still visits it,
        // skips it by its mark and follows its next pointer onward. An entry appended while the
        // last one runs waits for the next frame, because the null successor was read beforehand.
        DL_FOREACH_SAFE(*list, entry, nextEntry) {
            if (!entry->paused && !entry->markedForDeletion)
                entry->callback(dt);
        }
    }

    for (_hashSelectorEntry* element = _hashForTimers; element != nullptr;) {
        _currentTarget = element;
        _currentTargetSalvaged = false;
        // Tested once per target: pausing a target from one of its own timers does not stop its
        // remaining timers this frame. Per-frame entries are tested just before each call.
        if (!element->paused) {
            // The count is read again on each pass: callbacks change the array.
            for (element->timerIndex = 0; element->timerIndex < element->timers->count; ++element->timerIndex) {
                // Recorded so that the unschedule functions can recognise the running timer and
                // keep it alive. A timer appended to this target by a callback is reached in the
                // same pass, since the count has grown.
                element->currentTimer = static_cast<Timer*>(element->timers->items[element->timerIndex]);
                element->currentTimer->update(dt);
                if (element->currentTimer->isAborted())
                    element->currentTimer->release(); // the reference taken when it was aborted
                element->currentTimer = nullptr;
            }
        }
        // Read after the callbacks, not before: they may have freed the entry
        // that followed (unscheduling all of another target). The current
        // entry is never freed while current, so its link is still valid.
        auto* nextElement = static_cast<_hashSelectorEntry*>(element->hh.next);
        // The flag alone is not enough: a callback may remove the last timer and then schedule
        // another, which leaves a count of 1 and an entry that must stay.
        if (_currentTargetSalvaged && element->timers->count == 0)
            removeHashElement(element);
        element = nextElement;
    }

    // All three list walks are over by now, so no loop variable will follow these entries again.
    for (_listEntry* deleted : _updateDeleteVector)
        delete deleted;
    _updateDeleteVector.clear();

    _updateHashLocked = false;
    // Left set, it would make a removal between frames only flag this target's entry instead of
    // freeing it.
    _currentTarget = nullptr;
}

} // namespace kite2d
