#pragma once
// The one road of every message to the page: narrowed to UTF-8, checked as
// JSON, logged without its values, and handed to the page's
// messageFromNative as a script value (WebView::callPageFunction), so no
// quote, backslash, line break, U+2028 or "</script>" in it can end the
// string or run as script. VorteluneScene::jsonToWebview sends through here
// with the scene's web view.
//
// Kite thread only (the web view's thread); other threads queue their
// message with VorteluneScene::PerformFunctionInKiteThread.

#include <string>

namespace kite2d {
namespace experimental {
namespace ui {
class WebView;
}
} // namespace experimental
} // namespace kite2d

namespace pagemessages {

// True unless the text does not parse as JSON or is the literal null; the
// parse error goes to *error when given (empty when valid). Bytes that are
// not UTF-8 inside a string are a parse error. Any thread.
bool IsValidJSON(const std::string& text, std::string* error);

// The message for log lines: its "type" and the names of its members,
// never their values (session requests, ids and tokens stay out of the
// log): 'gameReady {sessionId, configUrl, clientRunId, deviceId}'. Any
// thread.
std::string DescribeForLog(const std::string& json);

// Sends one message: an invalid text is logged ("Json parse error ...")
// and dropped; a valid one is logged ("Message to webview: ...", except
// onKeyboardEvent) and, with a web view, passed to messageFromNative; with
// none it is logged as missed. Answers whether it reached the web view.
bool SendJsonToPage(kite2d::experimental::ui::WebView* webView, const std::wstring& json);

} // namespace pagemessages
