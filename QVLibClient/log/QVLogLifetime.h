#pragma once
// Lifetime events: named, valued timestamps collected per numbered entry
// and logged as one line. Any thread (one mutex, taken alone).

#include <cstdint>
#include <string>

// Appends (value, name) to the entry's list, creating the entry.
void QVLogLifetimeEvent(uint32_t entry, const std::string& name, uint32_t value);

// When `level` passes the gate: takes the entry's events and logs
// "Lifetime : <entry:8> : <first> , <name> : <delta:4> ... : Total : <n:4>",
// or "Lifetime: No items for entry '<entry>'" when it has none.
void QVLogFlushLifetimeEvents(int level, uint32_t entry);

// Forgets every entry (QVLogCleanup calls it).
void QVLogClearLifetimeEvents();
