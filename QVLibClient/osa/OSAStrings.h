#pragma once
// Narrow/wide string helpers and JSON string escaping. Narrow strings are
// byte strings (UTF-8 in practice); wide strings hold 32-bit characters.
// Pure functions, any thread, never fail.

#include <string>

// One wide character per byte, each the byte's value 0-255.
std::wstring toWstring(const std::string& text);
// One byte per character; the empty string if any character is above 255.
std::string toString(const std::wstring& text);

// True when text starts with prefix (an empty prefix always matches).
bool WstringBeginsWith(const std::wstring& text, const std::wstring& prefix);
bool StringBeginsWith(const std::string& text, const std::string& prefix);
// True when part occurs in text (an empty part always matches).
bool WstringContains(const std::wstring& text, const std::wstring& part);
bool StringContains(const std::string& text, const std::string& part);

// A-Z to a-z, every other byte unchanged.
std::string ToLower(const std::string& text);

// Escapes for a JSON string body: characters below 32, from 256 up, the
// backslash and the double quote become \u plus four lower-case hex digits
// (above U+FFFF: the two escapes of the UTF-16 surrogate pair). No short
// escapes. Everything else, including 127-255, is copied.
std::wstring encodeJSON(const std::wstring& text);
// The same byte by byte: bytes 128-255 (UTF-8 sequences) are copied.
std::string encodeJSON(const std::string& text);

// Always true; kept for the start-up self check that calls it.
bool testOsaConvert();
