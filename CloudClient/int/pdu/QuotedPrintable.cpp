/*
 * Decodes quoted-printable octets in one pass, copying plain octets and resolving each escape with
 * hexDigit. One bad escape discards everything decoded so far.
 */
#include "CloudClient/int/pdu/QuotedPrintable.h"

#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

constexpr std::uint8_t kEscape = '=';

int hexDigit(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Bytes> QuotedPrintable::decodeQuotedPrintable(std::span<const std::uint8_t> bytes) {
    Bytes decoded;
    decoded.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != kEscape) {
            decoded.push_back(bytes[i]);
            continue;
        }
        // An escape needs two more octets: in "a=4" the "=" is at index 1, and 1 + 2 reaches the
        // size 3.
        if (i + 2 >= bytes.size()) return std::nullopt;
        if (bytes[i + 1] == '\r' && bytes[i + 2] == '\n') {
            i += 2;
            continue;
        }
        const int high = hexDigit(bytes[i + 1]);
        const int low = hexDigit(bytes[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        // "=3D" gives 3 * 16 + 13 = 61, a literal "=".
        decoded.push_back(static_cast<std::uint8_t>(high * 16 + low));
        i += 2;
    }
    return decoded;
}

}  // namespace velora::cloud
