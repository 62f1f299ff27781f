#include "kite/base/FileMD5.h"

#include "kite/base/Data.h"
#include "kite/base/Md5.h"
#include "kite/platform/FileUtils.h"

#include <climits>

namespace kite2d {
namespace utils {

std::string getFileMD5Hash(const std::string& filename) {
    FileUtils* files = FileUtils::getInstance();
    if (files == nullptr)
        return std::string();
    Data data;
    ResizableBufferAdapter<Data> buffer(&data);
    if (files->getContents(filename, &buffer) != FileUtils::ContentsStatus::Success)
        return std::string();

    Md5State state;
    md5Init(&state);
    // md5Append takes an int count: feed large files in pieces.
    const uint8_t* bytes = data.getBytes();
    size_t left = static_cast<size_t>(data.getSize());
    while (left > 0) {
        const int piece = left > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(left);
        md5Append(&state, bytes, piece);
        bytes += piece;
        left -= static_cast<size_t>(piece);
    }
    uint8_t digest[16];
    md5Finish(&state, digest);

    static const char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(32);
    for (uint8_t b : digest) {
        text.push_back(hex[b >> 4]);
        text.push_back(hex[b & 15]);
    }
    return text;
}

} // namespace utils
} // namespace kite2d
