/*
 * Converts property-list XML to Value trees and back through tinyxml2. parseXml rewrites some of
 * the raw bytes, lets tinyxml2 build its tree, then walks it with convertElement, which recurses
 * through convertDict and convertArray. writeXml goes the other way: writeDocument prints the
 * frame and a callback prints the top container, with writeValue recursing through writeDict and
 * writeArray into one shared printer. A false from any level is passed straight up and ends the
 * whole conversion, so a half-built Value or half-written printer is dropped, never returned.
 * Depth is handed down in both directions to bound the recursion.
 */
#include "kite/platform/linux/PropertyListXml.h"

#include "kite/base/ConvertUTF.h"

#include <tinyxml2.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <vector>

namespace kite2d {
namespace plist {
namespace {

using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The length is compared first, so memcmp never reads past end; the input need not end in a NUL.
bool startsWith(const char* p, const char* end, const char* literal) {
    const size_t n = std::strlen(literal);
    return static_cast<size_t>(end - p) >= n && std::memcmp(p, literal, n) == 0;
}

// Returns the start of the match, not the byte after it, and end when there is none, so an
// unterminated comment or CDATA section ends the caller's scan.
const char* find(const char* p, const char* end, const char* literal) {
    const size_t n = std::strlen(literal);
    for (; static_cast<size_t>(end - p) >= n; ++p) {
        if (std::memcmp(p, literal, n) == 0) {
            return p;
        }
    }
    return end;
}

// tinyxml2 drops text that is nothing but white space, so "<string> </string>"
// would read as "". Such runs inside string and key elements are rewritten
// as character references (after XML's own CR/LF normalisation) before
// parsing; comments and CDATA sections are stepped over. True when anything
// was rewritten, with the new document in *fixed.
bool protectWhiteSpaceOnlyText(const char* bytes, size_t size, std::string* fixed) {
    struct Run {
        size_t begin, end;
    };
    std::vector<Run> runs;
    const char* end = bytes + size;
    for (const char* p = bytes; p < end;) {
        if (*p != '<') {
            ++p;
        } else if (startsWith(p, end, "<!--")) {
            // p stops on "-->" itself; none of its characters is '<', so the loop then steps over
            // them singly.
            p = find(p + 4, end, "-->");
        } else if (startsWith(p, end, "<![CDATA[")) {
            p = find(p + 9, end, "]]>");
        } else {
            const char* close = nullptr;
            const char* text = nullptr;
            if (startsWith(p, end, "<string>")) {
                text = p + 8;
                close = "</string>";
            } else if (startsWith(p, end, "<key>")) {
                text = p + 5;
                close = "</key>";
            }
            if (text == nullptr) {
                ++p;
                continue;
            }
            const char* q = text;
            while (q < end && isXmlSpace(*q)) {
                ++q;
            }
            // Only a run that reaches the closing tag counts. In "<string> a</string>" the text is
            // more than white space, so the parser keeps it, and "<string></string>" has no run at
            // all.
            if (q > text && startsWith(q, end, close)) {
                runs.push_back({static_cast<size_t>(text - bytes), static_cast<size_t>(q - bytes)});
            }
            // q is at least at text, past the opening tag, so the scan always moves forward.
            p = q;
        }
    }
    if (runs.empty()) {
        return false;
    }
    fixed->clear();
    fixed->reserve(size + runs.size() * 16);
    size_t copied = 0;
    for (const auto& run : runs) {
        fixed->append(bytes + copied, run.begin - copied);
        for (size_t i = run.begin; i < run.end; ++i) {
            char c = bytes[i];
            if (c == '\r') {
                // A CR followed by LF is dropped and the LF stands for both; a lone CR becomes LF.
                // So the run CR LF CR comes out as "&#10;&#10;". This is done by hand because a
                // character reference is not normalised by the parser.
                if (i + 1 < run.end && bytes[i + 1] == '\n') {
                    continue;
                }
                c = '\n';
            }
            // The longest reference made here is "&#32;", five characters and the NUL.
            char ref[8];
            std::snprintf(ref, sizeof(ref), "&#%d;", c);
            fixed->append(ref);
        }
        copied = run.end;
    }
    fixed->append(bytes + copied, size - copied);
    return true;
}

// Used for numbers only, so that " 42\n" parses as "42"; strings keep their white space. Null or
// all-blank text gives "".
std::string trimmed(const char* text) {
    std::string s = text != nullptr ? text : "";
    size_t b = 0;
    size_t e = s.size();
    while (b < e && isXmlSpace(s[b])) {
        ++b;
    }
    while (e > b && isXmlSpace(s[e - 1])) {
        --e;
    }
    return s.substr(b, e - b);
}

// The concatenated text of an element that may hold only text (several
// nodes when comments or CDATA sections split it). False when it holds an
// element.
bool textOf(const XMLElement* element, std::string* text) {
    text->clear();
    for (const XMLNode* child = element->FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (child->ToElement() != nullptr) {
            return false;
        }
        // Comments are neither elements nor text, so they fall through here and add nothing.
        if (const tinyxml2::XMLText* t = child->ToText()) {
            text->append(t->Value());
        }
    }
    return true;
}

// Decimal or 0x hex, in [-2^63, 2^64 - 1]; the low 32 bits as int, as the
// platform's intValue gives them.
bool parseInteger(const std::string& text, int* out) {
    // The sign and the 0x prefix are taken off by hand, since from_chars accepts neither for an
    // unsigned number. A second sign, as in "--5", is therefore refused, while "-0x10" gives -16.
    const char* p = text.data();
    const char* end = p + text.size();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    int base = 10;
    // More than two characters are required, so a bare "0x" stays decimal; from_chars then stops
    // at the x and the text is refused.
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    if (p == end) {
        return false;
    }
    uint64_t magnitude = 0;
    auto result = std::from_chars(p, end, magnitude, base);
    // The error code catches numbers above 2^64 - 1, and the end check catches trailing
    // characters, as in "12a".
    if (result.ec != std::errc() || result.ptr != end) {
        return false;
    }
    if (negative && magnitude > (uint64_t(1) << 63)) {
        return false;
    }
    // Unsigned subtraction wraps by definition, giving the two's complement bits: "-1" becomes
    // 2^64 - 1, whose low 32 bits read as -1. "4294967295" also gives -1, and "4294967296" gives
    // 0.
    const uint64_t bits = negative ? uint64_t(0) - magnitude : magnitude;
    *out = static_cast<int32_t>(static_cast<uint32_t>(bits));
    return true;
}

// A fixed "C" locale, because plain strtod follows the process's locale and would stop at the
// point of "1.5" where the decimal sign is a comma. It is made once, on first use, and kept for
// the life of the process; if making it fails, parseReal refuses every number.
locale_t cLocale() {
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

bool parseReal(const std::string& text, double* out) {
    if (text.empty() || cLocale() == static_cast<locale_t>(0)) {
        return false;
    }
    char* end = nullptr;
    const double value = strtod_l(text.c_str(), &end, cLocale());
    // All of the text must be used, so "1.5x" is refused. The range is not checked: "1e999" is
    // taken as infinity. strtod also reads the "nan", "+infinity" and "-infinity" that writeReal
    // produces.
    if (end != text.c_str() + text.size()) {
        return false;
    }
    *out = value;
    return true;
}

bool convertElement(const XMLElement* element, int depth, Value* out);

bool convertDict(const XMLElement* element, int depth, Value* out) {
    ValueMap map;
    // Walks the child elements two at a time, key then value. Comments and white space between
    // them are not elements and are passed over; no children gives an empty map.
    for (const XMLElement* key = element->FirstChildElement(); key != nullptr;) {
        std::string name;
        if (std::strcmp(key->Name(), "key") != 0 || !textOf(key, &name)) {
            return false;
        }
        const XMLElement* valueElement = key->NextSiblingElement();
        if (valueElement == nullptr) {
            return false;
        }
        Value value;
        if (!convertElement(valueElement, depth + 1, &value)) {
            return false;
        }
        map[name] = std::move(value);
        key = valueElement->NextSiblingElement();
    }
    *out = Value(std::move(map));
    return true;
}

bool convertArray(const XMLElement* element, int depth, Value* out) {
    ValueVector vector;
    for (const XMLElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        Value value;
        if (!convertElement(child, depth + 1, &value)) {
            return false;
        }
        vector.push_back(std::move(value));
    }
    *out = Value(std::move(vector));
    return true;
}

bool convertElement(const XMLElement* element, int depth, Value* out) {
    // The top element has depth 0 and scalars count as a level too, so a scalar at depth 96 sits
    // inside 96 containers and is still read. Writing allows containers at levels 1 to 96, so the
    // deepest tree it accepts can be read back.
    if (depth > kMaxDepth) {
        return false;
    }
    const char* name = element->Name();
    std::string text;
    if (std::strcmp(name, "dict") == 0) {
        return convertDict(element, depth, out);
    }
    if (std::strcmp(name, "array") == 0) {
        return convertArray(element, depth, out);
    }
    if (std::strcmp(name, "string") == 0) {
        // Not trimmed: white space in a string is part of its value.
        if (!textOf(element, &text)) {
            return false;
        }
        *out = Value(text);
        return true;
    }
    if (std::strcmp(name, "integer") == 0) {
        int value = 0;
        if (!textOf(element, &text) || !parseInteger(trimmed(text.c_str()), &value)) {
            return false;
        }
        *out = Value(value);
        return true;
    }
    if (std::strcmp(name, "real") == 0) {
        double value = 0;
        if (!textOf(element, &text) || !parseReal(trimmed(text.c_str()), &value)) {
            return false;
        }
        *out = Value(value);
        return true;
    }
    if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
        *out = Value(name[0] == 't');
        return true;
    }
    if (std::strcmp(name, "date") == 0 || std::strcmp(name, "data") == 0) {
        // Kinds a Value cannot hold: kept as entries, with no value.
        *out = Value();
        return true;
    }
    // An unknown element name refuses the whole document, since each caller passes the false on.
    return false;
}

// Text that XML 1.0 can carry and that is valid UTF-8.
bool isWritableText(const std::string& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const unsigned char* end = p + s.size();
    // Walks with q so that p still marks the start for the UTF-8 check below. NUL is among the
    // controls refused, which pushString relies on: it hands its pieces over as C strings, and a
    // NUL would cut them short.
    for (const unsigned char* q = p; q < end; ++q) {
        if (*q < 0x20 && *q != '\t' && *q != '\n' && *q != '\r') {
            return false;
        }
        // U+FFFE and U+FFFF are not XML characters.
        if (*q == 0xEF && end - q >= 3 && q[1] == 0xBF && (q[2] == 0xBE || q[2] == 0xBF)) {
            return false;
        }
    }
    return isValidUTF8Run(&p, end);
}

// Derives from the tinyxml2 printer to reach its protected Write and Putc and to replace its
// indentation. With no FILE given, the output collects in memory, where document() picks it up.
class PlistPrinter : public tinyxml2::XMLPrinter {
public:
    PlistPrinter() : XMLPrinter(nullptr, false, 0) {}

