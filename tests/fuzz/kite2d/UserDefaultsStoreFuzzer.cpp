// Parses arbitrary bytes as the user-defaults file. Whatever it accepts must
// survive a write and a read unchanged: writing what was read back gives the
// same text.
#include "kite/platform/linux/UserDefaultsStore.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using kite2d::UserDefaultsStore;
    std::map<std::string, UserDefaultsStore::Entry> entries;
    std::string why;
    if (!UserDefaultsStore::parse(std::string(reinterpret_cast<const char*>(data), size), &entries, &why)) {
        return 0;
    }
    const std::string once = UserDefaultsStore::serialize(entries);
    std::map<std::string, UserDefaultsStore::Entry> again;
    if (!UserDefaultsStore::parse(once, &again, &why) || UserDefaultsStore::serialize(again) != once) {
        std::abort();
    }
    return 0;
}
