#include "coder/Coder.h"

#include <cctype>
#include <cstring>

#include "coder/BoundedPrint.h"
#include "log/QVLog.h"

namespace {
const char* const kResultNames[] = {
    "CR_ERROR", "**UNRECOGNISED**", "CR_READY", "**UNRECOGNISED**", "CR_MOREDATA", "CR_CORRUPTION", "CR_DROPPED",
};
static_assert(sizeof(kResultNames) / sizeof(kResultNames[0]) == CR_DROPPED + 1, "one name per result up to CR_DROPPED");

char ClosingPartner(char opener) {
    switch (opener) {
    case '(': return ')';
    case '<': return '>';
    case '[': return ']';
    case '{': return '}';
    default: return '\0';
    }
}

// How the queue treats one stage result.
enum eResultClass {
    RESULT_CONTINUE,
    RESULT_ERROR,
    RESULT_CORRUPTION,
    RESULT_DROPPED,
};

eResultClass ClassifyStageResult(int result) {
    switch (result) {
    case SR_READY:
    case SR_MOREDATA:
    case SR_FORWARD | SR_READY:
    case SR_FORWARD | SR_AGAIN:
    case SR_FORWARD | SR_MOREDATA: return RESULT_CONTINUE;
    case SR_CORRUPTION: return RESULT_CORRUPTION;
    case SR_DROPPED: return RESULT_DROPPED;
    default:
        // 0, unlisted bits, and 0x20/0x40 mixed with anything else.
        return RESULT_ERROR;
    }
}

CDataBuffer** BufferRange(std::vector<CDataBuffer*>& buffers, int first, int count) {
    if (first < 0 || count < 0 || static_cast<size_t>(first) >= buffers.size() ||
        static_cast<size_t>(first) + static_cast<size_t>(count) > buffers.size())
        return nullptr;
    return buffers.data() + first;
}
} // namespace

const char* eCoderResultToString(int result) {
    if (result < 0 || result > CR_DROPPED)
        return "**UNRECOGNISED**";
    return kResultNames[result];
}

CCoder::CCoder()
    : m_lastBandwidthEvaluation(OSA_ReadMillisecondTimer()), m_lastBandwidthIncrease(m_lastBandwidthEvaluation) {
    m_pipeline.SetOwningCoder(this);
    m_codeTimer.Reset();
}

CCoder::~CCoder() { CleanUp(); }

void CCoder::CleanUp() { m_pipeline.CleanUp(); }

const tCoderStageInfo* CCoder::FindCodingStageByName(const char* name) {
    if (name == nullptr)
        return nullptr;
    unsigned count = getNumCoderStages();
    for (unsigned i = 0; i < count; ++i) {
        const tCoderStageInfo* row = getCoderStage(i);
        if (row != nullptr && row->name != nullptr && strcmp(row->name, name) == 0)
            return row;
    }
    return nullptr;
}

bool CCoder::ParseDelimited(const char*& cursor, std::string& content) {
    const char* text = cursor;
    if (text == nullptr || *text == '\0')
        return false;
    const char opener = *text;
    const char partner = ClosingPartner(opener);
    if (partner == '\0')
        return false;
    int depth = 1;
    for (const char* p = text + 1; *p != '\0'; ++p) {
        if (*p == opener) {
            ++depth;
        } else if (*p == partner) {
            if (depth == 1) {
                content.assign(text + 1, static_cast<size_t>(p - (text + 1)));
                cursor = p + 1;
                return true;
            }
            --depth;
        }
    }
    return false;
}

