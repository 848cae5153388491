/*
 * Stores one of several kinds of data behind a type tag. Scalars share a union, text has its own
 * string, and vectors and maps sit in owned heap objects. A VECTOR tag means _vec is set and a MAP
 * tag means _map is set; comparison, printing and the mutable accessors dereference on that basis.
 * Copies are deep, moves leave the source as NONE, and the scalar readers convert instead of
 * failing.
 */
#include "engine/core/Value.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace eng {

namespace {
// The const accessors return references, so values without a container need shared empties that
// outlive the call.
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;

// Out-of-range values saturate: a cast of such a double to int is undefined.
int clampToInt(double d) {
    // NaN compares false against both limits, so without this test it would reach the cast.
    if (std::isnan(d)) {
        return 0;
    }
    if (d >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (d <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(d);
}
}  // namespace

const Value Value::Null;

Value::Value(bool v) : _type(Type::BOOLEAN) {
    _scalar.b = v;
}
Value::Value(int v) : _type(Type::INTEGER) {
    _scalar.i = v;
}
Value::Value(float v) : _type(Type::FLOAT) {
    _scalar.f = v;
}
Value::Value(double v) : _type(Type::DOUBLE) {
    _scalar.d = v;
}
// A null pointer becomes an empty STRING, not NONE.
Value::Value(const char* v) : _type(Type::STRING), _str(v ? v : "") {}
Value::Value(const std::string& v) : _type(Type::STRING), _str(v) {}
Value::Value(const ValueVector& v) : _type(Type::VECTOR), _vec(new ValueVector(v)) {}
Value::Value(ValueVector&& v) : _type(Type::VECTOR), _vec(new ValueVector(std::move(v))) {}
Value::Value(const ValueMap& v) : _type(Type::MAP), _map(new ValueMap(v)) {}
Value::Value(ValueMap&& v) : _type(Type::MAP), _map(new ValueMap(std::move(v))) {}
Value::Value(const Value& o) {
    copyFrom(o);
}
// Being noexcept lets a growing ValueVector move its elements instead of deep-copying them. The
// source's tag is reset because its _vec and _map are now null, which a VECTOR or MAP tag does not
// allow.
Value::Value(Value&& o) noexcept
    : _type(o._type),
      _scalar(o._scalar),
      _str(std::move(o._str)),
      _vec(std::move(o._vec)),
      _map(std::move(o._map)) {
    o._type = Type::NONE;
}
Value::~Value() = default;

Value& Value::operator=(const Value& o) {
    // Self-assignment must be skipped, since clear() would empty the source before copyFrom()
    // reads it.
    if (this != &o) {
        clear();
        copyFrom(o);
    }
    return *this;
}

Value& Value::operator=(Value&& o) noexcept {
    if (this != &o) {
        _type = o._type;
        _scalar = o._scalar;
        _str = std::move(o._str);
        _vec = std::move(o._vec);
        _map = std::move(o._map);
        o._type = Type::NONE;
    }
    return *this;
}

void Value::clear() {
    _type = Type::NONE;
    _str.clear();
    _vec.reset();
    _map.reset();
}

// Expects _vec and _map to be empty, because it sets only the pointers the source has; a leftover
// container would stay beside the new tag. Nested values are cloned through Value's copy
// constructor.
void Value::copyFrom(const Value& o) {
    _type = o._type;
    _scalar = o._scalar;
    _str = o._str;
    if (o._vec) {
        _vec.reset(new ValueVector(*o._vec));
    }
    if (o._map) {
        _map.reset(new ValueMap(*o._map));
    }
}

// Kinds are not converted for comparison: Value(1) and Value(1.0) differ. Containers compare their
// elements through this same operator.
bool Value::operator==(const Value& o) const {
    if (_type != o._type) {
        return false;
    }
    switch (_type) {
        case Type::NONE:
            return true;
        case Type::BOOLEAN:
            return _scalar.b == o._scalar.b;
        case Type::INTEGER:
            return _scalar.i == o._scalar.i;
        case Type::FLOAT:
            return _scalar.f == o._scalar.f;
        case Type::DOUBLE:
            return _scalar.d == o._scalar.d;
        case Type::STRING:
            return _str == o._str;
        case Type::VECTOR:
            return *_vec == *o._vec;
        case Type::MAP:
            return *_map == *o._map;
    }
    return false;
}

bool Value::asBool() const {
    switch (_type) {
        case Type::BOOLEAN:
            return _scalar.b;
        case Type::INTEGER:
            return _scalar.i != 0;
        case Type::FLOAT:
            return _scalar.f != 0.f;
        case Type::DOUBLE:
            return _scalar.d != 0.0;
        case Type::STRING:
            // Other text goes through atof, which yields 0 for ordinary words: "0.5" is true,
            // "True" and "0" are false.
            return _str == "true" || _str == "yes" || std::atof(_str.c_str()) != 0.0;
        default:
            return false;
    }
}

int Value::asInt() const {
    switch (_type) {
        case Type::BOOLEAN:
            return _scalar.b ? 1 : 0;
        case Type::INTEGER:
            return _scalar.i;
        case Type::FLOAT:
            return clampToInt(static_cast<double>(_scalar.f));
        case Type::DOUBLE:
            return clampToInt(_scalar.d);
        case Type::STRING:
            // Parsing stops at the first character that is no digit, so "3.9" gives 3 and "abc"
            // gives 0, while "99999999999" saturates to INT_MAX.
            return clampToInt(static_cast<double>(std::strtoll(_str.c_str(), nullptr, 10)));
        default:
            return 0;
    }
}

float Value::asFloat() const {
    return static_cast<float>(asDouble());
}

double Value::asDouble() const {
    switch (_type) {
        case Type::BOOLEAN:
            return _scalar.b ? 1.0 : 0.0;
        case Type::INTEGER:
            return _scalar.i;
        case Type::FLOAT:
            return _scalar.f;
        case Type::DOUBLE:
            return _scalar.d;
        case Type::STRING:
            return std::atof(_str.c_str());
        default:
            return 0.0;
    }
}

std::string Value::asString() const {
    std::ostringstream out;
    switch (_type) {
        case Type::BOOLEAN:
            return _scalar.b ? "true" : "false";
        case Type::INTEGER:
            return std::to_string(_scalar.i);
        case Type::FLOAT:
            // Streams print six significant digits by default, so 1234567.f comes out as
            // 1.23457e+06.
            out << _scalar.f;
            return out.str();
        case Type::DOUBLE:
            out << _scalar.d;
            return out.str();
        case Type::STRING:
            return _str;
        default:
            return std::string();
    }
}

const ValueVector& Value::asValueVector() const {
    return _vec ? *_vec : kEmptyVector;
}

// Overload resolution picks this version on a non-const Value, so even a read turns a STRING into
// an empty vector and drops its text. Read through a const reference to avoid the conversion.
ValueVector& Value::asValueVector() {
    if (_type != Type::VECTOR) {
        clear();
        _type = Type::VECTOR;
        _vec.reset(new ValueVector());
    }
    return *_vec;
}

const ValueMap& Value::asValueMap() const {
    return _map ? *_map : kEmptyMap;
}

ValueMap& Value::asValueMap() {
    if (_type != Type::MAP) {
        clear();
        _type = Type::MAP;
        _map.reset(new ValueMap());
    }
    return *_map;
}

// Recurses into containers, so a vector of 1 and "a" prints as [1, "a"]. Map entries come in the
// hash table's order, which is unspecified.
std::string Value::getDescription() const {
    switch (_type) {
        case Type::NONE:
            return "null";
        case Type::STRING:
            return "\"" + _str + "\"";
        case Type::VECTOR: {
            std::string s = "[";
            for (size_t k = 0; k < _vec->size(); ++k) {
                s += (k ? ", " : "") + (*_vec)[k].getDescription();
            }
            return s + "]";
        }
        case Type::MAP: {
            std::string s = "{";
            bool first = true;
            for (const auto& kv : *_map) {
                s += (first ? "" : ", ") + kv.first + ": " + kv.second.getDescription();
                first = false;
            }
            return s + "}";
        }
        default:
            return asString();
    }
}

}  // namespace eng
