/*
 * Inflates packets straight into the output buffer, one zlib stream serving all calls. A
 * fixed-size output is filled from m_outputPosition, which runs on from packet to packet until
 * OnEndFrame rewinds it; a variable one grows and is appended to at its data size. ParseParameters
 * has to open the stream first, or Code answers SR_ERROR. Between calls the stream keeps its
 * history but no input pointer, because that points into the packet's own buffer.
 */
#include "coder/CoderStageDecZlib.h"

#include <climits>
#include <cstring>

#include "coder/StageFactory.h"
#include "log/QVLog.h"

// Free space kept after the used data of a variable-size output.
static const size_t kZlibMinFree = 4096;

// Zeroing leaves zalloc, zfree and opaque null, which tells zlib to use its default allocator.
CCoderStageDecZlib::CCoderStageDecZlib(eCoderClasses cls) : CCoderStageLossless(cls) {
    std::memset(&m_stream, 0, sizeof(m_stream));
}

CCoderStageDecZlib::~CCoderStageDecZlib() {
    if (m_streamReady)
        inflateEnd(&m_stream);
}

CCoderStage* CCoderStageDecZlib::CreateStage(eCoderClasses cls, const char* params) {
    if (!ServesClass(cls))
        return nullptr;
    CCoderStageDecZlib* stage = new CCoderStageDecZlib(cls);
    if (!stage->ParseParameters(params)) {
        delete stage;
        return nullptr;
    }
    return stage;
}

CCoderStage* CreateStageDecZlib(eCoderClasses cls, const char* params) {
    return CCoderStageDecZlib::CreateStage(cls, params);
}

// A repeated call rereads the format but keeps an open stream, since a new one would lose the
// history that later packets refer back to.
bool CCoderStageDecZlib::ParseParameters(const char* params) {
    if (!CCoderStageLossless::ParseParameters(params))
        return false;
    if (m_streamReady)
        return true;
    std::memset(&m_stream, 0, sizeof(m_stream));
    // The negative window bits select raw deflate with a 32 KB window: no header and no checksum,
    // so damage shows only where the data breaks the deflate format or the frame size.
    m_streamReady = inflateInit2(&m_stream, -15) == Z_OK;
    return m_streamReady;
}

// Inflates into a throwaway buffer: a single byte written there makes avail_out differ from 64 and
// fails the frame. Success needs the input used up, within 64 rounds at most.
bool CCoderStageDecZlib::DrainAfterFull() {
    // The server's sync flush leaves an empty stored block after the last
    // pixel; anything that inflates to bytes does not fit the frame.
    uint8_t scratch[64];
    for (int i = 0; i < 64 && m_stream.avail_in > 0; ++i) {
        uInt inBefore = m_stream.avail_in;
        m_stream.next_out = scratch;
        m_stream.avail_out = sizeof(scratch);
        int ret = inflate(&m_stream, Z_SYNC_FLUSH);
        m_bytesIn += inBefore - m_stream.avail_in;
        if (m_stream.avail_out != sizeof(scratch))
            return false;
        if (ret == Z_STREAM_END)
            return m_stream.avail_in == 0;
        if (ret != Z_OK && ret != Z_BUF_ERROR)
            return false;
        // A round that took no input would repeat itself unchanged.
        if (inBefore == m_stream.avail_in)
            return false;
    }
    return m_stream.avail_in == 0;
}

