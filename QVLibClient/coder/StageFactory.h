// One creator per stage class of the decoder table. Each returns a new stage
// for the coder class, or null when the stage cannot serve that class or
// refuses its parameters. A stage's own source file defines its creator,
// normally as a call to its class-level CreateStage.
#pragma once

#include "coder/CoderTypes.h"

class CCoderStage;

typedef CCoderStage* (*tStageCreator)(eCoderClasses cls, const char* params);

CCoderStage* CreateStageInput(eCoderClasses cls, const char* params); // "I"   100
CCoderStage* CreateStageFrameDecimate(eCoderClasses cls, const char* params); // "FD"  150
CCoderStage* CreateStageDecZlib(eCoderClasses cls, const char* params); // "ZD"  205
CCoderStage* CreateStageDecDiff(eCoderClasses cls, const char* params); // "DRD" 210
CCoderStage* CreateStageDecH264(eCoderClasses cls, const char* params); // "HD"  220
CCoderStage* CreateStageDecLZ4(eCoderClasses cls, const char* params); // "LZD" 225
CCoderStage* CreateStageDecZstandard(eCoderClasses cls, const char* params); // "ZSD" 226
CCoderStage* CreateStageDecTemporalXOR(eCoderClasses cls, const char* params); // "TXD" 230
CCoderStage* CreateStageDecMoveToFront(eCoderClasses cls, const char* params); // "MFD" 231
CCoderStage* CreateStageAudioDecCelt(eCoderClasses cls, const char* params); // "ACD" 300
