/*
 * Implements the byte storage behind video and audio buffers, where the format record copied in by
 * Create decides the default block size and which copies are accepted. Writers first call
 * CheckAlloc, which grows the block when it is too small, then store bytes and set the used size;
 * SetDataSize cuts a larger value to the allocation, so the order matters. Video bytes live in a
 * vector mirrored by m_data and m_allocatedSize, which lets ExchangeStorage hand a picture over by
 * swapping. Audio bytes live in a raw block from the audio memory functions. Both Create methods
 * release the old block first, so a failed Create leaves the buffer without memory.
 */
#include "coder/DataBuffer.h"

#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>

#include "coder/PackMemory.h"
#include "log/QVLog.h"
#include "osa/OSAByteOrder.h"
#include "osa/OSAMemory.h"

namespace {
// Bytes of a whole w x h frame of elemSize-byte pixels; false on overflow.
bool FrameBytes(int32_t width, int32_t height, size_t elemSize, size_t* bytes) {
    // An empty or negative frame counts as zero bytes, not as an error, so Create succeeds for it
    // with no block and a null data pointer.
    if (width <= 0 || height <= 0) {
        *bytes = 0;
        return true;
    }
    size_t pixels = 0;
    // Both products are checked because the sizes come from int32 fields and size_t may be 32 bits
    // wide. 4096 x 4096 at 4 bytes gives 67108864.
    if (__builtin_mul_overflow(static_cast<size_t>(width), static_cast<size_t>(height), &pixels))
        return false;
    return !__builtin_mul_overflow(pixels, elemSize, bytes);
}

// The memory of audio buffers (video buffers keep theirs in a vector).
void FreeBlock(uint8_t*& data, uint64_t& allocated) {
    if (data != nullptr)
        QVAudioMemoryFree(data);
    data = nullptr;
    allocated = 0;
}

bool AllocBlock(uint8_t*& data, uint64_t& allocated, size_t size) {
    // The old block goes first, so old and new memory are not held together, and a failure leaves
    // data null and allocated 0.
    FreeBlock(data, allocated);
    if (size == 0)
        return true;
    data = static_cast<uint8_t*>(QVAudioMemoryAlloc(size, true, nullptr));
    if (data == nullptr)
        return false;
    allocated = size;
    return true;
}

bool ReallocBlock(uint8_t*& data, uint64_t& allocated, size_t size) {
    // The new block is obtained before the old one is released: when this fails, data and
    // allocated still describe the old block and its contents.
    uint8_t* block = static_cast<uint8_t*>(QVAudioMemoryAlloc(size, true, nullptr));
    if (block == nullptr)
        return false;
    if (data != nullptr && allocated != 0)
        memcpy(block, data, allocated < size ? allocated : size);
    QVAudioMemoryFree(data);
    data = block;
    allocated = size;
    return true;
}
} // namespace

// ---- CDataBuffer

bool CDataBuffer::CopyDataOnly(CDataBuffer* source) {
    if (source == nullptr)
        return false;
    if (source == this)
        return true;
    size_t size = source->GetDataSize();
    // Room must exist before SetDataSize, which would otherwise cut the size to the old
    // allocation. The source pointer is read after this call.
    if (!CheckAlloc(size))
        return false;
    if (size != 0)
        memcpy(GetData(), source->GetData(), size);
    SetDataSize(size);
    return true;
}

bool CDataBuffer::ContainsPointer(const void* p, bool useDataSize) const {
    const uint8_t* data = GetData();
    if (data == nullptr || p == nullptr)
        return false;
    size_t n = useDataSize ? GetDataSize() : GetAllocatedSize();
    uintptr_t start = reinterpret_cast<uintptr_t>(data);
    uintptr_t at = reinterpret_cast<uintptr_t>(p);
    // Comparing the offset with n avoids forming start + n, which could wrap. With data at 1000
    // and n = 16, address 1015 is inside and 1016 is not.
    return at >= start && at - start < n;
}

bool CDataBuffer::ContainsRange(const void* p, size_t length, bool useDataSize) const {
    const uint8_t* data = GetData();
    if (data == nullptr || p == nullptr)
        return false;
    size_t n = useDataSize ? GetDataSize() : GetAllocatedSize();
    uintptr_t start = reinterpret_cast<uintptr_t>(data);
    uintptr_t at = reinterpret_cast<uintptr_t>(p);
    // Subtracting keeps a huge length from wrapping round p + length. The offset may equal n, so
    // an empty range right at the end is accepted: offset 16 of 16 with length 0 is true, with
    // length 1 false.
    return at >= start && at - start <= n && length <= n - (at - start);
}

