// Random numbers that prove a peer (hello handshake numbers): from the
// kernel's random source, never from the C library's seeded generator, so a
// third party cannot guess them from the time. Any thread.
#pragma once

#include <cstdint>

// A random 32-bit value that is never 0.
uint32_t QVSecureRandomNonZero32();
