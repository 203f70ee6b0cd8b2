/*
 * Translates whole texts between named charsets and UTF-8, and charset names to and from the
 * platform's numbers. Decoding is strict: bad bytes give none instead of replacement characters.
 * The guessing functions rest on that, trying one charset after another until decode accepts the
 * bytes. Valid UTF-8 and Latin-1 take paths without an ICU converter; for the rest, each call
 * opens its own, so calls share no converter state.
 */
#include "platform/foundation/TextEncoding.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ucsdet.h>
#include <unicode/unistr.h>

#include "platform/foundation/Text.h"

namespace velora::platform {

namespace {

// A mark left in place would become U+FEFF at the front of the text.
std::string_view withoutUtf8ByteOrderMark(std::string_view bytes) {
    constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
    return bytes.starts_with(kUtf8ByteOrderMark) ? bytes.substr(kUtf8ByteOrderMark.size()) : bytes;
}

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openConverter(std::string_view ianaName) {
    // An empty name would open ICU's default converter: not a charset anyone named.
    if (ianaName.empty()) return nullptr;
    std::string name(ianaName);
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status)) return nullptr;
    return converter;
}

// The platform numbers charsets itself: its own constants for the common
// ones, 0x80000000 plus its extended number for the rest. Keys are the
// charsets' MIME names (else IANA names) as ICU gives them, lower case.
struct NumberedCharset {
    const char* name;
    std::uint32_t encoding;
};
// Combined by OR with the extended number: iso-8859-3 becomes 0x80000203.
constexpr std::uint32_t kExtended = 0x80000000;
constexpr NumberedCharset kNumberedCharsets[] = {
    {"us-ascii", 1},
    {"euc-jp", 3},
    {"utf-8", 4},
    {"iso-8859-1", 5},
    {"shift_jis", 8},
    {"iso-8859-2", 9},
    {"utf-16", 10},
    {"windows-1251", 11},
    {"windows-1252", 12},
    {"windows-1253", 13},
    {"windows-1254", 14},
    {"windows-1250", 15},
    {"iso-2022-jp", 21},
    {"macintosh", 30},
    {"utf-16be", 0x90000100},
    {"utf-16le", 0x94000100},
    {"utf-32", 0x8c000100},
    {"utf-32be", 0x98000100},
    {"utf-32le", 0x9c000100},
    {"iso-8859-3", kExtended | 0x0203},
    {"iso-8859-4", kExtended | 0x0204},
    {"iso-8859-5", kExtended | 0x0205},
    {"iso-8859-6", kExtended | 0x0206},
    {"iso-8859-7", kExtended | 0x0207},
    {"iso-8859-8", kExtended | 0x0208},
    {"iso-8859-9", kExtended | 0x0209},
    {"iso-8859-10", kExtended | 0x020A},
    {"iso-8859-13", kExtended | 0x020D},
    {"iso-8859-14", kExtended | 0x020E},
    {"iso-8859-15", kExtended | 0x020F},
    {"ibm437", kExtended | 0x0400},
    {"ibm850", kExtended | 0x0410},
    {"ibm852", kExtended | 0x0412},
    {"ibm866", kExtended | 0x041B},
    {"gbk", kExtended | 0x0421},
    {"windows-1255", kExtended | 0x0505},
    {"windows-1256", kExtended | 0x0506},
    {"windows-1257", kExtended | 0x0507},
    {"windows-1258", kExtended | 0x0508},
    {"gb18030", kExtended | 0x0632},
    {"iso-2022-cn", kExtended | 0x0830},
    {"iso-2022-kr", kExtended | 0x0840},
    {"gb2312", kExtended | 0x0930},
    {"euc-kr", kExtended | 0x0940},
    {"koi8-r", kExtended | 0x0A02},
    {"big5", kExtended | 0x0A03},
    {"hz-gb-2312", kExtended | 0x0A05},
    {"big5-hkscs", kExtended | 0x0A06},
    {"koi8-u", kExtended | 0x0A08},
};

