/*
 * Copies the first buffer of each run of m_factor to the output and answers SR_DROPPED for the
 * others. A counter kept between Code calls makes the choice; SetInputFormat restarts it, while
 * the end of a frame does not touch it.
 */
#include "coder/CoderStageFrameDecimate.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "coder/BoundedPrint.h"
#include "coder/StageFactory.h"

CCoderStage* CreateStageFrameDecimate(eCoderClasses cls, const char* params) {
    return CCoderStageFrameDecimate::CreateStage(cls, params);
}

// The parse result can be ignored, because ParseParameters replaces bad values and returns true.
CCoderStage* CCoderStageFrameDecimate::CreateStage(eCoderClasses cls, const char* params) {
    if (cls != CODER_CLASS_AUDIO && cls != CODER_CLASS_VIDEO)
        return nullptr;
    CCoderStageFrameDecimate* stage = new CCoderStageFrameDecimate(cls);
    stage->ParseParameters(params);
    return stage;
}

CDataBuffer* CCoderStageFrameDecimate::CreateOutputBuffer() {
    if (m_coderClass == CODER_CLASS_VIDEO)
        return new CVideoBuffer();
    return new CAudioBuffer();
}

// Null, "abc", "-5" and "1" all give 2, "5" gives 5, and a number too large gives INT32_MAX.
bool CCoderStageFrameDecimate::ParseParameters(const char* params) {
    long value = 0;
    if (params != nullptr) {
        // strtol does not clear errno on success, so an old ERANGE would be mistaken for an
        // overflow. The second test is for platforms where long is wider than 32 bits.
        errno = 0;
        value = strtol(params, nullptr, 10);
        if (errno == ERANGE || value > INT32_MAX)
            value = value < 0 ? 0 : INT32_MAX;
    }
    m_factor = value < 2 ? 2 : static_cast<int32_t>(value);
    return true;
}

bool CCoderStageFrameDecimate::SetInputFormat(int count, const CDataBufferInfo** formats) {
    if (!CCoderStage::SetInputFormat(count, formats) || count != 1)
        return false;
    // The first buffer after a format change is therefore passed on.
    m_position = 0;
    return true;
}

// With a factor of 3 the positions run 0, 1, 2, 0: pass, drop, drop, pass. The position moves on
// before the copy, so a failed copy still uses up its turn. The input is flushed whether it was
// passed, dropped or failed to copy.
int CCoderStageFrameDecimate::Code(int /*input*/, int inputCount, eCodeFlags /*flags*/, CDataBuffer** inputs,
                                   CDataBuffer** outputs) {
    if (inputCount != 1 || inputs == nullptr || outputs == nullptr || inputs[0] == nullptr || outputs[0] == nullptr)
        return SR_ERROR;
    const int32_t position = m_position;
    m_position = position + 1 == m_factor ? 0 : position + 1;
    const size_t size = inputs[0]->GetDataSize();
    m_bytesIn += size;
    if (position == 0) {
        if (!outputs[0]->Copy(inputs[0])) {
            inputs[0]->Flush();
            return SR_ERROR;
        }
        m_bytesOut += size;
        inputs[0]->Flush();
        return SR_FORWARD | SR_MOREDATA;
    }
    // Clears what an earlier passed buffer may have left in the output.
    outputs[0]->SetDataSize(0);
    inputs[0]->Flush();
    return SR_DROPPED;
}

int CCoderStageFrameDecimate::OnEndFrame(int /*input*/, int inputCount, eCodeFlags /*flags*/, CDataBuffer** inputs,
                                         CDataBuffer** outputs) {
    if (inputCount != 1 || inputs == nullptr || outputs == nullptr)
        return SR_ERROR;
    return SR_READY;
}

bool CCoderStageFrameDecimate::GetStageStatistics(std::list<std::string>* lines) {
    if (lines == nullptr)
        return false;
    char text[256];
    // Output over input: a factor of 2 with buffers of equal size tends to 50 %.
    const double ratio =
        m_bytesIn != 0 ? static_cast<double>(m_bytesOut) * 100.0 / static_cast<double>(m_bytesIn) : 0.0;
    osa_snprintf_s(text, sizeof(text), 255, "   Decimate(%d) enc: bytes in %lu, bytes out %lu, ratio %3.2f %%",
                   m_factor, static_cast<unsigned long>(m_bytesIn), static_cast<unsigned long>(m_bytesOut), ratio);
    lines->push_back(text);
    lines->push_back("");
    return true;
}
