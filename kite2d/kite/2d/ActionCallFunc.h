#pragma once
// The callback actions: instant actions that call game code when they run.
// - CallFunc: a member function of a Ref (on its selector target, which is
//   retained) or a std::function taking nothing; the member function wins
//   when both are set.
// - CallFuncN: the same, handing over the action's target node.
// - __KTCallFuncND: a member function taking the target node and a data
//   pointer (not owned).
// - __KTCallFuncO: a member function taking an object (retained).
// A callback may stop the actions of its own node, this one included, or
// remove the node: the action manager keeps the running action alive until
// its step returns. Their reverse is a clone.
//
// Kite thread only.

#include "kite/2d/ActionInstant.h"

#include <functional>

namespace kite2d {

using CallFuncSelector = void (Ref::*)();
using CallFuncNSelector = void (Ref::*)(Node*);
using CallFuncNDSelector = void (Ref::*)(Node*, void*);
using CallFuncOSelector = void (Ref::*)(Ref*);

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& func);
    // `target` is retained while the action exists.
    static CallFunc* create(Ref* target, CallFuncSelector selector);

    bool initWithFunction(const std::function<void()>& func);
    // Retains the new selector target (may be null), releases the previous.
    bool initWithTarget(Ref* target);

    // Calls the member function on the selector target when one is set, else
    // the function when it is set, else nothing.
    virtual void execute();

    Ref* getTargetCallback() const { return _selectorTarget; }

    void update(float time) override;
    CallFunc* clone() const override;
    CallFunc* reverse() const override;

protected:
    CallFunc() = default;
    ~CallFunc() override;

    Ref* _selectorTarget = nullptr; // retained
    CallFuncSelector _callFunc = nullptr;
    std::function<void()> _function;
};

class CallFuncN : public CallFunc {
public:
    static CallFuncN* create(const std::function<void(Node*)>& func);
    static CallFuncN* create(Ref* target, CallFuncNSelector selector);

    bool initWithFunction(const std::function<void(Node*)>& func);
    bool initWithTarget(Ref* target, CallFuncNSelector selector);

    // With the action's target as the argument.
    void execute() override;
    CallFuncN* clone() const override;

protected:
    CallFuncN() = default;

    CallFuncNSelector _callFuncN = nullptr;
    std::function<void(Node*)> _functionN;
};

class __KTCallFuncND : public CallFunc {
public:
    static __KTCallFuncND* create(Ref* target, CallFuncNDSelector selector, void* data);
    bool initWithTarget(Ref* target, CallFuncNDSelector selector, void* data);

    // The member function with (the action's target, data), when set.
    void execute() override;
    __KTCallFuncND* clone() const override;

protected:
    __KTCallFuncND() = default;

    CallFuncNDSelector _callFuncND = nullptr;
    void* _data = nullptr; // not owned
};

class __KTCallFuncO : public CallFunc {
public:
    // `object` is retained while the action holds it.
    static __KTCallFuncO* create(Ref* target, CallFuncOSelector selector, Ref* object);
    bool initWithTarget(Ref* target, CallFuncOSelector selector, Ref* object);

    Ref* getObject() const { return _object; }
    void setObject(Ref* object);

    // The member function with the object, when set.
    void execute() override;
    __KTCallFuncO* clone() const override;

protected:
    __KTCallFuncO() = default;
    ~__KTCallFuncO() override;

    CallFuncOSelector _callFuncO = nullptr;
    Ref* _object = nullptr; // retained
};

} // namespace kite2d

#define KT_CALLFUNC_SELECTOR(selector) static_cast<kite2d::CallFuncSelector>(&selector)
#define KT_CALLFUNCN_SELECTOR(selector) static_cast<kite2d::CallFuncNSelector>(&selector)
#define KT_CALLFUNCND_SELECTOR(selector) static_cast<kite2d::CallFuncNDSelector>(&selector)
#define KT_CALLFUNCO_SELECTOR(selector) static_cast<kite2d::CallFuncOSelector>(&selector)
