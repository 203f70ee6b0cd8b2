/*
 * Keeps text as raw octets beside a character set number and decodes only when getString() is
 * called, so appended bytes are read in whatever set is current then.
 */
#include "CloudClient/int/pdu/EncodedStringValue.h"

#include "CloudClient/int/pdu/CharacterSets.h"
#include "platform/foundation/TextEncoding.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

EncodedStringValue::EncodedStringValue(std::optional<Bytes> data)
    : mCharacterSet_(CharacterSets::kUtf8), mData_(data ? std::move(*data) : Bytes()) {}

void EncodedStringValue::appendTextString(const std::optional<Bytes>& data) {
    if (data) mData_.insert(mData_.end(), data->begin(), data->end());
}

std::optional<std::string> EncodedStringValue::getString() const {
    // The table's name for 0 is "*", a wildcard and no real encoding, so kAny is turned into UTF-8
    // before the lookup.
    const auto name = mCharacterSet_ == CharacterSets::kAny ? std::optional<std::string>(TextEncoding::kUtf8)
                                                            : CharacterSets::getMimeName(mCharacterSet_);
    if (!name) return std::nullopt;
    return TextEncoding::decode(mData_, *name);
}

}  // namespace velora::cloud