bool CCoder::Setup(const char* method) {
    CleanUp();
    m_queue.Clear();
    // The whole text is parsed; only the first kMaxMethodString characters
    // are kept for Resetup.
    m_method.assign(method != nullptr ? method : "", method != nullptr ? strnlen(method, kMaxMethodString) : 0);
    if (method == nullptr)
        return false;

    const char* cursor = method;
    int stepIndex = 0;
    bool ok = true;
    m_pipelineBufferBytes = 0;
    while (*cursor == '[') {
        if (stepIndex >= kMaxSteps) {
            QVLogLine(ERROR, "CCoder::Setup : Method string has more than %d steps", kMaxSteps);
            ok = false;
            break;
        }
        std::string step;
        if (!ParseDelimited(cursor, step)) {
            QVLogLine(ERROR, "CCoder::Setup : Could not parse delimted string");
            ok = false;
            break;
        }
        size_t nameLength = 0;
        while (nameLength < step.size() && isalpha(static_cast<unsigned char>(step[nameLength])))
            ++nameLength;
        if (nameLength == 0) {
            QVLogLine(ERROR, "CCoder::Setup : Have not found a method in the string");
            ok = false;
            break;
        }
        std::string params;
        if (nameLength < step.size()) {
            if (step[nameLength] != ':') {
                QVLogLine(ERROR, "CCoder::Setup : missing ':' after method");
                ok = false;
                break;
            }
            params = step.substr(nameLength + 1);
        }
        std::string name = step.substr(0, nameLength);
        const tCoderStageInfo* row = FindCodingStageByName(name.c_str());
        if (row == nullptr) {
            QVLogLine(ERROR, "CCoder::Setup : could not find coding stage '%s", name.c_str());
            ok = false;
            break;
        }
        if (!SetupOneStep(stepIndex, row, params.c_str())) {
            QVLogLine(ERROR, "CCoder::Setup : Step setup failed");
            ok = false;
            break;
        }
        ++stepIndex;
    }
    if (ok && *cursor != '\0') {
        QVLogLine(ERROR, "CCoder::Setup : Method string has no opening brace");
        ok = false;
    }
    if (!ok) {
        CleanUp();
        return false;
    }
    return m_pipeline.GetNumSteps() > 0;
}

bool CCoder::Resetup() {
    std::string method = m_method;
    return Setup(method.c_str());
}

bool CCoder::SetupOneStep(int stepIndex, const tCoderStageInfo* row, const char* params) {
    CPipelineStep* step = new CPipelineStep(stepIndex);
    step->SetOwningPipeline(&m_pipeline);
    int outputCounter = 0;
    bool ok = true;
    if (row->flags & STAGE_FLAG_COMBINATION) {
        int inputs = stepIndex == 0 ? 1 : m_pipeline.GetStepNumOutputs(stepIndex - 1);
        if (inputs < 0 || !SetupOneStage(step, 0, 0, inputs, &outputCounter, row, params)) {
            QVLogLine(ERROR, "Could not create combination stage");
            ok = false;
        }
    } else if (stepIndex == 0) {
        if (!SetupOneStage(step, 0, 0, 1, &outputCounter, row, params)) {
            QVLogLine(ERROR, "Could not create individual stage");
            ok = false;
        }
    } else {
        int previousOutputs = m_pipeline.GetStepNumOutputs(stepIndex - 1);
        for (int i = 0; i < previousOutputs; ++i) {
            if (!SetupOneStage(step, i, i, 1, &outputCounter, row, params)) {
                QVLogLine(ERROR, "Could not create individual stage");
                ok = false;
            }
        }
    }
    if (!ok) {
        delete step;
        return false;
    }
    m_pipeline.AppendStep(step);
    return true;
}

