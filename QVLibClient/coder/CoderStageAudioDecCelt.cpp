/*
 * Decodes coded audio packets with libopus custom mode, appending one fixed-size PCM frame to the
 * output buffer per packet. The parameters fix the frame size, then SetInputFormat combines it
 * with the sample rate and channel count to build the mode and decoder, so parsing must come
 * first. Code refuses to run until that decoder exists. Byte totals gathered by Code feed the
 * statistics, and m_resetDone links Code with OnEndFrame so that a reset happens once per frame.
 */
#include "coder/CoderStageAudioDecCelt.h"

#include <opus/opus_custom.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "coder/BoundedPrint.h"
#include "coder/StageFactory.h"
#include "log/QVLog.h"

// Debian's libopus asserts, aborting the process, when it decodes with a
// custom mode of more than 21 effective bands (48000 Hz with 256 or 512
// samples, for example). The count is not public: it is read from the mode
// record, whose first fields (sample rate, overlap, bands, effective bands)
// have kept this layout since CELT 0.11. A record whose first field is not
// the sample rate is not trusted.
static bool ModeIsDecodable(const OpusCustomMode* mode, opus_int32 rate) {
    struct ModeHead {
        opus_int32 Fs;
        int overlap;
        int nbEBands;
        int effEBands;
    } head;
    // Copying the leading bytes into a local struct reads the fields without needing the library's
    // private type definition.
    std::memcpy(&head, mode, sizeof(head));
    return head.Fs == rate && head.effEBands > 0 && head.effEBands <= 21 && head.effEBands <= head.nbEBands;
}

// libopus's transform only factors into 2, 3, 4 and 5; for any other size
// its mode creation fails and then frees fields it never set, crashing the
// process (280 samples, say). Such sizes are refused before the call.
static bool FrameSizeFactorsForTransform(int32_t frameSize) {
    // Dividing out 2, 3 and 5 must leave 1; factor 4 is covered by 2. For 480, 240 reduces to 15,
    // then 5, then 1 and passes. For 280, 140 reduces to 35, then 7, and is refused.
    int32_t n = frameSize / 2;
    for (int32_t f : {2, 3, 5})
        while (n > 1 && n % f == 0)
            n /= f;
    return n == 1;
}

CCoderStageAudioDecCelt::~CCoderStageAudioDecCelt() { Destroy(); }

void CCoderStageAudioDecCelt::Destroy() {
    // The decoder goes first because it keeps using the mode it was created from. Nulling both
    // pointers afterwards lets SetInputFormat and the destructor call this repeatedly.
    if (m_decoder != nullptr)
        opus_custom_decoder_destroy(m_decoder);
    if (m_mode != nullptr)
        opus_custom_mode_destroy(m_mode);
    m_decoder = nullptr;
    m_mode = nullptr;
}

CCoderStage* CCoderStageAudioDecCelt::CreateStage(eCoderClasses cls, const char* params) {
    if (cls != CODER_CLASS_AUDIO)
        return nullptr;
    QVLogLine(IMPORTANT, "Celt: Decoder created");
    CCoderStageAudioDecCelt* stage = new CCoderStageAudioDecCelt();
    // Refused parameters delete the new stage, so the caller gets either a configured stage or
    // null.
    if (!stage->ParseParameters(params)) {
        delete stage;
        return nullptr;
    }
    return stage;
}

CCoderStage* CreateStageAudioDecCelt(eCoderClasses cls, const char* params) {
    return CCoderStageAudioDecCelt::CreateStage(cls, params);
}

bool CCoderStageAudioDecCelt::ParseParameters(const char* params) {
    QVLogLine(IMPORTANT, "Celt: Configured : '%s'", params ? params : "");
    if (params == nullptr)
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE would
    // otherwise reject good input.
    errno = 0;
    long frameSize = std::strtol(params, &end, 10);
    // Rejects text without leading digits, without a comma straight after the number, or with an
    // overflowing number. "480,60" gives 480 and 60; anything following the second number is
    // ignored.
    if (end == params || *end != ',' || errno == ERANGE)
        return false;
    const char* second = end + 1;
    long value = std::strtol(second, &end, 10);
    if (end == second || errno == ERANGE)
        return false;
    // The range is tested on the long values before narrowing, and the members are written only
    // after every check, so a refused string leaves the earlier settings in place.
    if (frameSize < 64 || frameSize > 512 || (frameSize & 1) || value < 0 || value > 1500)
        return false;
    m_frameSize = static_cast<int32_t>(frameSize);
    m_second = static_cast<int32_t>(value);
    return true;
}

std::string CCoderStageAudioDecCelt::CreateReverseInstruction() {
    char text[32];
    // With frame size 480 and second value 60 the text is "[ACE:480,60]". The longest text the
    // parser's limits allow has 14 characters, well within the array.
    osa_snprintf_s(text, sizeof(text), sizeof(text) - 1, "[ACE:%d,%d]", m_frameSize, m_second);
    return text;
}

