#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"
#include "formats/codec/Namespace.h"

namespace velora::formats::codec {

// RFC 4648 Base64 in the standard and the web-safe alphabet. Every operation
// answers nothing (or 0 for the buffer forms) on failure; encoding zero bytes
// is a failure too. Stateless; safe on any thread.
class Base64Codec {
public:
    // Decoder table: the six-bit value of each byte, or -1 outside the alphabet.
    using ReverseTable = std::array<std::int8_t, 256>;

    static constexpr std::string_view kStandardAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    static constexpr std::string_view kWebSafeAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

    // Standard alphabet: the encoder pads, the decoder requires padding.
    static std::optional<Bytes> encodeData(std::span<const std::uint8_t> bytes);
    static std::optional<Bytes> decodeData(std::span<const std::uint8_t> encoded);
    static std::optional<std::string> stringByEncodingData(std::span<const std::uint8_t> bytes);
    // The text forms answer nothing when the text is not ASCII.
    static std::optional<Bytes> decodeString(std::string_view text);

    // Web-safe alphabet: the encoder pads when asked, the decoder accepts both.
    static std::optional<Bytes> webSafeEncodeData(std::span<const std::uint8_t> bytes, bool padded);
    static std::optional<Bytes> webSafeDecodeData(std::span<const std::uint8_t> encoded);
    static std::optional<std::string> stringByWebSafeEncodingData(std::span<const std::uint8_t> bytes, bool padded);
    static std::optional<Bytes> webSafeDecodeString(std::string_view text);

    // The core, with the output sized and trimmed here.
    static std::optional<Bytes> baseEncode(std::span<const std::uint8_t> bytes, std::string_view charset, bool padded);
    static std::optional<Bytes> baseDecode(std::span<const std::uint8_t> encoded, const ReverseTable& charset,
                                           bool requirePadding);
    // The core on the caller's buffer: the count of bytes written, 0 on failure
    // (also when the buffer is too small). Decoding stops at a zero byte.
    static std::size_t baseEncode(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> dest,
                                  std::string_view charset, bool padded);
    static std::size_t baseDecode(std::span<const std::uint8_t> encoded, std::span<std::uint8_t> dest,
                                  const ReverseTable& charset, bool requirePadding);

    static ReverseTable reverseTable(std::string_view charset);
    // Output sizes that baseEncode and baseDecode need.
    static std::size_t encodedLength(std::size_t length, bool padded);
    static std::size_t decodedCapacity(std::size_t length);
};

}  // namespace velora::formats::codec