// ---- CVideoBuffer

namespace {
// A zero-filled block of exactly size bytes in place of `block`'s
// contents (keep: its first bytes stay), charged to the thread's memory
// budget like the other buffer memory. False, block unchanged, when the
// budget or the allocator refuses.
bool SizeVideoBlock(std::vector<uint8_t>& block, size_t size, bool keep) {
    // Far beyond any picture or packet (a 4096 x 4096 frame is 64 MiB):
    // refused as the allocator would refuse it, before the heap is asked.
    constexpr size_t kMaxVideoBlock = size_t(1) << 30;
    if (size > kMaxVideoBlock)
        return false;
    // Without a current budget scope the size is not charged at all. With one, the whole new size
    // is charged, also when an existing block grows, and it is refunded if the vector throws.
    QVMemoryBudgetScope* budget = QVMemoryBudgetScope::Current();
    if (budget != nullptr && !budget->TryCharge(size))
        return false;
    try {
        if (keep) {
            // Reserving first means the resize below needs no reallocation of its own, and a
            // throwing reserve leaves the old contents untouched. The resize zero-fills the bytes
            // after the kept ones.
            block.reserve(size);
            block.resize(size);
        } else {
            // The block is built aside and swapped in only when complete, so an exception cannot
            // leave a half-made one behind. The previous storage is freed when fresh goes out of
            // scope.
            std::vector<uint8_t> fresh;
            fresh.reserve(size);
            fresh.resize(size);
            block.swap(fresh);
        }
    } catch (const std::bad_alloc&) {
        if (budget != nullptr)
            budget->Refund(size);
        return false;
    } catch (const std::length_error&) {
        if (budget != nullptr)
            budget->Refund(size);
        return false;
    }
    return true;
}
} // namespace

CVideoBuffer::~CVideoBuffer() = default;

// Must follow every resize or swap of m_storage, since either can move the bytes and leave m_data
// dangling. An empty vector may return a non-null data(), so null is set explicitly for the null
// checks elsewhere.
void CVideoBuffer::StorageChanged() {
    m_data = m_storage.empty() ? nullptr : m_storage.data();
    m_allocatedSize = m_storage.size();
}

// Drops the old block even if the new one is then refused. Size 0 succeeds and leaves the buffer
// empty.
bool CVideoBuffer::AllocBufferMem(size_t size) {
    FreeBufferMem();
    if (size == 0)
        return true;
    const bool ok = SizeVideoBlock(m_storage, size, false);
    StorageChanged();
    return ok;
}

// On failure the storage is unchanged, so the refresh sets the same pointer and size again and the
// old picture stays usable.
bool CVideoBuffer::ReallocBufferMem(size_t size) {
    const bool ok = SizeVideoBlock(m_storage, size, true);
    StorageChanged();
    return ok;
}

void CVideoBuffer::FreeBufferMem() {
    // Swapping with a temporary gives the memory back, whereas clear() would keep the capacity.
    // The used size is not touched here, so callers reset it or cut it to the new block.
    std::vector<uint8_t>().swap(m_storage);
    StorageChanged();
}

void CVideoBuffer::SetWrittenWhole(bool whole) {
    m_writtenWhole = whole;
    // A whole new picture ends the taken state. Passing false leaves that state alone, because the
    // buffer may still hold the bytes received in an exchange.
    if (whole)
        m_storageTaken = false;
}

bool CVideoBuffer::ExchangeStorage(std::vector<uint8_t>& spare) {
    // Equal sizes keep m_allocatedSize the same after the swap, and with it the used size stays
    // within the block. IsWrittenWhole is not tested here; that is up to the caller.
    if (spare.size() != m_storage.size()) {
        try {
            spare.resize(m_storage.size());
        } catch (const std::bad_alloc&) {
            return false;
        } catch (const std::length_error&) {
            return false;
        }
    }
    m_storage.swap(spare);
    StorageChanged();
    // The bytes now in the buffer came from spare, so they must not be offered as a picture again
    // until the producer calls SetWrittenWhole(true).
    m_writtenWhole = false;
    m_storageTaken = true;
    return true;
}