bool CCoder::SetupOneStage(CPipelineStep* step, int index, int firstInput, int inputCount, int* outputCounter,
                           const tCoderStageInfo* row, const char* params) {
    CPipelineStage* slot = new CPipelineStage(index, firstInput, inputCount);
    slot->m_stage = CreateStage(m_coderClass, row->classId, params, static_cast<long>(row->flags));
    if (slot->m_stage == nullptr) {
        QVLogLine(ERROR, "Could not create stage");
        delete slot;
        return false;
    }
    CCoderStage* stage = slot->m_stage;
    stage->SetOwningStep(step);
    stage->SetStageIndex(index);

    if (step->GetIndex() > 0) {
        std::vector<CDataBufferInfo*> formats;
        std::vector<tStageIOident> sources;
        if (!m_pipeline.GetOutputFormat(step->GetIndex() - 1, firstInput, inputCount, &formats, &sources)) {
            QVLogLine(ERROR, "Could get stage output format");
            delete slot;
            return false;
        }
        bool ok = true;
        for (size_t i = 0; i < sources.size(); ++i) {
            CPipelineStage* source = m_pipeline.GetStage(sources[i].step, sources[i].stage);
            if (source == nullptr || sources[i].index < 0 ||
                static_cast<size_t>(sources[i].index) >= source->m_destinations.size()) {
                QVLogLine(ERROR, "Could not find source stage");
                ok = false;
                break;
            }
            tStageIOident& destination = source->m_destinations[static_cast<size_t>(sources[i].index)];
            destination.step = step->GetIndex();
            destination.stage = index;
            // Queue items count inputs among the step's inputs.
            destination.index = firstInput + static_cast<int32_t>(i);
        }
        if (ok) {
            std::vector<const CDataBufferInfo*> given(formats.begin(), formats.end());
            if (!stage->SetInputFormat(inputCount, given.data())) {
                QVLogLine(ERROR, "Could not set input format");
                ok = false;
            }
        }
        for (CDataBufferInfo* info : formats)
            delete info;
        if (!ok) {
            delete slot;
            return false;
        }
    }

    int outputs = 0;
    stage->GetOutputFormat(&outputs, nullptr);
    if (outputs < 0)
        outputs = 0;
    std::vector<CDataBufferInfo*> formats(static_cast<size_t>(outputs), nullptr);
    if (outputs > 0)
        stage->GetOutputFormat(&outputs, formats.data());
    bool ok = true;
    int created = 0;
    for (int k = 0; k < outputs && ok; ++k) {
        CDataBuffer* buffer = stage->CreateOutputBuffer();
        if (buffer == nullptr) {
            QVLogLine(ERROR, "Could not create stage buffer");
            ok = false;
            break;
        }
        if (formats[static_cast<size_t>(k)] == nullptr || !buffer->Create(formats[static_cast<size_t>(k)], 0)) {
            QVLogLine(ERROR, "Could not set up output create stage buffer");
            delete buffer;
            ok = false;
            break;
        }
        step->m_outputs.push_back(buffer);
        slot->m_destinations.push_back(tStageIOident());
        ++created;
        m_pipelineBufferBytes += buffer->GetAllocatedSize();
        if (m_pipelineBufferBytes > kMaxPipelineBufferBytes) {
            QVLogLine(ERROR, "CCoder::Setup : Stage buffers would take more than %zu bytes", kMaxPipelineBufferBytes);
            ok = false;
            break;
        }
    }
    for (CDataBufferInfo* info : formats)
        delete info;
    if (!ok) {
        // The step is thrown away too; drop this slot's buffers so the
        // step's outputs stay in step with its slots.
        for (int k = 0; k < created; ++k) {
            delete step->m_outputs.back();
            step->m_outputs.pop_back();
        }
        delete slot;
        return false;
    }
    slot->m_firstOutput = *outputCounter;
    slot->m_numOutputs = outputs;
    *outputCounter += outputs;
    step->m_stages.push_back(slot);
    return true;
}

