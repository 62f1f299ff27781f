// Data buffers: an owned block of bytes plus the format record that says
// what the bytes are. Used on the engine thread; no locking of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "coder/DataBufferInfo.h"

class CDataBuffer {
public:
    virtual ~CDataBuffer() = default;

    // DATA_KIND_VIDEO or DATA_KIND_AUDIO.
    virtual int GetBufferKind() const = 0;
    // Frees any memory held, copies the format fields (the record stays the
    // caller's) and allocates zero-filled memory; size 0 sizes by format.
    virtual bool Create(const CDataBufferInfo* format, size_t size) = 0;
    virtual uint8_t* GetData() const = 0;
    virtual size_t GetAllocatedSize() const = 0;
    // Grows the allocation to at least size bytes, keeping the contents and
    // the used size. False (old block kept) when allocation fails.
    virtual bool CheckAlloc(size_t size) = 0;
    virtual size_t GetDataSize() const = 0;
    // Never beyond the allocation: a larger size is cut to it.
    virtual void SetDataSize(size_t size) = 0;
    virtual bool Copy(CDataBuffer* source) = 0;
    // Makes room for the source's used bytes, copies them and takes over
    // the used size; the format stays.
    virtual bool CopyDataOnly(CDataBuffer* source);
    virtual bool IsFixedSize() const = 0;
    virtual void Flush() {}

    // p in [data, data + n), n the used size or the allocation.
    bool ContainsPointer(const void* p, bool useDataSize) const;
    // p >= data and p + length <= data + n.
    bool ContainsRange(const void* p, size_t length, bool useDataSize) const;
};

class CVideoBuffer : public CDataBuffer {
public:
    CVideoBuffer() = default;
    ~CVideoBuffer() override;
    CVideoBuffer(const CVideoBuffer&) = delete;
    CVideoBuffer& operator=(const CVideoBuffer&) = delete;

    int GetBufferKind() const override { return DATA_KIND_VIDEO; }
    // Size 0: codes 1 and 6 allocate W*H*4 all in use; code 2 uses W*H*3
    // and allocates 4 bytes more (a 32-bit read at the last pixel stays
    // inside); codes 4 and 5 W*H*2; code 3 16 bytes with none in use.
    bool Create(const CDataBufferInfo* format, size_t size) override;
    uint8_t* GetData() const override { return m_data; }
    size_t GetAllocatedSize() const override { return m_allocatedSize; }
    bool CheckAlloc(size_t size) override;
    size_t GetDataSize() const override { return m_dataSize; }
    void SetDataSize(size_t size) override;
    // Same kind, data format, full width and full height only.
    bool Copy(CDataBuffer* source) override;
    // Also takes over the source's frame number.
    bool CopyDataOnly(CDataBuffer* source) override;
    bool IsFixedSize() const override { return m_info.dataFormat != VIDEO_FORMAT_CODED; }
    // Empties coded buffers only: fixed-size frames keep their contents.
    void Flush() override;

    // A copy of the used bytes, owned by the caller; null on failure.
    virtual CVideoBuffer* CreateCopy() const;
    // Note the order: height before width.
    virtual bool CreateFromRawData(int format, int height, int width, const uint8_t* pixels);
    // Copies a width x height sub-picture at (x, y) out of a source whose
    // rows are stride pixels long; pixelSkip > 0 takes every
    // (pixelSkip + 1)-th pixel (element sizes 4 and 2 only), rowSkip skips
    // rows. The second argument is not used.
    virtual bool CreateFromRawDataEx(int format, int ignored, int stride, const uint8_t* source, int x, int y,
                                     int width, int height, int pixelSkip, int rowSkip);
    // Creates as CreateFromRawData and inflates packed into the frame.
    virtual bool CreateFromPackedData(int format, int height, int width, const uint8_t* packed, size_t packedLength);
    // Stores IsSingleColour in the frame-type flag and returns it.
    virtual bool UpdateSingleColourCheck();

