/*
 * Implements a tagged union that holds nothing, a scalar, or an owning pointer to a heap-allocated
 * string, vector or map, together with its copying, conversion, comparison and text output. The
 * type tag says which union member may be read, so the tag and payload change together, and
 * clear() is the place where an owned payload is freed. Copy and move construction run through the
 * assignment operators, which secure the new payload before the old one goes, because the source
 * may live inside the destination. Conversions switch on the tag and fall back to zero, false or
 * empty text. Containers hold further Values, so copying, comparing, describing and destroying
 * recurse through the nesting.
 */
#include "kite/base/Value.h"

#include "kite/base/NumericUtils.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>

namespace kite2d {

// The default constructor is constexpr, so Null is initialised at compile time and can be read by
// initialisers that run earlier than this file's own.
const Value Value::Null;
const ValueVector ValueVectorNull;
const ValueMap ValueMapNull;
const ValueMapIntKey ValueMapIntKeyNull;

namespace {

// Float to integer truncation with the out-of-range cases defined: NaN gives 0
// and values beyond the target's range saturate (a plain cast is undefined).
template <typename Int, typename Float> Int truncateTo(Float v) {
    // NaN compares false with everything, so without this test it would pass both range checks and
    // reach the cast.
    if (std::isnan(v)) {
        return 0;
    }
    // The minimum is a negative power of two and converts exactly to float or double, so <= is
    // enough here: for int, -3e9 gives -2147483648.
    if (v <= static_cast<Float>(std::numeric_limits<Int>::min())) {
        return std::numeric_limits<Int>::min();
    }
    // max() may round up when converted (2^63 - 1 becomes 2^63), so test >=.
    if (v >= static_cast<Float>(std::numeric_limits<Int>::max())) {
        return std::numeric_limits<Int>::max();
    }
    // The value now lies strictly inside the range, so the cast is defined and drops the fraction
    // toward zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<Int>(v);
}

// Values of 2^32 and above wrap rather than saturate: 4294967301.0 (2^32 + 5) gives 5. Saturation
// happens only at the 64-bit limits, so 1e30 becomes 2^63 - 1, whose low 32 bits are 0xFFFFFFFF,
// and -1e30 becomes -2^63, whose low 32 bits are 0.
template <typename Float> unsigned int truncateToUnsigned(Float v) {
    // Through a signed 64-bit integer, then its low 32 bits: -1.5 gives 0xFFFFFFFF.
    return static_cast<unsigned int>(static_cast<std::uint64_t>(truncateTo<std::int64_t>(v)));
}

// The caller owns the result; a Value stores it in its field and clear() deletes it.
template <typename Map> Map* newMap() {
    auto* m = new Map();
    m->max_load_factor(1.0f);
    return m;
}

// Copying the entries runs Value's copy constructor for each, so nested containers are duplicated
// too and the two maps share nothing.
template <typename Map> Map* copyMap(const Map& from) {
    auto* m = new Map(from);
    m->max_load_factor(from.max_load_factor());
    return m;
}

// Swapping with a new empty map hands over the entries without copying them and leaves the source
// empty.
template <typename Map> Map* moveMap(Map&& from) {
    auto* m = newMap<Map>();
    m->swap(from);
    return m;
}

// Keys are unique within a map, so equal sizes plus each key of a being found in b means the key
// sets match. Lookup is by key because two equal maps may iterate in different orders. Values are
// compared with Value's own operator, so nested containers recurse and floats keep their
// tolerance.
template <typename Map> bool mapsEqual(const Map& a, const Map& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (const auto& entry : a) {
        auto it = b.find(entry.first);
        if (it == b.end() || it->second != entry.second) {
            return false;
        }
    }
    return true;
}

// n must not be negative: the cast would turn -1 into a huge count and append would throw.
// describeInto starts at 0 and only adds to it.
void appendTabs(std::string& out, int n) { out.append(static_cast<std::size_t>(n), '\t'); }

} // namespace

// Each constructor sets the tag and the matching union member together, since later reads choose
// the member by the tag alone.
Value::Value(unsigned char v) : _field{}, _type(Type::BYTE) { _field.byteVal = v; }
Value::Value(int v) : _field{}, _type(Type::INTEGER) { _field.intVal = v; }
Value::Value(unsigned int v) : _field{}, _type(Type::UNSIGNED) { _field.unsignedVal = v; }
Value::Value(float v) : _field{}, _type(Type::FLOAT) { _field.floatVal = v; }
Value::Value(double v) : _field{}, _type(Type::DOUBLE) { _field.doubleVal = v; }
Value::Value(bool v) : _field{}, _type(Type::BOOLEAN) { _field.boolVal = v; }

// std::string must not be built from a null pointer, hence the test.
Value::Value(const char* v) : _field{}, _type(Type::STRING) { _field.strVal = new std::string(v ? v : ""); }
Value::Value(const std::string& v) : _field{}, _type(Type::STRING) { _field.strVal = new std::string(v); }

// Copying the vector copies each element through Value's copy constructor, so the new Value owns a
// full deep copy; the rvalue form below takes over the element storage instead.
Value::Value(const ValueVector& v) : _field{}, _type(Type::VECTOR) { _field.vectorVal = new ValueVector(v); }
Value::Value(ValueVector&& v) : _field{}, _type(Type::VECTOR) { _field.vectorVal = new ValueVector(std::move(v)); }

Value::Value(const ValueMap& v) : _field{}, _type(Type::MAP) { _field.mapVal = copyMap(v); }
Value::Value(ValueMap&& v) : _field{}, _type(Type::MAP) { _field.mapVal = moveMap(std::move(v)); }

Value::Value(const ValueMapIntKey& v) : _field{}, _type(Type::INT_KEY_MAP) { _field.intKeyMapVal = copyMap(v); }
Value::Value(ValueMapIntKey&& v) : _field{}, _type(Type::INT_KEY_MAP) { _field.intKeyMapVal = moveMap(std::move(v)); }

// Delegating to the default constructor first gives the assignment a valid NONE object, so its
// clear() finds nothing to free. It also counts as a finished construction, so the destructor
// still runs if the copy throws.
Value::Value(const Value& other) : Value() { *this = other; }
Value::Value(Value&& other) noexcept : Value() { *this = std::move(other); }

// Deleting a container destroys its elements, whose destructors call clear() in turn, so a whole
// tree is freed from its root.
Value::~Value() { clear(); }

Value& Value::operator=(const Value& other) {
    if (this == &other) {
        return *this;
    }
    // The copy is made before the old contents go: other may live inside the
    // container this Value holds (v = v.asValueVector()[0]).
    Field copy{};
    // Scalars and newly built payloads are gathered in copy and installed after the switch; a
    // string or container of the kind already held is replaced in place and returns early. An
    // allocation that throws in here leaves this Value with its old kind and payload.
    switch (other._type) {
    case Type::NONE: break;
    case Type::BYTE: copy.byteVal = other._field.byteVal; break;
    case Type::BOOLEAN: copy.boolVal = other._field.boolVal; break;
    case Type::INTEGER: copy.intVal = other._field.intVal; break;
    case Type::UNSIGNED: copy.unsignedVal = other._field.unsignedVal; break;
    case Type::FLOAT: copy.floatVal = other._field.floatVal; break;
    case Type::DOUBLE: copy.doubleVal = other._field.doubleVal; break;
    case Type::STRING:
        if (_type == Type::STRING) {
            *_field.strVal = *other._field.strVal;
            return *this;
        }
        copy.strVal = new std::string(*other._field.strVal);
        break;
    case Type::VECTOR:
        if (_type == Type::VECTOR) {
            // Element-wise assignment copes with other being one of our own elements.
            ValueVector tmp(*other._field.vectorVal);
            // Swapping contents keeps the ValueVector object itself, so a reference obtained
            // earlier from asValueVector() stays valid and shows the new elements. The old
            // elements, possibly including other, die with tmp.
            _field.vectorVal->swap(tmp);
            return *this;
        }
        copy.vectorVal = new ValueVector(*other._field.vectorVal);
        break;
    case Type::MAP:
        // Same order as for vectors: copy fully, swap into the held map, and let the old entries
        // go with tmp.
        if (_type == Type::MAP) {
            ValueMap tmp(*other._field.mapVal);
            tmp.max_load_factor(other._field.mapVal->max_load_factor());
            _field.mapVal->swap(tmp);
            return *this;
        }
        copy.mapVal = copyMap(*other._field.mapVal);
        break;
    case Type::INT_KEY_MAP:
        if (_type == Type::INT_KEY_MAP) {
            ValueMapIntKey tmp(*other._field.intKeyMapVal);
            tmp.max_load_factor(other._field.intKeyMapVal->max_load_factor());
            _field.intKeyMapVal->swap(tmp);
            return *this;
        }
        copy.intKeyMapVal = copyMap(*other._field.intKeyMapVal);
        break;
    }
    // The tag is read before clear(), which may destroy other. With v holding [7], v =
    // v.asValueVector()[0] puts 7 in copy and INTEGER in type, clear() frees the vector and other
    // with it, and v ends as INTEGER 7.
    Type type = other._type;
    clear();
    _field = copy;
    _type = type;
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this == &other) {
        return *this;
    }
    // Take other's payload before clearing: other may live inside our container.
    Field taken = other._field;
    Type type = other._type;
    // other must give up its payload before clear() runs. If it lives in our container, its
    // destructor runs there, and with the tag still set it would delete the pointer just taken.
    other._field = Field{};
    other._type = Type::NONE;
    clear();
    _field = taken;
    _type = type;
    return *this;
}

