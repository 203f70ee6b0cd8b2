/*
 * Builds text in a fixed array: the number writers fill a local array from its end, lowest digit
 * first, and pass it to append(), which alone enforces the capacity.
 */
#include "platform/foundation/CrashReportBuffer.h"

namespace velora::platform {

namespace {

constexpr std::size_t kDigitsOf64Bits = 20;

}  // namespace

void CrashReportBuffer::append(std::string_view text) {
    // length_ never exceeds kCapacity, so the subtraction cannot wrap; with 10 bytes left, 10 are
    // copied.
    std::size_t count = text.size() < kCapacity - length_ ? text.size() : kCapacity - length_;
    for (std::size_t i = 0; i < count; ++i) text_[length_ + i] = text[i];
    length_ += count;
}

void CrashReportBuffer::appendNumber(long long value) {
    char digits[kDigitsOf64Bits + 1];
    std::size_t start = sizeof digits;
    // Kept negative, so the most negative number needs no special case.
    long long rest = value < 0 ? value : -value;
    do {
        // The remainder is zero or negative here: for 42, '0' - (-2) gives '2'.
        digits[--start] = static_cast<char>('0' - rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (value < 0) digits[--start] = '-';
    append({digits + start, sizeof digits - start});
}

void CrashReportBuffer::appendHex(std::uintptr_t value) {
    constexpr std::string_view kHexDigits = "0123456789abcdef";
    char digits[2 * sizeof value];
    std::size_t start = sizeof digits;
    // Runs at least once, so 0 becomes "0x0".
    do {
        digits[--start] = kHexDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    append("0x");
    append({digits + start, sizeof digits - start});
}

}  // namespace velora::platform
