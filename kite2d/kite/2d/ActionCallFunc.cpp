/*
 * Runs a stored callback when the action is updated. The base class's update() calls the virtual
 * execute(), which each variant overrides to pass its own arguments, so the variants differ only
 * in what they store, call and copy. They share one retained receiver, held by the base class and
 * released in its destructor. Copies are built through the same init methods, so each copy holds
 * its own references.
 */
#include "kite/2d/ActionCallFunc.h"

#include "kite/2d/ActionCreate.h"

#include <new>

namespace kite2d {

// ---- CallFunc

CallFunc* CallFunc::create(const std::function<void()>& func) {
    auto* action = new (std::nothrow) CallFunc();
    return autoreleasedOrNull(action, action && action->initWithFunction(func));
}

CallFunc* CallFunc::create(Ref* target, CallFuncSelector selector) {
    auto* action = new (std::nothrow) CallFunc();
    // The selector is stored here because initWithTarget() takes only the receiver. A null
    // receiver still gives an action, one that does nothing when run.
    if (action != nullptr && action->initWithTarget(target))
        action->_callFunc = selector;
    return autoreleasedOrNull(action, action != nullptr);
}

bool CallFunc::initWithFunction(const std::function<void()>& func) {
    _function = func;
    return true;
}

bool CallFunc::initWithTarget(Ref* target) {
    // Retain comes before release: if the same object is set again and this action holds its last
    // reference, releasing first would destroy it.
    if (target != nullptr)
        target->retain();
    if (_selectorTarget != nullptr)
        _selectorTarget->release();
    _selectorTarget = target;
    return true;
}

CallFunc::~CallFunc() {
    if (_selectorTarget != nullptr)
        _selectorTarget->release();
}

// The member function is called through locals: GCC's undefined-behaviour
// checks misread a member-pointer call whose object and arguments are members
// of a base class.

void CallFunc::execute() {
    // A selector with no receiver ends here without a call; it does not fall back to _function.
    if (_callFunc != nullptr) {
        Ref* receiver = _selectorTarget;
        const CallFuncSelector selector = _callFunc;
        if (receiver != nullptr)
            (receiver->*selector)();
    } else if (_function) {
        _function();
    }
}

// Each call to update() runs the callback again; nothing here remembers that it has already run.
// The progress value plays no part.
void CallFunc::update(float /*time*/) { execute(); }

CallFunc* CallFunc::clone() const {
    auto* copy = new (std::nothrow) CallFunc();
    if (copy != nullptr) {
        // The receiver decides which kind of callback is copied. With neither a receiver nor a
        // function, the copy is an action that does nothing.
        if (_selectorTarget != nullptr) {
            copy->initWithTarget(_selectorTarget);
            copy->_callFunc = _callFunc;
        } else if (_function) {
            copy->initWithFunction(_function);
        }
    }
    return autoreleasedOrNull(copy, copy != nullptr);
}

// clone() is virtual, so a derived action's reverse has the derived type and keeps its arguments
// without an override of its own.
CallFunc* CallFunc::reverse() const { return clone(); }

// ---- CallFuncN

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& func) {
    auto* action = new (std::nothrow) CallFuncN();
    return autoreleasedOrNull(action, action && action->initWithFunction(func));
}

CallFuncN* CallFuncN::create(Ref* target, CallFuncNSelector selector) {
    auto* action = new (std::nothrow) CallFuncN();
    return autoreleasedOrNull(action, action && action->initWithTarget(target, selector));
}

bool CallFuncN::initWithFunction(const std::function<void(Node*)>& func) {
    // A separate member from the base class's _function, which this class's execute() does not
    // look at.
    _functionN = func;
    return true;
}

bool CallFuncN::initWithTarget(Ref* target, CallFuncNSelector selector) {
    // The base method handles the receiver's reference count; only the selector is this class's
    // own.
    CallFunc::initWithTarget(target);
    _callFuncN = selector;
    return true;
}

