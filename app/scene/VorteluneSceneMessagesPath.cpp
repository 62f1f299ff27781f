#include "app/scene/VorteluneSceneMessagePath.h"

#include "kite/ui/WebView.h"
#include "log/QVLog.h"
#include "osa/OSAStrings.h"

#include <nlohmann/json.hpp>

namespace pagemessages {

namespace {

// ordered_json keeps the members in the order the message wrote them.
using Json = nlohmann::ordered_json;

// The parsed text, or a discarded value with the reason in *error.
Json Parse(const std::string& text, std::string* error) {
    // The parser ends its input at a NUL, and the page would get the text
    // cut there.
    if (text.find('\0') != std::string::npos) {
        if (error)
            *error = "a NUL byte in the text";
        return Json(Json::value_t::discarded);
    }
    try {
        Json value = Json::parse(text);
        if (value.is_null() && error)
            *error = "the text is the literal null";
        return value;
    } catch (const Json::exception& e) {
        // A syntax error, or a number beyond the double range (out_of_range).
        if (error)
            *error = e.what();
        return Json(Json::value_t::discarded);
    }
}

bool Usable(const Json& value) { return !value.is_discarded() && !value.is_null(); }

std::string TypeOf(const Json& value) {
    if (!value.is_object())
        return {};
    const auto type = value.find("type");
    return type != value.end() && type->is_string() ? type->get<std::string>() : std::string();
}

std::string Describe(const Json& value) {
    if (!value.is_object())
        return std::string("(a JSON ") + value.type_name() + ")";
    std::string text = TypeOf(value);
    std::string members;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (it.key() == "type")
            continue;
        members += (members.empty() ? "" : ", ") + it.key();
    }
    return members.empty() ? text : text + " {" + members + "}";
}

} // namespace

bool IsValidJSON(const std::string& text, std::string* error) {
    if (error)
        error->clear();
    return Usable(Parse(text, error));
}

std::string DescribeForLog(const std::string& json) {
    const Json value = Parse(json, nullptr);
    return Usable(value) ? Describe(value) : std::string("(not JSON)");
}

bool SendJsonToPage(kite2d::experimental::ui::WebView* webView, const std::wstring& json) {
    const std::string text = toString(json);
    std::string error;
    Json value;
    if (text.empty() && !json.empty())
        error = "characters above U+00FF in the wide text";
    else
        value = Parse(text, &error);
    if (!Usable(value)) {
        QVLogLine(ERROR, "Json parse error '%s;'! You're trying to pass a duff JSON string. ('%s')", error.c_str(),
                  text.c_str());
        return false;
    }
    // Key presses of gamepad navigation come many a second and say nothing
    // worth keeping.
    if (TypeOf(value) != "onKeyboardEvent")
        QVLogLine(IMPORTANT, "Message to webview: '%s'", Describe(value).c_str());
    if (!webView) {
        QVLogLine(ERROR, "jsonToWebview - No webview available. Message will be missed");
        return false;
    }
    // A script value, never script text: nothing in the message can end the
    // string or run.
    webView->callPageFunction("messageFromNative", text);
    return true;
}

} // namespace pagemessages
