#pragma once
// kite2d::MessageBox: an alert with one "OK" button, the message as its
// text and the title as its informative text (also the alert window's
// title). The line "MessageBox-Alert: <title>  Msg:<message>" goes to
// standard error first. With the Director's GL view and its native window
// the alert is attached to that window and the call returns at once (the
// alert stays until OK is pressed; the Director's scheduler keeps it
// responsive); otherwise the call returns when OK is pressed. Without an X
// display there is nothing to show: the line alone is written and the call
// returns.
//
// kite2d::ScriptLog writes the text and a newline to standard output.
//
// Kite (main) thread only.

namespace kite2d {

void MessageBox(const char* message, const char* title);
void ScriptLog(const char* text);

} // namespace kite2d