eCoderResult CCoder::Code(int stage, CDataBuffer* input, eCodeFlags flags) {
    // The stage number comes from the packet header: refuse one that step 0
    // does not have instead of indexing past it.
    int stages = m_pipeline.GetStepNumStages(0);
    if (stages > 0 && (stage < 0 || stage >= stages)) {
        QVLogLine(ERROR, "CCoder::Code : no input stage %d (step 0 has %d)", stage, stages);
        return CR_ERROR;
    }
    m_codeTimer.Start();
    if (input != nullptr)
        m_frameBytesIn += input->GetDataSize();
    tCodeQueueItem item;
    item.kind = CODE_ITEM_CODE;
    item.step = 0;
    item.stage = stage;
    item.input = 0;
    item.numInputs = 1;
    item.flags = flags;
    m_queue.Append(item);
    eCoderResult result = ProcessQueue(input);
    m_codeTimer.Stop();
    return result;
}

eCoderResult CCoder::EndFrame() {
    m_codeTimer.Start();
    int stages = m_pipeline.GetStepNumStages(0);
    for (int i = 0; i < stages; ++i) {
        tCodeQueueItem item;
        item.kind = CODE_ITEM_END_FRAME;
        item.step = 0;
        item.stage = i;
        item.input = 0;
        item.numInputs = 1;
        item.flags = CODE_FLAG_END_FRAME;
        m_queue.Append(item);
    }
    eCoderResult result = ProcessQueue(nullptr);
    FinishFrameStatistics();
    return result;
}

void CCoder::FinishFrameStatistics() {
    if (m_outputDelivered) {
        ++m_frameNo;
        if (m_frameNo == 0)
            m_frameNo = 1;
        if (m_shareState == 1)
            m_shareState = 2;
        else if (m_shareState == 2)
            m_shareState = 0;
        m_outputDelivered = 0;
    }
    m_codeTimer.Stop();
    if (m_frameBytesIn != 0) {
        ++m_frames;
        m_totalBytesIn += m_frameBytesIn;
        m_totalBytesOut += m_frameBytesOut;
        if (m_frameBytesIn > m_maxBytesIn)
            m_maxBytesIn = m_frameBytesIn;
        if (m_frameBytesOut > m_maxBytesOut)
            m_maxBytesOut = m_frameBytesOut;
        m_inputWindow.AddRollingSample(m_frameBytesIn);
        m_outputWindow.AddRollingSample(m_frameBytesOut);
        m_fpsStats.FrameArrived(0);
    }
    m_frameBytesIn = 0;
    m_frameBytesOut = 0;
}

