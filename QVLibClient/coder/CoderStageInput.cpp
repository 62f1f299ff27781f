/*
 * Parses a bracketed format text into the stage's single output format, then copies every input
 * buffer into the stage's own output. Later stages can flush what they read without touching the
 * caller's buffer.
 */
#include "coder/CoderStageInput.h"

#include "coder/Coder.h"
#include "coder/StageFactory.h"

CCoderStage* CreateStageInput(eCoderClasses cls, const char* params) {
    return CCoderStageInput::CreateStage(cls, params);
}

CCoderStage* CCoderStageInput::CreateStage(eCoderClasses cls, const char* params) {
    if (cls != CODER_CLASS_AUDIO && cls != CODER_CLASS_VIDEO)
        return nullptr;
    CCoderStageInput* stage = new CCoderStageInput(cls);
    if (!stage->ParseParameters(params)) {
        delete stage;
        return nullptr;
    }
    return stage;
}

CDataBuffer* CCoderStageInput::CreateOutputBuffer() {
    if (m_coderClass == CODER_CLASS_VIDEO)
        return new CVideoBuffer();
    return new CAudioBuffer();
}

// Old formats go first, so a second call replaces the format and a failed one leaves none behind.
bool CCoderStageInput::ParseParameters(const char* params) {
    ClearFormats();
    m_numOutputs = 1;
    if (params == nullptr || params[0] != '[')
        return false;
    const char* cursor = params;
    std::string content;
    // The cursor must have reached the terminator: "[1280,720,1,3]" can pass, while
    // "[1280,720,1,3]x" is refused.
    if (!CCoder::ParseDelimited(cursor, content) || *cursor != '\0')
        return false;

    CDataBufferInfo* record = nullptr;
    bool ok = false;
    if (m_coderClass == CODER_CLASS_AUDIO) {
        CAudioBufferInfo* audio = new CAudioBufferInfo();
        ok = audio->ConvertFromString(content.c_str());
        record = audio;
    } else {
        CVideoBufferInfo* video = new CVideoBufferInfo();
        ok = video->ConvertFromString(content.c_str());
        record = video;
    }
    // The record belongs to this method until it is added to m_outputFormats, so a failed
    // conversion has to delete it here.
    if (!ok) {
        delete record;
        return false;
    }
    m_outputFormats.push_back(record);
    return true;
}

// The formats are ignored because the output format comes from the parameters alone.
bool CCoderStageInput::SetInputFormat(int count, const CDataBufferInfo** /*formats*/) { return count == 1; }

// Takes input 0 only. Each buffer is forwarded at once, and the end-of-frame flag decides whether
// the answer asks for more data or reports the frame ready.
int CCoderStageInput::Code(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs) {
    if (input != 0 || inputCount != 1 || inputs == nullptr || outputs == nullptr || inputs[0] == nullptr ||
        outputs[0] == nullptr)
        return SR_ERROR;
    // The input buffer is the caller's and is not flushed.
    if (!outputs[0]->CopyDataOnly(inputs[0]))
        return SR_ERROR;
    return (flags & CODE_FLAG_END_FRAME) ? (SR_FORWARD | SR_READY) : (SR_FORWARD | SR_MOREDATA);
}

// Code holds nothing back between calls, so there is nothing to finish.
int CCoderStageInput::OnEndFrame(int /*input*/, int /*inputCount*/, eCodeFlags /*flags*/, CDataBuffer** /*inputs*/,
                                 CDataBuffer** /*outputs*/) {
    return SR_READY;
}