    void Destroy();
    // Logs at ERROR and returns false when room cannot be made.
    bool OverwriteFromData(const uint8_t* data, size_t length, bool frameType);
    bool IsSingleColour() const;

    // A picture whose bytes may change hands. The producer sets it when it
    // has just written every byte of the picture and never reads them back
    // (its next picture is written whole as well): a display target may
    // then take the bytes with ExchangeStorage instead of copying them.
    // Producers that decode against their last output never set it.
    // Create, Destroy and ExchangeStorage clear it.
    void SetWrittenWhole(bool whole);
    bool IsWrittenWhole() const { return m_writtenWhole; }
    // Trades the storage for `spare`, which is first sized to this
    // buffer's allocation (allocating only when it is smaller): the picture's
    // bytes leave in spare, and the buffer keeps spare's old bytes, which
    // are no picture (IsStorageTaken) until the producer writes one whole
    // again. Used size, format and frame number stay. False, nothing
    // changed, when spare cannot be sized.
    bool ExchangeStorage(std::vector<uint8_t>& spare);
    bool IsStorageTaken() const { return m_storageTaken; }

    CVideoBufferInfo& GetInfo() { return m_info; }
    const CVideoBufferInfo& GetInfo() const { return m_info; }
    bool GetFrameType() const { return m_info.frameType != 0; }
    void SetFrameType(bool frameType) { m_info.frameType = frameType ? 1 : 0; }
    int GetFrameNumber() const { return m_info.frameNumber; }
    void SetFrameNumber(int frameNumber) { m_info.frameNumber = frameNumber; }

private:
    bool AllocBufferMem(size_t size);
    bool ReallocBufferMem(size_t size);
    void FreeBufferMem();
    void StorageChanged();

    CVideoBufferInfo m_info;
    // A vector, so that a finished picture can change hands with a
    // display's vector without a copy; m_data and m_allocatedSize follow it.
    std::vector<uint8_t> m_storage;
    uint8_t* m_data = nullptr;
    uint64_t m_allocatedSize = 0;
    uint64_t m_dataSize = 0;
    bool m_writtenWhole = false;
    bool m_storageTaken = false;
};

class CAudioBuffer : public CDataBuffer {
public:
    CAudioBuffer() = default;
    ~CAudioBuffer() override;
    CAudioBuffer(const CAudioBuffer&) = delete;
    CAudioBuffer& operator=(const CAudioBuffer&) = delete;

    int GetBufferKind() const override { return DATA_KIND_AUDIO; }
    // Size 0: data encodings 1 and 3 get 16 bytes with none in use.
    bool Create(const CDataBufferInfo* format, size_t size) override;
    uint8_t* GetData() const override { return m_data; }
    size_t GetAllocatedSize() const override { return m_allocatedSize; }
    bool CheckAlloc(size_t size) override;
    size_t GetDataSize() const override { return m_dataSize; }
    void SetDataSize(size_t size) override;
    // Same kind and all five format fields equal only.
    bool Copy(CDataBuffer* source) override;
    bool IsFixedSize() const override { return false; }
    void Flush() override { m_dataSize = 0; }

    virtual CAudioBuffer* CreateCopy() const;
    // Copies channels * (bits / 8) * samples bytes.
    virtual bool CreateFromRawData(int encoding, int channels, int bitsPerSample, unsigned samplesPerSecond,
                                   int samples, const uint8_t* data);

    void Destroy();

    CAudioBufferInfo& GetInfo() { return m_info; }
    const CAudioBufferInfo& GetInfo() const { return m_info; }

private:
    bool AllocBufferMem(size_t size);
    bool ReallocBufferMem(size_t size);
    void FreeBufferMem();

    CAudioBufferInfo m_info;
    uint8_t* m_data = nullptr;
    uint64_t m_allocatedSize = 0;
    uint64_t m_dataSize = 0;
};
