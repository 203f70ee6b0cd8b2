// The header block of a PDU and the check of the fields its type requires.
#include <algorithm>
#include <initializer_list>
#include <map>
#include <vector>

#include "CloudClient/int/framework/ClientLog.h"
#include "CloudClient/int/pdu/CharacterSets.h"
#include "CloudClient/int/pdu/PduParser.h"
#include "platform/foundation/Text.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

using H = PduHeader;

constexpr int kAddressPresentToken = 128;
constexpr const char* kInsertAddressToken = "insert-address-token";
// Message types from 137 to 151 are refused in readOctetField, which ends the header parse.
constexpr int kFirstForwardType = 137, kLastMboxType = 151;
constexpr int kFirstApplicationHeader = 0x20, kLastApplicationHeader = 0x7F;
constexpr std::uint8_t kAddressTypeSeparator = '/';
constexpr const char* kMessageClasses[] = {"personal", "advertisement", "informational", "auto"};
constexpr int kFirstMessageClass = 128;

bool isOneOf(int field, std::initializer_list<int> fields) {
    return std::find(fields.begin(), fields.end(), field) != fields.end();
}

// These tables choose the reader in readHeaderField. They are tested in a fixed order, so a field
// entered in two of them is handled by the first test that matches. PduHeader's setter must accept
// the field as well, or the whole parse is refused.
constexpr std::initializer_list<int> kTextFields = {H::kContentLocation, H::kMessageId,    H::kTransactionId,
                                                    H::kReplyChargingId, H::kApplicId,     H::kReplyApplicId,
                                                    H::kAuxApplicInfo,   H::kReplaceId,    H::kCancelId};
constexpr std::initializer_list<int> kLongIntegerFields = {H::kDate, H::kMessageSize, H::kReplyChargingSize};
constexpr std::initializer_list<int> kTokenedLongIntegerFields = {H::kDeliveryTime, H::kExpiry,
                                                                  H::kReplyChargingDeadline};
constexpr std::initializer_list<int> kIntegerValueFields = {H::kMessageCount, H::kStart, H::kLimit};
constexpr std::initializer_list<int> kEncodedStringFields = {H::kResponseText, H::kSubject, H::kRetrieveText,
                                                             H::kRecommendedRetrievalModeText, H::kStatusText};
constexpr std::initializer_list<int> kOctetFields = {
    H::kDeliveryReport, H::kPriority,     H::kReadReport,     H::kReportAllowed,
    H::kResponseStatus, H::kSenderVisibility, H::kStatus,     H::kRetrieveStatus,
    H::kReadStatus,     H::kReplyCharging, H::kStore,         H::kMmState,
    H::kStoreStatus,    H::kStored,       H::kTotals,         H::kQuotas,
    H::kDistributionIndicator, H::kRecommendedRetrievalMode, H::kContentClass, H::kDrmContent,
    H::kAdaptationAllowed, H::kCancelStatus};

// An address without its "/TYPE" suffix; no bytes when it is not UTF-8.
EncodedStringValue cutAddress(EncodedStringValue value) {
    const Bytes& bytes = value.getTextString();
    // Text that is not UTF-8 is emptied while the value itself remains, so the address still
    // counts as given and the header is not refused for it.
    if (!Text::isValidUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
        value.setTextString({});
        return value;
    }
    // The shortened copy is complete before it replaces the text that bytes refers to.
    // "+100/TYPE=PLMN" becomes "+100"; without a separator the search gives the end and the whole
    // address stays.
    value.setTextString(Bytes(bytes.begin(), std::find(bytes.begin(), bytes.end(), kAddressTypeSeparator)));
    return value;
}

// Logs and gives false, so that a caller can write "set(...) || refuse(...)" and return the result
// directly.
bool refuse(const char* message, int field) {
    ZZLOG_ERROR(message, field);
    return false;
}

}  // namespace

