#pragma once
// The rows of the native client's diagnostics text: a label, the groups it
// belongs to (a bit mask) and the engine's placeholder for its value. Data,
// fixed at build time; pure functions, any thread.

#include <cstddef>
#include <cstdint>
#include <string>

namespace VorteluneConnection {

struct DiagnosticsRow {
    const char* label;
    uint8_t groups;
    const char* placeholder;
};

constexpr size_t kDiagnosticsRowCount = 53;
extern const DiagnosticsRow kDiagnosticsRows[kDiagnosticsRowCount];

// The group mask of getDiagnosticsText's six flags: b0..b4 give bits 0..4;
// b5 gives bit 6 when true and bit 5 when false.
int DiagnosticsGroupMask(bool b0, bool b1, bool b2, bool b3, bool b4, bool b5);

// Every row sharing a bit with the mask, in table order, as
// label + 12 spaces + placeholder + "\n".
std::string BuildDiagnosticsTemplate(int groupMask);

} // namespace VorteluneConnection
