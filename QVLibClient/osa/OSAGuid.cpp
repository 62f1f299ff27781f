#include "osa/OSAGuid.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <ostream>

OSAGuid::OSAGuid() : m_bytes{} {}

OSAGuid::OSAGuid(const std::array<unsigned char, 16>& bytes) : m_bytes(bytes) {}

OSAGuid::OSAGuid(const unsigned char* bytes) : m_bytes{} { std::memcpy(m_bytes.data(), bytes, m_bytes.size()); }

OSAGuid::OSAGuid(const std::string& text) : m_bytes{} {
    std::array<unsigned char, 16> parsed{};
    size_t filled = 0;
    bool haveHigh = false;
    char high = 0;
    for (char c : text) {
        if (c == '-')
            continue;
        if (!isValidHexChar(c) || filled == parsed.size())
            return;
        if (!haveHigh) {
            high = c;
            haveHigh = true;
        } else {
            parsed[filled++] = hexPairToChar(high, c);
            haveHigh = false;
        }
    }
    if (filled == parsed.size() && !haveHigh)
        m_bytes = parsed;
}

OSAGuid::OSAGuid(const OSAGuid& other) = default;
OSAGuid& OSAGuid::operator=(const OSAGuid& other) = default;

void OSAGuid::swap(OSAGuid& other) { m_bytes.swap(other.m_bytes); }

void OSAGuid::zeroify() { m_bytes.fill(0); }

const unsigned char* OSAGuid::bytes() const { return m_bytes.data(); }

bool OSAGuid::isValid() const {
    return std::any_of(m_bytes.begin(), m_bytes.end(), [](unsigned char b) { return b != 0; });
}

bool OSAGuid::operator==(const OSAGuid& other) const { return m_bytes == other.m_bytes; }
bool OSAGuid::operator!=(const OSAGuid& other) const { return m_bytes != other.m_bytes; }

std::string OSAGuid::str() const {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < m_bytes.size(); ++i) {
        out.push_back(kDigits[m_bytes[i] >> 4]);
        out.push_back(kDigits[m_bytes[i] & 0x0f]);
        if (i == 3 || i == 5 || i == 7 || i == 9)
            out.push_back('-');
    }
    return out;
}

OSAGuid::operator std::string() const { return str(); }

bool operator<(const OSAGuid& a, const OSAGuid& b) { return std::memcmp(a.bytes(), b.bytes(), 16) < 0; }

std::ostream& operator<<(std::ostream& out, const OSAGuid& guid) {
    // str() formats without touching the stream, so its flags stay as they were.
    return out << guid.str();
}

OSAGuid newGuid() {
    std::array<unsigned char, 16> bytes{};
    size_t got = 0;
    int attempts = 0;
    while (got < bytes.size() && attempts++ < 8) {
        ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n > 0)
            got += static_cast<size_t>(n);
        else if (n < 0 && errno != EINTR)
            break;
    }
    if (got < bytes.size()) {
        // Old kernels without getrandom: the same source through the device.
        got = 0;
        if (FILE* f = std::fopen("/dev/urandom", "rbe")) {
            got = std::fread(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
    if (got < bytes.size()) {
        std::random_device rd;
        for (auto& b : bytes)
            b = static_cast<unsigned char>(rd());
    }
    // Mark it as an RFC 4122 random UUID, so other tools read it as one.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    return OSAGuid(bytes);
}

unsigned char hexDigitToChar(char c) {
    if (c >= '0' && c <= '9')
        return static_cast<unsigned char>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned char>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned char>(c - 'A' + 10);
    return 0;
}

bool isValidHexChar(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

unsigned char hexPairToChar(char high, char low) {
    return static_cast<unsigned char>(16 * hexDigitToChar(high) + hexDigitToChar(low));
}
