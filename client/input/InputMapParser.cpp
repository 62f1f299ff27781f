/*
 * Parses the text of an input map into an InputMap. ParseInputSpecs resets the tables and lists
 * and calls ScanKnownSettingBlock until no block is left; that tries the four kinds of block
 * through ScanSettings, which reads one directive after another. The scanners share one
 * ParseState, whose cursor moves forward over what they accept. Mappings go into the map's tables
 * as they are read, whereas settings collect in a copy that an Apply function moves into the map
 * once the block has closed. An error ends the parse or, in recovery, only the directive it stands
 * in.
 */
#include "client/input/InputMapParser.h"

#include "client/input/InputItem.h"
#include "client/input/KeyNames.h"
#include "engine/QVKeyCode.h"
#include "log/QVLog.h"

#include <clocale>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <vector>

using namespace inputitem;

namespace {

// Says which of a row's three value fields counts.
enum SettingType : int32_t { SETTING_INT = 0, SETTING_BOOL = 1, SETTING_FLOAT = 2 };

// A row of a block's table, and also the place where a parsed value lands: ScanSettings copies the
// rows, and the scanners write only to the copy.
struct Setting {
    const wchar_t* name; // null closes a table
    SettingType type;
    int32_t defaultInt; // integer and boolean settings
    float defaultFloat; // float settings
    int32_t intValue;
    bool boolValue;
    float floatValue;
};

constexpr Setting IntSetting(const wchar_t* name, int32_t v) { return {name, SETTING_INT, v, 0.0f, v, false, 0.0f}; }
// The default goes into defaultInt as well, because ScanSettings takes a boolean's default from
// there (not zero is true).
constexpr Setting BoolSetting(const wchar_t* name, bool v) { return {name, SETTING_BOOL, v, 0.0f, v, v, 0.0f}; }
constexpr Setting FloatSetting(const wchar_t* name, float v) { return {name, SETTING_FLOAT, 0, v, 0, false, v}; }
constexpr Setting kEndOfTable = {nullptr, SETTING_INT, 0, 0.0f, 0, false, 0.0f};

// Table order matters: the first name the text begins with wins, so a name
// that begins with another stands before it (digitaldiagonals, digital).
const Setting kVjSettings[] = {
    FloatSetting(L"damping", 5.0f),    FloatSetting(L"vertdeadzonescale", 1.0f),
    FloatSetting(L"deadzone", 0.005f), BoolSetting(L"lockhoriz", true),
    BoolSetting(L"lockvert", true),    BoolSetting(L"havetapzone", true),
    IntSetting(L"count", 1),           BoolSetting(L"digitaldiagonals", true),
    BoolSetting(L"digital", false),    kEndOfTable,
};
const Setting kSwipeSettings[] = {
    BoolSetting(L"tapandhold", false),
    BoolSetting(L"tapandswipe", false),
    FloatSetting(L"mouseboost", 1.0f),
    BoolSetting(L"onlyifpressed", false),
    kEndOfTable,
};
const Setting kMapSettings[] = {
    BoolSetting(L"diagonals", true),       BoolSetting(L"stickykeys", false),
    BoolSetting(L"autowsadjoy", false),    BoolSetting(L"autocursorjoy", true),
    BoolSetting(L"autowsadcursor", false), IntSetting(L"automapfire", 1),
    BoolSetting(L"autocoinstart", false),  BoolSetting(L"autojoystick", false),
    BoolSetting(L"autoanalogue", false),   BoolSetting(L"flipanaloguex", false),
    BoolSetting(L"flipanaloguey", false),  BoolSetting(L"forceanalogue", false),
    FloatSetting(L"analoguexscale", 1.0f), FloatSetting(L"analogueyscale", 1.0f),
    BoolSetting(L"separatedpad", false),   BoolSetting(L"separatetriggers", false),
    BoolSetting(L"initialstart", true),    kEndOfTable,
};
const Setting kVkeymapSettings[] = {BoolSetting(L"shifttoggles", true), kEndOfTable};

// One row more than there are settings: the row with the null name, at which the loop in
// ScanSettings stops. Without it that loop would run past the table.
static_assert(sizeof(kVjSettings) / sizeof(Setting) == 9 + 1, "vj has nine settings");
static_assert(sizeof(kSwipeSettings) / sizeof(Setting) == 4 + 1, "swipe has four settings");
static_assert(sizeof(kMapSettings) / sizeof(Setting) == 17 + 1, "map has seventeen settings");

using SettingCopy = std::vector<Setting>;

// White space of the language: ASCII's and Unicode's space separators and
// line breaks, fixed here so that a process locale cannot change a parse.
bool IsSpace(wchar_t c) {
    // The no-break spaces 0xA0 and 0x202F are not in the list, so they count as text and not as a
    // gap.
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0x1680 || c == 0x2028 || c == 0x2029 ||
        c == 0x205F || c == 0x3000)
        return true;
    return c >= 0x2000 && c <= 0x200A && c != 0x2007; // not the figure space, a no-break one
}

// _wcsicmp with ASCII-only folding.
int CompareFolded(const wchar_t* a, const wchar_t* b) {
    // The loop also ends where b is shorter, since its NUL differs from a's character. The two are
    // equal only when both have ended.
    while (*a && FoldAsciiCase(*a) == FoldAsciiCase(*b)) {
        ++a;
        ++b;
    }
    wchar_t x = FoldAsciiCase(*a), y = FoldAsciiCase(*b);
    return x == y ? 0 : (x < y ? -1 : 1);
}

