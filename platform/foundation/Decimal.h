#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velora::platform {

// An exact decimal number as the platform's decimal number type holds it: a
// coefficient of at most 38 significant digits, a power of ten from -128 to
// 127 and a sign. A number read from text keeps its digits, trailing zeros
// included, so it is written back digit for digit ("1.50" stays "1.50"); zero
// has no sign. A plain value, copied freely.
class Decimal {
public:
    static constexpr int kMaxDigits = 38;
    static constexpr int kMinExponent = -128;
    static constexpr int kMaxExponent = 127;

    Decimal() = default;
    explicit Decimal(std::int64_t integer);
    explicit Decimal(std::uint64_t integer);

    // Reads the JSON number grammar: an optional '-', digits, an optional
    // fraction and an optional exponent. Past 38 significant digits the
    // number is rounded half to even, as the platform's type does. None for
    // any other text and for a number whose power of ten lies outside the
    // range even after moving zeros between coefficient and exponent: such a
    // number is refused, never turned into 0 or infinity.
    static std::optional<Decimal> fromString(std::string_view text);

    // Plain notation without an exponent: every digit of the coefficient,
    // with zeros to place the point ("0.0025", "1000", "-1.50").
    std::string toString() const;
    // The nearest double.
    double toDouble() const;
    // Truncated towards zero, saturated at the type's range.
    std::int64_t toInt64() const;
    std::uint64_t toUInt64() const;

    bool isZero() const { return high_ == 0 && low_ == 0; }
    bool isNegative() const { return negative_; }

    // By value: 1.5 equals 1.50.
    std::strong_ordering operator<=>(const Decimal& other) const;
    bool operator==(const Decimal& other) const { return (*this <=> other) == 0; }

private:
    using Coefficient = unsigned __int128;

    // Kept as two halves so that a Decimal needs no 16-byte alignment inside a Value.
    std::uint64_t high_ = 0;
    std::uint64_t low_ = 0;
    std::int16_t exponent_ = 0;
    bool negative_ = false;

    Decimal(Coefficient coefficient, int exponent, bool negative);
    Coefficient coefficient() const { return (Coefficient{high_} << 64) | low_; }
    std::strong_ordering compareMagnitude(const Decimal& other) const;
};

}  // namespace velora::platform
