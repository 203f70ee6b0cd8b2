#include "platform/foundation/TextEncoding.h"

#include <memory>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ucsdet.h>
#include <unicode/unistr.h>

#include "platform/foundation/Text.h"

namespace velora::platform {

namespace {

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

struct DetectorCloser {
    void operator()(UCharsetDetector* detector) const { ucsdet_close(detector); }
};

}  // namespace

bool TextEncoding::isKnownCharset(std::string_view ianaName) {
    return openConverter(ianaName) != nullptr;
}

std::optional<std::string> TextEncoding::decode(std::string_view bytes, std::string_view ianaName) {
    Converter converter = openConverter(ianaName);
    if (!converter) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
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

std::vector<std::string> TextEncoding::detectCharsets(std::string_view bytes) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, DetectorCloser> detector(ucsdet_open(&status));
    ucsdet_setText(detector.get(), bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    int32_t count = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
    std::vector<std::string> names;
    if (U_FAILURE(status)) return names;
    for (int32_t i = 0; i < count; ++i) {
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
        std::optional<std::string> text = decode(bytes, charset);
        if (!text) continue;
        if (usedCharset) *usedCharset = charset;
        return text;
    }
    return std::nullopt;
}

std::string TextEncoding::fromLatin1(std::string_view bytes) {
    std::string utf8;
    utf8.reserve(bytes.size());
    for (unsigned char byte : bytes) {
        if (byte < 0x80) {
            utf8 += static_cast<char>(byte);
        } else {
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

std::optional<std::string> TextEncoding::latin1TextAsUtf8(std::string_view text) {
    std::u16string units = Text::toUtf16(text);
    std::string bytes;
    bytes.reserve(units.size());
    for (char16_t unit : units) {
        if (unit > 0xFF) return std::nullopt;
        bytes += static_cast<char>(unit);
    }
    if (!Text::isValidUtf8(bytes)) return std::nullopt;
    return bytes;
}

}  // namespace velora::platform
