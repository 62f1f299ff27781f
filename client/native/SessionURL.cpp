#include "client/native/SessionURL.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace VorteluneConnection {
namespace sessionurl {

namespace {

const std::wstring kScheme = L"vortelune://";

struct Pair {
    size_t nameBegin, nameEnd; // [nameBegin, nameEnd)
    size_t valueBegin, valueEnd;
};

// Where the pairs start: after the scheme, and after a bare command that
// ends in "?" (a "?" inside the first pair's value does not count).
size_t PairsStart(const std::wstring& url) {
    size_t pos = url.compare(0, kScheme.size(), kScheme) == 0 ? kScheme.size() : 0;
    const size_t question = url.find(L'?', pos);
    if (question == std::wstring::npos)
        return pos;
    const size_t equals = url.find(L'=', pos);
    const size_t amp = url.find(L'&', pos);
    if ((equals == std::wstring::npos || question < equals) && (amp == std::wstring::npos || question < amp))
        return question + 1;
    return pos;
}

// Every '&'-separated segment that holds a "="; a segment without one (the
// bare command, or a stray word) is no pair.
std::vector<Pair> SplitPairs(const std::wstring& url) {
    std::vector<Pair> pairs;
    size_t pos = PairsStart(url);
    while (pos <= url.size()) {
        size_t end = url.find(L'&', pos);
        if (end == std::wstring::npos)
            end = url.size();
        const size_t equals = url.find(L'=', pos);
        if (equals != std::wstring::npos && equals < end)
            pairs.push_back({pos, equals, equals + 1, end});
        pos = end + 1;
    }
    return pairs;
}

int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

} // namespace

std::wstring FindOption(const std::wstring& url, const std::wstring& name) {
    for (const Pair& p : SplitPairs(url)) {
        if (url.compare(p.nameBegin, p.nameEnd - p.nameBegin, name) == 0 && p.nameEnd - p.nameBegin == name.size())
            return url.substr(p.valueBegin, p.valueEnd - p.valueBegin);
    }
    return std::wstring();
}

std::string PercentDecode(const std::string& text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = HexValue(static_cast<unsigned char>(text[i + 1]));
            const int lo = HexValue(static_cast<unsigned char>(text[i + 2]));
            if (hi >= 0 && lo >= 0) {
                bytes.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        bytes.push_back(text[i]);
    }
    return bytes;
}

std::wstring PercentDecode(const std::wstring& text) {
    std::string narrow;
    narrow.reserve(text.size());
    for (wchar_t c : text) {
        if (c > 255)
            return text;
        narrow.push_back(static_cast<char>(c));
    }
    std::wstring out;
    for (char b : PercentDecode(narrow))
        out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(b)));
    return out;
}

bool ParsePort(const std::wstring& text, uint16_t& port) {
    if (text.empty() || text.size() > 5)
        return false;
    uint32_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return false;
        value = value * 10 + static_cast<uint32_t>(c - L'0');
    }
    if (value < 1 || value > 65535)
        return false;
    port = static_cast<uint16_t>(value);
    return true;
}

bool ParseFrameRate(const std::wstring& text, float& rate) {
    // Plain decimal only: from_chars would also take "inf", "nan" and, with
    // other formats, hex; strtof would follow the locale's decimal point.
    if (text.empty() || text.size() > 32)
        return false;
    std::string narrow;
    bool digit = false;
    for (wchar_t c : text) {
        const bool ok = (c >= L'0' && c <= L'9') || c == L'.' || c == L'e' || c == L'E' || c == L'+' || c == L'-';
        if (!ok)
            return false;
        digit = digit || (c >= L'0' && c <= L'9');
        narrow.push_back(static_cast<char>(c));
    }
    if (!digit || narrow[0] == '+')
        return false;
    float value = 0;
    const auto result =
        std::from_chars(narrow.data(), narrow.data() + narrow.size(), value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != narrow.data() + narrow.size())
        return false;
    if (!std::isfinite(value) || value < 0.0f || value > 1000.0f)
        return false;
    rate = value == 0.0f ? 0.0f : value; // -0 reads as 0
    return true;
}

} // namespace sessionurl
} // namespace VorteluneConnection