// Reads one field code after another and hands each to readHeaderField, which consumes the value.
// When Content-Type ends the loop, readRange_ stands at the first octet after the header, where
// the body begins.
std::shared_ptr<PduHeader> PduParser::parseHeaders(Pdu pdu) {
    if (pdu.empty()) return nullptr;
    auto headers = std::make_shared<PduHeader>();
    bool ended = false;
    // A field needs a code and at least one octet of value, so the loop stops when fewer than two
    // octets are left: in a PDU of 10 octets, the last code can stand at index 8. Running out of
    // data without a Content-Type is no failure here; checkHeader decides whether the type was
    // required.
    while (!ended && !failed_ && readRange_.location + 1 < pdu.size()) {
        const int field = readOctet(pdu);
        // The failure flag is tested even after a true result, because several branches give true
        // without looking at what they read.
        if (!readHeaderField(pdu, *headers, field, ended) || failed_) return nullptr;
    }
    return failed_ ? nullptr : headers;
}

// False abandons the whole header. True means that the field was stored, or that it was read and
// left out.
bool PduParser::readHeaderField(Pdu pdu, PduHeader& headers, int field, bool& ended) {
    if (isOneOf(field, {H::kBcc, H::kCc, H::kTo})) return readAddressList(pdu, headers, field);
    if (isOneOf(field, kTextFields)) {
        auto text = readWapString(pdu, TYPE_TEXT_STRING);
        // A text that could not be read leaves the field unset. If the read also set failed_,
        // parseHeaders still stops.
        if (!text) return true;
        return headers.setTextString(text, field) ||
               refuse("null pointer error!....OR....%d is not Text-String header field!", field);
    }
    if (field == H::kContentType) {
        // Content-Type closes the header block; the octets after it belong to the body and must
        // not be taken as field codes.
        ended = true;
        return readContentTypeHeader(pdu, headers);
    }
    if (isOneOf(field, kLongIntegerFields) || isOneOf(field, kIntegerValueFields)) {
        const std::int64_t value = isOneOf(field, kLongIntegerFields) ? parseLongInteger(pdu) : parseIntegerValue(pdu);
        // A negative result marks a number that could not be read or represented, so no valid
        // value of these fields is below zero.
        if (value < 0) return refuse("Octet count greater than 8 and I can't represent that!", field);
        return headers.setLongInteger(value, field) || refuse("%d is not Long-Integer header field.", field);
    }
    if (isOneOf(field, kTokenedLongIntegerFields)) return readTokenedLongInteger(pdu, headers, field);
    if (field == H::kFrom) return readFrom(pdu, headers);
    if (field == H::kMessageClass) return readMessageClass(pdu, headers);
    if (field == H::kMessageType || field == H::kMmsVersion || isOneOf(field, kOctetFields)) {
        return readOctetField(pdu, headers, field);
    }
    if (isOneOf(field, kEncodedStringFields)) {
        ZZLOG_INFO("!!!!!Need Class \"EncodedStringValue\"!!!!!!");
        return headers.setEncodedStringValue(parseEncodedStringValue(pdu), field) ||
               refuse("null pointer error!....OR....%d is not Encoded-String-Value header field!", field);
    }
    if (field == H::kPreviouslySentBy || field == H::kPreviouslySentDate) {
        // The value consists of a length, an integer and then an address or a date. The length and
        // the integer are read to reach the last item; the integer must be valid but is not
        // stored.
        readValueLength(pdu, Family::Header);
        if (parseIntegerValue(pdu) < 0) return refuse("%d is not Integer-Value", field);
        if (field == H::kPreviouslySentBy) {
            return headers.setEncodedStringValue(parseEncodedStringValue(pdu), field) ||
                   refuse("null pointer error!....OR....%d is not Encoded-String-Value header field!", field);
        }
        const std::int64_t date = parseLongInteger(pdu);
        if (date < 0) return refuse("Octet count greater than 8 and I can't represent that!", field);
        return headers.setLongInteger(date, field);
    }
    // Nothing of this field is kept. Its items are still read one by one, so that the cursor
    // reaches the next field code.
    if (field == H::kMmFlags) {
        readValueLength(pdu, Family::Header);
        readOctet(pdu);
        parseEncodedStringValue(pdu);
        return true;
    }
    // The integer is checked but not stored, so a malformed total or quota ends the parse while a
    // good one leaves no trace in the headers.
    if (field == H::kMboxTotals || field == H::kMboxQuotas) {
        readValueLength(pdu, Family::Header);
        readOctet(pdu);
        return parseIntegerValue(pdu) >= 0 || refuse("%d is not Integer-Value", field);
    }
    if (field == H::kElementDescriptor) {
        // Given no place for parameters, the call serves to move the cursor past the value.
        readContentType(pdu, nullptr, Family::Header);
        return true;
    }
    if (field >= kFirstApplicationHeader && field <= kLastApplicationHeader) {
        // The code is itself the first character of the text, so it is put back before the text is
        // read.
        stepBack();
        auto token = readWapString(pdu, TYPE_TEXT_STRING);
        ZZLOG_INFO("PduParse TextHeader: %@", token ? Value(std::string(token->begin(), token->end())) : Value());
        return true;
    }
    ZZLOG_INFO("unknow header");
    return true;
}

