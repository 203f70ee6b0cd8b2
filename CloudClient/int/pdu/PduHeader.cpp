/*
 * Stores MMS header values in one map from field code to a variant, and guards what goes in by
 * field. The set functions check the field against the list for their kind, and octets also
 * against the values the field allows, before they write; a refused value leaves the earlier entry
 * as it was. The getters go through stored(), which yields a value only if the entry exists and
 * holds the type asked for, so an absent field and one of another kind look the same to the
 * caller.
 */
#include "CloudClient/int/pdu/PduHeader.h"

#include <algorithm>
#include <initializer_list>

#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

// Yes and no are the two lowest coded octets; the ranges in acceptedOctet also start at 128, which
// is why they reuse kYes as their lower bound.
constexpr int kYes = 128, kNo = 129;
constexpr int kMmsVersion12 = 0x12;
constexpr int kStatusErrorTransientFailure = 192;
constexpr int kStatusErrorPermanentFailure = 224;

bool among(int field, std::initializer_list<int> fields) {
    return std::find(fields.begin(), fields.end(), field) != fields.end();
}

bool within(int value, int low, int high) { return value >= low && value <= high; }

// The value a status field keeps: its own where it is one the field names,
// a transient failure for an unnamed one in that range, else a permanent one.
int statusValue(int value, bool named, int transientEnd) {
    if (named) return value;
    // With a transientEnd of 223, an unnamed 200 becomes 192, while an unnamed 140 or 250 falls
    // through to 224. A status field therefore takes any octet, and readers only meet codes they
    // know.
    if (within(value, kStatusErrorTransientFailure, transientEnd)) return kStatusErrorTransientFailure;
    return kStatusErrorPermanentFailure;
}

// The octet a field stores for the value, or nothing when it takes none.
std::optional<int> acceptedOctet(int value, int field) {
    using H = PduHeader;
    // These fields are plain yes/no flags: 128 and 129 are stored, anything else is refused.
    if (among(field, {H::kDeliveryReport, H::kReadReport, H::kReportAllowed, H::kSenderVisibility, H::kReadStatus,
                      H::kStore, H::kStored, H::kTotals, H::kQuotas, H::kDistributionIndicator, H::kDrmContent,
                      H::kAdaptationAllowed, H::kCancelStatus})) {
        return value == kYes || value == kNo ? std::optional(value) : std::nullopt;
    }
    // The lowest allowed value is 128 for each of these fields, so only the upper end differs:
    // priority takes 128 to 130, for instance.
    auto range = [value](int high) { return within(value, kYes, high) ? std::optional(value) : std::nullopt; };
    switch (field) {
    case H::kPriority: return range(130);
    case H::kReplyCharging: return range(131);
    case H::kMmState: return range(132);
    case H::kStatus:
    case H::kContentClass: return range(135);
    case H::kRecommendedRetrievalMode: return range(128);
    case H::kMessageType: return range(151);
    // An unknown version is not refused but stored as 0x12; 16 to 19 are kept as they are.
    case H::kMmsVersion: return within(value, 16, 19) ? value : kMmsVersion12;
    case H::kResponseStatus:
        return statusValue(value, within(value, 128, 136) || within(value, 192, 196) || within(value, 224, 235), 223);
    case H::kRetrieveStatus:
        return statusValue(value, value == 128 || within(value, 192, 194) || within(value, 224, 227), 223);
    case H::kStoreStatus:
        return statusValue(value, value == 128 || value == 192 || value == 193 || within(value, 224, 228), 223);
    // Fields that hold text, integers or encoded strings end here, so they can't be overwritten
    // with an octet.
    default: return std::nullopt;
    }
}

}  // namespace

// The pointer leads into the map and lasts only until the entry is replaced, so the public getters
// return copies.
template <class T>
const T* PduHeader::stored(int field) const {
    auto found = mHeaderMap_.find(field);
    return found == mHeaderMap_.end() ? nullptr : std::get_if<T>(&found->second);
}

int PduHeader::getOctet(int field) const {
    const int* value = stored<int>(field);
    return value ? *value : 0;
}

// True means that something was stored, not that it equals the argument: status and version fields
// may hold a mapped value, which getOctet then returns.
bool PduHeader::setOctetWithValue(int value, int field) {
    auto accepted = acceptedOctet(value, field);
    if (!accepted) return false;
    mHeaderMap_[field] = *accepted;
    return true;
}

std::optional<Bytes> PduHeader::getTextString(int field) const {
    const Bytes* value = stored<Bytes>(field);
    return value ? std::optional(*value) : std::nullopt;
}

// A missing value is refused, but an empty byte string is accepted and stored.
bool PduHeader::setTextString(const std::optional<Bytes>& value, int field) {
    if (!value || !among(field, {kContentLocation, kContentType, kMessageClass, kMessageId, kTransactionId,
                                 kReplyChargingId, kApplicId, kReplyApplicId, kAuxApplicInfo, kReplaceId, kCancelId})) {
        return false;
    }
    mHeaderMap_[field] = *value;
    return true;
}

std::int64_t PduHeader::getLongInteger(int field) const {
    const std::int64_t* value = stored<std::int64_t>(field);
    return value ? *value : -1;
}

// The value itself is not checked. Since it is stored as a 64-bit integer, getOctet on the same
// field gives 0, as if it were absent.
bool PduHeader::setLongInteger(std::int64_t value, int field) {
    if (!among(field, {kDate, kDeliveryTime, kExpiry, kMessageSize, kReplyChargingDeadline, kReplyChargingSize,
                       kPreviouslySentDate, kMessageCount, kStart, kLimit})) {
        return false;
    }
    mHeaderMap_[field] = value;
    return true;
}

std::optional<EncodedStringValue> PduHeader::getEncodedStringValue(int field) const {
    const EncodedStringValue* value = stored<EncodedStringValue>(field);
    return value ? std::optional(*value) : std::nullopt;
}

// An absent field and a stored empty list both give an empty vector.
std::vector<EncodedStringValue> PduHeader::getEncodedStringValues(int field) const {
    const auto* values = stored<std::vector<EncodedStringValue>>(field);
    return values ? *values : std::vector<EncodedStringValue>();
}

bool PduHeader::setEncodedStringValue(const std::optional<EncodedStringValue>& value, int field) {
    if (!value || !among(field, {kFrom, kResponseText, kSubject, kRetrieveText, kPreviouslySentBy, kMmFlags,
                                 kStoreStatusText, kRecommendedRetrievalModeText, kStatusText})) {
        return false;
    }
    mHeaderMap_[field] = *value;
    return true;
}

bool PduHeader::setEncodedStringValues(const std::optional<std::vector<EncodedStringValue>>& values, int field) {
    if (!values || !among(field, {kBcc, kCc, kTo})) return false;
    mHeaderMap_[field] = *values;
    return true;
}

bool PduHeader::appendEncodedStringValue(EncodedStringValue value, int field) {
    auto& slot = mHeaderMap_[field];
    auto* list = std::get_if<std::vector<EncodedStringValue>>(&slot);
    // A slot just created by the lookup holds int 0, the variant's first alternative. It, or a
    // value of another kind, is replaced by an empty list here, so the std::get below cannot
    // throw.
    if (!list) slot = std::vector<EncodedStringValue>{};
    std::get<std::vector<EncodedStringValue>>(slot).push_back(std::move(value));
    return true;
}

}  // namespace velora::cloud
