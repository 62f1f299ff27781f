// Fuzz target of the profiler's session files (any file in the cache folder
// is offered for loading) and of the names pruning reads its dates from.
// A file that passes is taken into a history and scrolled end to end, so a
// count that slipped through would read past the arrays.
#include "app/profiler/ProfilerHistory.h"
#include "app/profiler/ProfilerSessionFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace vortelune::profiler;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SessionFileContents contents;
    std::string why;
    if (DecodeSessionFile(data, size, &contents, &why)) {
        ProfilerHistory h;
        h.Adopt(std::move(contents.columns), std::move(contents.stamps));
        uint64_t sum = 0;
        for (int steps : {0, -100000, 100000, 1}) {
            h.MoveViewEnd(steps, true);
            uint32_t row = h.FirstShownRow();
            for (uint32_t c = 0; c < kGraphColumns; ++c) {
                sum += h.Row(row)[kHistoryColumns - 1] + h.stamps[h.ScrubbedRow(static_cast<int>(c))];
                if (++row >= h.rowCount)
                    row = 0;
            }
        }
        (void)sum;
    }
    const std::string name(reinterpret_cast<const char*>(data), size < 512 ? size : 512);
    SessionFileDate date;
    if (ParseSessionFileName(name, &date))
        (void)IsSessionExpired(date, 2024, 64);
    (void)SessionListName(SessionListLabel(name));
    (void)SafeSessionName(name);
    return 0;
}
