#pragma once
// What a log line may show of text from outside (the page's commands, the
// session request, addresses), one rule for every caller:
// - values of page and URL parameters are never logged, only their names;
// - a logged URL keeps its scheme, host, port and path, and loses its user
//   information, query and fragment;
// - one list of secret-looking names, which also decides which stored
//   values go to the protected store instead of the plain settings file.
// - control characters are written as escapes, so text from outside
//   cannot start a line that looks like one of ours nor send a terminal a
//   control sequence; the logger applies this to every message itself.
// Pure functions; any thread.

#include <string>

// True when the name holds, in any case and anywhere in it, one of: token,
// secret, password, pass, pwd, key, sas, sig, auth, credential, jwt, code.
// Compounds count ("apiKey", "refresh_token", "passcode", "idTokenSig").
bool QVLogIsSecretName(const std::string& name);

// The URL as a log line shows it: "https://host:8443/path" of
// "https://user:pw@host:8443/path?sig=..#frag". A text without a query or
// fragment and without user information comes back unchanged.
std::string QVLogRedactURL(const std::string& url);

// A command or session URL by its names only: the "scheme://" it starts
// with (when it does), the command (the first name, up to "=", "?" or "&"),
// then the names of the parameters in braces:
// "vortelune://server=1.2.3.4&port=9&token=x" gives
// "vortelune://server?{port, token}". Names are cut to 40 bytes, at most 24
// are listed ("+N" counts the rest), and unprintable bytes and quotes in
// them show as "?".
std::string QVLogParameterNames(const std::string& text);

// The text with "\n" and "\r" for line feeds and carriage returns, "\xHH"
// for the other C0 controls but the tab (our own lines indent with it) and
// for DEL, and "\u00HH" for the C1 controls in UTF-8 (0xC2 0x80..0x9F).
// At most `mostBytes` bytes come back; an escape is never cut in half. Text
// without such characters comes back unchanged (up to the limit).
std::string QVLogEscapeControls(const std::string& text, size_t mostBytes);
