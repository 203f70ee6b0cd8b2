/*
 * Reads WSP-coded values from a byte span, from single octets up to content types with parameters.
 * All the readers share one cursor, readRange_.location, and move it past what they consume, so
 * the order of calls is the order of the bytes. Reads go through require(), which sets failed_
 * when the bytes run out; from then on reads return -1, 0 or nothing. Those results can also stand
 * for an invalid or empty value that doesn't fail the decode, so failed_ is what tells a cut PDU
 * from an odd one.
 */
#include "CloudClient/int/pdu/PduParser.h"

#include "CloudClient/int/framework/ClientLog.h"
#include "CloudClient/int/pdu/CharacterSets.h"
#include "CloudClient/int/pdu/PduContentTypes.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

// The first octet of a value tells its form: 0 to 30 is a length, 31 announces a longer length, 32
// to 127 starts text, and 128 or more is a short integer.
constexpr int kQuote = 127;
constexpr int kDoubleQuote = 34;
constexpr int kLengthQuote = 31;
constexpr int kShortLengthMax = 30;
constexpr int kShortFlag = 0x80;
constexpr int kLongIntegerMaxOctets = 8;
constexpr std::uint8_t kContinueFlag = 0x80;
constexpr const char* kAnyType = "*/*";

// Parameter codes are compared as they stand in the bytes, high bit included. Type, name and start
// each have two codes that are read alike.
constexpr int kCharsetParameter = 0x81;
constexpr int kTypeParameter = 0x83, kTypeParameterOld = 0x89;
constexpr int kNameParameter = 0x85, kNameParameterOld = 0x97;
constexpr int kStartParameter = 0x8A, kStartParameterOld = 0x99;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

bool isSeparator(int octet) {
    constexpr std::string_view kSeparators = "()<>@,;:\\\"/[]?={}";
    return kSeparators.find(static_cast<char>(octet)) != std::string_view::npos;
}

}  // namespace

// The cursor.

std::size_t PduParser::left(Pdu pdu) const {
    // setReadRange can put the cursor beyond the end; the comparison keeps the unsigned
    // subtraction from wrapping to a huge count.
    return readRange_.location < pdu.size() ? pdu.size() - readRange_.location : 0;
}

// Once failed_ is set, even a count of 0 is refused.
bool PduParser::require(Pdu pdu, std::uint64_t count) {
    if (failed_) return false;
    if (count <= left(pdu)) return true;
    fail(readRange_.location);
    return false;
}

void PduParser::fail(std::size_t offset) {
    // Only the first failure is logged. baseOffset_ turns an offset in a nested body into one
    // within the outermost PDU.
    if (failed_) return;
    failed_ = true;
    ZZLOG_ERROR("PduParse read past the end of the PDU at offset %lu", static_cast<unsigned long>(baseOffset_ + offset));
}

int PduParser::readOctet(Pdu pdu) {
    if (!require(pdu, 1)) return -1;
    return pdu[readRange_.location++];
}

int PduParser::peekOctet(Pdu pdu) {
    if (!require(pdu, 1)) return -1;
    return pdu[readRange_.location];
}

// All or nothing: a count beyond the end fails the decode and leaves the cursor in place. A
// negative count gives -1 without failing it.
int PduParser::skip(Pdu pdu, std::int64_t count) {
    if (count < 0 || !require(pdu, static_cast<std::uint64_t>(count))) return -1;
    readRange_.location += static_cast<std::size_t>(count);
    return static_cast<int>(count);
}

std::optional<Bytes> PduParser::copy(Pdu pdu, std::uint64_t count) {
    // The check comes before the iterators are formed, so a huge count from the message neither
    // allocates nor points outside the span.
    if (!require(pdu, count)) return std::nullopt;
    readRange_.length = static_cast<std::size_t>(count);
    auto first = pdu.begin() + static_cast<std::ptrdiff_t>(readRange_.location);
    Bytes copied(first, first + static_cast<std::ptrdiff_t>(readRange_.length));
    readRange_.location += readRange_.length;
    readRange_.length = 1;
    return copied;
}

// Integers.

std::uint32_t PduParser::readUintvar(Pdu pdu) {
    std::uint32_t value = 0;
    for (int octet = readOctet(pdu); octet >= 0; octet = readOctet(pdu)) {
        // Each octet adds seven bits, and a set high bit means another follows: 0x81 0x20 gives (1
        // << 7) | 32 = 160.
        value = (value << 7) | static_cast<std::uint32_t>(octet & ~kContinueFlag);
        if (!(octet & kContinueFlag)) return value;
    }
    // Reached only when the bytes end inside the number; failed_ tells this 0 from a real one.
    return 0;
}

