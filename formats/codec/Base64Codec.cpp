/*
 * Converts bytes to Base64 and back through one encoder and one decoder that write into a caller's
 * buffer. The forms that return Bytes size a buffer for the largest result, run that core and trim
 * to the count written; the named data and string forms only pick the alphabet, the table and the
 * padding rule. A count of 0 is the core's only sign of failure, so an empty result reads as a
 * failure as well. Decoding looks up each byte in a reverse table and feeds a GroupWriter, which
 * emits three bytes for four characters and checks the leftover bits at the end.
 */
#include "formats/codec/Base64Codec.h"

#include <algorithm>

#include "formats/codec/Namespace.h"

namespace velora::formats::codec {

namespace {

constexpr std::uint8_t kPad = '=';

// Bytes skipped between characters and after padding. The text forms refuse non-ASCII input first,
// so 160 and 255 can only be skipped through the byte forms.
bool isDecoderWhitespace(std::uint8_t byte) {
    return (byte >= 9 && byte <= 13) || byte == 32 || byte == 160 || byte == 255;
}

// Built on first use, once even when several threads arrive together.
const Base64Codec::ReverseTable& standardTable() {
    static const auto table = Base64Codec::reverseTable(Base64Codec::kStandardAlphabet);
    return table;
}

const Base64Codec::ReverseTable& webSafeTable() {
    static const auto table = Base64Codec::reverseTable(Base64Codec::kWebSafeAlphabet);
    return table;
}

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool isAscii(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7F; });
}

std::optional<std::string> asText(std::optional<Bytes> bytes) {
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// Collects six-bit values and writes whole bytes into the caller's buffer.
class GroupWriter {
public:
    explicit GroupWriter(std::span<std::uint8_t> dest) : dest_(dest) {}

    // On a full group no bits are spare, so false here means that the buffer is full.
    bool add(std::uint32_t sixBits) {
        bits_ = (bits_ << 6) | sixBits;
        if (++count_ < 4) return true;
        return flush();
    }
    int count() const { return count_; }
    // Writes a final partial group of 2 or 3 characters; its spare bits must be 0.
    bool flush() {
        // Two characters give 12 bits: 1 byte and 4 spare. Three give 18 bits: 2 bytes and 2
        // spare. Four give 24 bits: 3 bytes and none spare.
        const int bitCount = count_ * 6;
        const int byteCount = bitCount / 8;
        const int spare = bitCount - byteCount * 8;
        // "QQ" decodes to 0x41 with spare bits 0000; "QR" would give the same byte but leaves
        // 0001, so it is refused.
        if ((bits_ & ((1u << spare) - 1)) != 0) return false;
        // Tested before the group's first byte is stored, so a group is written whole or not at
        // all.
        if (written_ + byteCount > dest_.size()) return false;
        // With three characters the shifts are 10 and 2; the cast drops the bits above each byte.
        for (int shift = spare + 8 * (byteCount - 1); shift >= spare; shift -= 8) {
            dest_[written_++] = static_cast<std::uint8_t>(bits_ >> shift);
        }
        bits_ = 0;
        count_ = 0;
        return true;
    }
    std::size_t written() const { return written_; }

private:
    std::span<std::uint8_t> dest_;
    std::uint32_t bits_ = 0;
    int count_ = 0;
    std::size_t written_ = 0;
};

// The input up to its first zero byte.
std::span<const std::uint8_t> untilZero(std::span<const std::uint8_t> encoded) {
    auto zero = std::find(encoded.begin(), encoded.end(), std::uint8_t{0});
    return encoded.first(static_cast<std::size_t>(zero - encoded.begin()));
}

// After the first "=" at index i: a second one when two characters were read,
// then only whitespace. Answers false when the padding is malformed.
bool readPadding(std::span<const std::uint8_t> input, std::size_t i, int groupCount) {
    // A single character holds too few bits for a byte, and after a complete group the count is
    // back at 0, so a "=" there is refused too.
    if (groupCount < 2) return false;
    ++i;
    if (groupCount == 2) {
        while (i < input.size() && isDecoderWhitespace(input[i])) ++i;
        if (i == input.size() || input[i] != kPad) return false;
        ++i;
    }
    // A third "=" or more data after the padding fails here, so joined encodings are not accepted.
    return std::all_of(input.begin() + static_cast<std::ptrdiff_t>(i), input.end(), isDecoderWhitespace);
}

}  // namespace

Base64Codec::ReverseTable Base64Codec::reverseTable(std::string_view charset) {
    ReverseTable table;
    table.fill(-1);
    // Stopping at 64 keeps each value within six bits. If a character repeats in the charset, its
    // later index wins.
    for (std::size_t i = 0; i < charset.size() && i < 64; ++i) {
        table[static_cast<std::uint8_t>(charset[i])] = static_cast<std::int8_t>(i);
    }
    return table;
}