eCoderResult CCoder::ProcessQueue(CDataBuffer* input) {
    if (m_queue.GetCount() == 0)
        return CR_MOREDATA;

    bool ready = false;
    uint32_t processed = 0;
    tCodeQueueItem item;
    while (m_queue.GetHead(&item)) {
        if (++processed > kMaxQueueItemsPerCall) {
            QVLogLine(ERROR, "CCoder::ProcessQueue : queue did not drain after %u items", kMaxQueueItemsPerCall);
            m_queue.Clear();
            return CR_ERROR;
        }
        if (m_pipeline.GetNumSteps() == 0)
            continue;
        CPipelineStep* step = m_pipeline.GetStep(item.step);
        CPipelineStage* slot = step != nullptr ? step->GetStage(item.stage) : nullptr;
        if (slot == nullptr || slot->m_stage == nullptr) {
            QVLogLine(ERROR, "CCoder::ProcessQueue : no stage %d in step %d", item.stage, item.step);
            m_queue.Clear();
            return CR_ERROR;
        }
        CCoderStage* stage = slot->m_stage;

        CDataBuffer* stepInput[1] = {input};
        CDataBuffer** inputs = nullptr;
        int availableInputs = 0;
        if (item.step == 0) {
            inputs = input != nullptr ? stepInput : nullptr;
            availableInputs = input != nullptr ? 1 : 0;
        } else {
            CPipelineStep* previous = m_pipeline.GetStep(item.step - 1);
            inputs = BufferRange(previous->m_outputs, slot->m_firstInput, slot->m_numInputs);
            availableInputs = inputs != nullptr ? slot->m_numInputs : 0;
        }
        CDataBuffer** outputs = BufferRange(step->m_outputs, slot->m_firstOutput, slot->m_numOutputs);

        int flags = item.flags;
        if (m_shareState == 2)
            flags |= CODE_FLAG_RESET;
        else if (m_shareState == 1)
            flags |= CODE_FLAG_SHARED;

        int result = SR_ERROR;
        switch (item.kind) {
        case CODE_ITEM_CODE:
            result = stage->Code(item.input - slot->m_firstInput, item.numInputs, static_cast<eCodeFlags>(flags),
                                 inputs, outputs);
            break;
        case CODE_ITEM_END_FRAME:
            result = stage->OnEndFrame(item.input - slot->m_firstInput, item.numInputs, static_cast<eCodeFlags>(flags),
                                       inputs, outputs);
            break;
        case CODE_ITEM_BANDWIDTH_INCREASE:
            stage->OnBandwidthStatus(CODER_BANDWIDTH_MAY_INCREASE);
            result = SR_READY;
            break;
        case CODE_ITEM_BANDWIDTH_DECREASE:
            stage->OnBandwidthStatus(CODER_BANDWIDTH_MUST_DECREASE);
            result = SR_READY;
            break;
        default: m_queue.Clear(); return CR_ERROR;
        }

        switch (ClassifyStageResult(result)) {
        case RESULT_ERROR: m_queue.Clear(); return CR_ERROR;
        case RESULT_CORRUPTION: m_queue.Clear(); return CR_CORRUPTION;
        case RESULT_DROPPED: m_queue.Clear(); return CR_DROPPED;
        case RESULT_CONTINUE: break;
        }
        if (result == (SR_FORWARD | SR_AGAIN))
            m_queue.PushFront(item);

        // Frame-type flag: video outputs take the AND of the video inputs.
        if (inputs != nullptr && availableInputs > 0 && inputs[0] != nullptr &&
            inputs[0]->GetBufferKind() == DATA_KIND_VIDEO && outputs != nullptr) {
            bool frameType = true;
            int count = item.numInputs < availableInputs ? item.numInputs : availableInputs;
            for (int i = 0; i < count; ++i)
                if (inputs[i] != nullptr && inputs[i]->GetBufferKind() == DATA_KIND_VIDEO)
                    frameType = frameType && static_cast<CVideoBuffer*>(inputs[i])->GetFrameType();
            for (int k = 0; k < slot->m_numOutputs; ++k)
                if (outputs[k] != nullptr && outputs[k]->GetBufferKind() == DATA_KIND_VIDEO)
                    static_cast<CVideoBuffer*>(outputs[k])->SetFrameType(frameType);
        }

        const bool selectedOnly = (stage->GetFlags() & STAGE_FLAG_SELECTED_OUTPUT) != 0;
        const int selected = stage->GetSelectedOutput();
        const int forwardFlags = (item.flags & ~CODE_FLAG_END_FRAME) | ((result >> 1) & CODE_FLAG_END_FRAME);
        const int numDestinations = static_cast<int>(slot->m_destinations.size());
        auto forwardsTo = [&](int k) {
            return slot->m_destinations[static_cast<size_t>(k)].IsSet() && (!selectedOnly || k == selected);
        };

        if (item.kind == CODE_ITEM_END_FRAME && (result & SR_AGAIN) == 0) {
            for (int k = 0; k < numDestinations; ++k) {
                if (!forwardsTo(k))
                    continue;
                const tStageIOident& d = slot->m_destinations[static_cast<size_t>(k)];
                tCodeQueueItem next;
                next.kind = CODE_ITEM_END_FRAME;
                next.step = d.step;
                next.stage = d.stage;
                next.input = d.index;
                next.numInputs = 1;
                next.flags = forwardFlags;
                m_queue.Append(next);
            }
        }
        if (item.kind == CODE_ITEM_BANDWIDTH_INCREASE || item.kind == CODE_ITEM_BANDWIDTH_DECREASE) {
            for (int k = 0; k < numDestinations; ++k) {
                const tStageIOident& d = slot->m_destinations[static_cast<size_t>(k)];
                if (!d.IsSet())
                    continue;
                tCodeQueueItem next;
                next.kind = item.kind;
                next.step = d.step;
                next.stage = d.stage;
                next.input = d.index;
                next.numInputs = 1;
                next.flags = CODE_FLAG_NONE;
                m_queue.Append(next);
            }
        }
        if (result & SR_FORWARD) {
            // Front of the queue in output order: the last output runs first,
            // and everything forwarded runs before older items.
            for (int k = 0; k < numDestinations; ++k) {
                if (!forwardsTo(k))
                    continue;
                const tStageIOident& d = slot->m_destinations[static_cast<size_t>(k)];
                tCodeQueueItem next;
                next.kind = CODE_ITEM_CODE;
                next.step = d.step;
                next.stage = d.stage;
                next.input = d.index;
                next.numInputs = 1;
                next.flags = forwardFlags;
                m_queue.PushFront(next);
            }
        }
        // A bandwidth notification finishes no output, so it never makes
        // the call ready.
        if ((result == SR_READY || result == (SR_FORWARD | SR_READY)) &&
            (item.kind == CODE_ITEM_CODE || item.kind == CODE_ITEM_END_FRAME) &&
            item.step == m_pipeline.GetNumSteps() - 1 && step->GetNumStages() == 1)
            ready = true;
    }
    return ready ? CR_READY : CR_MOREDATA;
}

