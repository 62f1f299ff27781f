// The diagnostics text: the value formats of the statistics tokens and the
// expansion of "%NAME%" tokens in a template.
//
// Every value comes in two forms chosen by one flag: human (units, names,
// " ms" suffixes, for the overlay) and plain (bare numbers, for records).
// Pure functions, any thread; every formatted text goes through the bounded
// print.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

constexpr uint64_t QV_DIAG_KB = 1024;
constexpr uint64_t QV_DIAG_MB = 1048576;
constexpr uint64_t QV_DIAG_GB = 1073741824;

// Plain: v in decimal. Human: v over the largest unit from topUnit down to
// KB that v exceeds, "%6.2f", a space, the unit name and suffix; v in
// decimal, " B" and suffix when it exceeds none.
std::string QVDiagFormatBytes(uint64_t v, uint64_t topUnit, const char* suffix, bool human);
// "%.1f"; human adds " (", 1000 / r as "%.1f" and " ms)".
std::string QVDiagFormatRate(float r, bool human);
// A whole number in decimal, anything else "%.2f".
std::string QVDiagFormatStatistic(float v);
// "%4.2f".
std::string QVDiagFormatEfficiency(float v);
// "%.2f".
std::string QVDiagFormatPing(float v);
// printf into a buffer of bufferSize bytes (32 for most tokens, 64 for the
// bandwidth and version texts); longer output is cut.
std::string QVDiagPrintf(size_t bufferSize, const char* format, ...) __attribute__((format(printf, 2, 3)));

// One token of a table and the getter of its value.
struct tQVDiagToken {
    const char* token; // "%NAME%"
    std::function<std::string()> value;
};

// For each token in table order: replaces every occurrence, searching from
// the start of the text and going on after each inserted value.
// A getter runs at most once per call, and not at all when its token does
// not occur. Other text (unknown tokens, lone percent signs) is kept.
void QVDiagExpandTokens(std::string& text, const tQVDiagToken* tokens, size_t count);
