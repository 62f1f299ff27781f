#pragma once
// What the storage tests share: the scene on its echo page (the python HTTP
// peer on 127.0.0.1 records what the page's messageFromNative was given),
// and a command text as the page would write it.

#include "EchoSceneTest.h"

#include "app/scene/NativeUIMetrics.h"
#include "osa/OSAStrings.h"

#include "support/common/TempDir.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <string>

namespace storagetest {

// Every byte but A-Z a-z 0-9 - . _ ~ as %XX: the page's encodeURIComponent
// for ASCII, and what our decoder must undo exactly.
inline std::string Encode(const std::string& text) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

inline std::wstring Command(const std::string& text) { return toWstring("vortelune://" + text); }

class EchoSceneTest : public echopage::EchoSceneTest {
protected:
    EchoSceneTest() : echopage::EchoSceneTest("vl-storage-pages") {}

    // Messages after the page's load, in arrival order, waiting (bounded)
    // until `count` of them have come.
    std::vector<std::string> messages(size_t count, int limitMs = 10000) {
        scenetest::RunFramesUntil([&] { return echoes().size() >= count + 1; }, limitMs);
        std::vector<std::string> out;
        for (const auto& [n, text] : echoes())
            if (n > 0)
                out.push_back(text);
        return out;
    }
    // The same, as the page's own JSON parser read them.
    std::vector<nlohmann::json> parsed(size_t count) {
        // The page posts the parsed form after the text: wait for it too.
        scenetest::RunFramesUntil([&] { return echopage::Posted(peer, "parsed").size() >= count + 1; }, 10000);
        std::vector<nlohmann::json> out;
        for (const auto& [n, text] : echopage::Posted(peer, "parsed"))
            if (n > 0)
                out.push_back(nlohmann::json::parse(text, nullptr, false));
        return out;
    }
};

} // namespace storagetest
