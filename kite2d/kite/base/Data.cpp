/*
 * Keeps one malloc block per Data: clear() is the single place that frees it, and copy() and
 * move() call clear() before they take new bytes. Pointer and size change together, so an emptied
 * Data reads null and 0.
 */
#include "kite/base/Data.h"

#include <cstdlib>
#include <cstring>

namespace kite2d {

const Data Data::Null;

Data::Data(const Data& other) { copy(other._bytes, other._size); }

Data::Data(Data&& other) noexcept : _bytes(other._bytes), _size(other._size) {
    other._bytes = nullptr;
    other._size = 0;
}

Data::~Data() { clear(); }

Data& Data::operator=(const Data& other) {
    // copy() frees first, so a self-copy would read freed bytes.
    if (this != &other) {
        copy(other._bytes, other._size);
    }
    return *this;
}

Data& Data::operator=(Data&& other) noexcept {
    move(other);
    return *this;
}

void Data::move(Data& other) {
    // A move onto itself would free the bytes and then lose them, so it stops here.
    if (this == &other) {
        return;
    }
    clear();
    _bytes = other._bytes;
    _size = other._size;
    other._bytes = nullptr;
    other._size = 0;
}

void Data::copy(const unsigned char* bytes, ssize_t size) {
    clear();
    // A negative size must stop here: the cast to size_t below would turn -1 into a huge request.
    if (size <= 0 || bytes == nullptr) {
        return;
    }
    auto* buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
    if (buffer == nullptr) {
        return;
    }
    std::memcpy(buffer, bytes, static_cast<size_t>(size));
    _bytes = buffer;
    _size = size;
}

void Data::fastSet(unsigned char* bytes, ssize_t size) {
    _bytes = bytes;
    _size = size;
}

void Data::clear() {
    std::free(_bytes);
    _bytes = nullptr;
    _size = 0;
}

unsigned char* Data::takeBuffer(ssize_t* size) {
    unsigned char* bytes = _bytes;
    if (size != nullptr) {
        *size = _size;
    }
    _bytes = nullptr;
    _size = 0;
    return bytes;
}

} // namespace kite2d
