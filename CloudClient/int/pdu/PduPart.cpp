/*
 * Keeps a part's header fields in one Dict and gives them back as octets. Most accessors in the
 * class pass through setField and field, so absent values are handled in one place. setContentId
 * writes to the Dict directly, because it stores an entry even for an absent id.
 */
#include "CloudClient/int/pdu/PduPart.h"

#include "CloudClient/int/framework/ClientLog.h"
#include "platform/foundation/Format.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {
constexpr std::uint8_t kIdOpen = '<';
constexpr std::uint8_t kIdClose = '>';
}  // namespace

void PduPart::setContentId(const std::optional<Bytes>& value) {
    if (!value || value->empty()) {
        ZZLOG_INFO("Content-Id may not be null or empty");
        mPartHeader_->set(kContentId, Bytes{kIdOpen, kIdClose});
        return;
    }
    const bool bracketed = value->size() >= 2 && value->front() == kIdOpen && value->back() == kIdClose;
    if (bracketed) {
        mPartHeader_->set(kContentId, *value);
        return;
    }
    if (value->size() >= 2) ZZLOG_INFO("Content-Id content is not in '<' and '>'");
    // The brackets are put around the whole id, so "a" becomes "<a>" and "<a" becomes "<<a>".
    Bytes enclosed;
    enclosed.reserve(value->size() + 2);
    enclosed.push_back(kIdOpen);
    enclosed.insert(enclosed.end(), value->begin(), value->end());
    enclosed.push_back(kIdClose);
    mPartHeader_->set(kContentId, std::move(enclosed));
}

std::string PduPart::description() const {
    return format("<PduPart %@, %lu bytes>", Value(mPartHeader_), static_cast<unsigned long>(mPartData_.size()));
}

void PduPart::setField(const char* key, std::optional<Bytes> value) {
    if (!value) {
        ZZLOG_INFO("PduPart: field %s removed", key);
        mPartHeader_->remove(key);
        return;
    }
    mPartHeader_->set(key, std::move(*value));
}

std::optional<Bytes> PduPart::field(const char* key) const {
    const Value* value = mPartHeader_->find(key);
    // An entry of another kind, such as the charset's integer, reads as absent.
    if (!value || !value->isData()) return std::nullopt;
    return value->data();
}

}  // namespace velora::cloud
