// Fuzzes what the page and the store can hand the messages and the metrics:
// the JSON check and its log description, the price conversion, the
// fakeNativeUI command, and a message carrying the input as a json value.
// Checks what they promise: a price is always a JSON number; a message whose
// text parses gives the input back as its value, and an ASCII input always
// makes a message that parses.
#include "app/scene/NativeUIMetrics.h"
#include "app/scene/VorteluneSceneMessagePath.h"
#include "app/scene/VorteluneSceneMessageTexts.h"
#include "osa/OSAStrings.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::wstring wide = toWstring(text);

    std::string error;
    (void)pagemessages::IsValidJSON(text, &error);
    (void)pagemessages::DescribeForLog(text);

    const std::string price = toString(pagemessages::PriceNumber(wide));
    // Beyond the double range a number does not parse; no price is that long.
    if (price.size() < 300 && !nlohmann::json::parse(price, nullptr, false).is_number())
        abort();

    ApplyFakeNativeUICommand(wide);
    (void)ScaleForMenuButton(GetNativeUISize(), 64.0f, 12);
    (void)ScaleForPhysicalSize(GetNativeUISize(), 64.0f, 10.0f);

    const std::string message = toString(pagemessages::SaveStateResultMessage(false, wide));
    const nlohmann::json value = nlohmann::json::parse(message, nullptr, false);
    bool ascii = true;
    for (unsigned char c : text)
        ascii = ascii && c < 0x80;
    if (value.is_discarded()) {
        if (ascii)
            abort();
    } else if (value["message"].get<std::string>() != text) {
        abort();
    }
    return 0;
}