// The name a charset goes by, whichever alias was given; empty when ICU
// does not know it.
std::string standardName(std::string_view ianaName) {
    Converter converter = openConverter(ianaName);
    if (!converter) return {};
    UErrorCode status = U_ZERO_ERROR;
    // This name belongs to the converter, which must stay open while it is used.
    const char* converterName = ucnv_getName(converter.get(), &status);
    if (U_FAILURE(status)) return {};
    // MIME is asked first because the table's keys prefer it; a charset with neither name gives an
    // empty string.
    for (const char* standard : {"MIME", "IANA"}) {
        status = U_ZERO_ERROR;
        const char* name = ucnv_getStandardName(converterName, standard, &status);
        if (U_SUCCESS(status) && name) return Text::lowercase(name);
    }
    return {};
}

// ICU's comparison ignores case and separators, so UTF8 matches utf-8. The name is copied because
// ICU needs a terminating null, which a string_view need not have.
bool isCharset(std::string_view ianaName, const char* charset) {
    const std::string name(ianaName);
    return ucnv_compareNames(name.c_str(), charset) == 0;
}

struct DetectorCloser {
    void operator()(UCharsetDetector* detector) const { ucsdet_close(detector); }
};

}  // namespace

bool TextEncoding::isKnownCharset(std::string_view ianaName) {
    return openConverter(ianaName) != nullptr;
}

std::optional<std::uint32_t> TextEncoding::stringEncodingOfCharset(std::string_view ianaName) {
    // An unknown charset comes back as an empty name, which equals no key.
    const std::string name = standardName(ianaName);
    for (const NumberedCharset& charset : kNumberedCharsets) {
        if (name == charset.name) return charset.encoding;
    }
    return std::nullopt;
}

std::optional<std::string> TextEncoding::charsetOfStringEncoding(std::uint32_t encoding) {
    for (const NumberedCharset& charset : kNumberedCharsets) {
        if (charset.encoding == encoding) return std::string(charset.name);
    }
    return std::nullopt;
}

std::optional<std::string> TextEncoding::decode(std::string_view bytes, std::string_view ianaName) {
    // Replies of megabytes come in these two; both read the same without ICU.
    if (isCharset(ianaName, kUtf8) && Text::isValidUtf8(bytes)) return std::string(bytes);
    if (isCharset(ianaName, kIsoLatin1) || isCharset(ianaName, "latin1")) return fromLatin1(bytes);
    Converter converter = openConverter(ianaName);
    if (!converter) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // By default ICU puts U+FFFD for bad bytes and reports success; callers that try charsets in
    // turn would then settle for the first one.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), converter.get(), status);
    if (U_FAILURE(status)) return std::nullopt;
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

std::optional<std::string> TextEncoding::decode(const Bytes& bytes, std::string_view ianaName) {
    return decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), ianaName);
}

std::optional<std::string> TextEncoding::encode(std::string_view utf8, std::string_view ianaName) {
    // Checked first because fromUTF8 would quietly turn malformed input into U+FFFD.
    if (!Text::isValidUtf8(utf8)) return std::nullopt;
    if (isCharset(ianaName, kUtf8)) return std::string(utf8);
    Converter converter = openConverter(ianaName);
    if (!converter) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // A character the charset lacks fails the call instead of becoming a substitute.
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    // Room for the worst case: the macro gives (length + 10) times the largest character size, so
    // 5 units at 2 bytes take 30. The resize below cuts this to what was written.
    std::string bytes(static_cast<std::size_t>(UCNV_GET_MAX_BYTES_FOR_STRING(text.length(), ucnv_getMaxCharSize(converter.get()))), '\0');
    const int32_t length = ucnv_fromUChars(converter.get(), bytes.data(), static_cast<int32_t>(bytes.size()), text.getBuffer(),
                                           text.length(), &status);
    if (U_FAILURE(status)) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(length));
    return bytes;
}

std::vector<std::string> TextEncoding::detectCharsets(std::string_view bytes) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, DetectorCloser> detector(ucsdet_open(&status));
    // ICU calls do nothing once status holds a failure, so the one check after detectAll also
    // covers opening the detector and setting the text.
    ucsdet_setText(detector.get(), bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    int32_t count = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
    std::vector<std::string> names;
    if (U_FAILURE(status)) return names;
    for (int32_t i = 0; i < count; ++i) {
        // The matches belong to the detector and come best first; their names are copied out
        // before it closes.
        const char* name = ucsdet_getName(matches[i], &status);
        if (U_SUCCESS(status)) names.emplace_back(name);
    }
    return names;
}