// The scalar assignments call clear() only when the kind changes, which frees a held string or
// container before the tag is switched. The argument is passed by value, so it survives even if it
// was read from that container.
Value& Value::operator=(unsigned char v) {
    if (_type != Type::BYTE) {
        clear();
        _type = Type::BYTE;
    }
    _field.byteVal = v;
    return *this;
}

Value& Value::operator=(int v) {
    if (_type != Type::INTEGER) {
        clear();
        _type = Type::INTEGER;
    }
    _field.intVal = v;
    return *this;
}

Value& Value::operator=(unsigned int v) {
    if (_type != Type::UNSIGNED) {
        clear();
        _type = Type::UNSIGNED;
    }
    _field.unsignedVal = v;
    return *this;
}

Value& Value::operator=(float v) {
    if (_type != Type::FLOAT) {
        clear();
        _type = Type::FLOAT;
    }
    _field.floatVal = v;
    return *this;
}

Value& Value::operator=(double v) {
    if (_type != Type::DOUBLE) {
        clear();
        _type = Type::DOUBLE;
    }
    _field.doubleVal = v;
    return *this;
}

Value& Value::operator=(bool v) {
    if (_type != Type::BOOLEAN) {
        clear();
        _type = Type::BOOLEAN;
    }
    _field.boolVal = v;
    return *this;
}

