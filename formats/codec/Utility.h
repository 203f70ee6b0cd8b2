#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "formats/codec/Namespace.h"

namespace velora::formats::codec {

// Base64 of texts and MD5 of texts and files, as upper-case hexadecimal text.
// Stateless; safe on any thread.
class Utility {
public:
    // Standard padded Base64 of the UTF-8 bytes; nothing for an empty text.
    static std::optional<std::string> base64Encode(std::string_view text);
    // Nothing when the text is not padded standard Base64 or the bytes are not UTF-8.
    static std::optional<std::string> base64Decode(std::string_view text);
    // Of the bytes before the terminator.
    static std::string Md5Encode(const char* zeroTerminated);
    static std::string md5Encode(std::string_view text);
    // Of the file's whole contents; nothing when the file cannot be read, so
    // that no caller can send a placeholder in place of a digest, and when
    // `stop` is requested before the end (checked between reads).
    static std::optional<std::string> md5FileEncode(const std::string& path, std::stop_token stop = {});
};

}  // namespace velora::formats::codec
