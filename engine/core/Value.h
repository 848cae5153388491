// A small variant used by property lists and settings: none, bool, int, float, double,
// string, map or vector. Conversions between the scalar kinds follow the obvious rules
// (a string "12" is 12, "true"/"1" is true, a missing value is 0 / "" / false).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Value;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueVector = std::vector<Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

class Value {
public:
    enum class Type { NONE, BOOLEAN, INTEGER, FLOAT, DOUBLE, STRING, VECTOR, MAP };

    Value() = default;
    explicit Value(bool v);
    explicit Value(int v);
    explicit Value(float v);
    explicit Value(double v);
    explicit Value(const char* v);
    explicit Value(const std::string& v);
    explicit Value(const ValueVector& v);
    explicit Value(ValueVector&& v);
    explicit Value(const ValueMap& v);
    explicit Value(ValueMap&& v);
    Value(const Value& o);
    Value(Value&& o) noexcept;
    ~Value();
    Value& operator=(const Value& o);
    Value& operator=(Value&& o) noexcept;

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

    // The kind held.
    Type getType() const { return _type; }
    // True when nothing is held.
    bool isNull() const { return _type == Type::NONE; }
    // Converted to bool ("true", "yes" and non-zero numbers are true).
    bool asBool() const;
    // Converted to int (strings parsed with the leading-number rule, floats truncated).
    int asInt() const;
    // Converted to float.
    float asFloat() const;
    // Converted to double.
    double asDouble() const;
    // Converted to text (numbers printed, bools "true"/"false").
    std::string asString() const;
    // The vector held, or an empty one.
    const ValueVector& asValueVector() const;
    // Mutable vector (the value becomes a vector if it was not).
    ValueVector& asValueVector();
    // The map held, or an empty one.
    const ValueMap& asValueMap() const;
    // Mutable map (the value becomes a map if it was not).
    ValueMap& asValueMap();
    // Short readable dump for logs.
    std::string getDescription() const;

    static const Value Null;

private:
    void clear();
    void copyFrom(const Value& o);

    Type _type = Type::NONE;
    union {
        bool b;
        int i;
        float f;
        double d;
    } _scalar{};
    std::string _str;
    std::unique_ptr<ValueVector> _vec;
    std::unique_ptr<ValueMap> _map;
};

}  // namespace eng
