#pragma once
// Checks of played sound: the alsoft configuration that sends OpenAL Soft's
// output to a wave file, a reader of that file (soxi for its format, sox for
// its samples, so the extensible wave header is understood), and a match of
// the written samples against the interleaved stereo PCM that was played.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wavecheck {

// [general] and [wave] sections: 48 kHz stereo 16-bit, no dither and no
// limiter, so samples come out as they went in.
std::string WaveBackEndConfig(const std::string& wavePath);

struct Wave {
    int channels = 0;
    int rate = 0;
    int bytesPerSample = 0;
    std::vector<int16_t> samples; // interleaved, converted to 16 bits
};

// False (with the reason) when soxi or sox fail. scratchPath is a file the
// raw samples may be written to.
bool ReadWave(const std::string& path, const std::string& scratchPath, Wave* wave, std::string* error);

struct StereoMatch {
    bool aligned = false;
    size_t offsetFrames = 0; // where the expected sound starts in the file
    double gain[2] = {0, 0}; // least-squares gain per channel
    double worstError = 0; // largest |written - gain * expected|
    size_t mismatches = 0; // samples off by more than the tolerance
    size_t soundAfterEnd = 0; // non-zero samples after the expected sound
};

// Lines expected up with written where their squared difference is least,
// then compares every sample. Both are interleaved stereo.
StereoMatch MatchStereo(const std::vector<int16_t>& written, const std::vector<int16_t>& expected, double tolerance);

} // namespace wavecheck