int PduParser::readValueLength(Pdu pdu, Family family) {
    const int octet = readOctet(pdu);
    if (octet < 0) return -1;
    std::uint64_t length = static_cast<std::uint64_t>(octet);
    if (octet == kLengthQuote) {
        length = readUintvar(pdu);
    } else if (octet > kShortLengthMax) {
        if (family == Family::Part) ZZLOG_INFO("Value length > LENGTH_QUOTE");
        // The octet is consumed although it is no length, and the decode isn't failed.
        return -1;
    }
    // A length says what follows: more than is left can only be a cut PDU.
    if (!require(pdu, length)) return -1;
    return static_cast<int>(length);
}

int PduParser::readShortInteger(Pdu pdu) {
    const int octet = readOctet(pdu);
    // The high bit is dropped without being checked; parseIntegerValue looks at it first to choose
    // between the two integer forms.
    return octet < 0 ? -1 : octet & ~kShortFlag;
}

// The first octet counts the big-endian octets after it: 0x02 0x01 0xF4 gives 500. A count of 0
// gives 0, and one above 8 gives -1 with only the count consumed.
std::int64_t PduParser::parseLongInteger(Pdu pdu) {
    const int count = readOctet(pdu);
    if (count < 0 || count > kLongIntegerMaxOctets) return -1;
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        const int octet = readOctet(pdu);
        if (octet < 0) return -1;
        value = (value << 8) | static_cast<std::uint32_t>(octet);
    }
    return value;
}

std::int64_t PduParser::parseIntegerValue(Pdu pdu) {
    const int octet = peekOctet(pdu);
    if (octet < 0) return -1;
    return octet < kShortFlag ? parseLongInteger(pdu) : readShortInteger(pdu);
}

// Strings.

bool PduParser::isText(int octet) {
    return octet == 9 || octet == 10 || octet == 13 || (octet >= 32 && octet <= 126) || (octet >= 128 && octet <= 255);
}

bool PduParser::isTokenCharacter(int octet) { return octet >= 33 && octet <= 126 && !isSeparator(octet); }

std::optional<Bytes> PduParser::readWapString(Pdu pdu, int type) {
    const int first = peekOctet(pdu);
    if (first < 0) return std::nullopt;
    // The opening mark is not part of the text. A double quote would otherwise be kept, since it
    // counts as a text octet; 127 does not.
    if ((type == TYPE_TEXT_STRING && first == kQuote) || (type == TYPE_QUOTED_STRING && first == kDoubleQuote)) {
        ++readRange_.location;
    }
    return getWapStringStringType(pdu, type);
}

std::optional<Bytes> PduParser::getWapStringStringType(Pdu pdu, int type) {
    Bytes kept;
    // Stops at the terminating zero, which is consumed, or at -1 when the bytes end. Octets not
    // allowed for the type are dropped and reading goes on.
    for (int octet = readOctet(pdu); octet > 0; octet = readOctet(pdu)) {
        if (type == TYPE_TOKEN_STRING ? isTokenCharacter(octet) : isText(octet)) {
            kept.push_back(static_cast<std::uint8_t>(octet));
        }
    }
    // An empty string gives nothing too, but leaves failed_ unset.
    if (failed_ || kept.empty()) return std::nullopt;
    return kept;
}

std::optional<EncodedStringValue> PduParser::parseEncodedStringValue(Pdu pdu) {
    const int first = peekOctet(pdu);
    if (first < 0) return std::nullopt;
    int charset = CharacterSets::kAny;
    // Below 32 the value starts with a length and a charset: 0x04 0xEA 0x48 0x69 0x00 is length 4,
    // charset 106 and the text "Hi". The length is read to move past it and check it against the
    // end; the text itself ends at its zero.
    if (first < kLengthQuote + 1) {
        readValueLength(pdu, Family::Header);
        charset = readShortInteger(pdu);
    }
    auto text = readWapString(pdu, TYPE_TEXT_STRING);
    if (failed_) return std::nullopt;
    if (charset != CharacterSets::kAny) return EncodedStringValue(charset, text.value_or(Bytes()));
    return EncodedStringValue(std::move(text));
}

// Content types.

std::optional<Bytes> PduParser::readContentType(Pdu pdu, ContentTypeParameters* parameters, Family family) {
    const int first = peekOctet(pdu);
    if (first < 0) return std::nullopt;
    if (first >= kShortFlag) {
        const auto number = static_cast<std::size_t>(readShortInteger(pdu));
        return bytesOf(number < PduContentTypes::kCount ? PduContentTypes::name(number) : kAnyType);
    }
    if (first > kLengthQuote) return readWapString(pdu, TYPE_TEXT_STRING);
    return readGeneralContentType(pdu, parameters, family);
}

