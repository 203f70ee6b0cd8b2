#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/foundation/Decimal.h"

namespace velora::platform {

class Array;
class Dict;

using Bytes = std::vector<std::uint8_t>;
using ArrayRef = std::shared_ptr<Array>;
using DictRef = std::shared_ptr<Dict>;

// A point in time as the platform's date object keeps it: seconds since 1970.
struct Date {
    double secondsSince1970 = 0;
    bool operator==(const Date&) const = default;
};

// Base of objects that travel inside values (archivable models, requests kept
// in user information). Identity matters: two objects are equal only if same.
class Object {
public:
    virtual ~Object() = default;
    virtual std::string description() const;
};
using ObjectRef = std::shared_ptr<Object>;

// The platform's dynamic value: nil (a missing object), the null marker, a
// number (boolean, 64-bit integer, double or exact decimal), text, bytes, a date, an array, a dictionary or an object.
// Scalars are copied; arrays, dictionaries and objects are shared by reference,
// so every holder of one dictionary sees its changes. Not thread-safe: a value
// shared between threads needs the caller's lock.
class Value {
public:
    enum class Type { Nil, Null, Bool, Int, UInt, Double, Decimal, String, Data, Date, Array, Dict, Object };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(std::int64_t{i}) {}
    Value(long i) : v_(std::int64_t{i}) {}
    Value(long long i) : v_(std::int64_t{i}) {}
    Value(unsigned u) : v_(std::uint64_t{u}) {}
    Value(unsigned long u) : v_(std::uint64_t{u}) {}
    Value(unsigned long long u) : v_(std::uint64_t{u}) {}
    Value(double d) : v_(d) {}
    Value(float f) : v_(double{f}) {}
    Value(Decimal d) : v_(d) {}
    Value(const char* s);
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(Bytes b) : v_(std::move(b)) {}
    Value(Date d) : v_(d) {}
    Value(ArrayRef a);
    Value(DictRef d);
    Value(ObjectRef o);
    // Array and Dict are still incomplete here, and asking whether an
    // incomplete type derives from Object is ill-formed: they are ruled out first.
    template <class T>
        requires(!std::is_same_v<T, Array> && !std::is_same_v<T, Dict> && std::is_base_of_v<Object, T>)
    Value(std::shared_ptr<T> o) : Value(ObjectRef(std::move(o))) {}

    // The platform's null marker (as opposed to nil, a missing object).
    static Value null();

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNil() const { return type() == Type::Nil; }
    bool isNull() const { return type() == Type::Null; }
    bool isNumber() const;
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isArray() const { return type() == Type::Array; }
    bool isDict() const { return type() == Type::Dict; }
    bool isObject() const { return type() == Type::Object; }
    explicit operator bool() const { return !isNil(); }

    // Typed access; nullptr (or an empty text) when the value is of another type.
    ArrayRef array() const;
    DictRef dict() const;
    ObjectRef object() const;
    // The object held, without taking a counted reference: for a caller that
    // only needs its address, such as one fetching memory ahead before it
    // frees a tree. Null when the value holds no object.
    const Object* objectAddress() const {
        const auto* held = std::get_if<ObjectRef>(&v_);
        return held ? held->get() : nullptr;
    }
    template <class T>
    std::shared_ptr<T> objectAs() const { return std::dynamic_pointer_cast<T>(object()); }
    const std::string& string() const;
    const Bytes& data() const;
    // The bytes moved out, leaving this value empty data; empty when not data.
    Bytes takeData();
    Date date() const;

    // Dictionary lookup and array index; nil when absent or not a container.
    Value operator[](std::string_view key) const;
    Value operator[](std::size_t index) const;

    // The platform's number readings: numbers convert, texts are read with the
    // C rules (leading blanks, sign, leading digits; 0 when there are none).
    int intValue() const;
    std::int64_t longLongValue() const;
    std::int64_t integerValue() const { return longLongValue(); }
    std::uint64_t unsignedLongLongValue() const;
    float floatValue() const;
    double doubleValue() const;
    bool boolValue() const;

    // A number's or a text's text; description() for everything else.
    std::string stringValue() const;
    // The platform's description: "(null)" for nil, "<null>" for the marker,
    // nested "( ... )" and "{ k = v; }" for containers.
    std::string description() const;

    // A copy in which no array or dictionary is shared with this value.
    Value deepCopy() const;

    // Deep equality; numbers compare by value across kinds, objects by identity.
    bool operator==(const Value& other) const;

private:
    struct NullMarker {
        bool operator==(const NullMarker&) const = default;
    };
    using Storage = std::variant<std::monostate, NullMarker, bool, std::int64_t, std::uint64_t, double, Decimal,
                                 std::string, Bytes, Date, ArrayRef, DictRef, ObjectRef>;
    Storage v_;

    std::string describe(int indent) const;
    Decimal exactNumber() const;
    friend class Array;
    friend class Dict;
};

}  // namespace velora::platform
