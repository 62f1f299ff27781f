/*
 * Rebuilds video frames from difference packets, using earlier frames as references. Parsing,
 * packet decoding and desequencing belong to m_decoder, while m_references holds the stored
 * frames; this class checks formats and sizes between them. SetInputFormat prepares both, Code
 * decodes packets into the output frame, and OnEndFrame stores that frame as a reference for later
 * ones.
 */
#include "coder/CoderStageDecDiff.h"

#include "coder/StageFactory.h"
#include "log/QVLog.h"

CCoderStage* CCoderStageDecDiff::CreateStage(eCoderClasses cls, const char* params) {
    if (cls != CODER_CLASS_VIDEO)
        return nullptr;
    CCoderStageDecDiff* stage = new CCoderStageDecDiff();
    if (!stage->ParseParameters(params)) {
        delete stage;
        return nullptr;
    }
    return stage;
}

CCoderStage* CreateStageDecDiff(eCoderClasses cls, const char* params) {
    return CCoderStageDecDiff::CreateStage(cls, params);
}

bool CCoderStageDecDiff::ParseParameters(const char* params) { return m_decoder.ParseParameters(params); }

std::string CCoderStageDecDiff::CreateReverseInstruction() { return "[DRE:" + m_decoder.Parameters().m_text + "]"; }

bool CCoderStageDecDiff::SetInputFormat(int count, const CDataBufferInfo** formats) {
    // The kind is checked before the casts below, which are valid only for video records.
    if (count != 1 || formats == nullptr || formats[0] == nullptr || formats[0]->GetInfoKind() != DATA_KIND_VIDEO)
        return false;
    if (!CCoderStage::SetInputFormat(count, formats))
        return false;
    const CVideoBufferInfo* in = static_cast<const CVideoBufferInfo*>(formats[0]);
    if (in->dataFormat != VIDEO_FORMAT_CODED)
        return false;
    const int decoded = in->decodedFormat;
    if (decoded != VIDEO_FORMAT_XRGB && decoded != VIDEO_FORMAT_RGB && decoded != VIDEO_FORMAT_RGB16 &&
        decoded != VIDEO_FORMAT_RGB15)
        return false;
    CVideoBufferInfo* out = static_cast<CVideoBufferInfo*>(m_outputFormats[0]);
    // The output record must carry the decoded format before Setup, which receives it as the
    // description of the reference frames.
    out->dataFormat = decoded;
    if (!m_references.Setup(m_decoder.FramesNeeded(), out))
        return false;
    return m_decoder.Configure(decoded, in->fullWidth, in->fullHeight);
}

int CCoderStageDecDiff::Code(int, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs) {
    if (inputCount != 1 || inputs == nullptr || outputs == nullptr || inputs[0] == nullptr || outputs[0] == nullptr)
        return SR_ERROR;
    CDataBuffer* in = inputs[0];
    CDataBuffer* out = outputs[0];

    // The references are dropped at most once per frame, however many of its packets carry the
    // flag; OnEndFrame rearms this.
    if ((flags & CODE_FLAG_RESET) && !m_resetDone) {
        m_resetDone = true;
        m_references.Clear();
    }

    // The frame and every reference must be whole frames of the size the
    // token decoder bounds its copies by.
    const long frameBytes = m_decoder.FrameBytes();
    // The output must already have its full size on entry, because packets are decoded into an
    // existing frame rather than appended. A frame size of 0 is refused as well.
    if (frameBytes == 0 || static_cast<long>(out->GetDataSize()) != frameBytes ||
        m_references.GetCount() != m_decoder.FramesNeeded()) {
        QVLogLine(ERROR, "CCoderStageDecDiff : output frame of %zu bytes, expected %ld", out->GetDataSize(),
                  frameBytes);
        return SR_ERROR;
    }
    for (int i = 0; i < m_references.GetCount(); ++i) {
        if (static_cast<long>(m_references.GetFrame(i)->GetDataSize()) != frameBytes)
            return SR_ERROR;
    }

    int result = m_decoder.DecodePacket(in->GetData(), static_cast<long>(in->GetDataSize()), out->GetData(), frameBytes,
                                        m_references.GetDataPointers());
    // The input is emptied before the result is examined, so a corrupt packet is consumed too and
    // is not decoded again.
    in->Flush();
    if (result == DIFF_RESULT_ERROR) {
        // The frame number is read only from a video buffer; for another kind the log shows 0.
        QVLogLine(ERROR, "CCoderStageDecDiff : corrupt difference data (frame no. %d)",
                  out->GetBufferKind() == DATA_KIND_VIDEO ? static_cast<CVideoBuffer*>(out)->GetFrameNumber() : 0);
        return SR_ERROR;
    }
    return result;
}

int CCoderStageDecDiff::OnEndFrame(int, int, eCodeFlags, CDataBuffer**, CDataBuffer** outputs) {
    // The cast needs a video buffer, so a missing output or one of another kind is not stored. The
    // decoder's end of frame and the reset rearming still happen.
    if (outputs != nullptr && outputs[0] != nullptr && outputs[0]->GetBufferKind() == DATA_KIND_VIDEO)
        m_references.StoreLastData(static_cast<CVideoBuffer*>(outputs[0]));
    m_decoder.EndFrame();
    m_resetDone = false;
    return SR_READY;
}

bool CCoderStageDecDiff::GetStageStatistics(std::list<std::string>* lines) {
    // Without a desequencer there are no figures to report, and lines is left untouched.
    if (m_decoder.Desequencer() == nullptr || lines == nullptr)
        return false;
    return m_decoder.Desequencer()->GetStatistics(lines);
}
