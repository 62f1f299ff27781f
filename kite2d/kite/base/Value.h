// kite2d::Value: the engine's dynamically typed value (nothing, a scalar, a
// string or a container of further Values) and its containers ValueVector,
// ValueMap and ValueMapIntKey. Property lists, the filename lookup dictionary
// and the GL configuration are held in these.
//
// Copies are deep, moves hand the owned string or container over. A Value has
// no lock: it belongs to one thread at a time. Conversions never fail.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace kite2d {

class Value;

using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

// Shared empty containers handed out when a lookup finds nothing or an entry is
// not the container wanted. Never changed.
extern const ValueVector ValueVectorNull;
extern const ValueMap ValueMapNull;
extern const ValueMapIntKey ValueMapIntKeyNull;

class Value {
public:
    // The kind of a Value; the numbers are stable.
    enum class Type : int {
        NONE = 0,
        BYTE = 1,
        INTEGER = 2,
        UNSIGNED = 3,
        FLOAT = 4,
        DOUBLE = 5,
        BOOLEAN = 6,
        STRING = 7,
        VECTOR = 8,
        MAP = 9,
        INT_KEY_MAP = 10,
    };

    // A NONE Value, never changed.
    static const Value Null;

    constexpr Value() noexcept : _field{}, _type(Type::NONE) {}
    explicit Value(unsigned char v);
    explicit Value(int v);
    explicit Value(unsigned int v);
    explicit Value(float v);
    explicit Value(double v);
    explicit Value(bool v);
    // A null pointer gives the empty string.
    explicit Value(const char* v);
    explicit Value(const std::string& v);
    explicit Value(const ValueVector& v);
    explicit Value(ValueVector&& v);
    explicit Value(const ValueMap& v);
    explicit Value(ValueMap&& v);
    explicit Value(const ValueMapIntKey& v);
    explicit Value(ValueMapIntKey&& v);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    ~Value();

    Value& operator=(const Value& other);
    // Leaves other as NONE.
    Value& operator=(Value&& other) noexcept;
    Value& operator=(unsigned char v);
    Value& operator=(int v);
    Value& operator=(unsigned int v);
    Value& operator=(float v);
    Value& operator=(double v);
    Value& operator=(bool v);
    // A null pointer assigns the empty string.
    Value& operator=(const char* v);
    Value& operator=(const std::string& v);
    // Assigning to a Value that already holds a container of the same kind
    // replaces the held container's contents in place.
    Value& operator=(const ValueVector& v);
    Value& operator=(ValueVector&& v);
    Value& operator=(const ValueMap& v);
    Value& operator=(ValueMap&& v);
    Value& operator=(const ValueMapIntKey& v);
    Value& operator=(ValueMapIntKey&& v);

    // Equal kinds only (INTEGER 1 != UNSIGNED 1). FLOAT and DOUBLE compare with
    // an absolute tolerance of one epsilon of their type; maps compare sizes,
    // then each left key's Value against the right map's.
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }
    bool operator==(const Value& other) { return static_cast<const Value&>(*this) == other; }
    bool operator!=(const Value& other) { return static_cast<const Value&>(*this) != other; }

    unsigned char asByte() const;
    int asInt() const;
    unsigned int asUnsignedInt() const;
    float asFloat() const;
    double asDouble() const;
    // A STRING is false only for exactly "0" and "false".
    bool asBool() const;
    // Scalars as text (FLOAT with 7 and DOUBLE with 16 fixed digits, BYTE as one
    // character); containers and NONE give the empty string.
    std::string asString() const;

    // The held container. The caller checks getType() first; on another kind
    // the read-only forms return the shared empty container and the mutable
    // forms a per-thread scratch container emptied at each such call.
    ValueVector& asValueVector();
    const ValueVector& asValueVector() const;
    ValueMap& asValueMap();
    const ValueMap& asValueMap() const;
    ValueMapIntKey& asIntKeyMap();
    const ValueMapIntKey& asIntKeyMap() const;

    Type getType() const { return _type; }

    // Indented multi-line text for diagnostics: starts with a newline, one line
    // per scalar, containers nested with tabs.
    std::string getDescription() const;

    // Frees an owned string or container and becomes NONE.
    void clear();
    // Becomes an empty Value of the kind; nothing happens when it already is of
    // that kind.
    void reset(Type type);

private:
    union Field {
        unsigned char byteVal;
        int intVal;
        unsigned int unsignedVal;
        float floatVal;
        double doubleVal;
        bool boolVal;
        std::string* strVal;
        ValueVector* vectorVal;
        ValueMap* mapVal;
        ValueMapIntKey* intKeyMapVal;
    };

    void describeInto(std::string& out, int depth) const;

    Field _field;
    Type _type;
};

} // namespace kite2d