void CVideoBuffer::Destroy() {
    FreeBufferMem();
    m_dataSize = 0;
    m_writtenWhole = false;
    m_storageTaken = false;
}

bool CVideoBuffer::Create(const CDataBufferInfo* format, size_t size) {
    FreeBufferMem();
    m_writtenWhole = false;
    m_storageTaken = false;
    // The kind is tested before the cast below, which would be invalid for an audio record. On
    // refusal m_info keeps its earlier values.
    if (format == nullptr || format->GetInfoKind() != DATA_KIND_VIDEO) {
        m_dataSize = 0;
        return false;
    }
    m_info = *static_cast<const CVideoBufferInfo*>(format);

    // An explicit size bypasses the format switch, so the data format is not checked on this path.
    // The used size carries over from before: 100 used bytes with a new block of 64 become 64,
    // while a fresh buffer stays at 0.
    if (size != 0) {
        if (!AllocBufferMem(size)) {
            m_dataSize = 0;
            return false;
        }
        // The used size stays, but never beyond the new block.
        if (m_dataSize > m_allocatedSize)
            m_dataSize = m_allocatedSize;
        return true;
    }

    size_t used = 0;
    size_t allocate = 0;
    bool sized = true;
    switch (m_info.dataFormat) {
    case VIDEO_FORMAT_XRGB:
    case VIDEO_FORMAT_RGBA:
    case VIDEO_FORMAT_RGB16:
    case VIDEO_FORMAT_RGB15:
        sized = FrameBytes(m_info.fullWidth, m_info.fullHeight,
                           static_cast<size_t>(CVideoBufferInfo::GetPixelSize(m_info.dataFormat)), &used);
        allocate = used;
        break;
    case VIDEO_FORMAT_RGB:
        sized = FrameBytes(m_info.fullWidth, m_info.fullHeight, 3, &used);
        // The spare bytes are allocated but not counted as used: a 2 x 2 frame uses 12 bytes and
        // allocates 16. An empty frame gets no spare bytes.
        allocate = used == 0 ? 0 : used + 4;
        break;
    case VIDEO_FORMAT_CODED:
        // Only a small starting block, since the length of coded data is not known from the
        // format; CheckAlloc enlarges it as data arrives.
        allocate = 16;
        used = 0;
        break;
    default: sized = false; break;
    }
    if (!sized || !AllocBufferMem(allocate)) {
        m_dataSize = 0;
        return false;
    }
    m_dataSize = used;
    return true;
}

// Never shrinks the block. Growth is to exactly the requested size, with no headroom, and may move
// the data, so pointers from an earlier GetData must be fetched again.
bool CVideoBuffer::CheckAlloc(size_t size) {
    if (m_allocatedSize >= size)
        return true;
    return ReallocBufferMem(size);
}

void CVideoBuffer::SetDataSize(size_t size) { m_dataSize = size <= m_allocatedSize ? size : m_allocatedSize; }

bool CVideoBuffer::Copy(CDataBuffer* source) {
    if (source == nullptr || source->GetBufferKind() != DATA_KIND_VIDEO)
        return false;
    if (source == this)
        return true;
    // The cast relies on the kind test above. Only these three fields must agree; the rest of the
    // record, frame number included, is not taken over.
    const CVideoBufferInfo& other = static_cast<CVideoBuffer*>(source)->m_info;
    if (other.dataFormat != m_info.dataFormat || other.fullWidth != m_info.fullWidth ||
        other.fullHeight != m_info.fullHeight)
        return false;
    size_t size = source->GetDataSize();
    if (!CheckAlloc(size))
        return false;
    if (size != 0)
        memcpy(m_data, source->GetData(), size);
    m_dataSize = size;
    return true;
}

bool CVideoBuffer::CopyDataOnly(CDataBuffer* source) {
    // An audio source has no frame number, so then just its bytes are copied.
    if (source != nullptr && source->GetBufferKind() == DATA_KIND_VIDEO)
        m_info.frameNumber = static_cast<CVideoBuffer*>(source)->m_info.frameNumber;
    return CDataBuffer::CopyDataOnly(source);
}

