#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/crypto/Digest.h"
#include "formats/codec/Namespace.h"

namespace velora::formats::codec {

// SHA-1 and SHA-256 as hexadecimal text: SHA-1 in upper case, SHA-256 in
// lower case, as the servers compare them. Stateless.
class DigitalSignatureAlgorithm {
public:
    // Also copies the raw digest into output.
    static std::string sha1(std::span<const std::uint8_t> bytes, Digest::Sha1& output);
    static std::string sha256(std::span<const std::uint8_t> bytes);
    // Of the text's UTF-8 bytes.
    static std::string sha1(std::string_view text);
    static std::string sha256(std::string_view text);
};

}  // namespace velora::formats::codec
