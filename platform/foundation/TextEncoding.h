#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"

namespace velora::platform {

// Reading bytes in a named character set into UTF-8 text, through ICU's
// converters, and guessing the character set of bytes that come without one
// (ICU's charset detector). The names are IANA charset names ("UTF-8",
// "ISO-8859-1", "GBK"), matched as ICU does: case and punctuation do not
// matter. Thread-safe.
class TextEncoding {
public:
    static constexpr const char* kUtf8 = "UTF-8";
    static constexpr const char* kIsoLatin1 = "ISO-8859-1";
    static constexpr const char* kGb18030 = "GB18030";
    static constexpr const char* kGbk = "GBK";

    static bool isKnownCharset(std::string_view ianaName);

    // The platform's string-encoding number (1 ASCII, 4 UTF-8, 5 ISO Latin-1,
    // 12 Windows Latin-1, 0x80000632 GB 18030, ...) of a charset ICU knows by
    // `ianaName` or any of its aliases ("latin1", "cp1252", "x-gbk"); nullopt
    // for a charset ICU does not know or the platform does not number.
    static std::optional<std::uint32_t> stringEncodingOfCharset(std::string_view ianaName);
    // The charset name of a string-encoding number, as decode() takes it.
    static std::optional<std::string> charsetOfStringEncoding(std::uint32_t encoding);

    // Empty when the name is unknown or the bytes are not valid in that charset.
    static std::optional<std::string> decode(std::string_view bytes, std::string_view ianaName);
    static std::optional<std::string> decode(const Bytes& bytes, std::string_view ianaName);
    // UTF-8 text as bytes of a named charset; empty when the name is unknown,
    // the text is not UTF-8 or a character has no form in that charset.
    static std::optional<std::string> encode(std::string_view utf8, std::string_view ianaName);

    // The charsets the detector finds plausible for `bytes`, the likeliest
    // first. GBK text is reported as GB18030, which contains it.
    static std::vector<std::string> detectCharsets(std::string_view bytes);
    // Bytes of no stated charset: read in the likeliest detected charset that
    // takes every byte, named in `usedCharset`. Empty when none does.
    static std::optional<std::string> decodeDetectingCharset(std::string_view bytes,
                                                             std::string* usedCharset = nullptr);
    // Text that came with no charset, read as this Chinese-locale device
    // reads it: UTF-8 (a leading byte-order mark dropped) when every byte
    // fits, else GB18030, else the detected charset, else GBK. The detector
    // alone takes short GB18030 text for UTF-16.
    static std::optional<std::string> decodeUnlabelledText(std::string_view bytes);
    // The first bytes of such text, cut after any byte: read as
    // decodeUnlabelledText reads them, but a UTF-8 or GB18030 character that
    // the cut split at the end is left out rather than misread.
    static std::optional<std::string> decodeUnlabelledLeadingText(std::string_view bytes);

    // Every byte becomes the character of the same number (ISO Latin-1 never fails).
    static std::string fromLatin1(std::string_view bytes);
    // The reverse view: text whose characters are all below U+0100, taken back
    // as the bytes they stand for and read as UTF-8. This recovers UTF-8 that
    // travelled as Latin-1 (header values). Empty when a character is above
    // U+00FF or the bytes are not UTF-8.
    static std::optional<std::string> latin1TextAsUtf8(std::string_view text);
};

}  // namespace velora::platform
