/*
 * Turns INI text into typed engine values and fills the input setup that describes a session's
 * controls. Each typed read fetches a text through GetValue and then parses it, so a default is
 * parsed exactly like a stored value. ReadControlInfo derives the joystick, analogue and button
 * masks from one controls mask and logs the fields as it goes. The ReadAppSetting methods look in
 * the same settings, under section names prefixed with "App.".
 */
#include "engine/QVEngine.h"
#include "engine/QVEngineSettings.h"

#include "log/QVLog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// strtol/strtod read what atol/atof read, but saturate instead of
// overflowing on an out-of-range text.
long ToLong(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

// Where long has 64 bits, a plain cast would wrap "4294967297" to 1; the clamp gives 2147483647
// instead.
int ToInt(const std::string& text) {
    long v = ToLong(text);
    return static_cast<int>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

} // namespace

std::string CQVEngineSettings::GetValue(const char* section, const char* key, const char* defaultValue) const {
    return m_data.GetValue(section, key, defaultValue);
}

long CQVEngineSettings::GetLong(const char* section, const char* key, const char* defaultValue) const {
    return ToLong(GetValue(section, key, defaultValue));
}

int CQVEngineSettings::GetInt(const char* section, const char* key, const char* defaultValue) const {
    return ToInt(GetValue(section, key, defaultValue));
}

double CQVEngineSettings::GetDouble(const char* section, const char* key, const char* defaultValue) const {
    return std::strtod(GetValue(section, key, defaultValue).c_str(), nullptr);
}

int CQVEngineSettings::TransmitBufferMax() const {
    return static_cast<int>(std::clamp<long>(GetLong("Engine", "TransmitBufferMax", "500"), INT32_MIN, INT32_MAX));
}

tQVAdaptiveBandwidthParameters CQVEngineSettings::AdaptiveBandwidth() const {
    tQVAdaptiveBandwidthParameters p;
    p.measurePeriod = GetLong("AdaptiveBandwidth", "MeasurePeriod", "-1");
    p.minIncreasePeriod = GetLong("AdaptiveBandwidth", "MinIncreasePeriod", "-1");
    p.packetLossThreshold = static_cast<float>(GetDouble("AdaptiveBandwidth", "PacketLossThreshold", "-1"));
    return p;
}

// The mode has a non-empty default and the file does not, so leaving out the file key is enough to
// keep Enabled() false.
tQVCoderStatsDump CQVEngineSettings::CoderStatsDump(bool video) const {
    tQVCoderStatsDump d;
    d.file = GetValue("CoderStats", video ? "DumpFileVideo" : "DumpFileAudio", "");
    d.mode = GetValue("CoderStats", video ? "DumpModeVideo" : "DumpModeAudio", "w+t");
    return d;
}

void CQVEngine::ReadControlInfo(const CQVEngineSettings& settings, tQVPacketInputSetup& setup) {
    setup.maxPlayers = static_cast<uint8_t>(m_uMaxPlayers);
    QVLogLine(LOG_INCOMING_INPUT, "Max players: %d", static_cast<int>(setup.maxPlayers));
    setup.controlStyle = static_cast<uint16_t>(settings.GetInt("Controls", "ControlStyle", "1"));
    QVLogLine(LOG_INCOMING_INPUT, "Control style: %d", static_cast<int>(setup.controlStyle));
    setup.controlsMask = static_cast<uint16_t>(settings.GetInt("Controls", "ControlTypes", "1"));
    QVLogLine(LOG_INCOMING_INPUT, "Control types: %d", static_cast<int>(setup.controlsMask));
    for (int i = 0; i < 3; ++i) {
        // Bit i of the controls mask opens all sixteen bits of joystick i: a mask of 5 opens
        // joysticks 0 and 2 and closes joystick 1.
        setup.joystickMask[i] = (setup.controlsMask & (1 << i)) ? 0xFFFF : 0;
        QVLogLine(LOG_INCOMING_INPUT, "Joystick %d mask: 0x%04x", i, static_cast<unsigned>(setup.joystickMask[i]));
    }
    for (int i = 0; i < 6; ++i) {
        int speed = 0;
        // An axis without a matching relative bit keeps speed 0, and its key is not read.
        if (g_aiAnaRelUsedMasks[i] & setup.controlsMask) {
            char key[32];
            std::snprintf(key, sizeof key, "Ana%dRelSpeed", i);
            std::string value = settings.GetValue("Controls", key, "");
            // The default is empty so that a missing key can be told from a stored "0": missing
            // gives 512, "0" stays 0.
            speed = value.empty() ? 512 : ToInt(value);
        }
        setup.analogueRelativeSpeed[i] = static_cast<int16_t>(speed);
        QVLogLine(LOG_INCOMING_INPUT, "Analogue %d relative speed: %d", i, speed);
    }
    // One bit out of 4 to 12 is enough to open the whole analogue button word.
    setup.analogueButtonMask = (setup.controlsMask & 0x1FF0) ? 0xFFFF : 0;
    QVLogLine(LOG_INCOMING_INPUT, "Analogue button mask: 0x%04x", static_cast<unsigned>(setup.analogueButtonMask));
    setup.flags = static_cast<uint16_t>(settings.GetInt("Controls", "Flags", "0"));
    QVLogLine(LOG_INCOMING_INPUT, "Flags: 0x%04x", static_cast<unsigned>(setup.flags));
    setup.cursorType = static_cast<uint8_t>(settings.GetInt("Controls", "Cursor", "0"));
    QVLogLine(LOG_INCOMING_INPUT, "Cursor: %d", static_cast<int>(setup.cursorType));
    // Forced only after the masks are derived: with ControlTypes 0 the mask sent is 1, yet
    // joystick 0 gets none of its direction bits. The values logged above are those from before
    // this step.
    setup.controlsMask |= 1;
    // 0x6000 is QV_JOYSTICK_START | QV_JOYSTICK_COIN, so start and coin stay open even when
    // joystick 0 is otherwise closed.
    setup.joystickMask[0] |= 0x6000;
}

// A false return leaves *value untouched. Source 0 succeeds once the arguments pass, because the
// default stands in for a missing key.
bool CQVEngine::ReadAppSettingLong(int source, int application, const char* section, const char* key,
                                   const char* defaultValue, long* value) {
    if ((source != 0 && source != 1) || !section || !key || !defaultValue || !value)
        return false;
    // No application records exist here: an application's settings are never found.
    (void)application;
    if (source == 1)
        return false;
    const std::string appSection = std::string("App.") + section;
    *value = ToLong(m_settings.GetValue(appSection.c_str(), key, defaultValue));
    return true;
}

// Returns the full length of the value even when the copy is cut, so a caller can detect
// truncation: ten characters into a buffer of 4 copy three plus the terminator and return 10. A
// null buffer just asks for the length. Bad arguments give -1, and source 1 gives 0 without
// touching the buffer.
int CQVEngine::ReadAppSettingString(int source, int application, const char* section, const char* key,
                                    const char* defaultValue, char* buffer, int bufferSize) {
    if ((source != 0 && source != 1) || !section || !key || !defaultValue)
        return -1;
    (void)application;
    if (source == 1)
        return 0;
    const std::string appSection = std::string("App.") + section;
    const std::string value = m_settings.GetValue(appSection.c_str(), key, defaultValue);
    if (buffer && bufferSize > 0) {
        size_t n = std::min(value.size(), static_cast<size_t>(bufferSize - 1));
        std::memcpy(buffer, value.data(), n);
        buffer[n] = '\0';
    }
    return static_cast<int>(value.size());
}
