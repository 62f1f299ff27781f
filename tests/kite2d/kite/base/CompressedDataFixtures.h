#pragma once
// Compressed fixtures made at test time by real tools (gzip, pigz, Debian's
// python3 with zlib and zipfile), read back as bytes.

#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"

#include <fstream>
#include <iterator>
#include <string>

namespace kitetest {

inline std::string readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a python3 program (given as text) with `dir` as its working directory.
inline bool runPython(const vltest::TempDir& dir, const std::string& program, std::string* output = nullptr) {
    const std::string script = dir.WriteFile("fixture.py", program);
    return vltest::RunCommand("cd '" + dir.Path() + "' && " + vltest::kSystemPython + " " + script, output);
}

// A deterministic payload of `length` bytes that compresses only partly.
inline std::string payloadBytes(size_t length, unsigned seed = 1) {
    std::string s(length, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < length; ++i) {
        x = x * 1103515245u + 12345u;
        // A small alphabet, so the tools find something to compress.
        s[i] = static_cast<char>('a' + ((x >> 16) % 11));
    }
    return s;
}

} // namespace kitetest