std::size_t Base64Codec::encodedLength(std::size_t length, bool padded) {
    // Rounds the bits up to whole characters: 1 byte gives 13 / 6 = 2, 2 bytes give 3, 3 bytes
    // give 4. Padding then rounds up to a multiple of four.
    const std::size_t characters = (8 * length + 5) / 6;
    return padded ? (characters + 3) / 4 * 4 : characters;
}

// An upper bound: whitespace, padding and a partial group all count as if they carried data, and
// the caller trims the surplus.
std::size_t Base64Codec::decodedCapacity(std::size_t length) { return (length + 3) / 4 * 3; }

std::size_t Base64Codec::baseEncode(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> dest,
                                    std::string_view charset, bool padded) {
    const std::size_t needed = encodedLength(bytes.size(), padded);
    if (bytes.empty() || dest.empty() || dest.size() < needed || charset.size() < 64) return 0;
    std::size_t out = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t groupLength = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t bits = 0;
        // Missing bytes enter as zeros, which makes the spare bits 0, as the decoder demands.
        for (std::size_t k = 0; k < 3; ++k) bits = (bits << 8) | (k < groupLength ? bytes[i + k] : 0);
        // A group of n bytes yields n + 1 characters. The single byte 0x41 becomes 0x410000, whose
        // shifts by 18 and 12 both give 16, hence "QQ"; the padding loop then adds "==".
        for (std::size_t k = 0; k <= groupLength; ++k) dest[out++] = charset[(bits >> (18 - 6 * k)) & 0x3F];
    }
    while (out < needed) dest[out++] = kPad;
    return out;
}

std::size_t Base64Codec::baseDecode(std::span<const std::uint8_t> encoded, std::span<std::uint8_t> dest,
                                    const ReverseTable& charset, bool requirePadding) {
    const auto input = untilZero(encoded);
    if (input.empty() || dest.empty()) return 0;
    GroupWriter writer(dest);
    for (std::size_t i = 0; i < input.size(); ++i) {
        const std::uint8_t byte = input[i];
        if (isDecoderWhitespace(byte)) continue;
        if (byte == kPad) {
            // The rest of the input is checked before the partial group is written, and nothing
            // after the first "=" is decoded.
            if (!readPadding(input, i, writer.count()) || !writer.flush()) return 0;
            return writer.written();
        }
        const std::int8_t sixBits = charset[byte];
        if (sixBits < 0 || !writer.add(static_cast<std::uint32_t>(sixBits))) return 0;
    }
    // The input ended without "=". A count of 0 means that the last group was complete, which is
    // valid even when padding is required.
    if (writer.count() != 0) {
        if (requirePadding || writer.count() == 1 || !writer.flush()) return 0;
    }
    return writer.written();
}

std::optional<Bytes> Base64Codec::baseEncode(std::span<const std::uint8_t> bytes, std::string_view charset,
                                             bool padded) {
    Bytes out(encodedLength(bytes.size(), padded));
    const std::size_t written = baseEncode(bytes, out, charset, padded);
    if (written == 0) return std::nullopt;
    out.resize(written);
    return out;
}

std::optional<Bytes> Base64Codec::baseDecode(std::span<const std::uint8_t> encoded, const ReverseTable& charset,
                                             bool requirePadding) {
    Bytes out(decodedCapacity(encoded.size()));
    const std::size_t written = baseDecode(encoded, out, charset, requirePadding);
    if (written == 0) return std::nullopt;
    out.resize(written);
    return out;
}

std::optional<Bytes> Base64Codec::encodeData(std::span<const std::uint8_t> bytes) {
    return baseEncode(bytes, kStandardAlphabet, true);
}

std::optional<Bytes> Base64Codec::decodeData(std::span<const std::uint8_t> encoded) {
    return baseDecode(encoded, standardTable(), true);
}

std::optional<std::string> Base64Codec::stringByEncodingData(std::span<const std::uint8_t> bytes) {
    return asText(encodeData(bytes));
}

std::optional<Bytes> Base64Codec::decodeString(std::string_view text) {
    if (!isAscii(text)) return std::nullopt;
    return decodeData(bytesOf(text));
}

std::optional<Bytes> Base64Codec::webSafeEncodeData(std::span<const std::uint8_t> bytes, bool padded) {
    return baseEncode(bytes, kWebSafeAlphabet, padded);
}

std::optional<Bytes> Base64Codec::webSafeDecodeData(std::span<const std::uint8_t> encoded) {
    return baseDecode(encoded, webSafeTable(), false);
}

std::optional<std::string> Base64Codec::stringByWebSafeEncodingData(std::span<const std::uint8_t> bytes,
                                                                    bool padded) {
    return asText(webSafeEncodeData(bytes, padded));
}

std::optional<Bytes> Base64Codec::webSafeDecodeString(std::string_view text) {
    if (!isAscii(text)) return std::nullopt;
    return webSafeDecodeData(bytesOf(text));
}

}  // namespace velora::formats::codec
