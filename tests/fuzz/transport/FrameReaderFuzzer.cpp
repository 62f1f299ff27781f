// Feeds arbitrary bytes through the TCP frame reader in reads of arbitrary
// sizes (taken from the input itself) and checks every delivered frame
// against the bytes it was rebuilt from.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "transport/QVFrameReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // First byte: seed of the read sizes; the rest is the stream.
    unsigned seed = data[0];
    const uint8_t* stream = data + 1;
    const size_t length = size - 1;

    CQVFrameReader reader;
    size_t at = 0;
    size_t frameStart = 0;
    while (at < length) {
        const int wanted = reader.BytesWanted();
        if (wanted < 1 || wanted > static_cast<int>(QV_NET_MAX_RECEIVE_DATA_SIZE))
            std::abort();
        seed = seed * 1103515245u + 12345u;
        size_t n = 1 + (seed >> 16) % static_cast<unsigned>(wanted);
        if (n > length - at)
            n = length - at;
        std::memcpy(reader.ReadTarget(), stream + at, n);
        at += n;
        const CQVFrameReader::eReadResult r = reader.OnBytesRead(static_cast<int>(n));
        if (r == CQVFrameReader::READ_FRAME) {
            const tQVNetHeader* h = reader.Header();
            const uint32_t dataSize = h->dataSize;
            if (dataSize > QV_NET_MAX_RECEIVE_DATA_SIZE || at - frameStart != 6 + dataSize)
                std::abort();
            if ((dataSize == 0) != (reader.Payload() == nullptr))
                std::abort();
            if (dataSize && std::memcmp(reader.Payload(), stream + frameStart + 6, dataSize) != 0)
                std::abort();
            reader.ReleaseFrame();
            frameStart = at;
        } else if (r != CQVFrameReader::READ_MORE) {
            break;
        }
    }
    return 0;
}
