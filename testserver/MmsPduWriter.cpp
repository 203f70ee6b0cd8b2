/*
 * Builds a PDU from the inside out. Values whose length must precede them are first written to a
 * buffer of their own, then measured, then appended behind that length. retrieveConf writes the
 * message headers and hands the parts to multipart, which calls part for each; part calls
 * multipart again for alternatives, so nesting follows the depth of the data. All writers append
 * to the given buffer or return a new one and share no state.
 */
#include "testserver/MmsPduWriter.h"

#include <array>

#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

// MMS header fields and values.
constexpr std::uint8_t kMessageType = 0x8C, kTransactionId = 0x98, kMmsVersion = 0x8D, kMessageId = 0x8B,
                       kDate = 0x85, kFrom = 0x89, kTo = 0x97, kSubject = 0x96, kContentType = 0x84;
constexpr std::uint8_t kRetrieveConf = 0x84;
constexpr std::uint8_t kVersion12 = 0x92;
constexpr std::uint8_t kAddressPresent = 0x80;

// WSP encoding.
constexpr std::uint8_t kShortIntegerFlag = 0x80;
// Announces that the length follows as a uintvar; lengths up to 30 are written directly, so 31 is
// free to serve as this mark.
constexpr std::uint8_t kLengthQuote = 31;
constexpr std::uint8_t kTextQuote = 127;
constexpr std::uint8_t kStringQuote = '"';
constexpr std::size_t kShortLengthMax = 30;
constexpr std::uint8_t kCharsetParameter = 0x81, kNameParameter = 0x85, kTypeParameter = 0x89,
                       kStartParameter = 0x8A, kFilenameParameter = 0x98;
constexpr std::uint8_t kContentLocation = 0x8E, kContentId = 0xC0, kContentDisposition = 0xC5;
constexpr std::uint8_t kAttachment = 0x81;
constexpr const char* kTransferEncodingHeader = "Content-Transfer-Encoding";
constexpr const char* kAlternative = "application/vnd.wap.multipart.alternative";
constexpr const char* kRelated = "application/vnd.wap.multipart.related";

// The content types a part of these messages may have that carry an
// assigned number (WSP's well-known content types).
constexpr std::array<std::pair<std::string_view, std::uint8_t>, 9> kWellKnownTypes = {{
    {"text/html", 0x02},
    {"text/plain", 0x03},
    {"image/gif", 0x1D},
    {"image/jpeg", 0x1E},
    {"image/png", 0x20},
    {"application/vnd.wap.multipart.mixed", 0x23},
    {"application/vnd.wap.multipart.alternative", 0x26},
    {"text/xml", 0x28},
    {"application/vnd.wap.multipart.related", 0x33},
}};

// An exact, case-sensitive match; nullopt makes contentType write the type as text instead.
std::optional<std::uint8_t> wellKnown(std::string_view type) {
    for (const auto& [name, number] : kWellKnownTypes) {
        if (name == type) return number;
    }
    return std::nullopt;
}

void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// Only the opening quote is written, since in WSP the zero byte alone ends a quoted string.
void quotedString(Bytes& out, std::string_view text) {
    out.push_back(kStringQuote);
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

}  // namespace

// Seven bits a byte, highest group first, with the top bit set on all but the last byte: 300
// splits into 0x2C and 0x02 and is written 0x82 0x2C. Five groups suffice for 32 bits, and the do
// loop makes zero one byte.
void MmsPduWriter::uintvar(Bytes& out, std::uint32_t value) {
    std::array<std::uint8_t, 5> groups{};
    std::size_t count = 0;
    do {
        groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1) out.push_back(groups[--count] | 0x80);
    out.push_back(groups[0]);
}

// 30 is written as 0x1E alone, 31 as 0x1F 0x1F, and 200 as 0x1F 0x81 0x48.
void MmsPduWriter::valueLength(Bytes& out, std::size_t length) {
    if (length <= kShortLengthMax) {
        out.push_back(static_cast<std::uint8_t>(length));
        return;
    }
    out.push_back(kLengthQuote);
    uintvar(out, static_cast<std::uint32_t>(length));
}

