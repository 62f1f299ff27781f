#include "log/QVLogRedaction.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The names whose values would be secrets. Matched as parts of a name, so
// a new compound ("deviceAuthCode") needs no new entry.
const char* const kSecretWords[] = {"token", "secret", "password", "pass", "pwd",  "key",
                                    "sas",   "sig",    "auth",     "credential", "jwt", "code"};

// A page's parameter names are its own; a flood of them is cut.
constexpr size_t kMostNamesLogged = 24;
// Counted before the "..." is added, so a shortened name takes 43 bytes.
constexpr size_t kLongestNameLogged = 40;

std::string lowerAscii(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The length of a leading "scheme://", or 0.
size_t schemePrefixLength(const std::string& text) {
    const size_t colon = text.find("://");
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return 0;
    for (size_t i = 1; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return 0;
    }
    return colon + 3;
}

bool isEscaped(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

// A C1 control (U+0080..U+009F) in UTF-8: 0xC2 then 0x80..0x9F.
bool isC1At(const std::string& text, size_t i) {
    // The mask keeps the top three bits, so 0x80 to 0x9F match and 0xA0, the no-break space, does
    // not. The size check keeps a 0xC2 at the very end from reading past the text.
    return static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
           (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80;
}

} // namespace

bool QVLogIsSecretName(const std::string& name) {
    const std::string lower = lowerAscii(name);
    return std::any_of(std::begin(kSecretWords), std::end(kSecretWords),
                       [&](const char* word) { return lower.find(word) != std::string::npos; });
}

std::string QVLogRedactURL(const std::string& url) {
    // Query and fragment go first, so an "@" inside them cannot be mistaken for the end of the
    // user information.
    std::string out = url.substr(0, url.find_first_of("?#"));
    const size_t authority = schemePrefixLength(out);
    if (authority == 0)
        return out;
    // A backslash ends the host as a slash does for the web's parsers.
    const size_t end = std::min(out.find_first_of("/\\", authority), out.size());
    const size_t at = out.rfind('@', end - 1);
    if (at != std::string::npos && at >= authority && at < end)
        out.erase(authority, at + 1 - authority);
    return out;
}

std::string QVLogParameterNames(const std::string& text) {
    const size_t prefix = schemePrefixLength(text);
    const std::string body = text.substr(prefix);
    std::vector<std::string> names;
    size_t dropped = 0;
    // The "<=" makes the loop run once even for an empty body, so names[0] exists below. It also
    // visits the empty piece after a trailing "&", which is then skipped.
    for (size_t start = 0; start <= body.size();) {
        // The command ends at "?" or "&"; the parameters are "&"-separated.
        size_t end = body.find_first_of(names.empty() ? "?&" : "&", start);
        if (end == std::string::npos)
            end = body.size();
        // The name stops at the first "=" or at the end of its piece, whichever comes first; a
        // missing "=" is npos and loses to end. The value is never copied.
        std::string name = body.substr(start, std::min(body.find('=', start), end) - start);
        for (char& c : name)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F || c == '\'')
                c = '?';
        if (name.size() > kLongestNameLogged)
            name = name.substr(0, kLongestNameLogged) + "...";
        // The first name is stored even when empty, because it stands for the command. It occupies
        // one slot, so "<=" admits 24 parameters after it; with 30 named parameters the list ends
        // in "+6".
        if (names.empty() || (!name.empty() && names.size() <= kMostNamesLogged))
            names.push_back(name);
        else if (!name.empty())
            ++dropped;
        start = end + 1;
    }
    std::string described = text.substr(0, prefix) + names[0];
    if (names.size() > 1 || dropped > 0) {
        described += "?{";
        for (size_t i = 1; i < names.size(); ++i)
            described += (i > 1 ? ", " : "") + names[i];
        if (dropped > 0)
            described += (names.size() > 1 ? ", " : "") + std::string("+") + std::to_string(dropped);
        described += "}";
    }
    return described;
}

std::string QVLogEscapeControls(const std::string& text, size_t mostBytes) {
    // A first pass looks for anything to escape, so ordinary text skips the rebuilding below.
    bool plain = true;
    for (size_t i = 0; i < text.size() && plain; ++i)
        plain = !isEscaped(static_cast<unsigned char>(text[i])) && !isC1At(text, i);
    if (plain)
        return text.size() <= mostBytes ? text : text.substr(0, mostBytes);
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        char escape[8] = {0};
        if (c == '\n')
            std::snprintf(escape, sizeof escape, "\\n");
        else if (c == '\r')
            std::snprintf(escape, sizeof escape, "\\r");
        else if (isEscaped(c))
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
        else if (isC1At(text, i))
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(text[++i]));
        // An empty escape means the byte is copied as it is. A zero byte in the text is not
        // confused with that, since it was turned into "\x00" above.
        const size_t length = escape[0] != 0 ? std::strlen(escape) : 1;
        // Stops at the first piece that does not fit: with a limit of 5, "abc" followed by a
        // 4-byte escape comes back as "abc".
        if (out.size() + length > mostBytes)
            break;
        if (escape[0] != 0)
            out += escape;
        else
            out += static_cast<char>(c);
    }
    return out;
}
