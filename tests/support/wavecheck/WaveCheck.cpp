/*
 * Checks played sound by reading a wave file through soxi and sox and comparing it with the PCM
 * that was expected. ReadWave takes the format from the file but always delivers 16-bit samples,
 * which MatchStereo can then take as its written side. MatchStereo first finds the best offset,
 * then fits a gain per channel, and measures the remaining errors with both applied.
 */
#include "support/wavecheck/WaveCheck.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace wavecheck {

std::string WaveBackEndConfig(const std::string& wavePath) {
    return "[general]\n"
           "drivers = wave\n"
           "frequency = 48000\n"
           "channels = stereo\n"
           "sample-type = int16\n"
           "dither = false\n"
           "output-limiter = false\n"
           "[wave]\n"
           "file = " +
           wavePath + "\n";
}

namespace {
bool Soxi(const char* option, const std::string& path, int* value) {
    std::string command = std::string("soxi ") + option + " '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    bool ok = std::fscanf(pipe, "%d", value) == 1;
    // pclose comes first in the condition so the pipe is closed even when no number was parsed.
    return pclose(pipe) == 0 && ok;
}
} // namespace

bool ReadWave(const std::string& path, const std::string& scratchPath, Wave* wave, std::string* error) {
    int bits = 0;
    if (!Soxi("-c", path, &wave->channels) || !Soxi("-r", path, &wave->rate) || !Soxi("-b", path, &bits)) {
        *error = "soxi could not read " + path;
        return false;
    }
    // Describes the file, 24 bits giving 3, and not the converted samples, which take 2 bytes
    // each.
    wave->bytesPerSample = bits / 8;
    std::string command = "sox '" + path + "' -t raw -e signed-integer -b 16 -L '" + scratchPath + "'";
    if (std::system(command.c_str()) != 0) {
        *error = "sox could not convert " + path;
        return false;
    }
    std::ifstream in(scratchPath, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A trailing odd byte is left out: 5 bytes give 2 samples.
    wave->samples.resize(bytes.size() / 2);
    if (!wave->samples.empty())
        std::memcpy(wave->samples.data(), bytes.data(), wave->samples.size() * 2);
    return true;
}

StereoMatch MatchStereo(const std::vector<int16_t>& written, const std::vector<int16_t>& expected, double tolerance) {
    StereoMatch m;
    const size_t expectedFrames = expected.size() / 2;
    const size_t writtenFrames = written.size() / 2;
    if (expectedFrames == 0 || writtenFrames < expectedFrames)
        return m;
    // The offset with the least squared difference over the whole sound
    // (codec output starts near silence, so a short probe would not do).
    double best = -1;
    // The last offset still fits the whole sound: 10 written and 4 expected frames allow offsets 0
    // to 6.
    for (size_t offset = 0; offset + expectedFrames <= writtenFrames; ++offset) {
        double error = 0;
        // The sum can only grow, so an offset is given up once it reaches the best so far. On a
        // tie the earlier offset stays.
        for (size_t i = 0; i < expected.size() && (best < 0 || error < best); ++i) {
            double d = static_cast<double>(written[2 * offset + i]) - expected[i];
            error += d * d;
        }
        if (best < 0 || error < best) {
            best = error;
            m.offsetFrames = offset;
        }
    }
    // A pure volume change g leaves (1 - g)² of the energy as difference, so the 0.25 limit
    // accepts gains strictly between 0.5 and 1.5. Silent expected sound has no energy and is never
    // aligned.
    double energy = 0;
    for (int16_t v : expected)
        energy += static_cast<double>(v) * v;
    // Aligned when the remaining difference is well below the sound itself.
    m.aligned = best >= 0 && best < 0.25 * energy;
    for (int ch = 0; ch < 2; ++ch) {
        // Expected 100, 200 against written 50, 100 gives dot 25000 and norm 50000, so a gain of
        // 0.5. A silent expected channel gets gain 0.
        double dot = 0, norm = 0;
        for (size_t f = 0; f < expectedFrames; ++f) {
            dot += static_cast<double>(written[2 * (m.offsetFrames + f) + ch]) * expected[2 * f + ch];
            norm += static_cast<double>(expected[2 * f + ch]) * expected[2 * f + ch];
        }
        m.gain[ch] = norm > 0 ? dot / norm : 0;
    }
    for (size_t i = 0; i < expected.size(); ++i) {
        // Offsets count frames, hence the doubling; i % 2 picks the channel of the interleaved
        // sample.
        double error = std::fabs(written[2 * m.offsetFrames + i] - expected[i] * m.gain[i % 2]);
        if (error > m.worstError)
            m.worstError = error;
        if (error > tolerance)
            ++m.mismatches;
    }
    // Counts samples, so one stereo frame can add 2.
    for (size_t i = 2 * (m.offsetFrames + expectedFrames); i < written.size(); ++i)
        m.soundAfterEnd += written[i] != 0 ? 1 : 0;
    return m;
}

} // namespace wavecheck