// Building a std::string first copies the characters, so v may point into text this Value holds.
Value& Value::operator=(const char* v) { return *this = std::string(v ? v : ""); }

Value& Value::operator=(const std::string& v) {
    if (_type == Type::STRING) {
        *_field.strVal = v;
        return *this;
    }
    // The temporary is built before the move assignment clears the old contents, so v may be a key
    // of the map held here.
    return *this = Value(v);
}

// For the container forms a held container of the same kind is assigned in
// place; otherwise the new container is built before the old contents go, as
// the argument may live inside them.
Value& Value::operator=(const ValueVector& v) {
    if (_type == Type::VECTOR) {
        if (&v != _field.vectorVal) {
            // v may be a vector nested inside the held one, so it is copied in full before the
            // swap lets the old elements go.
            ValueVector tmp(v);
            _field.vectorVal->swap(tmp);
        }
        return *this;
    }
    return *this = Value(v);
}

Value& Value::operator=(ValueVector&& v) {
    if (_type == Type::VECTOR) {
        if (&v != _field.vectorVal) {
            // The two swaps empty v before the old elements are destroyed. If the held vector is
            // [[1, 2], 3] and v is its inner vector, tmp takes [1, 2], the held vector receives
            // it, and tmp is left with [[], 3] to destroy.
            ValueVector tmp;
            tmp.swap(v);
            _field.vectorVal->swap(tmp);
        }
        return *this;
    }
    return *this = Value(std::move(v));
}

Value& Value::operator=(const ValueMap& v) {
    if (_type == Type::MAP) {
        if (&v != _field.mapVal) {
            ValueMap tmp(v);
            tmp.max_load_factor(v.max_load_factor());
            _field.mapVal->swap(tmp);
        }
        return *this;
    }
    return *this = Value(v);
}

Value& Value::operator=(ValueMap&& v) {
    if (_type == Type::MAP) {
        if (&v != _field.mapVal) {
            // As with vectors, the entries leave v first, so v may sit inside the map being
            // replaced; it ends up empty.
            ValueMap tmp;
            tmp.swap(v);
            _field.mapVal->swap(tmp);
        }
        return *this;
    }
    return *this = Value(std::move(v));
}

