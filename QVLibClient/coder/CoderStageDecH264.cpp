#include "coder/CoderStageDecH264.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "coder/StageFactory.h"
#include "coder/YUVToRGBA.h"
#include "log/QVLog.h"
#include "log/QVLogTopics.h"
#include "osa/OSAClock.h"

namespace {
// Shared by every H.264 stage: the log hook is process-wide.
std::atomic<bool> g_corruptFrame{false};
std::atomic<bool> g_frameProduced{false};
std::atomic<bool> g_busy{false};

const char kThreadEmulationWarning[] = "Warning: not compiled with thread support, using thread emulation\n";
// Units without a picture that wait for one: a few sets of parameter sets
// and SEI, far more than a server sends between two pictures.
constexpr size_t kMaxHeldBytes = 64 * 1024;

// True when the Annex B unit holds a coded slice (NAL types 1 to 5). Each
// packet the decoder is given without the chunks flag must hold a picture,
// or it answers "no frame!" and refuses the packet.
bool HasPictureSlice(const uint8_t* data, size_t size) {
    if (data == nullptr)
        return false;
    for (size_t i = 0; i + 3 < size;) {
        const void* hit = std::memchr(data + i + 2, 1, size - i - 3);
        if (hit == nullptr)
            return false;
        const size_t one = static_cast<size_t>(static_cast<const uint8_t*>(hit) - data);
        if (data[one - 1] == 0 && data[one - 2] == 0) {
            const int type = data[one + 1] & 0x1F;
            if (type >= 1 && type <= 5)
                return true;
        }
        i = one - 1;
    }
    return false;
}
// Capability and flag bits of the truncated-bitstream mode (deprecated names).
const int kCapTruncated = 1 << 3;
const int kFlagTruncated = 1 << 16;
} // namespace

CCoderStageDecH264::~CCoderStageDecH264() {
    avcodec_free_context(&m_context);
    av_frame_free(&m_picture);
    av_frame_free(&m_received);
    av_packet_free(&m_packet);
    sws_freeContext(m_scaler);
}

CCoderStage* CCoderStageDecH264::CreateStage(eCoderClasses cls, const char*) {
    if (cls != CODER_CLASS_VIDEO)
        return nullptr;
    return new CCoderStageDecH264();
}

CCoderStage* CreateStageDecH264(eCoderClasses cls, const char* params) {
    return CCoderStageDecH264::CreateStage(cls, params);
}

bool CCoderStageDecH264::CorruptFrameFlag() { return g_corruptFrame.load(); }

void CCoderStageDecH264::LogHook(void*, int level, const char* format, va_list args) {
    if (level > AV_LOG_WARNING)
        return;
    if (format == nullptr || std::strcmp(format, kThreadEmulationWarning) != 0)
        g_corruptFrame = true;
    char text[1024];
    int n = format ? std::vsnprintf(text, sizeof(text), format, args) : 0;
    if (n < 0)
        n = 0;
    if (n >= static_cast<int>(sizeof(text)))
        n = sizeof(text) - 1;
    QVLogLineAvLog(text, n);
}

bool CCoderStageDecH264::SetInputFormat(int count, const CDataBufferInfo** formats) {
    if (count != 1 || formats == nullptr || formats[0] == nullptr || formats[0]->GetInfoKind() != DATA_KIND_VIDEO)
        return false;
    if (!CCoderStage::SetInputFormat(count, formats))
        return false;
    const CVideoBufferInfo* in = static_cast<const CVideoBufferInfo*>(formats[0]);
    if (in->dataFormat != VIDEO_FORMAT_CODED || in->decodedFormat != VIDEO_FORMAT_XRGB)
        return false;
    static_cast<CVideoBufferInfo*>(m_outputFormats[0])->dataFormat = VIDEO_FORMAT_RGBA;
    m_width = in->fullWidth;
    m_height = in->fullHeight;

    av_log_set_callback(LogHook);
    // Codecs register themselves in this library version.
    m_codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (m_codec == nullptr)
        return false;
    avcodec_free_context(&m_context);
    m_context = avcodec_alloc_context3(m_codec);
    if (m_context == nullptr)
        return false;
    if (m_codec->capabilities & kCapTruncated) {
        m_truncatedFrames = true;
        m_context->flags |= kFlagTruncated;
    }
    // No chunks flag: the frame assembly hands over whole access units. With
    // it the decoder keeps a picture that lost its last slices open and then
    // refuses every later slice ("Frame num change"), key frames included, so
    // one damaged frame would mark the rest of the stream corrupt.
    if (avcodec_open2(m_context, m_codec, nullptr) < 0)
        return false;
    av_frame_free(&m_picture);
    m_picture = av_frame_alloc();
    av_frame_free(&m_received);
    m_received = av_frame_alloc();
    av_packet_free(&m_packet);
    m_packet = av_packet_alloc();
    return m_picture != nullptr && m_received != nullptr && m_packet != nullptr;
}

