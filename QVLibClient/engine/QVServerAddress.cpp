// Strict parsing of the server text given to the client engine's Setup.
#include "engine/QVEngineClient.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>

bool QVParseServerAddress(const char* text, std::string& address, std::string& port) {
    if (!text)
        return false;
    const char* colon = std::strchr(text, ':');
    // A second colon is refused, so IPv6 text never gets as far as the host check.
    if (!colon || std::strchr(colon + 1, ':'))
        return false;
    // inet_pton takes exactly four decimal parts 0..255 and nothing else.
    const std::string host(text, static_cast<size_t>(colon - text));
    in_addr parsed{};
    if (host.empty() || host.size() > 15 || inet_pton(AF_INET, host.c_str(), &parsed) != 1)
        return false;

    const char* digits = colon + 1;
    const size_t length = std::strlen(digits);
    // Five digits bound the value at 99999, so the sum below cannot overflow.
    if (length == 0 || length > 5)
        return false;
    long value = 0;
    for (size_t i = 0; i < length; ++i) {
        if (digits[i] < '0' || digits[i] > '9')
            return false;
        value = value * 10 + (digits[i] - '0');
    }
    if (value < 1 || value > 65535)
        return false;

    const uint32_t a = ntohl(parsed.s_addr);
    char buffer[101];
    std::snprintf(buffer, sizeof buffer, "%d.%d.%d.%d", static_cast<int>(a >> 24), static_cast<int>((a >> 16) & 0xFF),
                  static_cast<int>((a >> 8) & 0xFF), static_cast<int>(a & 0xFF));
    address = buffer;
    std::snprintf(buffer, sizeof buffer, "%ld", value);
    port = buffer;
    return true;
}
