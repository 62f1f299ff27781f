#pragma once
// Columns 17 to 32 of a history row: the engine client's connection
// statistics. The client is borrowed; the caller holds the scene's "Native"
// read scope for the whole call, so the native client cannot delete it
// meanwhile. Kite thread.

#include <cstdint>

class CQVEngineClient;

namespace vortelune::profiler {

// Fills row[17..32] from the client, or zeroes them without one. Negative or
// non-finite statistics count as 0.
void FillEngineColumns(CQVEngineClient* client, uint32_t* row);

} // namespace vortelune::profiler