bool CCoderStageAudioDecCelt::SetInputFormat(int count, const CDataBufferInfo** formats) {
    // The base call must come first, because it creates the output record that is modified below.
    // It also means a later refusal still leaves the new records in place.
    if (!CCoderStage::SetInputFormat(count, formats))
        return false;
    if (count != 1) {
        QVLogLine(ERROR, "Celt: Input format error : Should have only one input, not %d", count);
        return false;
    }
    if (formats == nullptr || formats[0] == nullptr || formats[0]->GetInfoKind() != DATA_KIND_AUDIO)
        return false;
    const CAudioBufferInfo* in = static_cast<const CAudioBufferInfo*>(formats[0]);
    // The output starts as a copy of the input record, so its encoding has to be switched from
    // coded to the decoded one.
    static_cast<CAudioBufferInfo*>(m_outputFormats[0])->dataEncoding = in->decodedEncoding;
    if (in->dataEncoding != AUDIO_ENCODING_CODED || in->decodedEncoding != AUDIO_ENCODING_PCM ||
        in->bitsPerSample != 16 || in->samplesPerSecond < 32000 || in->samplesPerSecond > 96000) {
        QVLogLine(ERROR, "Celt: invalid format. Should be raw buffer, 16 bit, PCM output, between 32kHz and 96kHZ ");
        return false;
    }
    // Channel counts above 2 never pass the format text; checked again here
    // because they size every frame.
    if (in->channels < 1 || in->channels > 2)
        return false;
    m_channels = static_cast<int32_t>(in->channels);
    // Two bytes per sample: 480 samples in stereo give 480 * 2 * 2 = 1920 bytes.
    m_bytesPerFrame = m_frameSize * m_channels * 2;

    // A repeated call would otherwise leak the previous decoder and mode.
    Destroy();
    int error = 0;
    if (!FrameSizeFactorsForTransform(m_frameSize)) {
        QVLogLine(CRITICAL, "Celt: internal creation error %d - samples/sec %ul, item %d", OPUS_BAD_ARG,
                  in->samplesPerSecond, m_frameSize);
        return false;
    }
    m_mode = opus_custom_mode_create(static_cast<opus_int32>(in->samplesPerSecond), m_frameSize, &error);
    if (m_mode != nullptr && error == OPUS_OK &&
        !ModeIsDecodable(m_mode, static_cast<opus_int32>(in->samplesPerSecond))) {
        QVLogLine(ERROR, "Celt: mode of %d samples at %u Hz has more bands than this decoder supports", m_frameSize,
                  in->samplesPerSecond);
        // Setting an error sends a mode that was created but cannot be decoded through the shared
        // failure path below, which destroys it.
        error = OPUS_UNIMPLEMENTED;
    }
    if (m_mode == nullptr || error != OPUS_OK) {
        QVLogLine(CRITICAL, "Celt: internal creation error %d - samples/sec %ul, item %d", error, in->samplesPerSecond,
                  m_frameSize);
        Destroy();
        return false;
    }
    m_decoder = opus_custom_decoder_create(m_mode, m_channels, &error);
    if (m_decoder == nullptr || error != OPUS_OK) {
        QVLogLine(CRITICAL, "Celt: decoder create error internal error %d", error);
        Destroy();
        return false;
    }
    return true;
}

int CCoderStageAudioDecCelt::Code(int, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs) {
    if (inputCount != 1 || inputs == nullptr || outputs == nullptr || inputs[0] == nullptr || outputs[0] == nullptr ||
        m_decoder == nullptr)
        return SR_ERROR;
    CDataBuffer* in = inputs[0];
    CDataBuffer* out = outputs[0];
    const size_t size = in->GetDataSize();
    // An empty packet is reported as corruption and never reaches the decoder.
    if (size == 0)
        return SR_CORRUPTION;
    QVLogLine(NONE, "Celt: Coding packet");
    const size_t used = out->GetDataSize();
    // PCM is appended after whatever the buffer already holds, so the room requested covers the
    // existing bytes plus one full frame.
    if (!out->CheckAlloc(used + static_cast<size_t>(m_bytesPerFrame)))
        return SR_ERROR;
    // Several packets of one frame may carry the reset flag. Only the first resets the decoder, as
    // another reset would discard the state built up by the packets in between.
    if ((flags & CODE_FLAG_RESET) && !m_resetDone) {
        m_resetDone = true;
        opus_custom_decoder_ctl(m_decoder, OPUS_RESET_STATE);
    }
    // The stand-in answers the samples decoded where CELT 0.11 answered 0.
    const int length = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
    int decoded = opus_custom_decode(m_decoder, in->GetData(), length,
                                     reinterpret_cast<opus_int16*>(out->GetData() + used), m_frameSize);
    // The decoder returns samples per channel, so a stereo frame of 480 also answers 480. A
    // negative error code or a different length fails before the output size, totals or input are
    // changed.
    if (decoded != m_frameSize)
        return SR_ERROR;
    m_bytesIn += size;
    m_bytesOut += static_cast<uint64_t>(m_bytesPerFrame);
    // The size moves forward only after a complete frame, so the next packet's samples land
    // directly behind this one.
    out->SetDataSize(used + static_cast<size_t>(m_bytesPerFrame));
    in->Flush();
    return SR_FORWARD | SR_READY;
}

int CCoderStageAudioDecCelt::OnEndFrame(int, int, eCodeFlags, CDataBuffer**, CDataBuffer**) {
    // Rearms the reset for the next frame.
    m_resetDone = false;
    return SR_READY;
}

bool CCoderStageAudioDecCelt::GetStageStatistics(std::list<std::string>* lines) {
    if (lines == nullptr)
        return false;
    char line[256];
    // Coded size as a percentage of PCM size: 960 bytes in and 19200 out print as 5.00. Without
    // any output yet, the ratio is 0 instead of a division by zero.
    double ratio = m_bytesOut ? static_cast<double>(m_bytesIn) * 100.0 / static_cast<double>(m_bytesOut) : 0.0;
    osa_snprintf_s(line, sizeof(line), sizeof(line) - 1, "   CELT decode: bytes in %lu, bytes out %lu, ratio %3.2f %%",
                   static_cast<unsigned long>(m_bytesIn), static_cast<unsigned long>(m_bytesOut), ratio);
    lines->push_back(line);
    lines->push_back("");
    return true;
}