// Each round hands zlib the next input chunk if the last is used up, picks the output window,
// inflates and books what moved. Leaving the loop falls through to the shared cleanup; only a
// failed allocation returns from inside, so it does the same cleanup itself.
int CCoderStageDecZlib::Code(int, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs) {
    if (!HasBuffers(inputCount, inputs, outputs) || !m_streamReady)
        return SR_ERROR;
    CDataBuffer* in = inputs[0];
    CDataBuffer* out = outputs[0];
    const bool fixed = out->IsFixedSize();
    if (fixed && !m_frameOpen) {
        m_outputPosition = 0;
        m_frameOpen = true;
    }

    const uint8_t* src = in->GetData();
    size_t srcLeft = src ? in->GetDataSize() : 0;
    bool corrupt = false;
    const char* why = "";

    while (srcLeft > 0 || m_stream.avail_in > 0) {
        // zlib reads the packet in place, so next_in is valid only until the flush.
        if (m_stream.avail_in == 0) {
            // zlib counts input in 32 bits.
            size_t chunk = srcLeft > UINT_MAX ? UINT_MAX : srcLeft;
            m_stream.next_in = const_cast<Bytef*>(src);
            m_stream.avail_in = static_cast<uInt>(chunk);
            src += chunk;
            srcLeft -= chunk;
        }

        size_t used = 0;
        if (fixed) {
            size_t frame = out->GetDataSize();
            // zlib needs output room to make progress, so a full frame takes the remaining input
            // down a separate path.
            if (m_outputPosition >= frame) {
                if (!DrainAfterFull()) {
                    corrupt = true;
                    why = "data beyond the end of the frame";
                }
                break;
            }
            m_stream.next_out = out->GetData() + m_outputPosition;
            size_t room = frame - m_outputPosition;
            m_stream.avail_out = static_cast<uInt>(room > UINT_MAX ? UINT_MAX : room);
        } else {
            used = out->GetDataSize();
            // Capped: a few bytes of deflate can claim gigabytes.
            if (used >= kLosslessMaxOutputBytes) {
                corrupt = true;
                why = "output larger than the limit";
                break;
            }
            size_t allocated = out->GetAllocatedSize();
            // With 10000 bytes allocated and 9000 used, the 1000 free are below 4096 and the
            // target becomes 20000. An empty buffer starts at 4096.
            if (allocated - used < kZlibMinFree) {
                // Grow geometrically: each growth copies the whole block.
                size_t target = allocated + (allocated > kZlibMinFree ? allocated : kZlibMinFree);
                if (target > kLosslessMaxOutputBytes)
                    target = kLosslessMaxOutputBytes;
                if (!out->CheckAlloc(target)) {
                    in->Flush();
                    m_stream.next_in = nullptr;
                    m_stream.avail_in = 0;
                    return SR_ERROR;
                }
                allocated = out->GetAllocatedSize();
            }
            // The block may be larger than the limit; clamping here keeps the output from passing
            // it. Since used is below the limit, room stays above zero.
            if (allocated > kLosslessMaxOutputBytes)
                allocated = kLosslessMaxOutputBytes;
            m_stream.next_out = out->GetData() + used;
            size_t room = allocated - used;
            m_stream.avail_out = static_cast<uInt>(room > UINT_MAX ? UINT_MAX : room);
        }

        const uInt inBefore = m_stream.avail_in;
        const uInt outBefore = m_stream.avail_out;
        int ret = inflate(&m_stream, Z_SYNC_FLUSH);
        const size_t consumed = inBefore - m_stream.avail_in;
        const size_t produced = outBefore - m_stream.avail_out;
        // Z_BUF_ERROR only says that no progress was possible, so it is not treated as damage.
        if (ret != Z_OK && ret != Z_STREAM_END && ret != Z_BUF_ERROR) {
            corrupt = true;
            why = m_stream.msg ? m_stream.msg : "inflate error";
            break;
        }
        m_bytesIn += consumed;
        m_bytesOut += produced;
        // Recorded every round, because the next round takes its write position from here.
        if (fixed)
            m_outputPosition += produced;
        else
            out->SetDataSize(used + produced);

        if (ret == Z_STREAM_END) {
            // A finished stream would answer "end" for ever: start a new one
            // for later packets, and refuse what followed the end here.
            inflateReset(&m_stream);
            if (m_stream.avail_in > 0 || srcLeft > 0) {
                corrupt = true;
                why = "data after the end of the stream";
            }
            break;
        }
        // Without progress the same call would repeat for ever.
        if (consumed == 0 && produced == 0)
            break;
    }

    in->Flush();
    m_stream.next_in = nullptr;
    m_stream.avail_in = 0;
    if (corrupt) {
        QVLogLine(ERROR, "CCoderStageDecZlib : corrupt deflate data (%s)", why);
        return SR_CORRUPTION;
    }

    // A frame is ready when the flag says so or a fixed output is full. For a fixed frame of 12
    // bytes, a packet giving 8 without the flag answers SR_MOREDATA, and the next one giving 4
    // answers SR_READY; both add SR_FORWARD, as the data size is that of the whole frame.
    int result = SR_MOREDATA;
    if ((flags & CODE_FLAG_END_FRAME) || (fixed && m_outputPosition >= out->GetDataSize()))
        result = SR_READY;
    if (out->GetDataSize() > 0)
        result |= SR_FORWARD;
    return result;
}

// Closes the frame so that the next Code call writes a fixed output from its start. The inflate
// state is left alone, as the next frame continues the same stream.
int CCoderStageDecZlib::OnEndFrame(int, int, eCodeFlags, CDataBuffer**, CDataBuffer**) {
    m_frameOpen = false;
    m_outputPosition = 0;
    m_stream.next_in = nullptr;
    m_stream.avail_in = 0;
    return SR_READY;
}

bool CCoderStageDecZlib::GetStageStatistics(std::list<std::string>* lines) {
    return AppendStatistics(lines, "Zlib dec");
}
