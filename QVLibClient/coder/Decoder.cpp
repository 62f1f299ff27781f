/*
 * Maps class ids to decode stages through two tables. One is handed out row by row through
 * getCoderStage; the other pairs each id with the function that builds the stage and is searched
 * by CreateStage. The static_asserts compare row counts only, so the ids of the two tables must be
 * kept in step by hand.
 */
#include "coder/Decoder.h"

#include "coder/StageFactory.h"
#include "log/QVLog.h"

namespace {
// Names are case-sensitive; the order is the table's.
const tCoderStageInfo kDecoderStages[] = {
    {100, "I", 0x10}, // input
    {205, "ZD", 0x18}, // zlib
    {225, "LZD", 0x18}, // LZ4
    {226, "ZSD", 0x18}, // Zstandard
    {230, "TXD", 0}, // temporal XOR
    {231, "MFD", 0}, // move-to-front
    {210, "DRD", 0}, // difference decoder
    {220, "HD", 0}, // H.264
    {300, "ACD", 0x10}, // CELT audio
    {150, "FD", 0}, // frame decimation
    {600, "T", 0x10}, // no stage: creation fails
};
static_assert(sizeof(kDecoderStages) / sizeof(kDecoderStages[0]) == CDecoder::kNumStages,
              "the decoder table has 11 rows");

struct tStageCreatorRow {
    unsigned long classId;
    tStageCreator create;
};

// Searched by id, so the order here is free; in kDecoderStages the position of a row is the index
// getCoderStage takes.
const tStageCreatorRow kStageCreators[] = {
    {100, CreateStageInput},        {150, CreateStageFrameDecimate},  {205, CreateStageDecZlib},
    {210, CreateStageDecDiff},      {220, CreateStageDecH264},        {225, CreateStageDecLZ4},
    {226, CreateStageDecZstandard}, {230, CreateStageDecTemporalXOR}, {231, CreateStageDecMoveToFront},
    {300, CreateStageAudioDecCelt},
};
static_assert(sizeof(kStageCreators) / sizeof(kStageCreators[0]) == CDecoder::kNumStages - 1,
              "every table row but \"T\" has a creator");
} // namespace

CCoderStage* CDecoder::CreateStage(eCoderClasses cls, unsigned long classId, const char* params, long flags) {
    QVLogLine(IMPORTANT, "Decoder::CreateStage : %d %ld '%s' %lx", static_cast<int>(cls), static_cast<long>(classId),
              params != nullptr ? params : "", static_cast<unsigned long>(flags));
    for (const tStageCreatorRow& row : kStageCreators) {
        if (row.classId != classId)
            continue;
        // If the creator returns null, that null goes back as it is, without the CRITICAL line
        // below, which is for ids that have no row.
        CCoderStage* stage = row.create(cls, params != nullptr ? params : "");
        if (stage != nullptr)
            stage->SetFlags(flags);
        return stage;
    }
    QVLogLine(CRITICAL, "Cannot create decoder %d. This game will not start.", static_cast<int>(classId));
    return nullptr;
}

const tCoderStageInfo* CDecoder::getCoderStage(unsigned index) {
    // Valid indexes are 0 to 10; 11 and above give null.
    if (index >= kNumStages)
        return nullptr;
    return &kDecoderStages[index];
}
