// kite2d::ObjectFactory: the process-wide registry from a class name to the
// function that creates an instance, so that objects can be made from a name
// read from data. Classes register by defining a static TInfo, whose
// constructor enters them during static initialisation.
//
// No lock: registration happens during static initialisation, before any
// thread starts; createObject runs on the kite thread.
#pragma once

#include "kite/base/Ref.h"

#include <functional>
#include <string>
#include <unordered_map>

namespace kite2d {

class ObjectFactory {
public:
    using Instance = Ref* (*)();
    using InstanceFunc = std::function<Ref*()>;

    struct TInfo {
        // Registers nothing.
        TInfo();
        // Store the name and the create function (or functor), then register a
        // copy with the factory; a name already registered keeps its first entry.
        TInfo(const std::string& type, Instance ins);
        TInfo(const std::string& type, InstanceFunc ins);
        TInfo(const TInfo& other);
        TInfo& operator=(const TInfo& other);
        // Clears only this object's fields, not the factory's copy.
        ~TInfo();

        std::string _class;
        Instance _fun;
        InstanceFunc _func;
    };

    // The instance, created empty on first use.
    static ObjectFactory* getInstance();
    // Deletes the instance; the next getInstance makes a fresh, empty factory.
    static void destroyInstance();

    virtual ~ObjectFactory();

    // Inserts a copy of t under its class name unless that name is taken.
    void registerType(const TInfo& t);

    // What the entry's create function returns (its functor when the function
    // is null); null for a name without a usable entry. The create functions
    // of the engine's classes return an autoreleased object.
    Ref* createObject(const std::string& name);

private:
    ObjectFactory() = default;

    static ObjectFactory* _sharedFactory;
    std::unordered_map<std::string, TInfo> _typeMap;
};

} // namespace kite2d