// UTF-8 for a log line; characters that are no code point become '?'. At
// most `limit` characters (a log line is cut at 4 KiB anyway).
std::string NarrowForLog(const wchar_t* text, size_t limit = 4096) {
    // The limit counts characters, so the result can be up to four times as many bytes. For
    // example 0xE9 takes the second branch and becomes the bytes 0xC3 0xA9.
    std::string out;
    for (size_t i = 0; text[i] && i < limit; ++i) {
        uint32_t c = static_cast<uint32_t>(text[i]);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = '?';
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The state of one parse. Once set, atEnd is not cleared by moving the cursor back: code that
// rewinds pos must restore atEnd with it, or the scanners would go on reporting the end of the
// text.
struct ParseState {
    const wchar_t* start = nullptr; // the text, NUL-terminated
    size_t pos = 0; // cursor, an index into start
    bool stopped = false; // parsing given up
    bool atEnd = false; // the NUL has been reached
    // A reported error is unwinding to the directive loop: every scanner
    // fails until the loop (or a block prefix) takes over again.
    bool faulted = false;
    std::wstring error;
    bool recover = false;
    int player = 0;

    // Reads no bounds: a caller may look ahead only past characters it knows are not the NUL.
    wchar_t Peek(size_t ahead = 0) const { return start[pos + ahead]; }
};

// The first test of the scanners. Because they fail quietly in this state, a caller that sees a
// failure asks Halted before it reports an error of its own.
bool Halted(const ParseState* s) { return s->stopped || s->faulted; }

// Records the message and decides how parsing goes on. Without recovery, or when canRecover is
// false, the parse stops for good. Otherwise the cursor skips to the next ';' or '}' and faulted
// makes the scanners fail until control is back in ScanSettings. With no such character left, the
// parse stops as well. Positions in messages count from 1.
void ReportError(ParseState* s, const std::wstring& message, bool canRecover) {
    s->error = message + L" at position " + std::to_wstring(s->pos + 1);
    if (QVLogIsWorthLogging(ERROR))
        QVLogLine(ERROR, "Input parser error: %s", NarrowForLog(s->error.c_str()).c_str());
    // The text of the error has been replaced by now, but the cursor and the flags must stay: a
    // second skip would start from the place the first one found.
    if (s->stopped || s->faulted)
        return; // a caller's more precise message for an error already handled
    if (s->recover && canRecover) {
        size_t p = s->pos;
        while (s->start[p] && s->start[p] != L';' && s->start[p] != L'}')
            ++p;
        // The cursor stands on the ';' or '}' and not behind it, because the end-of-directive test
        // in ScanSettings still has to read it.
        s->pos = p;
        if (s->start[p]) {
            s->faulted = true;
            QVLogLine(IMPORTANT, "Input parser: resuming from next '%c' (position %zu)", static_cast<char>(s->start[p]),
                      p + 1);
            return;
        }
        QVLogLine(IMPORTANT, "Input parser: hit end of string during recovery");
        s->atEnd = true;
    }
    QVLogLine(IMPORTANT, "Input parser couldn't recover from this error.");
    s->stopped = true;
}

// Adds detail to the last error and changes neither cursor nor flags. A bad joystick number gives,
// for example, "Couldn't read integer at position 12 (Missing joystick number)".
void ReportAdditionalError(ParseState* s, const wchar_t* message) {
    s->error += L" (";
    s->error += message;
    s->error += L")";
    if (QVLogIsWorthLogging(ERROR))
        QVLogLine(ERROR, "Input parser error (additional): %s", NarrowForLog(message).c_str());
}

// Moves past white space and comments. This is where the end of the text is normally noticed, so
// atEnd can still be false right after the last token was read.
void SkipWhitespace(ParseState* s) {
    for (;;) {
        wchar_t c = s->Peek();
        if (c == 0) {
            s->atEnd = true;
            return;
        }
        if (IsSpace(c)) {
            ++s->pos;
        } else if (c == L'/' && s->Peek(1) == L'*') {
            size_t p = s->pos + 2;
            while (s->start[p] && !(s->start[p] == L'*' && s->start[p + 1] == L'/'))
                ++p;
            // A comment left open runs to the end of the text.
            s->pos = s->start[p] ? p + 2 : p;
        } else {
            return;
        }
    }
}

// No word boundary: "map" matches the start of "mapping".
bool ScanToken(ParseState* s, const wchar_t* literal) {
    // On a mismatch the cursor has moved past white space only, so callers can try one literal
    // after another. As a literal also matches the start of a longer word, the longer one must be
    // tried first: with "trig" before "trigger" the text "trigger" would leave "ger" behind.
    if (Halted(s))
        return false;
    SkipWhitespace(s);
    if (s->atEnd)
        return false;
    size_t n = 0;
    while (literal[n] && s->Peek(n) && FoldAsciiCase(s->Peek(n)) == FoldAsciiCase(literal[n]))
        ++n;
    if (literal[n])
        return false;
    s->pos += n;
    return true;
}

int DigitValue(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    // Larger than any base, so the digit loop ends at every other character, the NUL included.
    return 99;
}

// A C "%i" integer: optional sign, then 0x hexadecimal, leading-0 octal or
// decimal. Values outside 32 bits are errors, not wrapped.
int32_t ScanInteger(ParseState* s, bool* ok) {
    *ok = false;
    // The cursor moves only when a number has been read; after a failure the error therefore names
    // where the number starts.
    if (Halted(s))
        return 0;
    SkipWhitespace(s);
    if (s->atEnd) {
        ReportError(s, L"Unexpected end-of-file at integer", false);
        return 0;
    }
    size_t p = s->pos;
    bool negative = false;
    if (s->start[p] == L'+' || s->start[p] == L'-')
        negative = s->start[p++] == L'-';
    int base = 10;
    // The prefix counts only when a hexadecimal digit follows. "0x1F" is 31, while "0xg" reads as
    // 0 and leaves "xg" in the text.
    if (s->start[p] == L'0' && (s->start[p + 1] == L'x' || s->start[p + 1] == L'X') &&
        DigitValue(s->start[p + 2]) < 16) {
        base = 16;
        p += 2;
    } else if (s->start[p] == L'0') {
        // The leading zero is not skipped, so that a lone "0" still has one digit. "010" is 8, and
        // "08" is 0 with the 8 left over.
        base = 8;
    }
    // A negative number may be one larger in magnitude, so that -2147483648 can be written.
    const uint64_t limit = negative ? 0x80000000ull : 0x7FFFFFFFull;
    uint64_t value = 0;
    bool tooBig = false;
    size_t digits = 0;
    for (; DigitValue(s->start[p]) < base; ++p, ++digits) {
        // The value is at most 0x80000000 before this step, so even times 16 it stays far within
        // 64 bits.
        value = value * base + DigitValue(s->start[p]);
        if (value > limit) {
            tooBig = true;
            value = limit; // keeps the accumulator bounded
        }
    }
    if (digits == 0) {
        ReportError(s, L"Couldn't read integer", true);
        return 0;
    }
    if (tooBig) {
        ReportError(s, L"Integer out of range", true);
        return 0;
    }
    s->pos = p;
    // A number may be the last thing in the text, and callers look at atEnd without skipping white
    // space first.
    if (s->start[p] == 0)
        s->atEnd = true;
    *ok = true;
    // Negated in 64 bits, because 2147483648 has no positive 32-bit form.
    return negative ? static_cast<int32_t>(-static_cast<int64_t>(value)) : static_cast<int32_t>(value);
}

// Created once, on first use, and kept for the life of the process. It is null when newlocale
// fails; ScanFloat then falls back to strtod and the process locale.
locale_t CNumericLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

// A float as "%f" reads it (strtod's grammar in the C locale, whatever the
// process locale). Infinities, NaNs and values beyond float are errors.
float ScanFloat(ParseState* s, bool* ok) {
    *ok = false;
    if (Halted(s))
        return 0.0f;
    SkipWhitespace(s);
    if (s->atEnd) {
        ReportError(s, L"Unexpected end-of-file at float", false);
        return 0.0f;
    }
    // The characters a number can hold, bounded so that a long run of
    // letters costs nothing; a longer literal leaves stray text behind.
    char buffer[512];
    size_t n = 0;
    // Leaves room for the closing NUL, so at most 511 characters are copied. Letters and brackets
    // are let in for the forms strtod knows, such as exponents, hexadecimal floats and "nan(...)".
    // Every character let in is ASCII, so the cast to char loses nothing.
    for (; n + 1 < sizeof buffer; ++n) {
        wchar_t c = s->Peek(n);
        bool numeric = (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'.' ||
                       c == L'+' || c == L'-' || c == L'_' || c == L'(' || c == L')';
        if (!numeric)
            break;
        buffer[n] = static_cast<char>(c);
    }
    buffer[n] = 0;
    char* end = buffer;
    // strtod decides where the number ends, not the copy: in "2+j1.b1" it takes the 2, and the
    // plus sign stays in the text to separate two destinations.
    double value = CNumericLocale() ? strtod_l(buffer, &end, CNumericLocale()) : std::strtod(buffer, &end);
    if (end == buffer) {
        ReportError(s, L"Couldn't read float", true);
        return 0.0f;
    }
    // Checked while still a double, since converting a value beyond float's range would be
    // undefined.
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) {
        ReportError(s, L"Float out of range", true);
        return 0.0f;
    }
    s->pos += static_cast<size_t>(end - buffer);
    if (s->Peek() == 0)
        s->atEnd = true;
    *ok = true;
    return static_cast<float>(value);
}

// A key name at the cursor (no "k."); -1 when none matches.
int32_t ScanKeyName(ParseState* s) {
    // Reports nothing itself; callers add the message that suits their place. The cursor moves
    // only on a match.
    if (Halted(s))
        return -1;
    SkipWhitespace(s);
    if (s->atEnd)
        return -1;
    size_t length = 0;
    int32_t code = MatchKeyName(s->start + s->pos, &length);
    if (code >= 0)
        s->pos += length;
    return code;
}

// Reads an optional prefix such as "version >= 2 ?". True when there is none or when it holds.
// False means either that the comparison does not hold or that the prefix is faulty, and the
// caller tells the two apart by the flags in the state.
bool ScanVersionCheck(ParseState* s) {
    if (!ScanToken(s, L"version"))
        return true;
    enum { EQ, NE, GE, GT, LE, LT } op;
    // The two-character operators come before the one-character ones that begin them; "<" tried
    // first would leave the ">" of "<>" in the text.
    if (ScanToken(s, L"="))
        op = EQ;
    else if (ScanToken(s, L"<>"))
        op = NE;
    else if (ScanToken(s, L">="))
        op = GE;
    else if (ScanToken(s, L">"))
        op = GT;
    else if (ScanToken(s, L"<="))
        op = LE;
    else if (ScanToken(s, L"<"))
        op = LT;
    else {
        ReportError(s, L"Missing version comparison", true);
        return false;
    }
    bool ok = false;
    int32_t n = ScanInteger(s, &ok);
    if (!ok) {
        ReportAdditionalError(s, L"Couldn't read target version");
        return false;
    }
    if (!ScanToken(s, L"?")) {
        ReportError(s, L"Missing ? after version check", true);
        return false;
    }
    // The parser's version is the left side: "version < 3 ?" holds when INPUT_MAP_PARSER_VERSION
    // is below 3.
    const int v = INPUT_MAP_PARSER_VERSION;
    switch (op) {
    case EQ: return v == n;
    case NE: return v != n;
    case GE: return v >= n;
    case GT: return v > n;
    case LE: return v <= n;
    case LT: return v < n;
    }
    return false;
}

// Reads an optional prefix such as "p2:" and tells whether it names the player being parsed. After
// a faulty version prefix the tokens fail and this returns true, so a caller must look at both
// results.
bool ScanPlayerCheck(ParseState* s) {
    if (!ScanToken(s, L"player") && !ScanToken(s, L"p"))
        return true;
    bool ok = false;
    int32_t n = ScanInteger(s, &ok);
    if (!ok) {
        ReportError(s, L"Missing player number", true);
        return false;
    }
    if (n < 1 || n > 4) {
        ReportError(s, L"Player out of range", true);
        return false;
    }
    if (!ScanToken(s, L":")) {
        ReportError(s, L"Missing : after player number", true);
        return false;
    }
    // The text counts players from 1 and the state from 0: "p2:" is player 1.
    return n == s->player + 1;
}

// Maps the directions and buttons 0..7 of each joystick to themselves; the triggers and stick
// directions read as buttons are not among them. It adds to lists that may already hold the same
// item, which RemoveDuplicateTargets cleans up at the end.
void AddJoystickDefaults(InputMappingTable& table) {
    static const uint32_t kSignals[] = {JOY_UP, JOY_DOWN, JOY_LEFT, JOY_RIGHT, 0, 1, 2, 3, 4, 5, 6, 7};
    for (int j = 0; j < JOYSTICK_COUNT; ++j)
        for (uint32_t signal : kSignals)
            table[Joystick(j, signal)].push_back(Joystick(j, signal));
}

// The scale is part of an item's value, so the key that is mapped here is each axis at scale 1.0.
void AddAnalogueDefaults(InputMappingTable& table) {
    for (uint32_t axis = 0; axis < AXIS_COUNT; ++axis)
        table[Analogue(axis, SCALE_ONE)].push_back(Analogue(axis, SCALE_ONE));
}

// Every source that has a default mapping.
const std::vector<uint32_t>& DefaultSources() {
    static const std::vector<uint32_t> sources = [] {
        // Only the keys of this table matter: indexing it creates an entry with an empty list, and
        // the map gives each source once and in order.
        InputMappingTable table;
        for (int32_t code = 0; code < QV_KEY_CODE_COUNT; ++code)
            table[Key(code)];
        AddJoystickDefaults(table);
        AddAnalogueDefaults(table);
        table[ITEM_START];
        table[ITEM_COIN];
        std::vector<uint32_t> out;
        for (const auto& entry : table)
            out.push_back(entry.first);
        return out;
    }();
    return sources;
}

// Adds each default source to its own list, so a table that is not empty keeps what it had.
void FillDefaultMappings(InputMappingTable& table) {
    for (uint32_t source : DefaultSources())
        table[source].push_back(source);
}

// The table holds only the default sources, each with the destinations in
// turn (ITEM_ALL standing for the source itself); no destinations: empty table.
void MapAllTo(InputMappingTable& table, const std::vector<uint32_t>& destinations) {
    // Everything read before is dropped, also sources that are not default ones. "all -> j1.b1 +
    // all" gives each default source the list {j1.b1, itself}: the outer loop goes over the
    // destinations, which keeps their written order.
    table.clear();
    for (uint32_t destination : destinations)
        for (uint32_t source : DefaultSources())
            table[source].push_back(destination == ITEM_ALL ? source : destination);
}

// Keeps the first of equal destinations, in order, and takes out ITEM_NONE: {A, none, A, B}
// becomes {A, B}.
void RemoveDuplicateTargets(InputMappingTable& table) {
    for (auto& entry : table) {
        std::vector<uint32_t>& list = entry.second;
        // Lists of one are left alone, so a source mapped to "none" only keeps that entry.
        if (list.size() < 2)
            continue;
        std::vector<uint32_t> kept;
        for (uint32_t item : list) {
            if (item == ITEM_NONE)
                continue;
            bool seen = false;
            for (uint32_t k : kept)
                seen = seen || k == item;
            if (!seen)
                kept.push_back(item);
        }
        list.swap(kept);
    }
}

// Returns a copy, so the caller may assign it to another entry of the same table. A missing source
// gives an empty list, and assigning that disables the entry.
std::vector<uint32_t> ListOf(const InputMappingTable& table, uint32_t source) {
    auto it = table.find(source);
    return it == table.end() ? std::vector<uint32_t>() : it->second;
}

// What a block permits and where its results go. Delayed and cycle items hold bare indexes, so the
// two lists must be the ones that go with the mapping table: the map block's and the vkeymap
// block's are separate.
struct BlockContext {
    InputMappingTable* mappings; // null in blocks without mappings
    bool keyboardOnly; // the source check: keyboard keys only, or anything
    const wchar_t* sourceDescription;
    std::vector<MapDelayItem>* delays;
    std::vector<MapCycleItem>* cycles;
    // After a setting value failed to read, setting names are not tried
    // again until an item has been read in the same block.
    bool settingsBlocked = false;
};

// With keyboardOnly set, "all", "start", "coin" and "none" are refused as sources too, since their
// kind is KIND_SPECIAL.
bool SourceAccepted(const BlockContext& b, uint32_t item) { return !b.keyboardOnly || KindOf(item) == KIND_KEY; }

// Declared ahead because a delayed item contains an item. allowDelays is false for the inner one,
// so the recursion goes one level deep.
bool ScanMappingItem(ParseState* s, BlockContext& b, bool allowDelays, uint32_t* item);

// "delay" "(" D ["+" P] "," item ")", the keyword already read.
bool ScanDelayItem(ParseState* s, BlockContext& b, uint32_t* item) {
    // "delay(500+100, coin)" becomes the entry {500, ITEM_COIN, 100}, and the item is its index in
    // the block's list.
    if (!ScanToken(s, L"(")) {
        ReportError(s, L"Missing (", true);
        return false;
    }
    bool ok = false;
    int32_t delay = ScanInteger(s, &ok);
    if (!ok)
        return false;
    if (delay < 0) {
        ReportError(s, L"Delay out of range", true);
        return false;
    }
    int32_t pulse = 0;
    // Inside the brackets the plus sign belongs to the pulse and does not separate destinations;
    // without it the pulse stays 0 and the item follows its source.
    if (ScanToken(s, L"+")) {
        pulse = ScanInteger(s, &ok);
        if (!ok) {
            ReportAdditionalError(s, L"Missing pulse duration");
            return false;
        }
        if (pulse < 0) {
            ReportError(s, L"Pulse duration out of range", true);
            return false;
        }
    }
    if (!ScanToken(s, L",")) {
        ReportError(s, L"Missing ,", true);
        return false;
    }
    uint32_t inner = ITEM_NONE;
    // When there is no item at all, nothing has been reported yet: ScanMappingItem puts the cursor
    // back, and its caller deals with the text.
    if (!ScanMappingItem(s, b, false, &inner))
        return false;
    if (!ScanToken(s, L")")) {
        ReportError(s, L"Missing )", true);
        return false;
    }
    // Tested before the entry is added, so the last one accepted has exactly the index
    // MAX_DELAY_INDEX.
    if (b.delays->size() > MAX_DELAY_INDEX) {
        ReportError(s, L"Too many delayed items in block", true);
        return false;
    }
    // The entry is stored before the rest of the directive is read. If that fails later, the entry
    // stays in the list and no mapping points to it.
    b.delays->push_back(MapDelayItem{delay, inner, pulse});
    *item = Delayed(static_cast<uint32_t>(b.delays->size() - 1));
    return true;
}

// "a" "." then a named axis or an axis number 1..6, then ["*" scale].
bool ScanAnalogueItem(ParseState* s, uint32_t* item) {
    uint32_t axis = 0;
    if (!ScanToken(s, L".")) {
        ReportError(s, L"Missing .", true);
        return false;
    }
    SkipWhitespace(s);
    const wchar_t next = s->Peek();
    // A digit or a sign selects the numbered form. Signs are let in so that "a.-1" is reported as
    // out of range and not as an unknown axis type.
    if ((next >= L'0' && next <= L'9') || next == L'+' || next == L'-') {
        bool ok = false;
        int32_t n = ScanInteger(s, &ok);
        if (!ok) {
            ReportAdditionalError(s, L"Missing analogue axis");
            return false;
        }
        if (n < 1 || n > static_cast<int32_t>(AXIS_COUNT)) {
            ReportError(s, L"Analogue axis out of range", true);
            return false;
        }
        // Axis numbers count from 1 in the text: "a.3" and "a.right.x" are both axis 2.
        axis = static_cast<uint32_t>(n - 1);
    } else if (ScanToken(s, L"left")) {
        if (!ScanToken(s, L".")) {
            ReportError(s, L"Missing .", true);
            return false;
        }
        if (ScanToken(s, L"x"))
            axis = 0;
        else if (ScanToken(s, L"y"))
            axis = 1;
        else {
            ReportError(s, L"Unknown left axis", true);
            return false;
        }
    } else if (ScanToken(s, L"right")) {
        if (!ScanToken(s, L".")) {
            ReportError(s, L"Missing .", true);
            return false;
        }
        if (ScanToken(s, L"x"))
            axis = 2;
        else if (ScanToken(s, L"y"))
            axis = 3;
        else {
            ReportError(s, L"Unknown right axis", true);
            return false;
        }
    } else if (ScanToken(s, L"trig")) {
        if (!ScanToken(s, L".")) {
            ReportError(s, L"Missing .", true);
            return false;
        }
        if (ScanToken(s, L"l"))
            axis = 4;
        else if (ScanToken(s, L"r"))
            axis = 5;
        else {
            ReportError(s, L"Unknown trigger", true);
            return false;
        }
    } else {
        // After a halt the words above fail as well, and a message here would replace the real
        // one.
        if (!Halted(s))
            ReportError(s, L"Unknown analogue axis type", true);
        return false;
    }
    // Without "*" the scale is 1.0, stored as 4096. "*-0.5" is stored as -2048 in the low 16 bits,
    // which ScaleOf reads back with its sign. The conversion cuts off what is finer than 1/4096.
    float scale = 1.0f;
    if (ScanToken(s, L"*")) {
        bool ok = false;
        scale = ScanFloat(s, &ok);
        if (!ok)
            return false;
        // The 4.12 field holds -8 to 32767/4096.
        if (!(scale >= -8.0f && scale <= 7.999756f)) {
            ReportError(s, L"Analogue scaling out of range", true);
            return false;
        }
    }
    *item = Analogue(axis, static_cast<int32_t>(scale * SCALE_ONE));
    return true;
}

// ("left" | "l") -> left, ("right" | "r") -> right; 0 = neither.
int ScanSide(ParseState* s) {
    // The full word comes before its letter, which would otherwise match its beginning and leave
    // the rest behind.
    if (ScanToken(s, L"left") || ScanToken(s, L"l"))
        return 1;
    if (ScanToken(s, L"right") || ScanToken(s, L"r"))
        return 2;
    return 0;
}

// One stick's five words; base is JOY_LSTICK_LEFT or JOY_RSTICK_LEFT.
bool ScanStickSignal(ParseState* s, uint32_t base, uint32_t press, const wchar_t* unknown, uint32_t* signal) {
    // The four directions are consecutive from base: left, right, up, down. For the left stick
    // (0x12) "up" is therefore 0x14. The press signal lies outside that run and is passed
    // separately.
    if (!ScanToken(s, L".")) {
        ReportError(s, L"Missing .", true);
        return false;
    }
    int side = ScanSide(s);
    if (side == 1)
        *signal = base;
    else if (side == 2)
        *signal = base + 1;
    else if (ScanToken(s, L"up") || ScanToken(s, L"u"))
        *signal = base + 2;
    else if (ScanToken(s, L"down") || ScanToken(s, L"d"))
        *signal = base + 3;
    else if (ScanToken(s, L"press"))
        *signal = press;
    else {
        ReportError(s, unknown, true);
        return false;
    }
    return true;
}

// Reads what follows the "j": a joystick number from 1, a dot and a signal. Numbers in the text
// count from 1 and in the item from 0, so "j1.b1" and "j1.b.a" are the same item, joystick 0 with
// signal 0.
bool ScanJoystickItem(ParseState* s, uint32_t* item) {
    bool ok = false;
    int32_t n = ScanInteger(s, &ok);
    if (!ok) {
        ReportAdditionalError(s, L"Missing joystick number");
        return false;
    }
    if (n < 1 || n > JOYSTICK_COUNT) {
        ReportError(s, L"Joystick number out of range", true);
        return false;
    }
    if (!ScanToken(s, L".")) {
        ReportError(s, L"Missing .", true);
        return false;
    }
    uint32_t signal = 0;
    if (ScanToken(s, L"up")) {
        signal = JOY_UP;
    } else if (ScanToken(s, L"down")) {
        signal = JOY_DOWN;
    } else if (ScanToken(s, L"left")) {
        signal = JOY_LEFT;
    } else if (ScanToken(s, L"right")) {
        signal = JOY_RIGHT;
    } else if (ScanToken(s, L"trigger") || ScanToken(s, L"trig")) {
        if (!ScanToken(s, L".")) {
            ReportError(s, L"Missing .", true);
            return false;
        }
        int side = ScanSide(s);
        // ScanSide reports nothing, so the message for an unknown side is given here.
        if (!side) {
            ReportError(s, L"Unknown trigger", true);
            return false;
        }
        signal = side == 1 ? JOY_TRIGGER_LEFT : JOY_TRIGGER_RIGHT;
    } else if (ScanToken(s, L"shoulder")) {
        if (!ScanToken(s, L".")) {
            ReportError(s, L"Missing .", true);
            return false;
        }
        int side = ScanSide(s);
        if (!side) {
            ReportError(s, L"Unknown shoulder", true);
            return false;
        }
        signal = side == 1 ? JOY_SHOULDER_LEFT : JOY_SHOULDER_RIGHT;
    } else if (ScanToken(s, L"lstick")) {
        if (!ScanStickSignal(s, JOY_LSTICK_LEFT, JOY_LSTICK_PRESS, L"Unknown left stick direction", &signal))
            return false;
    } else if (ScanToken(s, L"rstick")) {
        if (!ScanStickSignal(s, JOY_RSTICK_LEFT, JOY_RSTICK_PRESS, L"Unknown right stick direction", &signal))
            return false;
    } else if (ScanToken(s, L"b")) {
        // A dot after the "b" selects the lettered buttons; otherwise a number must follow.
        if (ScanToken(s, L".")) {
            if (ScanToken(s, L"a"))
                signal = JOY_BUTTON_A;
            else if (ScanToken(s, L"b"))
                signal = JOY_BUTTON_B;
            else if (ScanToken(s, L"x"))
                signal = JOY_BUTTON_X;
            else if (ScanToken(s, L"y"))
                signal = JOY_BUTTON_Y;
            else {
                ReportError(s, L"Unknown button", true);
                return false;
            }
        } else {
            int32_t m = ScanInteger(s, &ok);
            if (!ok) {
                ReportAdditionalError(s, L"Missing button number");
                return false;
            }
            // Numbers reach the triggers and stick directions too: b17 is signal 16, the same as
            // "trig.l".
            if (m < 1 || m > static_cast<int32_t>(JOY_BUTTON_COUNT)) {
                ReportError(s, L"Button number out of range", true);
                return false;
            }
            signal = static_cast<uint32_t>(m - 1);
        }
    } else {
        ReportError(s, L"Unknown joystick signal", true);
        return false;
    }
    *item = Joystick(n - 1, signal);
    return true;
}

// "v2.5" is stored as bank 1 and button 4. The limit of 256 lets the bank less one fill its eight
// bits exactly.
bool ScanVisualItem(ParseState* s, uint32_t* item) {
    bool ok = false;
    int32_t bank = ScanInteger(s, &ok);
    if (!ok) {
        ReportAdditionalError(s, L"Missing visual bank number");
        return false;
    }
    if (bank < 1 || bank > 256) {
        ReportError(s, L"Visual bank number out of range", true);
        return false;
    }
    if (!ScanToken(s, L".")) {
        ReportError(s, L"Missing .", true);
        return false;
    }
    int32_t button = ScanInteger(s, &ok);
    if (!ok) {
        ReportAdditionalError(s, L"Missing visual button number");
        return false;
    }
    if (button < 1 || button > 256) {
        ReportError(s, L"Visual button number out of range", true);
        return false;
    }
    *item = Visual(bank, button);
    return true;
}

// False without a report (and the cursor where it was) when the text holds
// no item; false with a report when an item began but is faulty.
bool ScanMappingItem(ParseState* s, BlockContext& b, bool allowDelays, uint32_t* item) {
    if (Halted(s))
        return false;
    SkipWhitespace(s); // so that an error names where the item stands
    // Taken after the white space, so a rewind returns to the first character of the item and not
    // to the gap before it.
    const size_t begin = s->pos;
    const bool atEndBefore = s->atEnd;
    bool found = true;
    // The words come before the single letters: "a" tried before "all" would take its first letter
    // and then report a missing dot. Once a letter has matched, the item counts as begun and a
    // fault in it is reported.
    if (allowDelays && ScanToken(s, L"delay"))
        found = ScanDelayItem(s, b, item);
    else if (ScanToken(s, L"none"))
        *item = ITEM_NONE;
    else if (ScanToken(s, L"start"))
        *item = ITEM_START;
    else if (ScanToken(s, L"coin"))
        *item = ITEM_COIN;
    else if (ScanToken(s, L"all") || ScanToken(s, L"default"))
        *item = ITEM_ALL;
    else if (ScanToken(s, L"k")) {
        if (!ScanToken(s, L".")) {
            ReportError(s, L"Missing .", true);
            return false;
        }
        int32_t code = ScanKeyName(s);
        if (code < 0) {
            if (!Halted(s))
                ReportError(s, L"Unknown key", true);
            return false;
        }
        *item = Key(code);
    } else if (ScanToken(s, L"a"))
        found = ScanAnalogueItem(s, item);
    else if (ScanToken(s, L"j"))
        found = ScanJoystickItem(s, item);
    else if (ScanToken(s, L"v"))
        found = ScanVisualItem(s, item);
    else
        found = false;
    if (found) {
        // Reading an item also lets setting names be tried again after a value that failed.
        b.settingsBlocked = false;
    } else if (!Halted(s)) {
        // No item here (a delay whose inner item is missing included): the
        // cursor goes back, so the caller sees the text as it was.
        s->pos = begin;
        // Restored with the cursor, as the failed tries may have run into the end of the text.
        s->atEnd = atEndBefore;
    }
    return found;
}

// NO_MATCH lets ScanDirective try the next form. DONE means the directive was recognised, whether
// it was carried out or ended in a reported error.
enum class Directive { NO_MATCH, DONE };

// Reads "name = value" into the block's copy of the table, so the map itself does not change until
// the block has closed.
Directive ScanSettingDirective(ParseState* s, BlockContext& b, SettingCopy& copy) {
    if (b.settingsBlocked)
        return Directive::NO_MATCH;
    Setting* setting = nullptr;
    for (Setting& row : copy) {
        // The rows are tried in table order and the first match ends the search, which is why a
        // longer name has to stand before its own beginning.
        if (row.name && ScanToken(s, row.name)) {
            setting = &row;
            break;
        }
    }
    if (!setting)
        return Directive::NO_MATCH;
    if (!ScanToken(s, L"=")) {
        ReportError(s, L"Missing =", true);
        return Directive::DONE;
    }
    bool ok = false;
    switch (setting->type) {
    case SETTING_INT: {
        int32_t v = ScanInteger(s, &ok);
        // A number that fails to read leaves the earlier value in place; a boolean that fails
        // becomes false.
        if (ok)
            setting->intValue = v;
        break;
    }
    case SETTING_FLOAT: {
        float v = ScanFloat(s, &ok);
        if (ok)
            setting->floatValue = v;
        break;
    }
    case SETTING_BOOL:
        if (ScanToken(s, L"true") || ScanToken(s, L"on") || ScanToken(s, L"1")) {
            setting->boolValue = true;
            ok = true;
        } else if (ScanToken(s, L"false") || ScanToken(s, L"off") || ScanToken(s, L"0")) {
            setting->boolValue = false;
            ok = true;
        } else {
            setting->boolValue = false;
            if (!Halted(s))
                ReportError(s, L"Couldn't read boolean", true);
        }
        break;
    }
    if (!ok)
        b.settingsBlocked = true;
    return Directive::DONE;
}

// "all"/"default" as a destination: the source itself.
bool ResolveDestination(ParseState* s, uint32_t source, uint32_t* destination) {
    // "j1.b1 -> all" turns into j1.b1 itself. With "all" on both sides the item stays ITEM_ALL and
    // MapAllTo fills in each source. "none -> all" has no source to stand for and is an error.
    if (*destination != ITEM_ALL)
        return true;
    if (source == ITEM_NONE) {
        ReportError(s, L"Cannot use default/all in this context", true);
        return false;
    }
    if (source != ITEM_ALL)
        *destination = source;
    return true;
}

// Reads "source -> item + item". The list replaces what the source had before, so the last mapping
// of a source wins, also over its default. An empty list is stored as such and not skipped,
// because DispatchSource would let a source without an entry through as itself. The table is
// written only after the whole directive has been read.
Directive ScanMappingDirective(ParseState* s, BlockContext& b) {
    uint32_t source = ITEM_NONE;
    // DONE after a halt, since the error has been reported and no other form should be tried.
    if (!ScanMappingItem(s, b, false, &source))
        return Halted(s) ? Directive::DONE : Directive::NO_MATCH;
    if (!SourceAccepted(b, source)) {
        ReportError(s, std::wstring(L"Source must be ") + b.sourceDescription, true);
        return Directive::DONE;
    }
    if (!ScanToken(s, L"->")) {
        ReportError(s, L"Missing ->", true);
        return Directive::DONE;
    }
    std::vector<uint32_t> destinations;
    uint32_t destination = ITEM_NONE;
    if (ScanMappingItem(s, b, true, &destination)) {
        if (!ResolveDestination(s, source, &destination))
            return Directive::DONE;
        destinations.push_back(destination);
        while (ScanToken(s, L"+")) {
            if (!ScanMappingItem(s, b, true, &destination)) {
                // Not recoverable: a missing target after the plus sign ends the parse even in
                // recovery.
                if (!Halted(s))
                    ReportError(s, L"Missing mapping target after +", false);
                return Directive::DONE;
            }
            if (!ResolveDestination(s, source, &destination))
                return Directive::DONE;
            destinations.push_back(destination);
        }
    } else if (Halted(s)) {
        return Directive::DONE;
    }
    // Nothing after "->": the source is disabled.
    if (source == ITEM_ALL)
        MapAllTo(*b.mappings, destinations);
    else
        (*b.mappings)[source] = destinations;
    return Directive::DONE;
}

// One end of a cycle: an item that the block accepts as a source.
bool ScanCycleEnd(ParseState* s, BlockContext& b, const wchar_t* what, uint32_t* item) {
    // Delays are not allowed here, since the item is to be a source. Both ends go through this
    // check, and what names the end in the messages.
    if (!ScanMappingItem(s, b, false, item)) {
        if (!Halted(s))
            ReportError(s, std::wstring(L"Missing ") + what + L" in cycle", true);
        return false;
    }
    if (*item == ITEM_ALL) {
        ReportError(s, L"Cycle " + std::wstring(what) + L" cannot be default/all", true);
        return false;
    }
    // "none" passes in a keyboard-only block as well: it means that the cycle has no step in this
    // direction.
    if (*item != ITEM_NONE && !SourceAccepted(b, *item)) {
        ReportError(s, L"Cycle " + std::wstring(what) + L" must be " + b.sourceDescription, true);
        return false;
    }
    return true;
}

// "cycle j1.b5, none -> [j1.b1, j1.b2]" stores the two members as a new cycle and maps j1.b5 to
// its increment step. The list holds at least one member, because an item is demanded before "]"
// is looked for; DispatchDestination depends on that when it takes a member.
Directive ScanCycleDirective(ParseState* s, BlockContext& b) {
    if (!ScanToken(s, L"cycle"))
        return Directive::NO_MATCH;
    uint32_t increment = ITEM_NONE, decrement = ITEM_NONE;
    if (!ScanCycleEnd(s, b, L"increment", &increment))
        return Directive::DONE;
    if (!ScanToken(s, L",")) {
        ReportError(s, L"Missing ,", true);
        return Directive::DONE;
    }
    if (!ScanCycleEnd(s, b, L"decrement", &decrement))
        return Directive::DONE;
    if (!ScanToken(s, L"->")) {
        ReportError(s, L"Missing ->", true);
        return Directive::DONE;
    }
    if (!ScanToken(s, L"[")) {
        ReportError(s, L"Missing [", true);
        return Directive::DONE;
    }
    MapCycleItem cycle;
    for (;;) {
        uint32_t member = ITEM_NONE;
        // Delayed items are allowed as members, and a cycle step cannot be written as an item, so
        // one cycle never leads to another.
        if (!ScanMappingItem(s, b, true, &member)) {
            if (!Halted(s))
                ReportError(s, L"Missing mapping item in cycle", true);
            return Directive::DONE;
        }
        if (member == ITEM_ALL) {
            ReportError(s, L"Cannot use default/all in this context", true);
            return Directive::DONE;
        }
        cycle.items.push_back(member);
        if (ScanToken(s, L"]"))
            break;
        if (!ScanToken(s, L",")) {
            ReportError(s, L"Missing , or ]", true);
            return Directive::DONE;
        }
    }
    if (b.cycles->size() > MAX_CYCLE_INDEX) {
        ReportError(s, L"Too many cycles in block", true);
        return Directive::DONE;
    }
    // The index is the size before the cycle is added, and both steps refer to it.
    const uint32_t index = static_cast<uint32_t>(b.cycles->size());
    b.cycles->push_back(std::move(cycle));
    if (increment != ITEM_NONE)
        (*b.mappings)[increment] = {CycleStep(CYCLE_INCREMENT, index)};
    // Written second, so when both ends name the same source the decrement step replaces the
    // increment one.
    if (decrement != ITEM_NONE)
        (*b.mappings)[decrement] = {CycleStep(CYCLE_DECREMENT, index)};
    return Directive::DONE;
}

// Both ends belong to the range, and they may come in either order. What lies between follows the
// numbers of eQVKeyCode, and the existing lists of these keys are replaced.
void MapKeysToThemselves(InputMappingTable& table, int32_t from, int32_t to) {
    if (from > to)
        std::swap(from, to);
    for (int32_t code = from; code <= to; ++code)
        table[Key(code)] = {Key(code)};
}

// Reads "auto all" or a list of key names and ranges, written without the "k." of a mapping item.
// Keys already handled keep their new mapping when a later name in the list is unknown.
Directive ScanAutoDirective(ParseState* s, BlockContext& b) {
    if (!ScanToken(s, L"auto"))
        return Directive::NO_MATCH;
    if (ScanToken(s, L"all")) {
        // Also drops joystick, axis, start and coin entries. That does not disable them:
        // DispatchSource passes a source without an entry on as itself, at level 0 or 1.
        b.mappings->clear();
        MapKeysToThemselves(*b.mappings, 1, QV_KEY_CODE_LAST);
        return Directive::DONE;
    }
    do {
        int32_t first = ScanKeyName(s);
        if (first < 0) {
            if (!Halted(s))
                ReportError(s, L"Unknown key", true);
            return Directive::DONE;
        }
        int32_t last = first;
        if (ScanToken(s, L"-")) {
            last = ScanKeyName(s);
            if (last < 0) {
                if (!Halted(s))
                    ReportError(s, L"Unknown key", true);
                return Directive::DONE;
            }
        }
        MapKeysToThemselves(*b.mappings, first, last);
    } while (ScanToken(s, L","));
    return Directive::DONE;
}

// Tries the forms of a directive in an order that matters. Settings come first, since "auto" would
// match the start of "autocoinstart"; "auto" comes before mappings, since there the "a" would be
// taken for an analogue axis. Blocks without a mapping table accept settings only.
void ScanDirective(ParseState* s, BlockContext& b, SettingCopy& copy) {
    if (ScanSettingDirective(s, b, copy) == Directive::DONE)
        return;
    if (b.mappings) {
        if (ScanCycleDirective(s, b) == Directive::DONE || ScanAutoDirective(s, b) == Directive::DONE ||
            ScanMappingDirective(s, b) == Directive::DONE)
            return;
        if (!Halted(s))
            ReportError(s, L"Unknown setting name or mapping source", true);
        return;
    }
    if (!Halted(s))
        ReportError(s, L"Unknown setting name", true);
}

// After NO_MATCH the cursor is back at the block's start; after SKIPPED it stands behind the
// block's '}'. FAILED means that the parse has stopped. Only APPLIED leaves a copy that is ready
// to be used.
enum class BlockResult { NO_MATCH, SKIPPED, FAILED, APPLIED };

// Moves the cursor to the next ';' or '}' (not past it); false at the NUL.
bool SkipToDirectiveEnd(ParseState* s) {
    while (s->Peek() && s->Peek() != L';' && s->Peek() != L'}')
        ++s->pos;
    return s->Peek() != 0;
}

// One block named `name`; on APPLIED, `copy` holds its settings.
BlockResult ScanSettings(ParseState* s, const wchar_t* name, const Setting* table, BlockContext& b, SettingCopy& copy) {
    // The start includes the prefixes: when the name does not match, they are read again in the
    // try for the next kind of block.
    const size_t blockStart = s->pos;
    const bool atEndBefore = s->atEnd;
    s->faulted = false;
    bool versionOk = ScanVersionCheck(s);
    bool playerOk = ScanPlayerCheck(s);
    if (s->stopped)
        return BlockResult::FAILED;
    // A fault in a prefix ends here. The two results are false for it as well, so in recovery the
    // block is skipped like one for another player.
    s->faulted = false;
    if (!versionOk || !playerOk) {
        // Braces are not counted: the block ends at the first '}'.
        while (s->Peek() && s->Peek() != L'}')
            ++s->pos;
        if (!s->Peek()) {
            ReportError(s, L"Missing } in block following version/player prefix", false);
            s->atEnd = true;
            return BlockResult::FAILED;
        }
        ++s->pos;
        QVLogLine(IMPORTANT, "Input parser: Version/player check skipped block to %zu", s->pos + 1);
        return BlockResult::SKIPPED;
    }
    if (!ScanToken(s, name)) {
        s->pos = blockStart;
        // atEnd belongs to the cursor's old place and goes back with it.
        s->atEnd = atEndBefore;
        return BlockResult::NO_MATCH;
    }
    if (!ScanToken(s, L"{")) {
        ReportError(s, L"Missing {", false);
        return BlockResult::FAILED;
    }
    // Each block starts from the defaults and not from an earlier block of the same name. Since
    // the Apply functions take over every setting, a second block resets those it does not
    // mention; mappings, in contrast, add up over the blocks.
    copy.clear();
    for (const Setting* row = table; row->name; ++row) {
        Setting fresh = *row;
        fresh.intValue = fresh.defaultInt;
        fresh.boolValue = fresh.defaultInt != 0;
        fresh.floatValue = fresh.defaultFloat;
        copy.push_back(fresh);
    }
    b.settingsBlocked = false;
    for (;;) {
        SkipWhitespace(s);
        if (s->atEnd) {
            ReportError(s, L"Block missing }", false);
            return BlockResult::FAILED;
        }
        // A single directive can carry the same two prefixes as a block, for example "p2:
        // stickykeys = on;".
        bool versionHere = ScanVersionCheck(s);
        bool playerHere = ScanPlayerCheck(s);
        if (s->stopped)
            return BlockResult::FAILED;
        // Cleared before the skip or the end test, which would otherwise see their tokens fail.
        s->faulted = false;
        // Only this directive is left out. The cursor stops at its ';' or '}', and the end test
        // below reads it as usual.
        if (!versionHere || !playerHere) {
            if (!SkipToDirectiveEnd(s)) {
                ReportError(s, L"Missing ; or } after directive following version/player prefix", false);
                return BlockResult::FAILED;
            }
            QVLogLine(IMPORTANT, "Input parser: Version/player check skipped directive to %zu", s->pos + 1);
        } else {
            ScanDirective(s, b, copy);
            if (s->stopped)
                return BlockResult::FAILED;
            s->faulted = false;
        }
        // The end-of-directive test; a recovered error comes back to it.
        for (;;) {
            // Both tokens are tried in one pass, so the last directive of a block may end in ";"
            // or not: "; }" closes the block as "}" does.
            bool semicolon = ScanToken(s, L";");
            if (ScanToken(s, L"}"))
                return BlockResult::APPLIED;
            if (semicolon)
                break;
            if (s->atEnd) {
                ReportError(s, L"Block missing }", false);
                return BlockResult::FAILED;
            }
            // Stray text after a directive. In recovery the cursor jumps to the next ';' or '}'
            // and the loop tests again; otherwise the parse has stopped.
            ReportError(s, L"Missing ; or } after directive", true);
            if (s->stopped)
                return BlockResult::FAILED;
            s->faulted = false;
        }
    }
}

// The copy holds no closing row, so each name can be compared. The result points into the copy and
// is valid only as long as that is.
const Setting* GetSetting(const SettingCopy& copy, const wchar_t* name) {
    for (const Setting& row : copy) {
        if (CompareFolded(row.name, name) == 0) {
            if (QVLogIsWorthLogging(INFO))
                QVLogLine(INFO, " GetSetting: Found token '%s' because '%s'", NarrowForLog(row.name).c_str(),
                          NarrowForLog(name).c_str());
            return &row;
        }
    }
    return nullptr;
}

// The type of the field picks the overload, and with it the value that is read, so it has to match
// the row's SettingType: a bool field bound to an IntSetting would get boolValue, which the parser
// does not set for it. A name that is not in the table leaves the field as it was.
void Take(const SettingCopy& copy, const wchar_t* name, bool& field) {
    if (const Setting* row = GetSetting(copy, name))
        field = row->boolValue;
}
void Take(const SettingCopy& copy, const wchar_t* name, int32_t& field) {
    if (const Setting* row = GetSetting(copy, name))
        field = row->intValue;
}
void Take(const SettingCopy& copy, const wchar_t* name, float& field) {
    if (const Setting* row = GetSetting(copy, name))
        field = row->floatValue;
}

// Moves every setting over, also those the block did not name, which then have their defaults. A
// setting added to the table needs a line here to reach the map.
void ApplyVj(const SettingCopy& c, InputMap& m) {
    Take(c, L"damping", m.damping);
    Take(c, L"vertdeadzonescale", m.vertdeadzonescale);
    Take(c, L"deadzone", m.deadzone);
    Take(c, L"lockhoriz", m.lockhoriz);
    Take(c, L"lockvert", m.lockvert);
    Take(c, L"havetapzone", m.havetapzone);
    Take(c, L"count", m.count);
    Take(c, L"digitaldiagonals", m.digitaldiagonals);
    Take(c, L"digital", m.digital);
}

void ApplySwipe(const SettingCopy& c, InputMap& m) {
    Take(c, L"tapandhold", m.tapandhold);
    Take(c, L"tapandswipe", m.tapandswipe);
    Take(c, L"mouseboost", m.mouseboost);
    Take(c, L"onlyifpressed", m.onlyifpressed);
}

// First takes over the settings, then carries out the automatic mappings they ask for. These run
// after all directives of the block and in a fixed order, because the later ones copy or replace
// lists that the earlier ones have made.
void ApplyMap(const SettingCopy& c, InputMap& m) {
    Take(c, L"diagonals", m.diagonals);
    Take(c, L"stickykeys", m.stickykeys);
    Take(c, L"autowsadjoy", m.autowsadjoy);
    Take(c, L"autocursorjoy", m.autocursorjoy);
    Take(c, L"autowsadcursor", m.autowsadcursor);
    Take(c, L"automapfire", m.automapfire);
    Take(c, L"autocoinstart", m.autocoinstart);
    Take(c, L"autojoystick", m.autojoystick);
    Take(c, L"autoanalogue", m.autoanalogue);
    Take(c, L"flipanaloguex", m.flipanaloguex);
    Take(c, L"flipanaloguey", m.flipanaloguey);
    Take(c, L"forceanalogue", m.forceanalogue);
    Take(c, L"analoguexscale", m.analoguexscale);
    Take(c, L"analogueyscale", m.analogueyscale);
    Take(c, L"separatedpad", m.separatedpad);
    Take(c, L"separatetriggers", m.separatetriggers);
    Take(c, L"initialstart", m.initialstart);

    InputMappingTable& t = m.gameMappings;
    // Adds to the lists instead of replacing them: a joystick source mapped elsewhere in the block
    // does both.
    if (m.autojoystick)
        AddJoystickDefaults(t);
    if (m.autoanalogue)
        AddAnalogueDefaults(t);
    if (m.autocoinstart) {
        if (m.mapDelays.size() <= MAX_DELAY_INDEX) {
            // The index used below is that of the entry just added, so nothing may be added in
            // between.
            m.mapDelays.push_back(MapDelayItem{500, ITEM_START, 0});
            // One press inserts a coin and presses start 500 ms later.
            const std::vector<uint32_t> coinThenStart = {ITEM_COIN,
                                                         Delayed(static_cast<uint32_t>(m.mapDelays.size() - 1))};
            // Replaces what the map gave the 1 key and start; both get the coin at once and share
            // the one delayed entry.
            t[Key(QVK_1)] = coinThenStart;
            t[ITEM_START] = coinThenStart;
        } else {
            QVLogLine(ERROR, "Input parser: delay list full, autocoinstart ignored");
        }
    }
    // The default is 1, so an applied map block turns Z into the first button of joystick 1 unless
    // it says automapfire = 0. With 3, the keys Z, X and C become buttons 0, 1 and 2. The lists
    // are replaced, also those written in the block, and values above 8 stop at the end of the key
    // table.
    if (m.automapfire > 0) {
        static const int32_t kFireKeys[] = {QVK_Z, QVK_X, QVK_C, QVK_V, QVK_B, QVK_N, QVK_M, QVK_COMMA};
        for (int32_t i = 0; i < m.automapfire && i < 8; ++i)
            t[Key(kFireKeys[i])] = {Joystick(0, static_cast<uint32_t>(i))};
    }
    // A cursor key gets what the joystick direction is mapped to at this moment, not the direction
    // as such: when j1.up leads to a key, so does the up arrow. A direction with an empty list
    // disables its cursor key. This is on by default and replaces the cursor keys' own mappings.
    if (m.autocursorjoy) {
        t[Key(QVK_UP)] = ListOf(t, Joystick(0, JOY_UP));
        t[Key(QVK_DOWN)] = ListOf(t, Joystick(0, JOY_DOWN));
        t[Key(QVK_LEFT)] = ListOf(t, Joystick(0, JOY_LEFT));
        t[Key(QVK_RIGHT)] = ListOf(t, Joystick(0, JOY_RIGHT));
    }
    // Reads the cursor keys after the step above, so with both settings on W follows the
    // joystick's up mapping.
    if (m.autowsadcursor) {
        t[Key(QVK_W)] = ListOf(t, Key(QVK_UP));
        t[Key(QVK_S)] = ListOf(t, Key(QVK_DOWN));
        t[Key(QVK_A)] = ListOf(t, Key(QVK_LEFT));
        t[Key(QVK_D)] = ListOf(t, Key(QVK_RIGHT));
    }
    // Comes last and therefore wins over autowsadcursor when both are on.
    if (m.autowsadjoy) {
        t[Key(QVK_W)] = ListOf(t, Joystick(0, JOY_UP));
        t[Key(QVK_S)] = ListOf(t, Joystick(0, JOY_DOWN));
        t[Key(QVK_A)] = ListOf(t, Joystick(0, JOY_LEFT));
        t[Key(QVK_D)] = ListOf(t, Joystick(0, JOY_RIGHT));
    }
}

void ApplyVkeymap(const SettingCopy& c, InputMap& m) {
    Take(c, L"shifttoggles", m.shifttoggles);
    // Without this test, a block that holds settings only would fill the table with disabled keys.
    if (m.vkeyMappings.empty())
        return;
    // A virtual keyboard that maps some keys disables all the others.
    for (int32_t code = 1; code < QV_KEY_CODE_COUNT; ++code)
        m.vkeyMappings.emplace(Key(code), std::vector<uint32_t>{Key(QVK_NONE)});
}

// Tries the four blocks in order; true when one applied or was skipped,
// so that the caller goes on (a run of blocks for other players is
// skipped one after the other, however long).
bool ScanKnownSettingBlock(ParseState* s, InputMap& map) {
    bool progress = false;
    for (int kind = 0; kind < 4 && !s->stopped; ++kind) {
        SettingCopy copy;
        BlockResult r = BlockResult::NO_MATCH;
        switch (kind) {
        case 0: {
            // Blocks without mappings read no items, so the two lists go unused here; the null
            // table is what limits them to settings.
            BlockContext b{nullptr, false, L"", &map.mapDelays, &map.mapCycles};
            r = ScanSettings(s, L"vj", kVjSettings, b, copy);
            if (r == BlockResult::APPLIED)
                ApplyVj(copy, map);
            break;
        }
        case 1: {
            BlockContext b{nullptr, false, L"", &map.mapDelays, &map.mapCycles};
            r = ScanSettings(s, L"swipe", kSwipeSettings, b, copy);
            if (r == BlockResult::APPLIED)
                ApplySwipe(copy, map);
            break;
        }
        case 2: {
            BlockContext b{&map.gameMappings, false, L"", &map.mapDelays, &map.mapCycles};
            r = ScanSettings(s, L"map", kMapSettings, b, copy);
            if (r == BlockResult::APPLIED)
                ApplyMap(copy, map);
            break;
        }
        case 3: {
            // The only block that checks its sources. The description completes "Source must be
            // ..." in the error message.
            BlockContext b{&map.vkeyMappings, true, L"keyboard only in this block", &map.vkeyDelays, &map.vkeyCycles};
            r = ScanSettings(s, L"vkeymap", kVkeymapSettings, b, copy);
            if (r == BlockResult::APPLIED)
                ApplyVkeymap(copy, map);
            break;
        }
        }
        // Returns at once, so that the next block is tried against all four kinds again, from the
        // first.
        if (r == BlockResult::APPLIED)
            return true;
        // A skipped block is passed whatever its name is, and the loop goes on with the next kind
        // at the next block. If that block is of a kind already tried, nothing matches it here;
        // the true result makes the caller start over with "vj".
        if (r == BlockResult::SKIPPED)
            progress = true;
        if (r == BlockResult::FAILED)
            return false;
        // Nothing is left to match, so the other kinds need not be tried.
        if (s->atEnd)
            break;
    }
    return progress;
}

} // namespace

// Returns false, with the first error's text, only when recover is false. With recover set it
// returns true and an empty error whatever happened, and the map holds what could be read; a
// caller sees problems only in the log. After a false return the map is partly changed. The
// settings keep the caller's values until a block of their kind is applied.
bool ParseInputSpecs(const std::wstring& text, InputMap& map, std::wstring& error, bool recover, int player) {
    // The map comes from the page's session request: its lines count it
    // and say what was wrong where, and show none of its text.
    QVLogLine(IMPORTANT, "Input parser: Version %d player %d parsing %zu characters", INPUT_MAP_PARSER_VERSION, player,
              text.size());

    map.gameMappings.clear();
    // A map that names no source still works: each default source begins as its own destination,
    // and directives replace single entries.
    FillDefaultMappings(map.gameMappings);
    map.vkeyMappings.clear();
    // The mappings that indexed the old entries are gone: start the lists
    // again, so that re-parsing a map does not grow them without bound.
    map.mapDelays.clear();
    map.mapCycles.clear();
    map.vkeyDelays.clear();
    map.vkeyCycles.clear();

    ParseState s;
    // Borrows the caller's string, which must stay unchanged during the parse. The scanners stop
    // at the first NUL.
    s.start = text.c_str();
    s.recover = recover;
    s.player = player;

    while (!s.stopped && !s.atEnd) {
        // False when no block begins here or the parse has stopped; otherwise the cursor has
        // moved, so the loop comes to an end.
        if (!ScanKnownSettingBlock(&s, map))
            break;
    }
    if (!s.stopped) {
        SkipWhitespace(&s);
        // Text that begins no known block. In recovery it is only logged and what was read before
        // it stands; otherwise it makes the whole parse fail.
        if (!s.atEnd) {
            if (recover)
                QVLogLine(ERROR, "Input parser: Unrecognised text at position %zu - parsing stopped early", s.pos + 1);
            else
                ReportError(&s, L"Unrecognised text in input configuration string", false);
        }
    }
    if (!s.stopped) {
        QVLogLine(INFO, "Parsed input map (%zu characters)", text.size());
        // Left to the end because several steps add to lists without looking: FillDefaultMappings
        // followed by autojoystick puts each joystick source into its own list twice, and it would
        // then be dispatched twice.
        RemoveDuplicateTargets(map.gameMappings);
        RemoveDuplicateTargets(map.vkeyMappings);
    }

    if (recover) {
        error.clear();
        return true;
    }
    if (s.stopped) {
        error = s.error;
        return false;
    }
    error.clear();
    return true;
}