void CallFuncN::execute() {
    if (_callFuncN != nullptr) {
        Ref* receiver = _selectorTarget;
        const CallFuncNSelector selector = _callFuncN;
        // The node is read when the callback runs, not when the action is created, so one action
        // can serve whichever node it was started on.
        Node* target = _target;
        if (receiver != nullptr)
            (receiver->*selector)(target);
    } else if (_functionN) {
        _functionN(_target);
    }
}

CallFuncN* CallFuncN::clone() const {
    auto* copy = new (std::nothrow) CallFuncN();
    if (copy != nullptr) {
        // Picks the overload that matches the stored callback. The receiver is retained a second
        // time, for the copy, so the original may go first.
        if (_selectorTarget != nullptr)
            copy->initWithTarget(_selectorTarget, _callFuncN);
        else if (_functionN)
            copy->initWithFunction(_functionN);
    }
    return autoreleasedOrNull(copy, copy != nullptr);
}

// ---- __KTCallFuncND

__KTCallFuncND* __KTCallFuncND::create(Ref* target, CallFuncNDSelector selector, void* data) {
    auto* action = new (std::nothrow) __KTCallFuncND();
    return autoreleasedOrNull(action, action && action->initWithTarget(target, selector, data));
}

bool __KTCallFuncND::initWithTarget(Ref* target, CallFuncNDSelector selector, void* data) {
    CallFunc::initWithTarget(target);
    _callFuncND = selector;
    // Only the pointer is stored, and clone() hands on the same one: the data must outlive this
    // action and its copies.
    _data = data;
    return true;
}

void __KTCallFuncND::execute() {
    Ref* receiver = _selectorTarget;
    const CallFuncNDSelector selector = _callFuncND;
    Node* target = _target;
    void* data = _data;
    // Both are needed: calling a null member pointer, or calling through a null receiver, is
    // undefined.
    if (selector != nullptr && receiver != nullptr)
        (receiver->*selector)(target, data);
}

__KTCallFuncND* __KTCallFuncND::clone() const {
    auto* copy = new (std::nothrow) __KTCallFuncND();
    // Without a receiver the copy stays blank, which behaves the same: execute() calls nothing in
    // either.
    if (copy != nullptr && _selectorTarget != nullptr)
        copy->initWithTarget(_selectorTarget, _callFuncND, _data);
    return autoreleasedOrNull(copy, copy != nullptr);
}

// ---- __KTCallFuncO

__KTCallFuncO* __KTCallFuncO::create(Ref* target, CallFuncOSelector selector, Ref* object) {
    auto* action = new (std::nothrow) __KTCallFuncO();
    return autoreleasedOrNull(action, action && action->initWithTarget(target, selector, object));
}

bool __KTCallFuncO::initWithTarget(Ref* target, CallFuncOSelector selector, Ref* object) {
    CallFunc::initWithTarget(target);
    _callFuncO = selector;
    // Goes through the setter so that a repeated init releases the object held before.
    setObject(object);
    return true;
}

void __KTCallFuncO::setObject(Ref* object) {
    // Setting the same object again leaves its reference count as it was.
    if (object == _object)
        return;
    if (object != nullptr)
        object->retain();
    if (_object != nullptr)
        _object->release();
    _object = object;
}

__KTCallFuncO::~__KTCallFuncO() {
    // Releases only the argument object; the base destructor, which runs next, releases the
    // receiver.
    if (_object != nullptr)
        _object->release();
}

void __KTCallFuncO::execute() {
    Ref* receiver = _selectorTarget;
    const CallFuncOSelector selector = _callFuncO;
    Ref* object = _object;
    if (selector != nullptr && receiver != nullptr)
        (receiver->*selector)(object);
}

__KTCallFuncO* __KTCallFuncO::clone() const {
    auto* copy = new (std::nothrow) __KTCallFuncO();
    // The copy shares the argument object and takes its own reference to it through setObject().
    if (copy != nullptr && _selectorTarget != nullptr)
        copy->initWithTarget(_selectorTarget, _callFuncO, _object);
    return autoreleasedOrNull(copy, copy != nullptr);
}

} // namespace kite2d
