#pragma once
// kite2d::Data: the engine's owned byte buffer. File reads, decoded images,
// user-default blobs and compressed input pass through it.
//
// The bytes come from the system allocator (malloc/realloc) and are released
// with free, so buffers can be handed to and taken from C code (fastSet,
// takeBuffer). A Data owns its bytes alone: copies are deep, moves leave the
// source empty (null, 0). Not thread-safe; one Data belongs to one thread at
// a time. Never fails loudly: a failed allocation leaves the Data empty.

#include <sys/types.h>

namespace kite2d {

class Data {
public:
    // The one shared empty Data (null, 0), for callers that need a reference
    // to "nothing" (UserDefault::getDataForKey without a default).
    static const Data Null;

    Data() = default;
    Data(const Data& other);
    Data(Data&& other) noexcept;
    ~Data();

    Data& operator=(const Data& other);
    Data& operator=(Data&& other) noexcept;

    // Same as move assignment.
    void move(Data& other);

    // Frees what it held, then copies `size` bytes; size <= 0 (or a failed
    // allocation) leaves the Data empty.
    void copy(const unsigned char* bytes, ssize_t size);

    // Adopts `bytes` (from malloc/realloc) and `size` as they are, without
    // copying and without freeing the old pointer: for an empty Data, or one
    // whose pointer the caller has just reallocated itself.
    void fastSet(unsigned char* bytes, ssize_t size);

    // Frees the bytes; the Data is then null, 0.
    void clear();

    // Hands the bytes to the caller (who frees them with free) and leaves the
    // Data null, 0. The size goes to *size when size is not null.
    unsigned char* takeBuffer(ssize_t* size);

    unsigned char* getBytes() const { return _bytes; }
    ssize_t getSize() const { return _size; }
    // True when the pointer is null or the size is 0.
    bool isNull() const { return _bytes == nullptr || _size == 0; }

private:
    unsigned char* _bytes = nullptr;
    ssize_t _size = 0;
};

} // namespace kite2d