bool CCoderStageDecH264::ConvertPicture(CDataBuffer* output) {
    const AVFrame* p = m_picture;
    if (p->data[0] == nullptr || output->GetData() == nullptr)
        return false;
    // The picture's own size and the frame's bound every loop.
    const int width = p->width < m_width ? p->width : m_width;
    const int height = p->height < m_height ? p->height : m_height;
    if (width <= 0 || height <= 0 || output->GetDataSize() < static_cast<size_t>(m_width) * m_height * 4)
        return false;
    uint8_t* out = output->GetData();
    const int outStride = m_width * 4;
    const AVPixelFormat format = static_cast<AVPixelFormat>(p->format);
    if (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P) {
        ConvertYUVToRGBA(p->data[0], p->linesize[0], p->data[1], p->linesize[1], p->data[2], p->linesize[2], width,
                         height, 1, format == AV_PIX_FMT_YUVJ420P, out, outStride);
    } else {
        // Other layouts (4:2:2, 4:4:4, high bit depth) go through libswscale,
        // cropped to the frame by giving it only the rows and columns that fit.
        m_scaler = sws_getCachedContext(m_scaler, width, height, format, width, height, AV_PIX_FMT_RGBA, SWS_POINT,
                                        nullptr, nullptr, nullptr);
        if (m_scaler == nullptr) {
            QVLogLine(ERROR, "CCoderStageDecH264 : cannot convert pixel format %s",
                      av_get_pix_fmt_name(format) ? av_get_pix_fmt_name(format) : "unknown");
            return false;
        }
        uint8_t* planes[4] = {out, nullptr, nullptr, nullptr};
        int strides[4] = {outStride, 0, 0, 0};
        sws_scale(m_scaler, p->data, p->linesize, 0, height, planes, strides);
    }
    // The frame's bytes beyond a smaller picture: after a hand-over they
    // hold no earlier picture, so they are cleared rather than kept.
    if (width < m_width)
        for (int y = 0; y < height; ++y)
            std::memset(out + static_cast<size_t>(y) * outStride + static_cast<size_t>(width) * 4, 0,
                        static_cast<size_t>(m_width - width) * 4);
    if (height < m_height)
        std::memset(out + static_cast<size_t>(height) * outStride, 0,
                    static_cast<size_t>(m_height - height) * static_cast<size_t>(outStride));
    if (output->GetBufferKind() == DATA_KIND_VIDEO)
        static_cast<CVideoBuffer*>(output)->SetWrittenWhole(true);
    return true;
}