Value& Value::operator=(const ValueMapIntKey& v) {
    if (_type == Type::INT_KEY_MAP) {
        if (&v != _field.intKeyMapVal) {
            ValueMapIntKey tmp(v);
            tmp.max_load_factor(v.max_load_factor());
            _field.intKeyMapVal->swap(tmp);
        }
        return *this;
    }
    return *this = Value(v);
}

Value& Value::operator=(ValueMapIntKey&& v) {
    if (_type == Type::INT_KEY_MAP) {
        if (&v != _field.intKeyMapVal) {
            ValueMapIntKey tmp;
            tmp.swap(v);
            _field.intKeyMapVal->swap(tmp);
        }
        return *this;
    }
    return *this = Value(std::move(v));
}

bool Value::operator==(const Value& other) const {
    // Besides saving work, this makes a Value holding NaN equal to itself, while a copy of it
    // compares unequal.
    if (this == &other) {
        return true;
    }
    if (_type != other._type) {
        return false;
    }
    switch (_type) {
    case Type::NONE: return true;
    case Type::BYTE: return _field.byteVal == other._field.byteVal;
    case Type::BOOLEAN: return _field.boolVal == other._field.boolVal;
    case Type::INTEGER: return _field.intVal == other._field.intVal;
    case Type::UNSIGNED: return _field.unsignedVal == other._field.unsignedVal;
    // The tolerance is absolute, about 1.19e-7 for float, so 0 and 1e-7 are equal. Neighbouring
    // floats from 2 upward lie further apart than that, so there only exact equality passes.
    // Equality is not transitive: 0 equals 1e-7 and 1e-7 equals 2e-7, but 0 does not equal 2e-7.
    case Type::FLOAT:
        // Equal infinities differ by NaN, so they are compared exactly first.
        return _field.floatVal == other._field.floatVal ||
               std::fabs(_field.floatVal - other._field.floatVal) <= std::numeric_limits<float>::epsilon();
    case Type::DOUBLE:
        return _field.doubleVal == other._field.doubleVal ||
               std::fabs(_field.doubleVal - other._field.doubleVal) <= std::numeric_limits<double>::epsilon();
    case Type::STRING: return *_field.strVal == *other._field.strVal;
    case Type::VECTOR: {
        const ValueVector& a = *_field.vectorVal;
        const ValueVector& b = *other._field.vectorVal;
        // The size check also keeps b[i] in range in the loop below.
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i] != b[i]) {
                return false;
            }
        }
        return true;
    }
    case Type::MAP: return mapsEqual(*_field.mapVal, *other._field.mapVal);
    case Type::INT_KEY_MAP: return mapsEqual(*_field.intKeyMapVal, *other._field.intKeyMapVal);
    }
    return false;
}

// Numbers keep their low 8 bits: INTEGER 300 gives 44 and -1 gives 255. Floats are first truncated
// and saturated to int, so 300.7 also gives 44, while 1e10 becomes 2147483647 and then 255.
unsigned char Value::asByte() const {
    switch (_type) {
    case Type::BYTE: return _field.byteVal;
    case Type::INTEGER: return static_cast<unsigned char>(_field.intVal);
    case Type::UNSIGNED: return static_cast<unsigned char>(_field.unsignedVal);
    case Type::FLOAT: return static_cast<unsigned char>(truncateTo<int>(_field.floatVal));
    case Type::DOUBLE: return static_cast<unsigned char>(truncateTo<int>(_field.doubleVal));
    case Type::BOOLEAN: return _field.boolVal ? 1 : 0;
    case Type::STRING: return static_cast<unsigned char>(std::atoi(_field.strVal->c_str()));
    default: return 0;
    }
}

int Value::asInt() const {
    switch (_type) {
    case Type::BYTE: return _field.byteVal;
    case Type::INTEGER: return _field.intVal;
    // Values above the int range turn negative: 4294967295 gives -1.
    case Type::UNSIGNED: return static_cast<int>(_field.unsignedVal);
    case Type::FLOAT: return truncateTo<int>(_field.floatVal);
    case Type::DOUBLE: return truncateTo<int>(_field.doubleVal);
    case Type::BOOLEAN: return _field.boolVal ? 1 : 0;
    // atoi reads a leading decimal number and ignores the rest: "42px" gives 42 and "px" gives 0.
    case Type::STRING: return std::atoi(_field.strVal->c_str());
    default: return 0;
    }
}

