#pragma once
// kite2d::Vector<T>: a sequence of Ref-derived pointers that holds one
// reference on each element: adding or inserting retains, erasing, replacing,
// clearing and destroying release; copies retain every element again. Used
// for node lists (the targets paused by the action manager) and action lists
// (sequences and spawns built from a vector). Null elements are refused
// (not stored). Indexes must lie inside the vector (not checked). Kite thread
// only.

#include "kite/base/Ref.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace kite2d {

template <class T> class Vector {
    static_assert(std::is_pointer<T>::value, "kite2d::Vector holds pointers");

public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    Vector() = default;
    // Reserves room for `capacity` elements.
    explicit Vector(ptrdiff_t capacity) { reserve(capacity); }
    Vector(const Vector& other) : _data(other._data) { retainAll(); }
    Vector(Vector&& other) noexcept : _data(std::move(other._data)) { other._data.clear(); }
    ~Vector() { clear(); }

    Vector& operator=(const Vector& other) {
        if (this != &other) {
            // Retain first: `other` may hold elements only we keep alive.
            std::vector<T> copy = other._data;
            for (T object : copy)
                object->retain();
            clear();
            _data = std::move(copy);
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept {
        if (this != &other) {
            clear();
            _data = std::move(other._data);
            other._data.clear();
        }
        return *this;
    }

    void reserve(ptrdiff_t capacity) {
        if (capacity > 0)
            _data.reserve(static_cast<size_t>(capacity));
    }
    ptrdiff_t capacity() const { return static_cast<ptrdiff_t>(_data.capacity()); }
    ptrdiff_t size() const { return static_cast<ptrdiff_t>(_data.size()); }
    bool empty() const { return _data.empty(); }

    T at(ptrdiff_t index) const { return _data[static_cast<size_t>(index)]; }
    T front() const { return _data.front(); }
    T back() const { return _data.back(); }
    // The index of the first occurrence, or -1.
    ptrdiff_t getIndex(T object) const {
        auto it = std::find(_data.begin(), _data.end(), object);
        return it == _data.end() ? -1 : it - _data.begin();
    }
    bool contains(T object) const { return getIndex(object) >= 0; }

    void pushBack(T object) {
        if (object == nullptr)
            return;
        _data.push_back(object);
        object->retain();
    }
    void pushBack(const Vector& other) {
        for (T object : other._data)
            pushBack(object);
    }
    // `index` in [0, size()]; later elements move up by one.
    void insert(ptrdiff_t index, T object) {
        if (object == nullptr)
            return;
        _data.insert(_data.begin() + index, object);
        object->retain();
    }
    // Replaces the element at `index` (the new one is retained first).
    void replace(ptrdiff_t index, T object) {
        if (object == nullptr)
            return;
        object->retain();
        T old = _data[static_cast<size_t>(index)];
        _data[static_cast<size_t>(index)] = object;
        old->release();
    }

    void popBack() {
        T last = _data.back();
        _data.pop_back();
        last->release();
    }
    // Later elements move down by one; answers the position after it.
    iterator erase(ptrdiff_t index) {
        T object = _data[static_cast<size_t>(index)];
        auto next = _data.erase(_data.begin() + index);
        object->release();
        return next;
    }
    // The first occurrence (every one with removeAll); nothing when absent.
    void eraseObject(T object, bool removeAll = false) {
        for (auto it = _data.begin(); it != _data.end();) {
            if (*it != object) {
                ++it;
                continue;
            }
            it = _data.erase(it);
            object->release();
            if (!removeAll)
                return;
        }
    }
    // Releases from the first element to the last; the vector is empty before
    // the first release, so a destructor that looks at it sees it consistent.
    void clear() {
        std::vector<T> old;
        old.swap(_data);
        for (T object : old)
            object->release();
    }

    iterator begin() { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator begin() const { return _data.begin(); }
    const_iterator end() const { return _data.end(); }

private:
    void retainAll() {
        for (T object : _data)
            object->retain();
    }

    std::vector<T> _data;
};

} // namespace kite2d
