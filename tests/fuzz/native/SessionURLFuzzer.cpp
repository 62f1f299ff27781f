// Session URLs from the page: every option read, decoded and checked, and
// the log's forms of it: the names-only form holds no "=" (so no value),
// the URL form no query or fragment.
#include "client/native/NativeText.h"
#include "client/native/SessionURL.h"
#include "log/QVLogRedaction.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace su = VorteluneConnection::sessionurl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring url;
    url.reserve(size);
    for (size_t i = 0; i < size; ++i)
        url.push_back(data[i] == 0xFF && i + 1 < size ? static_cast<wchar_t>(0x100 + data[++i]) : data[i]);
    const std::string narrow = VorteluneConnection::NarrowForLog(url);
    if (QVLogParameterNames(narrow).find('=') != std::string::npos)
        std::abort();
    const std::string logged = QVLogRedactURL(narrow);
    if (logged.find_first_of("?#") != std::string::npos || logged.size() > narrow.size())
        std::abort();
    static const wchar_t* const kNames[] = {L"server",    L"port", L"frameRate", L"sessionId", L"nativeCreationError",
                                            L"authToken", L"sas",  L"novideo"};
    for (const wchar_t* name : kNames) {
        const std::wstring value = su::FindOption(url, name);
        if (!value.empty() && url.find(value) == std::wstring::npos)
            std::abort(); // a value is text of the URL
        const std::wstring decoded = su::PercentDecode(value);
        if (decoded.size() > value.size())
            std::abort();
        uint16_t port = 0;
        if (su::ParsePort(decoded, port) && port == 0)
            std::abort();
        float rate = 0;
        if (su::ParseFrameRate(decoded, rate) && !(rate >= 0.0f && rate <= 1000.0f))
            std::abort();
    }
    return 0;
}