unsigned int Value::asUnsignedInt() const {
    switch (_type) {
    case Type::BYTE: return _field.byteVal;
    case Type::INTEGER: return static_cast<unsigned int>(_field.intVal);
    case Type::UNSIGNED: return _field.unsignedVal;
    case Type::FLOAT: return truncateToUnsigned(_field.floatVal);
    case Type::DOUBLE: return truncateToUnsigned(_field.doubleVal);
    case Type::BOOLEAN: return _field.boolVal ? 1u : 0u;
    // Base 10 is fixed, so "0x10" stops at the x and gives 0. A leading minus is accepted and
    // wraps, so "-1" gives 4294967295.
    case Type::STRING: return static_cast<unsigned int>(std::strtoul(_field.strVal->c_str(), nullptr, 10));
    default: return 0;
    }
}

float Value::asFloat() const {
    switch (_type) {
    case Type::BYTE: return _field.byteVal;
    // float holds integers exactly only up to 2^24, so 16777217 comes back as 16777216; asDouble()
    // keeps each int and unsigned value exact.
    case Type::INTEGER: return static_cast<float>(_field.intVal);
    case Type::UNSIGNED: return static_cast<float>(_field.unsignedVal);
    case Type::FLOAT: return _field.floatVal;
    case Type::DOUBLE: return static_cast<float>(_field.doubleVal);
    case Type::BOOLEAN: return _field.boolVal ? 1.0f : 0.0f;
    case Type::STRING: return static_cast<float>(utils::atof(_field.strVal->c_str()));
    default: return 0.0f;
    }
}

double Value::asDouble() const {
    switch (_type) {
    case Type::BYTE: return _field.byteVal;
    case Type::INTEGER: return _field.intVal;
    case Type::UNSIGNED: return _field.unsignedVal;
    // Widening keeps the float's own rounding: 0.1f reads as about 0.10000000149, not 0.1.
    case Type::FLOAT: return _field.floatVal;
    case Type::DOUBLE: return _field.doubleVal;
    case Type::BOOLEAN: return _field.boolVal ? 1.0 : 0.0;
    case Type::STRING: return utils::atof(_field.strVal->c_str());
    default: return 0.0;
    }
}

bool Value::asBool() const {
    switch (_type) {
    case Type::BYTE: return _field.byteVal != 0;
    case Type::INTEGER: return _field.intVal != 0;
    case Type::UNSIGNED: return _field.unsignedVal != 0;
    case Type::FLOAT: return _field.floatVal != 0.0f;
    case Type::DOUBLE: return _field.doubleVal != 0.0;
    case Type::BOOLEAN: return _field.boolVal;
    // The comparison is exact and case-sensitive, so "False" and "0.0" are both true.
    case Type::STRING: return *_field.strVal != "0" && *_field.strVal != "false";
    // Containers land here, so even a filled vector or map is false.
    default: return false;
    }
}

std::string Value::asString() const {
    switch (_type) {
    case Type::STRING: return *_field.strVal;
    // The byte becomes a character, not a number: 65 gives "A". asByte() parses digits, so reading
    // that text back gives 0.
    case Type::BYTE: return std::string(1, static_cast<char>(_field.byteVal));
    case Type::BOOLEAN: return _field.boolVal ? "true" : "false";
    case Type::INTEGER: return std::to_string(_field.intVal);
    case Type::UNSIGNED: return std::to_string(_field.unsignedVal);
    case Type::FLOAT:
    case Type::DOUBLE: {
        // The classic locale keeps '.' as the decimal point whatever the
        // process's global C++ locale has been set to.
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out << std::fixed;
        if (_type == Type::FLOAT) {
            // Fixed notation pads and cuts at the seventh decimal: 0.5f gives "0.5000000" and
            // 1e-8f gives "0.0000000", so small values do not survive a round trip through text.
            out << std::setprecision(7) << _field.floatVal;
        } else {
            out << std::setprecision(16) << _field.doubleVal;
        }
        return out.str();
    }
    default: return std::string();
    }
}

namespace {
// The mutable getters must return a reference to something writable, and the shared null
// containers must stay empty. Writes to these never reach the Value. Two mismatched calls of the
// same getter on one thread return the same object, so the second call empties what the first
// caller still refers to.
thread_local ValueVector scratchVector;
thread_local ValueMap scratchMap;
thread_local ValueMapIntKey scratchIntKeyMap;
} // namespace

ValueVector& Value::asValueVector() {
    if (_type == Type::VECTOR) {
        return *_field.vectorVal;
    }
    // Clearing at each call keeps entries written by an earlier caller from showing up as this
    // Value's contents.
    scratchVector.clear();
    return scratchVector;
}

