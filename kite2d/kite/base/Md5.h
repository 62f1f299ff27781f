#pragma once
// MD5 digest (RFC 1321), computed incrementally; the engine hashes whole
// files with it (utils::getFileMD5Hash). Plain functions on a caller-owned
// state: any thread, one state per thread at a time.

#include <cstdint>

namespace kite2d {

struct Md5State {
    uint32_t count[2]; // message length in bits, low word first
    uint32_t abcd[4]; // chaining words
    uint8_t buf[64]; // pending partial block
};

// Starts a digest: length 0, the published initial chaining words.
void md5Init(Md5State* state);

// Appends `count` bytes; a count of 0 or less appends nothing.
void md5Append(Md5State* state, const uint8_t* data, int count);

// Pads, appends the bit length and writes the 16-byte digest. The state is
// spent afterwards (md5Init it again to start another digest).
void md5Finish(Md5State* state, uint8_t digest[16]);

} // namespace kite2d
