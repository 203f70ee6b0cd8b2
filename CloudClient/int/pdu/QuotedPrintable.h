#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/foundation/Value.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The quoted-printable transfer decoding of MMS parts. Stateless.
class QuotedPrintable {
public:
    // "=" CR LF is a soft line break, "=" and two hex digits one octet; an
    // "=" followed by anything else makes the whole decoding give nothing.
    static std::optional<Bytes> decodeQuotedPrintable(std::span<const std::uint8_t> bytes);
};

}  // namespace velora::cloud
