#include "kite/2d/ActionManager.h"

#include "kite/2d/Action.h"
#include "kite/2d/Node.h"
#include "kite/base/Log.h"
#include "kite/base/ktRefArray.h"

#include <cstdlib>

#include <uthash.h>

namespace kite2d {

// One node's record. Allocated zero-filled and freed by the manager.
struct _hashElement {
    ktRefArray* actions; // each action retained once; never null
    Node* target; // retained; the table key (the pointer itself)
    int64_t actionIndex; // the action being stepped (update)
    Action* currentAction; // the action being stepped, else null
    bool currentActionSalvaged; // removed during its own step: holds one extra reference
    bool paused;
    UT_hash_handle hh;
};

namespace {

// Room for the first few actions of a node; doubled when full.
constexpr int64_t kFirstCapacity = 4;

_hashElement* findElement(_hashElement* table, const Node* target) {
    _hashElement* element = nullptr;
    Node* key = const_cast<Node*>(target);
    HASH_FIND_PTR(table, &key, element);
    return element;
}

Action* actionAt(const _hashElement* element, int64_t index) {
    return static_cast<Action*>(element->actions->items[index]);
}

} // namespace

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() { removeAllActions(); }

// ---- adding

bool ActionManager::actionAllocWithHashElement(_hashElement* element) {
    if (element->actions == nullptr) {
        element->actions = ktRefArrayNew(kFirstCapacity);
        if (element->actions == nullptr) {
            log("ActionManager::addAction error: out of memory for the action list");
            return false;
        }
    } else if (element->actions->count == element->actions->capacity) {
        if (!ktRefArrayDoubleCapacity(element->actions))
            return false; // logged by the array
    }
    return true;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (action == nullptr || target == nullptr)
        return;
    _hashElement* element = findElement(_targets, target);
    if (element == nullptr) {
        element = static_cast<_hashElement*>(calloc(1, sizeof(_hashElement)));
        if (element == nullptr) {
            log("ActionManager::addAction error: out of memory for the record of target %p",
                static_cast<void*>(target));
            return;
        }
        // The list comes first: a record in the table always has one.
        if (!actionAllocWithHashElement(element)) {
            free(element);
            return;
        }
        element->paused = paused;
        element->target = target;
        target->retain();
        HASH_ADD_PTR(_targets, target, element);
    } else if (!actionAllocWithHashElement(element)) {
        return;
    }
    ktRefArrayAppendObject(element->actions, action);
    action->startWithTarget(target);
}

// ---- removing

void ActionManager::deleteHashElement(_hashElement* element) {
    // Unlinked first: whatever the releases below run finds no record.
    HASH_DEL(_targets, element);
    ktRefArrayFree(element->actions);
    Node* target = element->target;
    free(element);
    target->release();
}

void ActionManager::removeActionAtIndex(ptrdiff_t index, _hashElement* element) {
    Action* action = actionAt(element, index);
    if (action == element->currentAction && !element->currentActionSalvaged) {
        // Removed during its own step: it lives until the step returns.
        action->retain();
        element->currentActionSalvaged = true;
    }
    ktRefArrayRemoveObjectAtIndex(element->actions, index, true);
    // update goes on with the action that moved into the freed slot.
    if (element->actionIndex >= index)
        --element->actionIndex;
    if (element->actions->count == 0) {
        if (_currentTarget == element)
            _currentTargetSalvaged = true; // update deletes it at the end of its turn
        else
            deleteHashElement(element);
    }
}

void ActionManager::removeAllActions() {
    for (_hashElement* element = _targets; element != nullptr;) {
        _hashElement* next = static_cast<_hashElement*>(element->hh.next);
        removeAllActionsFromTarget(element->target);
        element = next;
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (target == nullptr || _targets == nullptr)
        return;
    _hashElement* element = findElement(_targets, target);
    if (element == nullptr)
        return;
    if (element->currentAction != nullptr && !element->currentActionSalvaged &&
        ktRefArrayContainsObject(element->actions, element->currentAction)) {
        element->currentAction->retain();
        element->currentActionSalvaged = true;
    }
    ktRefArrayRemoveAllObjects(element->actions);
    if (_currentTarget == element)
        _currentTargetSalvaged = true;
    else
        deleteHashElement(element);
}

void ActionManager::removeAction(Action* action) {
    if (action == nullptr)
        return;
    _hashElement* element = findElement(_targets, action->getOriginalTarget());
    if (element == nullptr)
        return;
    const int64_t index = ktRefArrayGetIndexOfObject(element->actions, action);
    if (index != KT_INVALID_INDEX)
        removeActionAtIndex(index, element);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (target == nullptr)
        return;
    _hashElement* element = findElement(_targets, target);
    if (element == nullptr)
        return;
    for (int64_t i = 0; i < element->actions->count; ++i) {
        Action* action = actionAt(element, i);
        if (action->getTag() == tag && action->getOriginalTarget() == target) {
            removeActionAtIndex(i, element);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    if (target == nullptr)
        return;
    _hashElement* element = findElement(_targets, target);
    if (element == nullptr)
        return;
    int64_t limit = element->actions->count;
    for (int64_t i = 0; i < limit;) {
        Action* action = actionAt(element, i);
        if (action->getTag() != tag || action->getOriginalTarget() != target) {
            ++i;
            continue;
        }
        // The last removal deletes the record (outside update).
        const bool last = element->actions->count == 1;
        removeActionAtIndex(i, element);
        if (last)
            return;
        --limit;
    }
}

void ActionManager::removeActionsByFlags(unsigned int flags, Node* target) {
    if (flags == 0 || target == nullptr)
        return;
    _hashElement* element = findElement(_targets, target);
    if (element == nullptr)
        return;
    int64_t limit = element->actions->count;
    for (int64_t i = 0; i < limit;) {
        Action* action = actionAt(element, i);
        if ((action->getFlags() & flags) == 0 || action->getOriginalTarget() != target) {
            ++i;
            continue;
        }
        const bool last = element->actions->count == 1;
        removeActionAtIndex(i, element);
        if (last)
            return;
        --limit;
    }
}

// ---- queries

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const _hashElement* element = findElement(_targets, target);
    if (element == nullptr)
        return nullptr;
    for (int64_t i = 0; i < element->actions->count; ++i) {
        Action* action = actionAt(element, i);
        if (action->getTag() == tag)
            return action;
    }
    return nullptr;
}

ptrdiff_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const _hashElement* element = findElement(_targets, target);
    return element != nullptr ? static_cast<ptrdiff_t>(element->actions->count) : 0;
}

size_t ActionManager::getNumberOfRunningActionsInTargetByTag(const Node* target, int tag) {
    const _hashElement* element = findElement(_targets, target);
    if (element == nullptr)
        return 0;
    size_t count = 0;
    for (int64_t i = 0; i < element->actions->count; ++i)
        if (actionAt(element, i)->getTag() == tag)
            ++count;
    return count;
}

ptrdiff_t ActionManager::getNumberOfRunningActions() const {
    ptrdiff_t count = 0;
    for (const _hashElement* element = _targets; element != nullptr;
         element = static_cast<const _hashElement*>(element->hh.next))
        count += static_cast<ptrdiff_t>(element->actions->count);
    return count;
}

// ---- pausing

void ActionManager::pauseTarget(Node* target) {
    if (_hashElement* element = findElement(_targets, target))
        element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (_hashElement* element = findElement(_targets, target))
        element->paused = false;
}

Vector<Node*> ActionManager::pauseAllRunningActions() {
    Vector<Node*> paused;
    for (_hashElement* element = _targets; element != nullptr; element = static_cast<_hashElement*>(element->hh.next)) {
        if (!element->paused) {
            element->paused = true;
            paused.pushBack(element->target);
        }
    }
    return paused;
}

void ActionManager::resumeTargets(const Vector<Node*>& targets) {
    for (Node* target : targets)
        resumeTarget(target);
}

// ---- the frame

void ActionManager::update(float dt) {
    for (_hashElement* element = _targets; element != nullptr;) {
        _currentTarget = element;
        _currentTargetSalvaged = false;
        if (!element->paused) {
            // The count is read again after every step: actions added meanwhile
            // run in this frame too.
            for (element->actionIndex = 0; element->actionIndex < element->actions->count; ++element->actionIndex) {
                element->currentAction = actionAt(element, element->actionIndex);
                if (element->currentAction == nullptr)
                    continue;
                element->currentActionSalvaged = false;
                element->currentAction->step(dt);
                if (element->currentActionSalvaged) {
                    // Removed during its step: drop the reference that kept it.
                    element->currentAction->release();
                } else if (element->currentAction->isDone()) {
                    Action* action = element->currentAction;
                    action->stop();
                    element->currentAction = nullptr; // so the removal does not salvage it
                    // By its place in this record: an action whose start
                    // failed has no original target to find the record by.
                    const int64_t index = ktRefArrayGetIndexOfObject(element->actions, action);
                    if (index != KT_INVALID_INDEX)
                        removeActionAtIndex(index, element);
                }
                element->currentAction = nullptr;
            }
        }
        // Read before the record may go.
        _hashElement* next = static_cast<_hashElement*>(element->hh.next);
        // A record that lost its last action, or the only holder of its node
        // (which is destroyed with it).
        const bool drop =
            (_currentTargetSalvaged && element->actions->count == 0) || element->target->getReferenceCount() == 1;
        _currentTarget = nullptr;
        if (drop)
            deleteHashElement(element);
        element = next;
    }
}

} // namespace kite2d
