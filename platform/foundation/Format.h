#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "platform/foundation/Value.h"

namespace velora::platform {

// One argument of format(): an integer, a floating-point number, text, a
// pointer or a Value. Built implicitly from the argument's own type.
class FormatArg {
public:
    template <class T>
        requires(std::is_integral_v<T> && std::is_signed_v<T>)
    FormatArg(T i) : v_(std::int64_t{i}) {}
    template <class T>
        requires(std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, bool>)
    FormatArg(T u) : v_(std::uint64_t{u}) {}
    FormatArg(bool b) : v_(std::int64_t{b ? 1 : 0}) {}
    FormatArg(double d) : v_(d) {}
    FormatArg(float f) : v_(double{f}) {}
    FormatArg(const char* s) : v_(Value(s)) {}
    FormatArg(const std::string& s) : v_(Value(s)) {}
    FormatArg(std::string_view s) : v_(Value(s)) {}
    FormatArg(const Value& v) : v_(v) {}
    FormatArg(ArrayRef a) : v_(Value(std::move(a))) {}
    FormatArg(DictRef d) : v_(Value(std::move(d))) {}
    FormatArg(std::nullptr_t) : v_(Value()) {}
    FormatArg(const void* p) : v_(p) {}

    std::int64_t asSigned() const;
    std::uint64_t asUnsigned() const;
    double asDouble() const;
    // The text that %@ and %s print: a Value's description, "(null)" for nil.
    std::string asText() const;
    const void* asPointer() const;

private:
    std::variant<std::int64_t, std::uint64_t, double, Value, const void*> v_;
};

// Formats like the platform's string formats: printf conversions with flags,
// width, precision and length modifiers, "%@" for a Value or text, "%%", and
// positional arguments ("%1$i"). A missing argument prints as "(null)" or 0.
std::string formatArgs(std::string_view format, std::initializer_list<FormatArg> args);

template <class... Args>
std::string format(std::string_view fmt, const Args&... args) {
    return formatArgs(fmt, {FormatArg(args)...});
}

}  // namespace velora::platform