// Both arms name existing objects, so the result refers to the held or the shared vector and no
// temporary copy is made.
const ValueVector& Value::asValueVector() const { return _type == Type::VECTOR ? *_field.vectorVal : ValueVectorNull; }

ValueMap& Value::asValueMap() {
    if (_type == Type::MAP) {
        return *_field.mapVal;
    }
    scratchMap.clear();
    return scratchMap;
}

const ValueMap& Value::asValueMap() const { return _type == Type::MAP ? *_field.mapVal : ValueMapNull; }

ValueMapIntKey& Value::asIntKeyMap() {
    if (_type == Type::INT_KEY_MAP) {
        return *_field.intKeyMapVal;
    }
    scratchIntKeyMap.clear();
    return scratchIntKeyMap;
}

const ValueMapIntKey& Value::asIntKeyMap() const {
    return _type == Type::INT_KEY_MAP ? *_field.intKeyMapVal : ValueMapIntKeyNull;
}

// Appends to out and recurses with depth + 1 for each nested container. For [[5]] at depth 0 it
// writes "[", then a tab and "0: ", a line break, a tab and "[", two tabs and "0: 5", a tab and
// "]", and finally "]".
void Value::describeInto(std::string& out, int depth) const {
    switch (_type) {
    case Type::VECTOR: {
        // A nested container follows its "0: " or "key: " label, so the line is ended before the
        // bracket; at depth 0 there is no label to end.
        if (depth > 0) {
            out += '\n';
        }
        appendTabs(out, depth);
        out += "[\n";
        int i = 0;
        for (const Value& element : *_field.vectorVal) {
            appendTabs(out, depth + 1);
            out += std::to_string(i++);
            out += ": ";
            element.describeInto(out, depth + 1);
        }
        appendTabs(out, depth);
        out += "]\n";
        break;
    }
    case Type::MAP: {
        if (depth > 0) {
            out += '\n';
        }
        appendTabs(out, depth);
        out += "{\n";
        // Entries come out in hash order, so equal maps may give different text.
        for (const auto& entry : *_field.mapVal) {
            appendTabs(out, depth + 1);
            out += entry.first;
            out += ": ";
            entry.second.describeInto(out, depth + 1);
        }
        appendTabs(out, depth);
        out += "}\n";
        break;
    }
    case Type::INT_KEY_MAP: {
        if (depth > 0) {
            out += '\n';
        }
        appendTabs(out, depth);
        out += "{\n";
        for (const auto& entry : *_field.intKeyMapVal) {
            appendTabs(out, depth + 1);
            out += std::to_string(entry.first);
            out += ": ";
            entry.second.describeInto(out, depth + 1);
        }
        appendTabs(out, depth);
        out += "}\n";
        break;
    }
    // Scalars and strings finish the label's line; NONE has empty text and leaves just the line
    // break.
    default:
        out += asString();
        out += '\n';
        break;
    }
}

std::string Value::getDescription() const {
    std::string out = "\n";
    describeInto(out, 0);
    return out;
}

void Value::clear() {
    switch (_type) {
    case Type::STRING: delete _field.strVal; break;
    case Type::VECTOR: delete _field.vectorVal; break;
    case Type::MAP: delete _field.mapVal; break;
    case Type::INT_KEY_MAP: delete _field.intKeyMapVal; break;
    default: break;
    }
    // Resetting the field and tag makes clear() repeatable: a second call, or the destructor,
    // finds NONE and deletes nothing.
    _field = Field{};
    _type = Type::NONE;
}

void Value::reset(Type type) {
    // The contents stay as they are here: INTEGER 7 reset to INTEGER is still 7, and a filled
    // vector keeps its elements. Call clear() first to be sure of an empty one.
    if (_type == type) {
        return;
    }
    clear();
    switch (type) {
    case Type::STRING: _field.strVal = new std::string(); break;
    case Type::VECTOR: _field.vectorVal = new ValueVector(); break;
    case Type::MAP: _field.mapVal = newMap<ValueMap>(); break;
    case Type::INT_KEY_MAP: _field.intKeyMapVal = newMap<ValueMapIntKey>(); break;
    default: break;
    }
    // The tag is set last, so if an allocation above throws, the Value is left as NONE rather than
    // claiming a payload it lacks.
    _type = type;
}

} // namespace kite2d