CDataBuffer* CCoder::GetOutput() {
    CPipelineStep* last = m_pipeline.GetStep(m_pipeline.GetNumSteps() - 1);
    if (last == nullptr || last->m_outputs.empty())
        return nullptr;
    return last->m_outputs.front();
}

CDataBuffer* CCoder::Output(CDataBuffer* buffer, bool final) {
    if (buffer != nullptr)
        m_frameBytesOut += buffer->GetDataSize();
    if (m_outputSink == nullptr)
        return nullptr;
    if (final) {
        m_outputDelivered = 1;
        ++m_outputsCounted;
    }
    uint32_t now = OSA_ReadMillisecondTimer();
    if (static_cast<long>(static_cast<uint32_t>(now - m_lastBandwidthEvaluation)) >= m_measurePeriod) {
        m_lastBandwidthEvaluation = now;
        float ratio = 0.0f;
        if (m_outputsCounted != 0)
            ratio = static_cast<float>(m_lossesCounted) / static_cast<float>(m_outputsCounted);
        else if (m_lossesCounted != 0)
            ratio = 1.0f;
        m_lossesCounted = 0;
        m_outputsCounted = 0;
        if (ratio > 0.0f && ratio >= m_lossThreshold) {
            UpdateBandwidthStatus(CODER_BANDWIDTH_MUST_DECREASE);
        } else if (ratio == 0.0f && m_minIncreasePeriod != 0 &&
                   static_cast<long>(static_cast<uint32_t>(now - m_lastBandwidthIncrease)) >= m_minIncreasePeriod) {
            m_lastBandwidthIncrease = now;
            UpdateBandwidthStatus(CODER_BANDWIDTH_MAY_INCREASE);
        }
    }
    return m_outputSink->OnCoderOutput(this, buffer, final);
}

void CCoder::UpdateBandwidthStatus(eCoderBandwidthStatus status) {
    if (status != CODER_BANDWIDTH_MAY_INCREASE && status != CODER_BANDWIDTH_MUST_DECREASE)
        return;
    int stages = m_pipeline.GetStepNumStages(0);
    for (int i = 0; i < stages; ++i) {
        tCodeQueueItem item;
        item.kind =
            status == CODER_BANDWIDTH_MAY_INCREASE ? CODE_ITEM_BANDWIDTH_INCREASE : CODE_ITEM_BANDWIDTH_DECREASE;
        item.step = 0;
        item.stage = i;
        item.input = 0;
        item.numInputs = 1;
        item.flags = CODE_FLAG_NONE;
        m_queue.PushFront(item);
    }
}

