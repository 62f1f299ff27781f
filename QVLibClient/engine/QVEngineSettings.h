// The engine's tunable values, read from INI sections through CINIdata.
// Every read names a section, a key and a default text and converts the text
// the way the C library does (a text that is not a number gives 0). With no
// INI file every value is its default. Read on the engine thread (and at
// Setup on the owner's thread); not locked.
#pragma once

#include <string>

#include "osa/INIdata.h"

struct tQVAdaptiveBandwidthParameters {
    long measurePeriod = -1;
    long minIncreasePeriod = -1;
    float packetLossThreshold = -1.0f;
};

// Where released coders' statistics go; nothing is written unless both are set.
struct tQVCoderStatsDump {
    std::string file;
    std::string mode;
    bool Enabled() const { return !file.empty() && !mode.empty(); }
};

class CQVEngineSettings {
public:
    // Replaces the contents with the file's; a missing or malformed file
    // keeps what could be read (defaults cover the rest).
    bool LoadFromFile(const char* path) { return m_data.LoadFromFile(path); }

    std::string GetValue(const char* section, const char* key, const char* defaultValue) const;
    long GetLong(const char* section, const char* key, const char* defaultValue) const;
    int GetInt(const char* section, const char* key, const char* defaultValue) const;
    double GetDouble(const char* section, const char* key, const char* defaultValue) const;

    // [Engine] TransmitBufferMax, default 500.
    int TransmitBufferMax() const;
    // [AdaptiveBandwidth] MeasurePeriod, MinIncreasePeriod, PacketLossThreshold, each default -1.
    tQVAdaptiveBandwidthParameters AdaptiveBandwidth() const;
    // [CoderStats] DumpFileVideo / DumpFileAudio (default empty) and
    // DumpModeVideo / DumpModeAudio (default "w+t").
    tQVCoderStatsDump CoderStatsDump(bool video) const;

    CINIdata& Data() { return m_data; }
    const CINIdata& Data() const { return m_data; }

private:
    CINIdata m_data;
};
