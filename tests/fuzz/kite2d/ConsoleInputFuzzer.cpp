// The debug console's stream cutter on arbitrary client bytes, split into
// sends at places the input chooses: lines stay within 511 bytes, names
// within 511, upload groups exactly four bytes, and the units do not depend
// on how the bytes were split.
#include "kite/base/ConsoleInput.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using kite2d::ConsoleInput;

namespace {

std::string cut(const uint8_t* data, size_t size, size_t piece) {
    ConsoleInput input;
    input.setCommandMode(true);
    std::string out;
    ConsoleInput::Unit unit;
    auto drain = [&]() {
        // Each unit takes at least one byte, so this ends.
        for (size_t guard = 0; guard <= size + 1 && input.next(&unit); ++guard) {
            if (unit.kind == ConsoleInput::UnitKind::Line && unit.text.size() > ConsoleInput::kMaxLine)
                std::abort();
            if (unit.kind == ConsoleInput::UnitKind::UploadName && unit.text.size() > ConsoleInput::kMaxName)
                std::abort();
            if (unit.kind == ConsoleInput::UnitKind::UploadGroup && unit.text.size() != 4)
                std::abort();
            out += std::to_string(static_cast<int>(unit.kind)) + ":" + unit.text + "|";
        }
    };
    for (size_t at = 0; at < size; at += piece) {
        input.append(reinterpret_cast<const char*>(data) + at, piece < size - at ? piece : size - at);
        drain();
    }
    input.setEndOfStream();
    drain();
    if (input.pending() != 0)
        std::abort();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const size_t piece = 1 + data[0] % 17;
    if (cut(data + 1, size - 1, size) != cut(data + 1, size - 1, piece))
        std::abort();
    return 0;
}
