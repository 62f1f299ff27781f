#pragma once
// Reference holding for tests of engine objects (anything with retain and
// release): Owned releases the one reference it holds at the end of its
// scope; retained takes a reference on an autoreleased object for an Owned.

namespace kitetest {

template <class T> class Owned {
public:
    explicit Owned(T* object) : _object(object) {}
    ~Owned() {
        if (_object)
            _object->release();
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* get() const { return _object; }
    T* operator->() const { return _object; }

private:
    T* _object;
};

// Null stays null.
template <class T> T* retained(T* object) {
    if (object)
        object->retain();
    return object;
}

} // namespace kitetest