void CVideoBuffer::Flush() {
    if (m_info.dataFormat == VIDEO_FORMAT_CODED)
        m_dataSize = 0;
}

CVideoBuffer* CVideoBuffer::CreateCopy() const {
    CVideoBuffer* copy = new CVideoBuffer();
    // With no used bytes this passes size 0, so a fixed-size format gets a full zero-filled frame,
    // and the used size is put back to 0 at the end. Create also leaves the copy's written-whole
    // and storage-taken flags cleared.
    if (!copy->Create(&m_info, m_dataSize)) {
        delete copy;
        return nullptr;
    }
    if (m_dataSize != 0 && (copy->m_allocatedSize < m_dataSize || m_data == nullptr)) {
        delete copy;
        return nullptr;
    }
    if (m_dataSize != 0)
        memcpy(copy->m_data, m_data, m_dataSize);
    copy->m_dataSize = m_dataSize;
    return copy;
}

bool CVideoBuffer::CreateFromRawData(int format, int height, int width, const uint8_t* pixels) {
    CVideoBufferInfo info;
    info.decodedFormat = format;
    info.dataFormat = format;
    info.width = width;
    info.fullWidth = width;
    info.height = height;
    info.fullHeight = height;
    // A zero used size refuses coded formats and empty frames, which have no raw picture to copy.
    // The caller must supply the full frame, such as 12 bytes for 2 x 2 RGB. The previous contents
    // are already gone when this returns false.
    if (!Create(&info, 0) || m_dataSize == 0 || pixels == nullptr)
        return false;
    memcpy(m_data, pixels, m_dataSize);
    return true;
}

bool CVideoBuffer::CreateFromRawDataEx(int format, int /*ignored*/, int stride, const uint8_t* source, int x, int y,
                                       int width, int height, int pixelSkip, int rowSkip) {
    CVideoBufferInfo info;
    info.decodedFormat = format;
    info.dataFormat = format;
    info.width = width;
    info.fullWidth = width;
    info.height = height;
    info.fullHeight = height;
    if (!Create(&info, 0))
        return false;
    // An empty sub-picture is a success and needs no source, hence this test comes before the null
    // checks.
    if (height <= 0 || width <= 0)
        return true;
    const size_t elem = static_cast<size_t>(CVideoBufferInfo::GetPixelSize(format));
    // Pixel skipping is refused for 3-byte pixels; without it they go through the whole-row copy.
    if (pixelSkip > 0 && elem != 4 && elem != 2)
        return false;
    if (source == nullptr || m_data == nullptr)
        return false;

    // stride, x and y count pixels, so they are scaled by elem. With stride 100, rowSkip 1 and
    // 4-byte pixels a step is 100 * 2 * 4 = 800 bytes, and x = 10, y = 2 starts at (200 + 10) * 4
    // = 840. The signed type lets a negative stride walk upwards. Nothing here knows the source's
    // length, so the caller must ensure that the rows read exist.
    const ptrdiff_t rowStep = static_cast<ptrdiff_t>(stride) * (rowSkip + 1) * static_cast<ptrdiff_t>(elem);
    const uint8_t* src = source + (static_cast<ptrdiff_t>(y) * stride + x) * static_cast<ptrdiff_t>(elem);
    uint8_t* dst = m_data;
    const size_t rowBytes = static_cast<size_t>(width) * elem;
    for (int row = 0; row < height; ++row) {
        if (pixelSkip <= 0) {
            memcpy(dst, src, rowBytes);
        } else {
            // width counts pixels written, not read: with pixelSkip 1 and 4-byte pixels the source
            // advances 8 bytes per pixel and the target 4, so a row spans nearly twice the width
            // in the source.
            const size_t srcStep = elem * static_cast<size_t>(pixelSkip + 1);
            for (int i = 0; i < width; ++i)
                memcpy(dst + static_cast<size_t>(i) * elem, src + static_cast<size_t>(i) * srcStep, elem);
        }
        dst += rowBytes;
        src += rowStep;
    }
    return true;
}

