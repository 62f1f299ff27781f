#pragma once
// kite2d::Map<K, V>: an unordered map from keys to Ref-derived pointers that
// holds one reference on each value: insert retains (replacing a key
// releases its old value), erase, clear and the destructor release. Copies
// retain every value again. Null values are refused (not stored). Used for
// the named tables of sprite frames and animations. Kite thread only.

#include "kite/base/Ref.h"

#include <cstddef>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kite2d {

template <class K, class V> class Map {
    static_assert(std::is_pointer<V>::value, "kite2d::Map holds pointers");

public:
    using const_iterator = typename std::unordered_map<K, V>::const_iterator;

    Map() = default;
    Map(const Map& other) : _data(other._data) {
        for (auto& entry : _data)
            entry.second->retain();
    }
    Map(Map&& other) noexcept : _data(std::move(other._data)) { other._data.clear(); }
    ~Map() { clear(); }

    Map& operator=(const Map& other) {
        if (this != &other) {
            // Retain first: `other` may hold values only we keep alive.
            std::unordered_map<K, V> copy = other._data;
            for (auto& entry : copy)
                entry.second->retain();
            clear();
            _data = std::move(copy);
        }
        return *this;
    }
    Map& operator=(Map&& other) noexcept {
        if (this != &other) {
            clear();
            _data = std::move(other._data);
            other._data.clear();
        }
        return *this;
    }

    void reserve(size_t capacity) { _data.reserve(capacity); }
    size_t size() const { return _data.size(); }
    bool empty() const { return _data.empty(); }

    // Stores `object` under `key` (retained); the key's old value, if any, is
    // released after the new one is retained.
    void insert(const K& key, V object) {
        if (object == nullptr)
            return;
        object->retain();
        auto found = _data.find(key);
        if (found != _data.end()) {
            V old = found->second;
            found->second = object;
            old->release();
        } else {
            _data.emplace(key, object);
        }
    }

    // The value under `key`, or null.
    V at(const K& key) const {
        auto found = _data.find(key);
        return found != _data.end() ? found->second : nullptr;
    }
    const_iterator find(const K& key) const { return _data.find(key); }

    // Releases and removes the value under `key`; the number removed (0 or 1).
    size_t erase(const K& key) {
        auto found = _data.find(key);
        if (found == _data.end())
            return 0;
        V old = found->second;
        _data.erase(found);
        old->release();
        return 1;
    }
    // Removes `position`; the iterator after it.
    const_iterator erase(const_iterator position) {
        V old = position->second;
        const_iterator next = _data.erase(position);
        old->release();
        return next;
    }

    void clear() {
        // Released after the table is emptied: a value's destructor may reach
        // back into this map.
        std::unordered_map<K, V> old;
        old.swap(_data);
        for (auto& entry : old)
            entry.second->release();
    }

    std::vector<K> keys() const {
        std::vector<K> out;
        out.reserve(_data.size());
        for (const auto& entry : _data)
            out.push_back(entry.first);
        return out;
    }

    const_iterator begin() const { return _data.begin(); }
    const_iterator end() const { return _data.end(); }

private:
    std::unordered_map<K, V> _data;
};

} // namespace kite2d