    // The text of the element just opened. tinyxml2 escapes &, < and >; a CR
    // goes out as a reference, since a parser turns a raw one into LF.
    void pushString(const std::string& text) {
        // Ends the start tag before anything else is written. Without it a text beginning with CR
        // would put its reference inside the tag, as Write does not close the tag itself. It also
        // makes an empty string come out as a start and an end tag.
        PushText("");
        size_t start = 0;
        while (start <= text.size()) {
            const size_t cr = text.find('\r', start);
            const size_t stop = cr == std::string::npos ? text.size() : cr;
            if (stop > start) {
                PushText(text.substr(start, stop - start).c_str());
            }
            if (cr == std::string::npos) {
                break;
            }
            // Write puts the bytes out as they are; PushText would escape the ampersand. For
            // "a\rb" the loop pushes "a", writes the reference, then pushes "b".
            Write("&#13;");
            start = cr + 1;
        }
    }

    // CStrSize counts the terminating NUL, which is not part of the document.
    std::string document() const { return std::string(CStr(), static_cast<size_t>(CStrSize() - 1)); }

protected:
    // The layout of the platform's own files: tabs, and the top-level
    // container flush with <plist>.
    void PrintSpace(int depth) override {
        // <plist> is at depth 0 and the top container at depth 1, so neither gets a tab; the
        // container's entries, at depth 2, get one.
        for (int i = 1; i < depth; ++i) {
            Putc('\t');
        }
    }
};

bool writeValue(PlistPrinter& printer, const Value& value, int depth);

// long long holds all three integer kinds unchanged: an UNSIGNED 4294967295 is written as that
// number, though parseInteger reads it back as the INTEGER -1.
void writeInteger(PlistPrinter& printer, long long value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%lld", value);
    printer.OpenElement("integer");
    printer.PushText(text);
    printer.CloseElement(true);
}

void writeReal(PlistPrinter& printer, double value) {
    char text[40];
    if (std::isnan(value)) {
        std::strcpy(text, "nan");
    } else if (std::isinf(value)) {
        std::strcpy(text, value > 0 ? "+infinity" : "-infinity");
    } else {
        // to_chars ignores the locale, so the decimal sign is always a point. One byte is held
        // back for the NUL it does not write; the shortest form of a double needs at most 24
        // characters.
        auto result = std::to_chars(text, text + sizeof(text) - 1, value);
        *result.ptr = '\0';
    }
    printer.OpenElement("real");
    printer.PushText(text);
    printer.CloseElement(true);
}

bool writeString(PlistPrinter& printer, const char* element, const std::string& text) {
    if (!isWritableText(text)) {
        return false;
    }
    printer.OpenElement(element);
    printer.pushString(text);
    printer.CloseElement(true);
    return true;
}

bool writeDict(PlistPrinter& printer, const ValueMap& dict, int depth) {
    if (depth > kMaxDepth) {
        return false;
    }
    std::vector<const ValueMap::value_type*> entries;
    entries.reserve(dict.size());
    for (const auto& entry : dict) {
        entries.push_back(&entry);
    }
    // Sorting pointers avoids copying the values and makes the output independent of the map's own
    // order, so equal dictionaries give equal bytes.
    std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    printer.OpenElement("dict");
    for (const auto* entry : entries) {
        // depth is this dictionary's own level; writeValue adds one only when the value is itself
        // a container.
        if (!writeString(printer, "key", entry->first) || !writeValue(printer, entry->second, depth)) {
            return false;
        }
    }
    printer.CloseElement();
    return true;
}

bool writeArray(PlistPrinter& printer, const ValueVector& array, int depth) {
    if (depth > kMaxDepth) {
        return false;
    }
    printer.OpenElement("array");
    for (const auto& element : array) {
        if (!writeValue(printer, element, depth)) {
            return false;
        }
    }
    printer.CloseElement();
    return true;
}

bool writeValue(PlistPrinter& printer, const Value& value, int depth) {
    switch (value.getType()) {
    case Value::Type::BYTE: writeInteger(printer, value.asByte()); return true;
    case Value::Type::INTEGER: writeInteger(printer, value.asInt()); return true;
    case Value::Type::UNSIGNED: writeInteger(printer, value.asUnsignedInt()); return true;
    // Widened first, so the text is the shortest for the double: a FLOAT 0.1f is written as
    // 0.10000000149011612.
    case Value::Type::FLOAT: writeReal(printer, static_cast<double>(value.asFloat())); return true;
    case Value::Type::DOUBLE: writeReal(printer, value.asDouble()); return true;
    case Value::Type::BOOLEAN:
        printer.OpenElement(value.asBool() ? "true" : "false");
        printer.CloseElement(true);
        return true;
    case Value::Type::STRING: return writeString(printer, "string", value.asString());
    case Value::Type::VECTOR: return writeArray(printer, value.asValueVector(), depth + 1);
    case Value::Type::MAP: return writeDict(printer, value.asValueMap(), depth + 1);
    // A date or data element is read as NONE, so a tree holding one cannot be written back.
    case Value::Type::NONE:
    case Value::Type::INT_KEY_MAP: return false;
    }
    return false;
}

template <typename WriteTop> bool writeDocument(WriteTop writeTop, std::string* out) {
    PlistPrinter printer;
    printer.PushDeclaration("xml version=\"1.0\" encoding=\"UTF-8\"");
    // PushUnknown adds the "<!" and ">" around this text, as PushDeclaration adds "<?" and "?>"
    // above.
    printer.PushUnknown(
        "DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    printer.OpenElement("plist");
    printer.PushAttribute("version", "1.0");
    if (!writeTop(printer)) {
        return false;
    }
    printer.CloseElement();
    *out = printer.document();
    return true;
}

} // namespace

bool parseXml(const char* bytes, size_t size, Value* out) {
    *out = Value();
    if (bytes == nullptr || size == 0) {
        return false;
    }
    // Must outlive the Parse call, because bytes may be pointed into it below.
    std::string fixed;
    if (protectWhiteSpaceOnlyText(bytes, size, &fixed)) {
        bytes = fixed.data();
        size = fixed.size();
    }
    // The first argument turns on entity processing, without which the references made above, and
    // the CR references pushString writes, would stay as literal text. White space is preserved so
    // that strings keep their line breaks and repeated spaces.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(bytes, size) != tinyxml2::XML_SUCCESS) {
        return false;
    }
    const XMLElement* root = document.RootElement();
    if (root == nullptr) {
        return false;
    }
    // A document without the <plist> wrapper is accepted, its root taken as the value; with the
    // wrapper there must be exactly one element inside.
    const XMLElement* top = root;
    if (std::strcmp(root->Name(), "plist") == 0) {
        top = root->FirstChildElement();
        if (top == nullptr || top->NextSiblingElement() != nullptr) {
            return false;
        }
    }
    // Converted into a local first, so *out is still NONE when conversion fails partway.
    Value value;
    if (!convertElement(top, 0, &value)) {
        return false;
    }
    *out = std::move(value);
    return true;
}

bool writeXml(const ValueMap& dict, std::string* out) {
    // The top container is level 1, so 96 nested containers can be written and a 97th refuses the
    // document.
    return writeDocument([&dict](PlistPrinter& printer) { return writeDict(printer, dict, 1); }, out);
}

bool writeXml(const ValueVector& array, std::string* out) {
    return writeDocument([&array](PlistPrinter& printer) { return writeArray(printer, array, 1); }, out);
}

} // namespace plist
} // namespace kite2d