bool CVideoBuffer::CreateFromPackedData(int format, int height, int width, const uint8_t* packed, size_t packedLength) {
    CVideoBufferInfo info;
    info.decodedFormat = format;
    info.dataFormat = format;
    info.width = width;
    info.fullWidth = width;
    info.height = height;
    info.fullHeight = height;
    if (!Create(&info, 0) || m_dataSize == 0)
        return false;
    // UnpackMemory takes both lengths as long, which is 32 bits on some platforms, so larger
    // values are refused before the casts can change them.
    if (packedLength > static_cast<size_t>(LONG_MAX) || m_dataSize > static_cast<uint64_t>(LONG_MAX))
        return false;
    return UnpackMemory(packed, static_cast<long>(packedLength), m_data, static_cast<long>(m_dataSize));
}

bool CVideoBuffer::OverwriteFromData(const uint8_t* data, size_t length, bool frameType) {
    // data must not point into this buffer: growing can free the block it points to, and memcpy
    // does not allow overlap. Null data is accepted only with length 0.
    if (!CheckAlloc(length) || (length != 0 && data == nullptr)) {
        QVLogLine(ERROR, "Could not overwrite video buffer with new data");
        return false;
    }
    if (length != 0)
        memcpy(m_data, data, length);
    m_dataSize = length;
    m_info.frameType = frameType ? 1 : 0;
    return true;
}

bool CVideoBuffer::UpdateSingleColourCheck() {
    bool single = IsSingleColour();
    // Shares the frameType field with OverwriteFromData and SetFrameType, so whichever runs last
    // decides its value.
    m_info.frameType = single ? 1 : 0;
    return single;
}

bool CVideoBuffer::IsSingleColour() const {
    const int format = m_info.dataFormat;
    // Formats without a pixel size cannot be compared, and returning here also prevents the
    // division by elem further down from dividing by zero.
    if (format == VIDEO_FORMAT_CODED || CVideoBufferInfo::GetPixelSize(format) == 0)
        return false;
    const size_t elem = static_cast<size_t>(CVideoBufferInfo::GetPixelSize(format));
    size_t frameBytes = 0;
    if (!FrameBytes(m_info.fullWidth, m_info.fullHeight, elem, &frameBytes))
        return false;
    // Only pixels that lie inside the allocation are looked at.
    size_t pixels = (frameBytes < m_allocatedSize ? frameBytes : m_allocatedSize) / elem;
    // With no pixel to contradict it, an empty picture counts as a single colour.
    if (m_data == nullptr || pixels == 0)
        return true;

    const uint8_t* p = m_data;
    switch (format) {
    case VIDEO_FORMAT_XRGB:
    case VIDEO_FORMAT_RGBA: {
        // Only the low 24 bits of each pixel count, so 0xFF102030 and 0x00102030 are the same
        // colour here.
        const uint32_t first = osa_read_le32(p) & 0xFFFFFFu;
        for (size_t i = 1; i < pixels; ++i)
            if ((osa_read_le32(p + i * 4) & 0xFFFFFFu) != first)
                return false;
        return true;
    }
    case VIDEO_FORMAT_RGB:
        // Compares exactly 3 bytes, so the check never reads past the last pixel.
        for (size_t i = 1; i < pixels; ++i)
            if (memcmp(p, p + i * 3, 3) != 0)
                return false;
        return true;
    case VIDEO_FORMAT_RGB16:
    case VIDEO_FORMAT_RGB15: {
        // The 15-bit format leaves the top bit out: 0x8001 equals 0x0001 there, but differs in the
        // 16-bit format.
        const uint32_t mask = format == VIDEO_FORMAT_RGB15 ? 0x7FFFu : 0xFFFFu;
        const uint32_t first = osa_read_le16(p) & mask;
        for (size_t i = 1; i < pixels; ++i)
            if ((osa_read_le16(p + i * 2) & mask) != first)
                return false;
        return true;
    }
    default: return false;
    }
}

// ---- CAudioBuffer

CAudioBuffer::~CAudioBuffer() { FreeBufferMem(); }

bool CAudioBuffer::AllocBufferMem(size_t size) { return AllocBlock(m_data, m_allocatedSize, size); }

bool CAudioBuffer::ReallocBufferMem(size_t size) {
    return ReallocBlock(m_data, m_allocatedSize, size);
}

void CAudioBuffer::FreeBufferMem() { FreeBlock(m_data, m_allocatedSize); }

void CAudioBuffer::Destroy() {
    FreeBufferMem();
    m_dataSize = 0;
}

