// Parses arbitrary bytes as an XML property list. Whatever it accepts and can
// write again must be stable: writing, reading and writing once more gives
// the same document.
#include "kite/platform/linux/PropertyListXml.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool writeTop(const kite2d::Value& value, std::string* out) {
    if (value.getType() == kite2d::Value::Type::MAP) {
        return kite2d::plist::writeXml(value.asValueMap(), out);
    }
    if (value.getType() == kite2d::Value::Type::VECTOR) {
        return kite2d::plist::writeXml(value.asValueVector(), out);
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kite2d::Value first;
    if (!kite2d::plist::parseXml(reinterpret_cast<const char*>(data), size, &first)) {
        return 0;
    }
    std::string once;
    if (!writeTop(first, &once)) {
        return 0; // dates, data blocks, text XML cannot carry
    }
    kite2d::Value second;
    std::string twice;
    if (!kite2d::plist::parseXml(once.data(), once.size(), &second) || !writeTop(second, &twice) || twice != once) {
        std::abort();
    }
    return 0;
}
