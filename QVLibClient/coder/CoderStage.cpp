/*
 * Supplies the default behaviour that concrete stages inherit: owned format records, permissive
 * capability answers and hooks that do nothing. SetInputFormat fills both record vectors,
 * GetOutputFormat hands out fresh duplicates of the output side, and the destructor frees what is
 * left. Derived stages can call the base SetInputFormat and then adjust the output records it
 * made.
 */
#include "coder/CoderStage.h"

CCoderStage::~CCoderStage() { ClearFormats(); }

void CCoderStage::ClearFormats() {
    for (CDataBufferInfo* info : m_inputFormats)
        delete info;
    for (CDataBufferInfo* info : m_outputFormats)
        delete info;
    m_inputFormats.clear();
    m_outputFormats.clear();
    m_numInputs = 0;
    m_numOutputs = 0;
}

bool CCoderStage::ParseParameters(const char* /*params*/) { return true; }

std::string CCoderStage::CreateReverseInstruction() { return std::string(); }

bool CCoderStage::SetInputFormat(int count, const CDataBufferInfo** formats) {
    if (count < 0 || (count > 0 && formats == nullptr))
        return false;
    // A repeated call replaces the formats instead of piling them up.
    ClearFormats();
    // The old records are already deleted here, so formats must not point at this stage's own
    // records.
    m_numInputs = count;
    m_numOutputs = count;
    for (int i = 0; i < count; ++i) {
        // A null entry is stored as null rather than skipped, which keeps record i matched to
        // input i.
        m_inputFormats.push_back(formats[i] != nullptr ? formats[i]->Duplicate() : nullptr);
        m_outputFormats.push_back(formats[i] != nullptr ? formats[i]->Duplicate() : nullptr);
    }
    return true;
}

void CCoderStage::GetOutputFormat(int* count, CDataBufferInfo** formats) {
    if (count == nullptr)
        return;
    *count = m_numOutputs;
    // The incoming value of count is not read as a capacity, so the caller's array must have room
    // for m_numOutputs entries.
    if (formats == nullptr)
        return;
    for (int i = 0; i < m_numOutputs; ++i) {
        const CDataBufferInfo* info = static_cast<size_t>(i) < m_outputFormats.size() ? m_outputFormats[i] : nullptr;
        formats[i] = info != nullptr ? info->Duplicate() : nullptr;
    }
}

int CCoderStage::OnEndFrame(int /*input*/, int /*inputCount*/, eCodeFlags /*flags*/, CDataBuffer** /*inputs*/,
                            CDataBuffer** /*outputs*/) {
    return SR_READY;
}

int CCoderStage::ReservedOperation1() { return SR_READY; }

int CCoderStage::ReservedOperation2() { return SR_READY; }

void CCoderStage::OnBandwidthStatus(int32_t /*status*/) {}

bool CCoderStage::SupportsAdaptiveBandwidth() { return false; }

bool CCoderStage::SupportsCombinedPackets() { return true; }

bool CCoderStage::SupportsTruncatedFrames() { return true; }

bool CCoderStage::GetStageStatistics(std::list<std::string>* /*lines*/) { return false; }
