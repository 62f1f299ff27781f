#pragma once
// The XML property-list format ("<plist version="1.0">"), read and written
// with tinyxml2, in place of the macOS property-list serialisation. Plain
// functions from bytes to Values and back, so tests and fuzz targets call
// them directly.
//
// Reading, element by element: dict -> MAP (a key followed by its value;
// a later duplicate key wins), array -> VECTOR, string -> STRING (bytes as
// they are), integer -> INTEGER holding the low 32 bits of the number
// (decimal or 0x hex, within the signed or unsigned 64-bit range, as the
// platform's intValue truncates), real -> DOUBLE, true/false -> BOOLEAN,
// date and data -> NONE. Anything else, a key without a value, an integer
// or real that does not parse, or nesting deeper than kMaxDepth refuses the
// whole document. No DTD is read and no entity but XML's five and character
// references is expanded. Binary property lists are not read.
//
// Writing: MAP (keys sorted bytewise) and VECTOR nest; BYTE, INTEGER and
// UNSIGNED become integer, FLOAT and DOUBLE real (the shortest text that
// reads back to the same double; nan, +infinity, -infinity), BOOLEAN
// true/false. NONE and INT_KEY_MAP have no property-list form and refuse the
// whole write, as does a string or key that is not valid UTF-8 or holds a
// character XML 1.0 cannot carry (controls other than tab, LF and CR;
// U+FFFE, U+FFFF). CR is written as "&#13;" so that it survives.
//
// No shared state; any thread.

#include "kite/base/Value.h"

#include <cstddef>
#include <string>

namespace kite2d {
namespace plist {

// Deepest nesting of dict and array elements read or written.
constexpr int kMaxDepth = 96;

// Parses `size` bytes (no terminating NUL needed). True with the top-level
// object in *out; false (and *out NONE) when the bytes are not an XML
// property list.
bool parseXml(const char* bytes, size_t size, Value* out);

// The whole document for a top-level dictionary or array, in *out. False
// when the tree cannot be written (above); *out is then unspecified.
bool writeXml(const ValueMap& dict, std::string* out);
bool writeXml(const ValueVector& array, std::string* out);

} // namespace plist
} // namespace kite2d
