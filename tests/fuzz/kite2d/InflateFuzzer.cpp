// Feeds arbitrary bytes to the unpackers of compressed engine data: the
// first byte picks zlib/gzip inflation (with a small first buffer, so the
// growth path runs), KTZ unpacking or base64 decoding; the rest is the input.
#include "kite/base/Base64.h"
#include "kite/base/ZipUtils.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    std::vector<unsigned char> in(data + 1, data + size);
    const auto length = static_cast<ssize_t>(in.size());
    unsigned char* out = nullptr;
    switch (data[0] % 3) {
    case 0: {
        const ssize_t n = kite2d::ZipUtils::inflateMemoryWithHint(in.data(), length, &out, 64);
        if ((out == nullptr && n != 0) || n < 0 || n > kite2d::ZipUtils::kMaxInflatedLength) {
            std::abort();
        }
        break;
    }
    case 1: {
        const int n = kite2d::ZipUtils::inflateKTZBuffer(in.data(), length, &out);
        if (n < 0 && out != nullptr) {
            std::abort();
        }
        break;
    }
    default: {
        const int n = kite2d::base64Decode(in.data(), static_cast<unsigned int>(in.size()), &out);
        if (out != nullptr && static_cast<size_t>(n) > (in.size() / 4) * 3 + 1) {
            std::abort();
        }
        break;
    }
    }
    std::free(out);
    return 0;
}