int CCoderStageDecH264::Decode(CDataBuffer* in, CDataBuffer* out) {
    const int frameNo = in->GetBufferKind() == DATA_KIND_VIDEO ? static_cast<CVideoBuffer*>(in)->GetFrameNumber() : 0;
    QVLogLine(LOG_VIDEO_DECODER_LONGWINDED, "Code: CCoderStageDecH264 Frame entered decoder (frame no. %d)", frameNo);

    g_corruptFrame = false;
    size_t size = in->GetDataSize();
    if (!HasPictureSlice(in->GetData(), size))
        return Hold(in);
    uint8_t* data = nullptr;
    if (m_held.empty()) {
        // The library reads up to 64 bytes past the data: zero them.
        if (!in->CheckAlloc(size + AV_INPUT_BUFFER_PADDING_SIZE))
            return SR_ERROR;
        data = in->GetData();
    } else {
        m_joined.assign(m_held.begin(), m_held.end());
        m_joined.insert(m_joined.end(), in->GetData(), in->GetData() + size);
        m_held.clear();
        size = m_joined.size();
        m_joined.resize(size + AV_INPUT_BUFFER_PADDING_SIZE);
        data = m_joined.data();
    }
    std::memset(data + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    av_packet_unref(m_packet);
    m_packet->data = data;
    m_packet->size = static_cast<int>(size);

    const uint32_t start = OSA_ReadAccurateMillisecondTimer();
    // The send/receive pair stands for the one decode call: a packet that is
    // taken counts as all its bytes used; a refusal as a negative result.
    int result = avcodec_send_packet(m_context, m_packet);
    if (result >= 0)
        result = static_cast<int>(size);
    bool gotPicture = false;
    if (result >= 0) {
        for (;;) {
            // Receiving unrefs its frame first: receive into a spare one so
            // the last picture survives the final "no more" answer.
            int r = avcodec_receive_frame(m_context, m_received);
            if (r == 0) {
                av_frame_unref(m_picture);
                av_frame_move_ref(m_picture, m_received);
                gotPicture = true;
                // A picture with errors is reported at once; later ones wait.
                if (m_picture->decode_error_flags != 0 || (m_picture->flags & AV_FRAME_FLAG_CORRUPT))
                    break;
                continue;
            }
            if (r != AVERROR(EAGAIN) && r != AVERROR_EOF)
                result = r;
            break;
        }
    }
    m_packet->data = nullptr;
    m_packet->size = 0;
    QVLogLine(NONE, "Code: CCoderStageDecH264 Frame decoded, time: %d result %d (frame no. %d)",
              static_cast<int>(OSA_ReadAccurateMillisecondTimer() - start), result, frameNo);

    if (result < 0) {
        QVLogLine(ERROR, "decoder result<0");
        return SR_CORRUPTION;
    }
    if (result == 0 && size != 0)
        QVLogLine(WARNING, "decoder result==0 - not invalid, but not a number of bytes either. ???");
    if (gotPicture && m_picture->decode_error_flags != 0) {
        QVLogLine(ERROR, "av_frame_get_decode_error_flags, rept. corrupt");
        return SR_CORRUPTION;
    }
    if (gotPicture && (m_picture->flags & AV_FRAME_FLAG_CORRUPT)) {
        QVLogLine(ERROR, "m_pDecoderFrame->flags, rept. corrupt");
        return SR_CORRUPTION;
    }
    if (g_corruptFrame) {
        QVLogLine(ERROR, "bCorruptFrame, rept. corrupt. For H264 this can come from error logging.");
        return SR_CORRUPTION;
    }

    int stageResult = SR_MOREDATA;
    if (gotPicture) {
        QVLogLine(LOG_VIDEO_DECODER_LONGWINDED, "Code: CCoderStageDecH264 Frame available (frame no. %d)", frameNo);
        QVLogLine(NONE, "H264 Code: CCoderStageDecH264 : Frame Ready");
        ConvertPicture(out);
        g_frameProduced = true;
        stageResult = SR_FORWARD | SR_READY;
    }
    QVLogLine(LOG_VIDEO_DECODER_SUMMARY, "Decoding frame %d done.", frameNo);
    in->Flush();
    QVLogLine(NONE, "Code: CCoderStageDecH264 done");
    return stageResult;
}

int CCoderStageDecH264::Hold(CDataBuffer* in) {
    const size_t size = in->GetDataSize();
    int result = SR_MOREDATA;
    if (m_held.size() + size > kMaxHeldBytes) {
        QVLogLine(ERROR, "CCoderStageDecH264 : %zu bytes without a picture, dropped", m_held.size() + size);
        m_held.clear();
        result = SR_CORRUPTION;
    } else if (size > 0) {
        m_held.insert(m_held.end(), in->GetData(), in->GetData() + size);
    }
    in->Flush();
    return result;
}

int CCoderStageDecH264::Code(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs) {
    bool expected = false;
    if (!g_busy.compare_exchange_strong(expected, true))
        return SR_ERROR;
    QVLogTiming(NONE, "Code: CCoderStageDecH264 input: %d numInputs: %d eFlags : %d pSrcBuffer[0]", input, inputCount,
                static_cast<int>(flags));
    int result = SR_ERROR;
    if (inputCount == 1 && inputs != nullptr && outputs != nullptr && inputs[0] != nullptr && outputs[0] != nullptr &&
        m_context != nullptr)
        result = Decode(inputs[0], outputs[0]);
    g_busy = false;
    return result;
}

int CCoderStageDecH264::OnEndFrame(int, int, eCodeFlags, CDataBuffer**, CDataBuffer**) {
    QVLogLine(NONE, "Code: CCoderStageDecH264 EndFrame");
    return g_frameProduced.exchange(false) ? SR_READY : SR_MOREDATA;
}
