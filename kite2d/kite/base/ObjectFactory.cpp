/*
 * Creates objects by class name from a table of create functions. A TInfo built with a name enters
 * a copy of itself in the shared factory, and createObject later looks that copy up.
 */
#include "kite/base/ObjectFactory.h"

namespace kite2d {

// Constant-initialised, so it is null before any static TInfo constructor runs, in whatever order
// those run.
ObjectFactory* ObjectFactory::_sharedFactory = nullptr;

ObjectFactory::TInfo::TInfo() : _fun(nullptr) {}

ObjectFactory::TInfo::TInfo(const std::string& type, Instance ins) : _class(type), _fun(ins) {
    ObjectFactory::getInstance()->registerType(*this);
}

ObjectFactory::TInfo::TInfo(const std::string& type, InstanceFunc ins)
    : _class(type), _fun(nullptr), _func(std::move(ins)) {
    ObjectFactory::getInstance()->registerType(*this);
}

// Must not register: registerType copies the entry into the map through this constructor.
ObjectFactory::TInfo::TInfo(const TInfo& other) : _class(other._class), _fun(other._fun), _func(other._func) {}

ObjectFactory::TInfo& ObjectFactory::TInfo::operator=(const TInfo& other) {
    _class = other._class;
    _fun = other._fun;
    _func = other._func;
    return *this;
}

ObjectFactory::TInfo::~TInfo() {
    _class.clear();
    _fun = nullptr;
    _func = nullptr;
}

ObjectFactory* ObjectFactory::getInstance() {
    if (!_sharedFactory) {
        _sharedFactory = new ObjectFactory();
    }
    return _sharedFactory;
}

// Static TInfo objects do not register again afterwards, because their constructors have already
// run.
void ObjectFactory::destroyInstance() {
    delete _sharedFactory;
    _sharedFactory = nullptr;
}

ObjectFactory::~ObjectFactory() { _typeMap.clear(); }

void ObjectFactory::registerType(const TInfo& t) { _typeMap.emplace(t._class, t); }

Ref* ObjectFactory::createObject(const std::string& name) {
    auto it = _typeMap.find(name);
    if (it == _typeMap.end()) {
        return nullptr;
    }
    const TInfo& t = it->second;
    // The plain function takes precedence; a default-constructed entry has neither and yields
    // null.
    if (t._fun) {
        return t._fun();
    }
    if (t._func) {
        return t._func();
    }
    return nullptr;
}

} // namespace kite2d
