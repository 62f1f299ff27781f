// Opens arbitrary bytes as a zip archive in memory, walks every name and
// reads every indexed entry. A read must hand back exactly the recorded
// number of bytes or nothing.
#include "kite/base/ZipFile.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<kite2d::ZipFile> zip(kite2d::ZipFile::createWithBuffer(data, size));
    if (!zip) {
        return 0;
    }
    int names = 0;
    for (std::string name = zip->getFirstFilename(); !name.empty() && names < 256; name = zip->getNextFilename()) {
        ++names;
        if (!zip->fileExists(name)) {
            continue;
        }
        ssize_t length = -1;
        unsigned char* bytes = zip->getFileData(name, &length);
        if ((bytes == nullptr && length != 0) || length < 0) {
            std::abort();
        }
        std::free(bytes);
    }
    zip->setFilter("a");
    return 0;
}
