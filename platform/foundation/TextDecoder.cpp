/*
 * Streams bytes of one charset into UTF-8 through a fixed buffer of UTF-16 units. forCharset picks
 * the path: a null converter means Latin-1, mapped byte by byte; otherwise an ICU converter does
 * the work and holds the bytes of an unfinished character between decode calls. The pieces must
 * therefore come in order, with last set on the final one.
 */
#include "platform/foundation/TextDecoder.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include "platform/foundation/TextEncoding.h"

namespace velora::platform {

namespace {

constexpr std::size_t kUnitsPerStep = 16384;

bool isLatin1(std::string_view ianaName) {
    const std::string name(ianaName);
    return ucnv_compareNames(name.c_str(), TextEncoding::kIsoLatin1) == 0 || ucnv_compareNames(name.c_str(), "latin1") == 0;
}

}  // namespace

void TextDecoder::ConverterCloser::operator()(UConverter* converter) const { ucnv_close(converter); }

std::unique_ptr<TextDecoder> TextDecoder::forCharset(std::string_view ianaName) {
    if (ianaName.empty()) return nullptr;
    if (isLatin1(ianaName)) return std::unique_ptr<TextDecoder>(new TextDecoder(nullptr));
    const std::string name(ianaName);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name.c_str(), &status);
    if (U_FAILURE(status)) return nullptr;
    // ICU would otherwise replace bad bytes with U+FFFD and carry on; stopping is what lets decode
    // return false.
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    return std::unique_ptr<TextDecoder>(new TextDecoder(converter));
}

TextDecoder::~TextDecoder() = default;

bool TextDecoder::decode(std::string_view bytes, bool last, std::string& text) {
    if (!converter_) {
        text += TextEncoding::fromLatin1(bytes);
        return true;
    }
    const char* source = bytes.data();
    const char* sourceEnd = source + bytes.size();
    UChar units[kUnitsPerStep];
    // A surrogate pair that a full buffer splits is written whole with the next step.
    std::size_t carried = 0;
    UErrorCode status = U_ZERO_ERROR;
    do {
        status = U_ZERO_ERROR;
        UChar* target = units + carried;
        ucnv_toUnicode(converter_.get(), &target, units + kUnitsPerStep, &source, sourceEnd, nullptr, last, &status);
        if (U_FAILURE(status) && status != U_BUFFER_OVERFLOW_ERROR) return false;
        const auto produced = static_cast<std::size_t>(target - units);
        // If the buffer fills with a lead surrogate in units[16383], 16383 units are converted now
        // and the lead moves to units[0]; the next step writes from units[1].
        carried = status == U_BUFFER_OVERFLOW_ERROR && produced > 0 && U16_IS_LEAD(units[produced - 1]) ? 1 : 0;
        // The false makes this a view of the buffer, not a copy.
        icu::UnicodeString(false, units, static_cast<int32_t>(produced - carried)).toUTF8String(text);
        if (carried) units[0] = units[produced - 1];
    } while (status == U_BUFFER_OVERFLOW_ERROR);
    return true;
}

}  // namespace velora::platform
