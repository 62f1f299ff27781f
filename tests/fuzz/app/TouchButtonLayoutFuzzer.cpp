// Fuzzes the touch-button layout reader: any bytes as layout JSON. Checks
// that the reader keeps its promises: an empty text is EMPTY, a text that
// does not parse has an error text and nothing else, a parsed one has no
// error, buttons come in strictly ascending byte order of their names, and
// every "mapbutton" taken is a fire button 1..32 (0 when kept).
#include "app/overlays/TouchButtonLayout.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const TouchButtonLayoutText parsed = ParseTouchButtonLayout(text);
    switch (parsed.status) {
    case TouchButtonLayoutText::EMPTY:
        if (!text.empty() || !parsed.buttons.empty())
            std::abort();
        break;
    case TouchButtonLayoutText::NOT_JSON:
        if (parsed.error.empty() || !parsed.buttons.empty() || !parsed.layoutName.empty())
            std::abort();
        break;
    case TouchButtonLayoutText::PARSED:
        if (!parsed.error.empty())
            std::abort();
        break;
    }
    for (size_t i = 0; i < parsed.buttons.size(); ++i) {
        const TouchButtonLayoutButton& b = parsed.buttons[i];
        if (b.mapButton < 0 || b.mapButton > kMaxFireIndex)
            std::abort();
        if (b.mapButton != 0 && !b.refusedMapButton.empty())
            std::abort();
        if (i > 0 && !(parsed.buttons[i - 1].name < b.name))
            std::abort();
    }
    bool known = false;
    const TOUCH_BUTTON_LAYOUT_TEMPLATE t = TouchButtonTemplateForLayout(parsed.layoutName, &known);
    if (known != (FindTouchButtonTemplate(t) != nullptr))
        std::abort();
    return 0;
}