bool PduParser::readAddressList(Pdu pdu, PduHeader& headers, int field) {
    auto value = parseEncodedStringValue(pdu);
    if (!value) {
        return refuse("null pointer error!....OR....%d is not Encoded-String-Value header field!", field);
    }
    // Addresses are appended, so repeated fields of one kind build up a list instead of replacing
    // each other.
    return headers.appendEncodedStringValue(cutAddress(std::move(*value)), field);
}

// The octet after the length tells whether an address follows. Only 128 announces one; otherwise a
// fixed token text is stored in its place.
bool PduParser::readFrom(Pdu pdu, PduHeader& headers) {
    readValueLength(pdu, Family::Header);
    std::optional<EncodedStringValue> from;
    if (readOctet(pdu) == kAddressPresentToken) {
        if (auto address = parseEncodedStringValue(pdu)) from = cutAddress(std::move(*address));
    } else {
        // The token fills the field, so checkHeader finds a From present even when the message
        // carries no address.
        std::string_view token = kInsertAddressToken;
        from = EncodedStringValue(CharacterSets::kUtf8, Bytes(token.begin(), token.end()));
    }
    return headers.setEncodedStringValue(from, H::kFrom) ||
           refuse("null pointer error!....OR....%d is not Encoded-String-Value header field!", H::kFrom);
}

// A class the field does not name leaves the field unset.
bool PduParser::readMessageClass(Pdu pdu, PduHeader& headers) {
    // One octet distinguishes two forms. Below 128 it begins a text and is put back; from 128 to
    // 131 it indexes kMessageClasses, so 130 gives "informational".
    const int octet = readOctet(pdu);
    std::optional<Bytes> text;
    if (octet >= 0 && octet < kFirstMessageClass) {
        stepBack();
        text = readWapString(pdu, TYPE_TEXT_STRING);
    } else if (octet >= kFirstMessageClass && octet < kFirstMessageClass + 4) {
        std::string_view name = kMessageClasses[octet - kFirstMessageClass];
        text = Bytes(name.begin(), name.end());
    }
    // An unknown class is not an error at this point. A notification, whose class is required, is
    // refused later by checkHeader.
    if (!text) return true;
    return headers.setTextString(text, H::kMessageClass) ||
           refuse("null pointer error!....OR....%d is not Text-String header field!", H::kMessageClass);
}

