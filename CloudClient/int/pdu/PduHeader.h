#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "CloudClient/int/pdu/EncodedStringValue.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The header set of one MMS PDU: field code (0x81 to 0xBF) to value. Each
// setter accepts only the fields of its kind (and octets only within the
// values their field allows, some of them mapped) and stores nothing
// otherwise. Built once by the decoder, then only read; one thread at a time.
class PduHeader {
public:
    // Field codes.
    static constexpr int kBcc = 0x81, kCc = 0x82, kContentLocation = 0x83, kContentType = 0x84, kDate = 0x85,
                         kDeliveryReport = 0x86, kDeliveryTime = 0x87, kExpiry = 0x88, kFrom = 0x89,
                         kMessageClass = 0x8A, kMessageId = 0x8B, kMessageType = 0x8C, kMmsVersion = 0x8D,
                         kMessageSize = 0x8E, kPriority = 0x8F, kReadReport = 0x90, kReportAllowed = 0x91,
                         kResponseStatus = 0x92, kResponseText = 0x93, kSenderVisibility = 0x94, kStatus = 0x95,
                         kSubject = 0x96, kTo = 0x97, kTransactionId = 0x98, kRetrieveStatus = 0x99,
                         kRetrieveText = 0x9A, kReadStatus = 0x9B, kReplyCharging = 0x9C,
                         kReplyChargingDeadline = 0x9D, kReplyChargingId = 0x9E, kReplyChargingSize = 0x9F,
                         kPreviouslySentBy = 0xA0, kPreviouslySentDate = 0xA1, kStore = 0xA2, kMmState = 0xA3,
                         kMmFlags = 0xA4, kStoreStatus = 0xA5, kStoreStatusText = 0xA6, kStored = 0xA7,
                         kAttributes = 0xA8, kTotals = 0xA9, kMboxTotals = 0xAA, kQuotas = 0xAB,
                         kMboxQuotas = 0xAC, kMessageCount = 0xAD, kContent = 0xAE, kStart = 0xAF,
                         kAdditionalHeaders = 0xB0, kDistributionIndicator = 0xB1, kElementDescriptor = 0xB2,
                         kLimit = 0xB3, kRecommendedRetrievalMode = 0xB4, kRecommendedRetrievalModeText = 0xB5,
                         kStatusText = 0xB6, kApplicId = 0xB7, kReplyApplicId = 0xB8, kAuxApplicInfo = 0xB9,
                         kContentClass = 0xBA, kDrmContent = 0xBB, kAdaptationAllowed = 0xBC, kReplaceId = 0xBD,
                         kCancelId = 0xBE, kCancelStatus = 0xBF;
    // Message types.
    static constexpr int kSendReq = 128, kSendConf = 129, kNotificationInd = 130, kNotifyRespInd = 131,
                         kRetrieveConf = 132, kAcknowledgeInd = 133, kDeliveryInd = 134, kReadRecInd = 135,
                         kReadOrigInd = 136;

    using FieldValue = std::variant<int, std::int64_t, Bytes, EncodedStringValue, std::vector<EncodedStringValue>>;
    using HeaderMap = std::map<int, FieldValue>;

    // 0 when absent.
    int getOctet(int field) const;
    bool setOctetWithValue(int value, int field);
    std::optional<Bytes> getTextString(int field) const;
    bool setTextString(const std::optional<Bytes>& value, int field);
    // -1 when absent.
    std::int64_t getLongInteger(int field) const;
    bool setLongInteger(std::int64_t value, int field);
    std::optional<EncodedStringValue> getEncodedStringValue(int field) const;
    std::vector<EncodedStringValue> getEncodedStringValues(int field) const;
    bool setEncodedStringValue(const std::optional<EncodedStringValue>& value, int field);
    // A copy of the list, for the address fields (Bcc, Cc, To) only.
    bool setEncodedStringValues(const std::optional<std::vector<EncodedStringValue>>& values, int field);
    // Appends to the field's list, creating it.
    bool appendEncodedStringValue(EncodedStringValue value, int field);
    // The message type; 0 when absent.
    int pduType() const { return getOctet(kMessageType); }

    const HeaderMap& mHeaderMap() const { return mHeaderMap_; }
    void setMHeaderMap(HeaderMap map) { mHeaderMap_ = std::move(map); }

private:
    HeaderMap mHeaderMap_;

    template <class T>
    const T* stored(int field) const;
};

}  // namespace velora::cloud
