#pragma once
// kite2d::ActionManager: owns every running action. For each node that runs
// actions it keeps one record: the node's actions in the order they were
// added and a paused flag. Once a frame update(dt) steps every action of
// every unpaused record, records in the order they first got an action, and
// stops and drops the actions that report done.
//
// Ownership: a record retains its node and each of its actions. A record
// lives until its last action goes, or until nothing but the record holds
// the node (checked after the record's turn in update, paused or not: such a
// node is dropped, and destroyed, then).
//
// Actions may call back into the manager from their step: a callback that
// stops the actions of its own node (this one included), removes the node,
// or adds actions. The action being stepped is kept alive until its step
// returns; a record that loses its last action while it is being stepped
// goes only when its turn ends; actions added during update are started at
// once and stepped in the same update when they join the record being
// stepped or one after it.
//
// No removal calls an action's stop: only update does, for an action that
// reports done; an action removed earlier keeps the state it reached.
//
// The Director makes the one manager and has its scheduler call update at
// the highest precedence (Scheduler::PRIORITY_SYSTEM), not while paused.
// Nodes forward their action calls to it.
//
// Kite thread only. Null arguments, nodes without a record and actions that
// are not in their node's record are ignored. Running out of memory for a
// record or its action list refuses the addition (logged).

#include "kite/base/DirectorServices.h"
#include "kite/base/Vector.h"

#include <cstddef>

namespace kite2d {

class Action;
class Node;
struct _hashElement;

class ActionManager : public DirectorActionManager {
public:
    ActionManager();
    // Removes every action of every node.
    ~ActionManager() override;

    // Appends the action to the target's record (made, with that paused flag,
    // when the target has none; an existing record keeps its flag) and starts
    // it on the target. Nothing for a null action or target. An action must
    // not run on two targets at once.
    void addAction(Action* action, Node* target, bool paused);

    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    // Through the action's original target (a stopped action has no target).
    void removeAction(Action* action);
    // The first action with that tag started on `target`.
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    // Every action whose flags share a bit with `flags` (0: nothing).
    void removeActionsByFlags(unsigned int flags, Node* target);

    // The first action of the target with that tag, or null.
    Action* getActionByTag(int tag, const Node* target) const;
    ptrdiff_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActionsInTargetByTag(const Node* target, int tag);
    ptrdiff_t getNumberOfRunningActions() const;

    // A paused record keeps its actions but none is stepped.
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    // Pauses every running record and answers their nodes, in record order
    // (records already paused are not included).
    Vector<Node*> pauseAllRunningActions();
    void resumeTargets(const Vector<Node*>& targets);

    // Steps every action once with dt seconds (see above).
    void update(float dt) override;

    ActionManager* getActionManager() override { return this; }

protected:
    void removeActionAtIndex(ptrdiff_t index, _hashElement* element);
    void deleteHashElement(_hashElement* element);
    // False (logged) when out of memory.
    bool actionAllocWithHashElement(_hashElement* element);

    _hashElement* _targets = nullptr;
    _hashElement* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
};

} // namespace kite2d
