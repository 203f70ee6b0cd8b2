#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "testserver/Namespace.h"

namespace velora::testserver {

// The encodings the loopback service writes and compares: standard padded
// Base64 (through OpenSSL), digests as hexadecimal text in the case the
// servers write them, MD5 in upper case and SHA-256 in lower case, the
// Base64 of an HMAC-SHA1 (OpenSSL's, not the client's), and UTF-8 text
// converted to GB 18030 (iconv). Texts are taken as their bytes. Stateless;
// safe on any thread.
class TextCodec {
public:
    static std::string base64(std::span<const std::uint8_t> bytes);
    static std::string base64(std::string_view text);
    static std::string md5Hex(std::span<const std::uint8_t> bytes);
    static std::string md5Hex(std::string_view text);
    static std::string sha256Hex(std::string_view text);
    static std::string hmacSha1Base64(std::string_view key, std::string_view text);
    // Nullopt when the text is not UTF-8.
    static std::optional<std::string> gb18030(std::string_view utf8);
};

}  // namespace velora::testserver
