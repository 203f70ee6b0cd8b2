/*
 * Reads, writes, converts and compares decimal numbers held as coefficient times a power of ten.
 * fromString() feeds the digits to a DigitReader, rounds once, adds the explicit exponent and then
 * fits the result into the exponent range. The conversions and comparisons work on the coefficient
 * as a 128-bit integer, which holds 38 digits; the bounds on scaling below keep the products
 * within it.
 */
#include "platform/foundation/Decimal.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace velora::platform {

namespace {

using Wide = unsigned __int128;

// An explicit exponent beyond this is out of range whatever the digits.
constexpr std::int64_t kExponentBound = 1'000'000'000;

// n may be at most 38, as 10 to the 39th does not fit in 128 bits.
constexpr Wide powerOfTen(int n) {
    Wide power = 1;
    for (int i = 0; i < n; ++i) power *= 10;
    return power;
}

// The smallest number with 39 digits; a coefficient stays below it.
constexpr Wide kCoefficientLimit = powerOfTen(Decimal::kMaxDigits);

// Zero counts as one digit.
int digitCount(Wide value) {
    int count = 1;
    while (value >= 10) {
        value /= 10;
        ++count;
    }
    return count;
}

std::string digitsOf(Wide value) {
    std::string digits;
    do {
        digits += static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    } while (value != 0);
    std::reverse(digits.begin(), digits.end());
    return digits;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The text's significant digits as they are read, the first 38 kept and the
// rest remembered for rounding.
struct DigitReader {
    Wide coefficient = 0;
    int kept = 0;
    // The power of ten that belongs to the last digit kept.
    std::int64_t exponent = 0;
    // -1 while no digit has been dropped.
    int firstDropped = -1;
    bool nonZeroAfterFirstDropped = false;

    // Leading zeros use up none of the 38 digits but still move the point. "0.0025" lowers the
    // exponent once for each fraction digit and ends as 25 with exponent -4. Past 38 digits, a
    // dropped integer digit raises the exponent instead, and a dropped fraction digit changes
    // nothing.
    void take(int digit, bool inFraction) {
        if (kept == 0 && digit == 0) {
            if (inFraction) --exponent;
        } else if (kept < Decimal::kMaxDigits) {
            coefficient = coefficient * 10 + static_cast<unsigned>(digit);
            ++kept;
            if (inFraction) --exponent;
        } else {
            if (!inFraction) ++exponent;
            if (firstDropped < 0) {
                firstDropped = digit;
            } else if (digit != 0) {
                nonZeroAfterFirstDropped = true;
            }
        }
    }

    // Half to even.
    void round() {
        if (firstDropped < 0) return;
        // A dropped part of exactly one half goes up only from an odd coefficient; any later
        // non-zero digit makes it more than half.
        const bool up = firstDropped > 5 || (firstDropped == 5 && (nonZeroAfterFirstDropped || coefficient % 2 == 1));
        if (!up) return;
        // 38 nines round up to a 39-digit number, which is stored as 10 to the 37th with the
        // exponent one higher.
        if (++coefficient == kCoefficientLimit) {
            coefficient /= 10;
            ++exponent;
        }
    }
};

// Reads at least one digit from text at index; false when there is none.
bool readDigits(std::string_view text, std::size_t& index, DigitReader& reader, bool inFraction) {
    const std::size_t start = index;
    for (; index < text.size() && isDigit(text[index]); ++index) reader.take(text[index] - '0', inFraction);
    return index > start;
}

bool readExponent(std::string_view text, std::size_t& index, std::int64_t& exponent) {
    bool negative = false;
    if (index < text.size() && (text[index] == '+' || text[index] == '-')) negative = text[index++] == '-';
    const std::size_t start = index;
    std::int64_t value = 0;
    for (; index < text.size() && isDigit(text[index]); ++index) {
        // The cap keeps a long run of digits from overflowing, and the capped value is still far
        // out of range.
        value = std::min(value * 10 + (text[index] - '0'), kExponentBound);
    }
    exponent = negative ? -value : value;
    return index > start;
}

}  // namespace

// Negates in unsigned arithmetic, so the smallest int64 gives 2 to the 63rd without signed
// overflow.
Decimal::Decimal(std::int64_t integer)
    : Decimal(integer < 0 ? Coefficient{0 - static_cast<std::uint64_t>(integer)} : Coefficient(integer), 0,
              integer < 0) {}

Decimal::Decimal(std::uint64_t integer) : Decimal(Coefficient{integer}, 0, false) {}

// Narrows the exponent to 16 bits, so callers pass one already in range. The sign of a zero is
// dropped here.
Decimal::Decimal(Coefficient coefficient, int exponent, bool negative)
    : high_(static_cast<std::uint64_t>(coefficient >> 64)),
      low_(static_cast<std::uint64_t>(coefficient)),
      exponent_(static_cast<std::int16_t>(exponent)),
      negative_(negative && coefficient != 0) {}

std::optional<Decimal> Decimal::fromString(std::string_view text) {
    std::size_t index = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++index;
    DigitReader reader;
    if (!readDigits(text, index, reader, false)) return std::nullopt;
    // A point must be followed by a digit, so "1." is refused; in the same way "1e" is refused
    // below.
    if (index < text.size() && text[index] == '.' && !readDigits(text, ++index, reader, true)) return std::nullopt;
    std::int64_t explicitExponent = 0;
    if (index < text.size() && (text[index] == 'e' || text[index] == 'E') &&
        !readExponent(text, ++index, explicitExponent)) {
        return std::nullopt;
    }
    if (index != text.size()) return std::nullopt;
    reader.round();

    Wide coefficient = reader.coefficient;
    // "1.50e3" has coefficient 150 and exponent -2 + 3 = 1, which is 1500.
    std::int64_t exponent = reader.exponent + explicitExponent;
    // Zero is zero at any power of ten, so its exponent is clamped rather than refused.
    if (coefficient == 0) return Decimal(coefficient, static_cast<int>(std::clamp<std::int64_t>(exponent, kMinExponent, kMaxExponent)), false);
    // Zeros move between coefficient and exponent without changing the value.
    while (exponent > kMaxExponent && coefficient < kCoefficientLimit / 10) {
        coefficient *= 10;
        --exponent;
    }
    // Only zeros may be removed, since another digit would be lost: 10e-129 becomes 1e-128.
    while (exponent < kMinExponent && coefficient % 10 == 0) {
        coefficient /= 10;
        ++exponent;
    }
    if (exponent < kMinExponent || exponent > kMaxExponent) return std::nullopt;
    return Decimal(coefficient, static_cast<int>(exponent), negative);
}

std::string Decimal::toString() const {
    std::string digits = digitsOf(coefficient());
    if (exponent_ >= 0) {
        // A zero with a positive exponent is written as "0", not as a row of zeros.
        if (!isZero()) digits.append(static_cast<std::size_t>(exponent_), '0');
    } else {
        const auto fractionDigits = static_cast<std::size_t>(-exponent_);
        // Pads so that one digit stands before the point: 25 with exponent -4 becomes "00025",
        // then "0.0025".
        if (digits.size() <= fractionDigits) digits.insert(0, fractionDigits - digits.size() + 1, '0');
        digits.insert(digits.size() - fractionDigits, 1, '.');
    }
    return negative_ ? "-" + digits : digits;
}

double Decimal::toDouble() const {
    // The coefficient's digits with their exponent, read back by the
    // library: correctly rounded, and never out of a double's range.
    const std::string text = digitsOf(coefficient()) + "e" + std::to_string(exponent_);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return negative_ ? -value : value;
}

std::uint64_t Decimal::toUInt64() const {
    if (negative_) return static_cast<std::uint64_t>(toInt64());
    Wide magnitude = coefficient();
    if (exponent_ < 0) {
        // The coefficient is below 10 to the 38th, so a larger divisor always leaves 0, and
        // powerOfTen() could not hold it. The division truncates: 150 with exponent -2 gives 1.
        magnitude = -exponent_ > kMaxDigits ? 0 : magnitude / powerOfTen(-exponent_);
    } else {
        const Wide limit = std::numeric_limits<std::uint64_t>::max();
        // Stops once the limit is passed, so the product is at most ten times the limit and fits
        // in 128 bits.
        for (int i = 0; i < exponent_ && magnitude != 0 && magnitude <= limit; ++i) magnitude *= 10;
        if (magnitude > limit) return std::numeric_limits<std::uint64_t>::max();
    }
    return static_cast<std::uint64_t>(magnitude);
}

std::int64_t Decimal::toInt64() const {
    Wide magnitude = coefficient();
    if (exponent_ < 0) {
        magnitude = -exponent_ > kMaxDigits ? 0 : magnitude / powerOfTen(-exponent_);
    } else {
        const Wide limit = Wide{1} << 63;
        for (int i = 0; i < exponent_ && magnitude != 0 && magnitude <= limit; ++i) magnitude *= 10;
    }
    constexpr auto kMax = static_cast<Wide>(std::numeric_limits<std::int64_t>::max());
    // A magnitude of 2 to the 63rd or more takes the minimum directly, so the negation cannot
    // overflow.
    if (negative_) return magnitude > kMax ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
    return magnitude > kMax ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(magnitude);
}

std::strong_ordering Decimal::operator<=>(const Decimal& other) const {
    const int sign = isZero() ? 0 : negative_ ? -1 : 1;
    const int otherSign = other.isZero() ? 0 : other.negative_ ? -1 : 1;
    // Signs decide first; two zeros are equal whatever their exponents.
    if (sign != otherSign || sign == 0) return sign <=> otherSign;
    const std::strong_ordering magnitude = compareMagnitude(other);
    // For two negative numbers the larger magnitude is the smaller number, and putting 0 on the
    // left reverses the result.
    return sign > 0 ? magnitude : 0 <=> magnitude;
}

// Both are non-zero.
std::strong_ordering Decimal::compareMagnitude(const Decimal& other) const {
    Wide mine = coefficient();
    Wide theirs = other.coefficient();
    const int myDigits = digitCount(mine);
    const int theirDigits = digitCount(theirs);
    // Digits plus exponent place the leading digit: 1.50 gives 3 - 2 and 1.5 gives 2 - 1, both 1.
    // Then 15 is scaled to 150 and the two are equal. The shorter coefficient grows only to the
    // other's length, so it stays within 38 digits.
    if (myDigits + exponent_ != theirDigits + other.exponent_) {
        return myDigits + exponent_ <=> theirDigits + other.exponent_;
    }
    // Same leading power of ten: line the digits up.
    if (myDigits < theirDigits) mine *= powerOfTen(theirDigits - myDigits);
    if (theirDigits < myDigits) theirs *= powerOfTen(myDigits - theirDigits);
    return mine <=> theirs;
}

}  // namespace velora::platform
