// Fuzzes the network services' parsers of outside input: the HTTP header
// callback fed an arbitrary response head in arbitrary pieces, the reply
// parser, the GUID text parser, and the record converters.
#include "client/services/CurlSession.h"
#include "client/services/MetricsRecords.h"
#include "osa/OSAGuid.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    OSAGuid guid(text);
    if (guid.isValid() && OSAGuid(guid.str()) != guid)
        std::abort();

    const uint64_t id = curlsession::StartRequest(nullptr);
    void* user = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
    // Piece sizes come from the first byte, so lines split at every place.
    const size_t step = size ? 1 + data[0] % 17 : 1;
    std::string copy = text;
    for (size_t pos = 0; pos < copy.size(); pos += step) {
        const size_t n = std::min(step, copy.size() - pos);
        if (headerResult(&copy[pos], 1, n, user) == 0)
            break;
    }
    receiveGetGameServerResponseData(&copy[0], 1, copy.size(), user);
    curlsession::CompleteRequest(id, false);

    std::string number;
    MetricsNumberText(text, &number);
    const std::string line = JsonToLineProtocol(text);
    const std::string event = JsonToEventHub(text);
    if (!event.empty() && !CheckJsonObject(event))
        std::abort();
    (void)line;
    return 0;
}
