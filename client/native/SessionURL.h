#pragma once
// Session and command URLs: "vortelune://" (optional), a command, then
// name=value pairs separated by "&". The command is either a bare name
// followed by "?" ("startGame?server=..."), a bare name followed by "&"
// ("noServer&frameRate=30"), or itself the first pair ("server=1.2.3.4&...").
//
// Options are whole names: "xserver=evil" is not the option "server", and a
// "server=" inside another option's value is part of that value. Values come
// back as they stand in the URL (percent-encoded); callers decode what they
// use, once. Pure functions, any thread.

#include <cstdint>
#include <string>

namespace VorteluneConnection {
namespace sessionurl {

// The value of the first pair whose name is exactly `name`: the text after
// its "=" up to the next "&" or the end. Empty when there is no such pair.
std::wstring FindOption(const std::wstring& url, const std::wstring& name);

// Percent escapes (%XX, either case) become bytes; anything else, a "+" or
// a malformed escape included, stays as it is. Wide characters are taken
// byte by byte (above 255 the text is returned unchanged: the URL is ASCII
// in practice).
std::wstring PercentDecode(const std::wstring& text);
// The same on bytes (no network API needed, so usable before it starts).
std::string PercentDecode(const std::string& text);

// A decimal port 1..65535 with nothing before or after it.
bool ParsePort(const std::wstring& text, uint16_t& port);

// A float from 0 to 1000 written as a whole decimal number (optionally with
// a fraction and an exponent), nothing after it; rejects inf, nan and hex.
bool ParseFrameRate(const std::wstring& text, float& rate);

} // namespace sessionurl
} // namespace VorteluneConnection
