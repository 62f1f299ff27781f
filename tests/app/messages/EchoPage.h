#pragma once
// A page whose messageFromNative posts every text it is given, and the
// text its own JSON parser made of it (re-written by JSON.stringify), back
// to the python HTTP peer that served it, numbered in arrival order:
// "/echo/<n>" and "/parsed/<n>". Helpers read them back from the peer.

#include "support/http/TestServers.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>
#include <string>

namespace echopage {

inline const char* const kPage = R"(<!doctype html><html><body><script>
var count = 0;
function messageFromNative(text) {
  var i = count++;
  var parsed;
  try { parsed = JSON.stringify(JSON.parse(text)); } catch (e) { parsed = 'not JSON: ' + e; }
  fetch('/echo/' + i, {method: 'POST', body: text});
  fetch('/parsed/' + i, {method: 'POST', body: parsed});
}
</script></body></html>)";

// The peer records bodies as latin-1 text: back to bytes.
inline std::string BodyBytes(const nlohmann::json& request) {
    const std::string text = request["body"].get<std::string>(); // UTF-8 of U+0000..U+00FF
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if (i + 1 < text.size()) {
            bytes += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F));
            ++i;
        }
    }
    return bytes;
}

// The bodies the page posted under "/<what>/<n>", by n ("echo" or "parsed").
inline std::map<int, std::string> Posted(const vltest::PythonHttpPeer& peer, const std::string& what) {
    std::map<int, std::string> out;
    for (const nlohmann::json& r : peer.RequestsUnder("/" + what + "/"))
        out[std::stoi(r["path"].get<std::string>().substr(what.size() + 2))] = BodyBytes(r);
    return out;
}

// The text with its unprintable bytes shown, for assertion messages.
inline std::string Visible(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            snprintf(hex, sizeof hex, "<%02X>", c);
            out += hex;
        }
    }
    return out;
}

// What the web view sends itself after every finished load.
inline const char* const kSetPlatform = "{\"type\":\"setPlatform\",\"platformType\":\"OSX\"}";

} // namespace echopage