void MmsPduWriter::textString(Bytes& out, std::string_view text) {
    // A first byte with the top bit set, as in UTF-8 Chinese text, would read as a short integer
    // or a token, so the quote byte goes ahead of it. Empty text is just the zero byte.
    if (!text.empty() && static_cast<std::uint8_t>(text.front()) >= 0x80) out.push_back(kTextQuote);
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// A count of octets, then the value with its highest octet first and no leading zeros: 1000
// becomes 0x02 0x03 0xE8, and zero becomes 0x01 0x00.
void MmsPduWriter::longInteger(Bytes& out, std::uint32_t value) {
    Bytes octets;
    do {
        octets.insert(octets.begin(), static_cast<std::uint8_t>(value & 0xFF));
        value >>= 8;
    } while (value != 0);
    out.push_back(static_cast<std::uint8_t>(octets.size()));
    append(out, octets);
}

void MmsPduWriter::integerValue(Bytes& out, std::uint32_t value) {
    // Values below 128 fit one byte with the top bit set, so 106 becomes 0xEA; 128 needs the long
    // form, 0x01 0x80.
    if (value < kShortIntegerFlag) {
        out.push_back(static_cast<std::uint8_t>(value) | kShortIntegerFlag);
    } else {
        longInteger(out, value);
    }
}

// Without a charset this is a plain text string. With one, the length covers charset, text and
// closing zero: "Hi" in charset 106 gives 0x04 0xEA 0x48 0x69 0x00.
void MmsPduWriter::encodedString(Bytes& out, std::string_view text, std::optional<int> charset) {
    if (!charset) return textString(out, text);
    Bytes value;
    integerValue(value, static_cast<std::uint32_t>(*charset));
    textString(value, text);
    valueLength(out, value.size());
    append(out, value);
}

Bytes MmsPduWriter::retrieveConf(const Message& message) {
    Bytes pdu = {kMessageType, kRetrieveConf, kTransactionId};
    textString(pdu, message.transactionId);
    pdu.insert(pdu.end(), {kMmsVersion, kVersion12, kMessageId});
    textString(pdu, message.messageId);
    pdu.push_back(kDate);
    longInteger(pdu, message.date);
    // Built apart because the length ahead of it must count the address-present token as well as
    // the address.
    Bytes from = {kAddressPresent};
    encodedString(from, message.from, std::nullopt);
    pdu.push_back(kFrom);
    valueLength(pdu, from.size());
    append(pdu, from);
    // The field repeats for each recipient; an empty list writes none.
    for (const auto& to : message.to) {
        pdu.push_back(kTo);
        encodedString(pdu, to, std::nullopt);
    }
    if (message.subject) {
        pdu.push_back(kSubject);
        encodedString(pdu, *message.subject, kUtf8);
    }
    Bytes parameters;
    if (message.start) {
        parameters.push_back(kStartParameter);
        textString(parameters, *message.start);
    }
    if (message.startType) {
        parameters.push_back(kTypeParameter);
        textString(parameters, *message.startType);
    }
    // The content type has to be the last header field, since the multipart body starts directly
    // after it.
    pdu.push_back(kContentType);
    contentType(pdu, kRelated, parameters);
    append(pdu, multipart(message.parts));
    return pdu;
}

Bytes MmsPduWriter::multipart(const std::vector<Part>& parts) {
    Bytes body;
    uintvar(body, static_cast<std::uint32_t>(parts.size()));
    for (const auto& entry : parts) append(body, part(entry));
    return body;
}

// Lays out the header length, the data length, the headers, then the data. The content type counts
// as part of the headers: a bare text/plain part holding "Hi" is written 0x01 0x02 0x83 0x48 0x69.
Bytes MmsPduWriter::part(const Part& entry) {
    const bool alternative = !entry.alternatives.empty();
    Bytes headers;
    contentType(headers, alternative ? kAlternative : entry.contentType, partParameters(entry));
    append(headers, partHeaders(entry));
    // Alternatives become a complete nested multipart body with its own part count, and that body
    // is this part's data.
    const Bytes data = alternative ? multipart(entry.alternatives) : entry.data;
    Bytes written;
    uintvar(written, static_cast<std::uint32_t>(headers.size()));
    uintvar(written, static_cast<std::uint32_t>(data.size()));
    append(written, headers);
    append(written, data);
    return written;
}

// Short form for a bare well-known type, else the general form.
void MmsPduWriter::contentType(Bytes& out, const std::string& type, const Bytes& parameters) {
    const auto number = wellKnown(type);
    if (number && parameters.empty()) {
        // For example, image/jpeg without parameters is the single byte 0x9E.
        out.push_back(*number | kShortIntegerFlag);
        return;
    }
    if (!number && parameters.empty()) return textString(out, type);
    // In the general form the length covers type and parameters together: text/plain with charset
    // 106 becomes 0x03 0x83 0x81 0xEA.
    Bytes value;
    if (number) {
        value.push_back(*number | kShortIntegerFlag);
    } else {
        textString(value, type);
    }
    append(value, parameters);
    valueLength(out, value.size());
    append(out, value);
}

// An empty result matters to contentType, which then leaves out the length and writes the type
// alone.
Bytes MmsPduWriter::partParameters(const Part& entry) {
    Bytes parameters;
    if (entry.charset) {
        parameters.push_back(kCharsetParameter);
        integerValue(parameters, static_cast<std::uint32_t>(*entry.charset));
    }
    if (entry.name) {
        parameters.push_back(kNameParameter);
        textString(parameters, *entry.name);
    }
    return parameters;
}

Bytes MmsPduWriter::partHeaders(const Part& entry) {
    Bytes headers;
    if (entry.contentLocation) {
        headers.push_back(kContentLocation);
        textString(headers, *entry.contentLocation);
    }
    if (entry.contentId) {
        headers.push_back(kContentId);
        quotedString(headers, *entry.contentId);
    }
    if (entry.filename) {
        // The length must cover the attachment token, the parameter code and the name with its
        // zero byte, so "a.jpg" gives 8.
        Bytes value = {kAttachment, kFilenameParameter};
        textString(value, *entry.filename);
        headers.push_back(kContentDisposition);
        valueLength(headers, value.size());
        append(headers, value);
    }
    if (entry.transferEncoding) {
        // This header is written by name instead of by a code byte, so both name and value go out
        // as text strings.
        textString(headers, kTransferEncodingHeader);
        textString(headers, *entry.transferEncoding);
    }
    return headers;
}

}  // namespace velora::testserver
