// Engine client as the input sink. The input and control packets land with
// the input work; until then submissions are accepted and dropped.
#include "engine/QVEngineClient.h"

void CQVEngineClient::SubmitJoystickInput(int, int, eQVDigitalJoystick, bool) {}
void CQVEngineClient::SubmitAnalogueButtonInput(int, eQVDigitalJoystick, bool) {}
void CQVEngineClient::SubmitAnalogueInputs(int, eQVInputContents, eQVDigitalJoystick, eQVDigitalJoystick, int*) {}
void CQVEngineClient::SubmitPauseSignal(int, bool) {}
void CQVEngineClient::SubmitCoinInput(int, bool) {}
void CQVEngineClient::SubmitStartInput(int, bool) {}
void CQVEngineClient::SubmitKeyboardInput(int, eQVKeyCode, bool) {}
void CQVEngineClient::SubmitPlayerDisconnected(int) {}
int CQVEngineClient::GetMaxPlayers() const { return static_cast<int>(m_uClientMaxPlayers); }
