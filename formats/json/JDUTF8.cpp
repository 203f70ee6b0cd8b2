/*
 * Checks one UTF-8 sequence at a time and turns code points back into bytes. validate() takes the
 * length from the first byte, counts the continuation bytes present, and then applies the
 * second-byte limits and decodes. It needs at least one byte to read, and a first byte of 0x80 or
 * more, as an ASCII byte comes out malformed. encode() does the reverse and makes no checks of its
 * own.
 */
#include "formats/json/JDUTF8.h"
#include "formats/json/Namespace.h"

namespace velora::formats::json {

namespace {
bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
}

std::size_t JDUTF8::announcedLength(unsigned char first) {
    // C0 and C1 could only start overlong forms, and F5 upwards would pass U+10FFFF.
    if (first >= 0xC2 && first <= 0xDF) return 2;
    if (first >= 0xE0 && first <= 0xEF) return 3;
    if (first >= 0xF0 && first <= 0xF4) return 4;
    return 0;
}

bool JDUTF8::secondByteAllowed(unsigned char first, unsigned char second) {
    // E0 and F0 shut out overlong forms, ED the surrogates U+D800 to U+DFFF, and F4 what lies
    // above U+10FFFF.
    switch (first) {
        case 0xE0: return second >= 0xA0 && second <= 0xBF;
        case 0xED: return second >= 0x80 && second <= 0x9F;
        case 0xF0: return second >= 0x90 && second <= 0xBF;
        case 0xF4: return second >= 0x80 && second <= 0x8F;
        default: return isContinuation(second);
    }
}

bool JDUTF8::isNonCharacter(std::uint32_t codePoint) {
    return (codePoint >= 0xFDD0 && codePoint <= 0xFDEF) || (codePoint & 0xFFFE) == 0xFFFE;
}

JDUTF8::Sequence JDUTF8::validate(const unsigned char* begin, const unsigned char* end) {
    Sequence sequence;
    const std::size_t length = announcedLength(*begin);
    const std::size_t available = static_cast<std::size_t>(end - begin);
    if (length == 0) return sequence;

    std::size_t covered = 1;
    while (covered < length && covered < available && isContinuation(begin[covered])) ++covered;
    sequence.length = covered;
    const bool secondAllowed = available < 2 || secondByteAllowed(*begin, begin[1]);
    // E2 82 at the end of the input is cut off, while E2 82 41 is malformed; both report length 2.
    if (covered < length) {
        if (covered == available) sequence.result = Result::CutOff;
        return sequence;
    }
    if (!secondAllowed) return sequence;

    // The mask keeps 5, 4 or 3 bits of the first byte for lengths 2, 3 and 4: E2 82 AC gives 2,
    // then 0x82, then 0x20AC.
    std::uint32_t codePoint = *begin & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) codePoint = (codePoint << 6) | (begin[i] & 0x3F);
    if (isNonCharacter(codePoint)) return sequence;
    sequence.result = Result::Valid;
    sequence.codePoint = codePoint;
    return sequence;
}

std::size_t JDUTF8::encode(std::uint32_t codePoint, unsigned char* out) {
    if (codePoint < 0x80) {
        out[0] = static_cast<unsigned char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (codePoint >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | (codePoint >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    // U+1F600, for example, becomes F0 9F 98 80.
    out[0] = static_cast<unsigned char>(0xF0 | (codePoint >> 18));
    out[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    return 4;
}

void JDUTF8::append(std::string& out, std::uint32_t codePoint) {
    unsigned char bytes[kMaxLength];
    // Arguments are evaluated before the call, so bytes is filled by the time append() reads it.
    out.append(reinterpret_cast<const char*>(bytes), encode(codePoint, bytes));
}

}  // namespace velora::formats::json