std::optional<std::string> TextEncoding::decodeDetectingCharset(std::string_view bytes, std::string* usedCharset) {
    // Nothing to detect, and nothing that any charset would refuse.
    if (bytes.empty()) {
        if (usedCharset) *usedCharset = kUtf8;
        return std::string();
    }
    for (const std::string& charset : detectCharsets(bytes)) {
        // Detection is a statistical guess, so a charset counts only once decode accepts all the
        // bytes. If none does, usedCharset stays as it was.
        std::optional<std::string> text = decode(bytes, charset);
        if (!text) continue;
        if (usedCharset) *usedCharset = charset;
        return text;
    }
    return std::nullopt;
}

// UTF-8 must be tried before GB18030: the bytes C3 A9 are é in UTF-8 but also a valid GB18030
// pair, while GB18030 text seldom passes as UTF-8.
std::optional<std::string> TextEncoding::decodeUnlabelledText(std::string_view bytes) {
    if (auto text = decode(withoutUtf8ByteOrderMark(bytes), kUtf8)) return text;
    if (auto text = decode(bytes, kGb18030)) return text;
    if (auto text = decodeDetectingCharset(bytes)) return text;
    return decode(bytes, kGbk);
}

std::optional<std::string> TextEncoding::decodeUnlabelledLeadingText(std::string_view bytes) {
    // The longest character of either encoding is four bytes.
    constexpr std::size_t kLongestCut = 3;
    for (const char* charset : {kUtf8, kGb18030}) {
        // Drops up to three bytes from the end until the rest decodes: for 61 E4 B8 as UTF-8, cuts
        // 0 and 1 fail and cut 2 leaves "a". All UTF-8 cuts come before GB18030, which would take
        // E4 B8 for a whole character. The cut stays below the size, so input is not cut down to
        // nothing; empty input skips the loops.
        for (std::size_t cut = 0; cut <= kLongestCut && cut < bytes.size(); ++cut) {
            const std::string_view kept = bytes.substr(0, bytes.size() - cut);
            if (auto text = decode(charset == kUtf8 ? withoutUtf8ByteOrderMark(kept) : kept, charset)) return text;
        }
    }
    return decodeUnlabelledText(bytes);
}

std::string TextEncoding::fromLatin1(std::string_view bytes) {
    const auto isHigh = [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; };
    std::string utf8;
    // One byte for each ASCII character and two for each other, so appending does not reallocate.
    utf8.reserve(bytes.size() + static_cast<std::size_t>(std::count_if(bytes.begin(), bytes.end(), isHigh)));
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t high = Text::endOfAscii(bytes, at);
        utf8.append(bytes.data() + at, high - at);
        if (high == bytes.size()) break;
        const auto value = static_cast<unsigned char>(bytes[high]);
        // Values from 0x80 to 0xFF take two bytes: 0xE9 gives 0xC0 | 0x03 = 0xC3, then 0x80 | 0x29
        // = 0xA9.
        utf8 += static_cast<char>(0xC0 | (value >> 6));
        utf8 += static_cast<char>(0x80 | (value & 0x3F));
        at = high + 1;
    }
    return utf8;
}

// Undoes reading UTF-8 as Latin-1: the units C3 A9 become those two bytes, which are é. A
// correctly read é gives the single byte E9, which is not valid UTF-8, so the result is none.
// ASCII comes back unchanged.
std::optional<std::string> TextEncoding::latin1TextAsUtf8(std::string_view text) {
    std::u16string units = Text::toUtf16(text);
    std::string bytes;
    bytes.reserve(units.size());
    for (char16_t unit : units) {
        // No Latin-1 byte yields such a unit. This also refuses malformed input, which toUtf16 has
        // turned into U+FFFD.
        if (unit > 0xFF) return std::nullopt;
        bytes += static_cast<char>(unit);
    }
    if (!Text::isValidUtf8(bytes)) return std::nullopt;
    return bytes;
}

}  // namespace velora::platform