bool PduParser::readOctetField(Pdu pdu, PduHeader& headers, int field) {
    const int value = readOctet(pdu);
    // A negative value means that no octet could be read.
    if (value < 0) return false;
    if (field == H::kMessageType && value >= kFirstForwardType && value <= kLastMboxType) return false;
    // PduHeader decides which values a field may take, and one it rejects ends the header parse.
    if (!headers.setOctetWithValue(value, field)) {
        ZZLOG_ERROR("Set invalid Octet Value: %d into the header field: %d", value, field);
        return false;
    }
    ZZLOG_INFO("set value: %d into the header field: %d", value, field);
    return true;
}

bool PduParser::readTokenedLongInteger(Pdu pdu, PduHeader& headers, int field) {
    readValueLength(pdu, Family::Header);
    // The token octet is stepped over to reach the integer, which is the only item stored.
    readOctet(pdu);
    const std::int64_t value = parseLongInteger(pdu);
    if (value < 0) return refuse("%d is not Long-Integer header field!", field);
    return headers.setLongInteger(value, field);
}

bool PduParser::readContentTypeHeader(Pdu pdu, PduHeader& headers) {
    ContentTypeParameters parameters;
    auto type = readContentType(pdu, &parameters, Family::Header);
    // A missing type does not fail here. The message types that carry a body require the field,
    // and checkHeader refuses them without it.
    if (type) headers.setTextString(type, H::kContentType);
    // Both parameters outlive the header parse, because checkPartPosition compares them with each
    // part to find the root.
    mStartParam_ = parameters.start;
    mTypeParam_ = parameters.type;
    return true;
}

bool PduParser::checkHeader(const PduHeader* headers) {
    if (!headers) return false;
    const int type = headers->pduType();
    // An octet of 0 stands for a field never set. The range test also protects the table lookup
    // below, where at() throws for a type without a row; widening the range means adding rows.
    if (headers->getOctet(H::kMmsVersion) == 0 || type < H::kSendReq || type > H::kReadOrigInd) return false;
    // Each kind of field marks absence in its own way: no text, -1 for a number, no sender, an
    // empty recipient list, or 0 for an octet. A new required field must go to the branch that
    // matches its kind, or it is read with the wrong getter.
    auto present = [headers](int field) {
        if (isOneOf(field,
                    {H::kContentType, H::kContentLocation, H::kMessageClass, H::kTransactionId, H::kMessageId})) {
            return headers->getTextString(field).has_value();
        }
        // Absence is -1, so a stored 0 counts as present.
        if (isOneOf(field, {H::kDate, H::kExpiry, H::kMessageSize})) return headers->getLongInteger(field) != -1;
        if (field == H::kFrom) return headers->getEncodedStringValue(field).has_value();
        if (field == H::kTo) return !headers->getEncodedStringValues(field).empty();
        return headers->getOctet(field) != 0;
    };
    // Built once, on the first call. The version and the message type have no entries because they
    // are tested above for every message.
    static const std::map<int, std::vector<int>> kRequired = {
        {H::kSendReq, {H::kContentType, H::kFrom, H::kTransactionId}},
        {H::kSendConf, {H::kResponseStatus, H::kTransactionId}},
        {H::kNotificationInd,
         {H::kContentLocation, H::kExpiry, H::kMessageClass, H::kMessageSize, H::kTransactionId}},
        {H::kNotifyRespInd, {H::kStatus, H::kTransactionId}},
        {H::kRetrieveConf, {H::kContentType, H::kDate}},
        {H::kAcknowledgeInd, {H::kTransactionId}},
        {H::kDeliveryInd, {H::kDate, H::kMessageId, H::kStatus, H::kTo}},
        {H::kReadRecInd, {H::kFrom, H::kMessageId, H::kReadStatus, H::kTo}},
        {H::kReadOrigInd, {H::kDate, H::kFrom, H::kMessageId, H::kReadStatus, H::kTo}},
    };
    const auto& required = kRequired.at(type);
    // Presence is all that is tested; the values were checked, where they are checked at all, when
    // they were read.
    return std::all_of(required.begin(), required.end(), present);
}

}  // namespace velora::cloud