void CCoder::SetAdaptiveBandwidthParameters(long measurePeriod, long minIncreasePeriod, float lossThreshold) {
    m_measurePeriod = measurePeriod < 0 ? 1000 : measurePeriod;
    m_minIncreasePeriod = minIncreasePeriod < 0 ? 1000 : minIncreasePeriod;
    m_lossThreshold = lossThreshold < 0.0f ? 0.05f : lossThreshold;
}

bool CCoder::SupportsAdaptiveBandwidth() {
    for (int s = 0; s < m_pipeline.GetNumSteps(); ++s) {
        CPipelineStep* step = m_pipeline.GetStep(s);
        for (int i = 0; i < step->GetNumStages(); ++i)
            if (step->GetStage(i)->m_stage->SupportsAdaptiveBandwidth())
                return true;
    }
    return false;
}

bool CCoder::SupportsCombinedPackets() {
    for (int s = 0; s < m_pipeline.GetNumSteps(); ++s) {
        CPipelineStep* step = m_pipeline.GetStep(s);
        for (int i = 0; i < step->GetNumStages(); ++i)
            if (!step->GetStage(i)->m_stage->SupportsCombinedPackets())
                return false;
    }
    return true;
}

bool CCoder::SupportsTruncatedFrames() {
    for (int s = 0; s < m_pipeline.GetNumSteps(); ++s) {
        CPipelineStep* step = m_pipeline.GetStep(s);
        for (int i = 0; i < step->GetNumStages(); ++i)
            if (!step->GetStage(i)->m_stage->SupportsTruncatedFrames())
                return false;
    }
    return true;
}

void CCoder::ClearStats() {
    m_frames = 0;
    m_frameBytesIn = 0;
    m_frameBytesOut = 0;
    m_totalBytesIn = 0;
    m_totalBytesOut = 0;
    m_maxBytesIn = 0;
    m_maxBytesOut = 0;
    m_codeTimer.Reset();
    m_inputWindow.Reset();
    m_outputWindow.Reset();
}

double CCoder::GetAverageCodeTimeMS() {
    if (m_frames == 0)
        return 0.0;
    return m_codeTimer.GetTotalTimeMS() / static_cast<double>(m_frames);
}

double CCoder::GetMaxCodeTimeMS() { return m_codeTimer.GetMaxTimeMS(); }