std::optional<Bytes> PduParser::readGeneralContentType(Pdu pdu, ContentTypeParameters* parameters, Family family) {
    const std::int64_t length = readValueLength(pdu, family);
    // Taken after the length octets, because the length counts from here; the parameter length
    // below depends on it.
    const std::size_t start = readRange_.location;
    const int media = peekOctet(pdu);
    if (length < 0 || media < 0) return std::nullopt;
    std::optional<Bytes> type;
    if (media > kLengthQuote && media < kShortFlag) {
        type = readWapString(pdu, TYPE_TEXT_STRING);
    } else if (media >= kShortFlag) {
        const auto number = static_cast<std::size_t>(readShortInteger(pdu));
        if (number < PduContentTypes::kCount) {
            type = bytesOf(PduContentTypes::name(number));
        } else {
            // An unassigned number is read again as text from its first octet, which is possible
            // because octets from 128 up count as text.
            readRange_.location = start;
            type = readWapString(pdu, TYPE_TEXT_STRING);
        }
    } else {
        ZZLOG(family == Family::Header ? ClientLog::kError : ClientLog::kInfo,
              family == Family::Header ? "PduParse Corrupt content-type." : "Corrupt content-type");
        return bytesOf(kAnyType);
    }
    // What the media type did not use belongs to the parameters: in 0x03 0x83 0x81 0xEA the type
    // takes one of three octets, leaving two for charset 106. A negative result means the type's
    // text ran past the stated length.
    const std::int64_t parameterLength = length - static_cast<std::int64_t>(readRange_.location - start);
    if (parameterLength > 0) {
        readContentTypeParams(pdu, parameters, parameterLength, family);
    } else if (parameterLength < 0) {
        ZZLOG(family == Family::Header ? ClientLog::kError : ClientLog::kInfo,
              family == Family::Header ? "PduParse Corrupt MMS message." : "Corrupt MMS message");
        return bytesOf(kAnyType);
    }
    return type;
}

void PduParser::readContentTypeParams(Pdu pdu, ContentTypeParameters* parameters, std::int64_t length,
                                      Family family) {
    // The end is fixed up front and the remainder recomputed from the cursor, so the parameter
    // readers need not report how much they used. A string may run past this end; the loop then
    // stops and the mismatch is only logged.
    const std::int64_t end = static_cast<std::int64_t>(readRange_.location) + length;
    auto remaining = [&] { return end - static_cast<std::int64_t>(readRange_.location); };
    while (!failed_ && remaining() > 0) {
        const int code = readOctet(pdu);
        if (code == kCharsetParameter) {
            readCharsetParameter(pdu, parameters);
        } else if (code == kTypeParameter || code == kTypeParameterOld) {
            readTypeParameter(pdu, parameters, family);
        } else if (code == kNameParameter || code == kNameParameterOld) {
            auto name = readWapString(pdu, TYPE_TEXT_STRING);
            if (parameters && name) parameters->name = std::move(name);
        } else if (code == kStartParameter || code == kStartParameterOld) {
            auto start = readWapString(pdu, TYPE_TEXT_STRING);
            // For a part the start parameter is still read, to get past it, but not kept.
            if (parameters && family == Family::Header) parameters->start = std::move(start);
        } else {
            if (family == Family::Part) ZZLOG_INFO("Not supported Content-Type parameter");
            // The size of an unknown parameter's value isn't known, so the rest is skipped,
            // including known parameters after it.
            skip(pdu, remaining());
            break;
        }
    }
    if (!failed_ && remaining() != 0) {
        ZZLOG(family == Family::Header ? ClientLog::kError : ClientLog::kInfo,
              family == Family::Header ? "PduParse Corrupt Content-Type." : "Corrupt Content-Type");
    }
}

void PduParser::readCharsetParameter(Pdu pdu, ContentTypeParameters* parameters) {
    const int first = peekOctet(pdu);
    if (first < 0) return;
    std::int64_t charset;
    // A printable octet starts a charset name and a lone zero is an empty one; other octets are
    // read as an integer.
    if ((first > 32 && first < 127) || first == 0) {
        auto name = readWapString(pdu, TYPE_TEXT_STRING);
        const int number = CharacterSets::getMibEnumValue(
            name ? std::optional<std::string>(std::string(name->begin(), name->end())) : std::nullopt);
        charset = number < 0 ? CharacterSets::kAny : number;
    } else {
        charset = parseIntegerValue(pdu);
    }
    // After a failed read the caller's charset stays as it was.
    if (parameters && !failed_) parameters->charset = static_cast<int>(charset);
}

void PduParser::readTypeParameter(Pdu pdu, ContentTypeParameters* parameters, Family family) {
    const int first = peekOctet(pdu);
    if (first < 0) return;
    if (first < kShortFlag) {
        auto type = readWapString(pdu, TYPE_TEXT_STRING);
        if (parameters && type) parameters->type = std::move(type);
        return;
    }
    const auto number = static_cast<std::size_t>(readShortInteger(pdu));
    if (number < PduContentTypes::kCount) {
        if (parameters) parameters->type = bytesOf(PduContentTypes::name(number));
    } else if (family == Family::Part) {
        ZZLOG_INFO("not support this type,ignore it");
    }
}

}  // namespace velora::cloud
