// Fuzzes the input-map language: each input is parsed for all four players
// under both error policies, twice into the same map. Checks that the
// results keep their promises: the recover policy always succeeds without
// an error text, the strict one fails exactly when it has one (ending in a
// 1-based position inside the text), every delayed item and cycle step
// indexes an entry of its list, and a second parse gives the same map.
//
// Input bytes are UTF-8 (an invalid byte stands for itself); a byte from
// 0xF8 up is followed by four bytes of a raw 32-bit character, so values
// beyond Unicode and negative ones are reached too.
#include "client/input/InputItem.h"
#include "client/input/InputMapParser.h"

#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string>

using namespace inputitem;

namespace {

std::wstring Decode(const uint8_t* data, size_t size) {
    std::wstring out;
    size_t i = 0;
    while (i < size) {
        uint8_t b = data[i];
        if (b >= 0xF8 && i + 4 < size) {
            uint32_t raw = uint32_t(data[i + 1]) | uint32_t(data[i + 2]) << 8 | uint32_t(data[i + 3]) << 16 |
                           uint32_t(data[i + 4]) << 24;
            out += static_cast<wchar_t>(raw);
            i += 5;
            continue;
        }
        int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        uint32_t c = extra == 3 ? (b & 0x07u) : extra == 2 ? (b & 0x0Fu) : extra == 1 ? (b & 0x1Fu) : b;
        bool ok = b < 0x80 || extra > 0;
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + k >= size || (data[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (data[i + k] & 0x3Fu);
        }
        if (!ok) {
            out += static_cast<wchar_t>(b);
            ++i;
        } else {
            out += static_cast<wchar_t>(c);
            i += 1 + extra;
        }
    }
    return out;
}

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void CheckTable(const InputMappingTable& table, const std::vector<MapDelayItem>& delays,
                const std::vector<MapCycleItem>& cycles) {
    for (const auto& entry : table) {
        for (uint32_t item : entry.second) {
            Check(KindOf(item) <= KIND_CYCLE);
            if (KindOf(item) == KIND_DELAYED)
                Check(DelayIndexOf(item) < delays.size());
            if (KindOf(item) == KIND_CYCLE) {
                Check(CycleIndexOf(item) < cycles.size());
                Check(CycleDirectionOf(item) <= CYCLE_DECREMENT);
            }
        }
    }
    for (const MapDelayItem& d : delays) {
        Check(d.delay >= 0 && d.pulse >= 0);
        Check(KindOf(d.item) != KIND_DELAYED);
    }
    for (const MapCycleItem& c : cycles)
        Check(!c.items.empty());
}

void CheckError(const std::wstring& error, size_t textLength) {
    const std::wstring marker = L" at position ";
    size_t at = error.find(marker);
    Check(at != std::wstring::npos);
    const wchar_t* digits = error.c_str() + at + marker.size();
    wchar_t* end = nullptr;
    unsigned long position = std::wcstoul(digits, &end, 10);
    Check(end != digits && position >= 1 && position <= textLength + 1);
}

bool SameMaps(const InputMap& a, const InputMap& b) {
    return a.gameMappings == b.gameMappings && a.vkeyMappings == b.vkeyMappings &&
           a.mapDelays.size() == b.mapDelays.size() && a.mapCycles.size() == b.mapCycles.size() &&
           a.vkeyDelays.size() == b.vkeyDelays.size() && a.vkeyCycles.size() == b.vkeyCycles.size() &&
           a.count == b.count && a.automapfire == b.automapfire;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192)
        return 0;
    const std::wstring text = Decode(data, size);
    const size_t length = std::wcslen(text.c_str()); // the parser stops at a NUL
    for (bool recover : {false, true}) {
        for (int player = 0; player < 4; ++player) {
            InputMap map;
            std::wstring error;
            bool ok = ParseInputSpecs(text, map, error, recover, player);
            if (recover)
                Check(ok && error.empty());
            else if (ok)
                Check(error.empty());
            else
                CheckError(error, length);
            CheckTable(map.gameMappings, map.mapDelays, map.mapCycles);
            CheckTable(map.vkeyMappings, map.vkeyDelays, map.vkeyCycles);

            InputMap again = map;
            std::wstring error2;
            bool ok2 = ParseInputSpecs(text, again, error2, recover, player);
            Check(ok2 == ok && error2 == error);
            Check(SameMaps(map, again));
        }
    }
    return 0;
}