void CCoder::GetStatisticsText(std::list<std::string>* lines) {
    if (lines == nullptr)
        return;
    char text[256];
    lines->push_back("Coder statistics");
    lines->push_back("");
    osa_snprintf_s(text, sizeof(text), 100, "Input bytes: %zu, Output bytes: %zu", static_cast<size_t>(m_totalBytesIn),
                   static_cast<size_t>(m_totalBytesOut));
    lines->push_back(text);
    if (m_totalBytesIn != 0 && m_totalBytesOut != 0) {
        double small = static_cast<double>(m_totalBytesIn < m_totalBytesOut ? m_totalBytesIn : m_totalBytesOut);
        double large = static_cast<double>(m_totalBytesIn < m_totalBytesOut ? m_totalBytesOut : m_totalBytesIn);
        osa_snprintf_s(text, sizeof(text), 100, "Ratio: %3.2f %%", small / large * 100.0);
        lines->push_back(text);
    }
    const double fps = m_fpsStats.Get(STATS_AVERAGE);
    osa_snprintf_s(text, sizeof(text), 100, "Fps: %3.1f, avg. code time %3.3lf ms, max. code time %3.3lf ms", fps,
                   GetAverageCodeTimeMS(), GetMaxCodeTimeMS());
    lines->push_back(text);
    if (fps > 0.0 && m_frames != 0) {
        const double frames = static_cast<double>(m_frames);
        const double inMegabits = static_cast<double>(m_totalBytesIn) * 8.0 / 1048576.0;
        const double outMegabits = static_cast<double>(m_totalBytesOut) * 8.0 / 1048576.0;
        osa_snprintf_s(text, sizeof(text), 100, "Input Mbps: %5.3f (%5.3f @60Hz), Output Mbps: %5.3f (%5.3f @60Hz)",
                       inMegabits / (frames / fps), inMegabits / (frames / 60.0), outMegabits / (frames / fps),
                       outMegabits / (frames / 60.0));
        lines->push_back(text);
    }
    const double averageIn = m_frames != 0 ? static_cast<double>(m_totalBytesIn) / static_cast<double>(m_frames) : 0.0;
    const double averageOut =
        m_frames != 0 ? static_cast<double>(m_totalBytesOut) / static_cast<double>(m_frames) : 0.0;
    if (averageIn > 1000.0)
        osa_snprintf_s(text, sizeof(text), 100, "Input:  Avg KB/f: %6.2f, Max frame bytes: %zu", averageIn / 1024.0,
                       static_cast<size_t>(m_maxBytesIn));
    else
        osa_snprintf_s(text, sizeof(text), 100, "Input:  Avg B/f: %6.1f, Max frame bytes: %zu", averageIn,
                       static_cast<size_t>(m_maxBytesIn));
    lines->push_back(text);
    if (averageOut > 1000.0)
        osa_snprintf_s(text, sizeof(text), 100, "Output: Avg KB/f: %6.2f, Max frame bytes: %zu", averageOut / 1024.0,
                       static_cast<size_t>(m_maxBytesOut));
    else
        osa_snprintf_s(text, sizeof(text), 100, "Output: Avg B/f: %6.1f, Max frame bytes: %zu", averageOut,
                       static_cast<size_t>(m_maxBytesOut));
    lines->push_back(text);
    lines->push_back("");

    for (int s = 0; s < m_pipeline.GetNumSteps(); ++s) {
        CPipelineStep* step = m_pipeline.GetStep(s);
        for (int i = 0; i < step->GetNumStages(); ++i) {
            std::list<std::string> stageLines;
            if (!step->GetStage(i)->m_stage->GetStageStatistics(&stageLines))
                continue;
            lines->push_back("");
            lines->push_back("  ---");
            lines->push_back("");
            osa_snprintf_s(text, sizeof(text), 255, "  Step %u Stage %d stats:", static_cast<unsigned>(s), i);
            lines->push_back(text);
            lines->push_back("");
            lines->splice(lines->end(), stageLines);
        }
    }
}

std::string CCoder::CreateReverseInstruction() {
    std::string result;
    for (int s = m_pipeline.GetNumSteps() - 1; s >= 1; --s) {
        CPipelineStep* step = m_pipeline.GetStep(s);
        std::vector<std::pair<std::string, int>> groups; // text, run length
        for (int i = 0; i < step->GetNumStages(); ++i) {
            CPipelineStage* slot = step->GetStage(i);
            if (slot == nullptr || slot->m_stage == nullptr)
                return std::string();
            std::string text = slot->m_stage->CreateReverseInstruction();
            if (text.empty())
                continue;
            if (!groups.empty() && groups.back().first == text)
                ++groups.back().second;
            else
                groups.emplace_back(text, 1);
        }
        if (groups.size() == 1) {
            result += groups.front().first;
        } else if (groups.size() > 1) {
            result += "{";
            for (size_t g = 0; g < groups.size(); ++g) {
                char count[32];
                osa_snprintf_s(count, sizeof(count), sizeof(count) - 1, "%d,", groups[g].second);
                if (g != 0)
                    result += ",";
                result += count;
                result += groups[g].first;
            }
            result += "}";
        }
    }
    return result;
}