bool CAudioBuffer::Create(const CDataBufferInfo* format, size_t size) {
    FreeBufferMem();
    if (format == nullptr || format->GetInfoKind() != DATA_KIND_AUDIO) {
        m_dataSize = 0;
        return false;
    }
    m_info = *static_cast<const CAudioBufferInfo*>(format);
    if (size == 0) {
        // The encoding is checked only when the format has to choose the size; an explicit size
        // accepts other encodings too. The 16 bytes are a starting block that CheckAlloc enlarges.
        if (m_info.dataEncoding != AUDIO_ENCODING_PCM && m_info.dataEncoding != AUDIO_ENCODING_CODED) {
            m_dataSize = 0;
            return false;
        }
        size = 16;
        m_dataSize = 0;
    }
    if (!AllocBufferMem(size)) {
        m_dataSize = 0;
        return false;
    }
    // As for video, an explicit size keeps the earlier used size, cut to the new block.
    if (m_dataSize > m_allocatedSize)
        m_dataSize = m_allocatedSize;
    return true;
}

bool CAudioBuffer::CheckAlloc(size_t size) {
    if (m_allocatedSize >= size)
        return true;
    return ReallocBufferMem(size);
}

void CAudioBuffer::SetDataSize(size_t size) { m_dataSize = size <= m_allocatedSize ? size : m_allocatedSize; }

bool CAudioBuffer::Copy(CDataBuffer* source) {
    if (source == nullptr || source->GetBufferKind() != DATA_KIND_AUDIO)
        return false;
    if (source == this)
        return true;
    const CAudioBufferInfo& other = static_cast<CAudioBuffer*>(source)->m_info;
    // Samples are copied without conversion, so a difference in any of these fields would make the
    // bytes mean something else under this buffer's record.
    if (other.channels != m_info.channels || other.bitsPerSample != m_info.bitsPerSample ||
        other.samplesPerSecond != m_info.samplesPerSecond || other.decodedEncoding != m_info.decodedEncoding ||
        other.dataEncoding != m_info.dataEncoding)
        return false;
    size_t size = source->GetDataSize();
    if (!CheckAlloc(size))
        return false;
    if (size != 0)
        memcpy(m_data, source->GetData(), size);
    m_dataSize = size;
    return true;
}

CAudioBuffer* CAudioBuffer::CreateCopy() const {
    CAudioBuffer* copy = new CAudioBuffer();
    // When no bytes are in use this passes size 0, so an empty buffer whose encoding is neither
    // PCM nor coded yields null.
    if (!copy->Create(&m_info, m_dataSize)) {
        delete copy;
        return nullptr;
    }
    if (m_dataSize != 0 && (copy->m_allocatedSize < m_dataSize || m_data == nullptr)) {
        delete copy;
        return nullptr;
    }
    if (m_dataSize != 0)
        memcpy(copy->m_data, m_data, m_dataSize);
    copy->m_dataSize = m_dataSize;
    return copy;
}

bool CAudioBuffer::CreateFromRawData(int encoding, int channels, int bitsPerSample, unsigned samplesPerSecond,
                                     int samples, const uint8_t* data) {
    // Negative values must be stopped before the unsigned casts, which would turn them into huge
    // counts.
    if (channels < 0 || bitsPerSample < 0 || samples < 0)
        return false;
    CAudioBufferInfo info;
    info.channels = static_cast<uint32_t>(channels);
    info.bitsPerSample = static_cast<uint32_t>(bitsPerSample);
    info.samplesPerSecond = samplesPerSecond;
    info.decodedEncoding = static_cast<uint32_t>(encoding);
    info.dataEncoding = static_cast<uint32_t>(encoding);
    if (encoding < 0 || !Create(&info, 0))
        return false;
    // samples counts per channel: 2 channels of 16 bits and 480 samples make 2 * 2 * 480 = 1920
    // bytes. The division drops partial bytes, so 12 bits count as one byte.
    size_t bytes =
        static_cast<size_t>(channels) * static_cast<size_t>(bitsPerSample / 8) * static_cast<size_t>(samples);
    // Create left a 16-byte block, which grows here when needed. Zero bytes succeed even with null
    // data.
    if (!CheckAlloc(bytes) || (bytes != 0 && data == nullptr))
        return false;
    if (bytes != 0)
        memcpy(m_data, data, bytes);
    m_dataSize = bytes;
    return true;
}
