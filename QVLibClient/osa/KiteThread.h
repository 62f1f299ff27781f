#pragma once
// Which thread is the game engine's main ("kite") thread.

// Records the calling thread as the kite thread (the main scene calls it on
// the main thread at start-up). Any later call replaces the record.
void MarkAsKiteThread();

// False while no thread is recorded; otherwise whether the calling thread
// is the recorded one. Any thread.
bool IsThisKiteThread();

// Debug hook called on entry by scene-graph operations: no check, no effect.
inline void assertOnKiteThread() {}
