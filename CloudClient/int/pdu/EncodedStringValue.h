#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// One encoded-string value of an MMS header: its text octets (without the
// terminating zero) and the IANA MIBenum number of their character set. A
// plain value; copies are independent.
class EncodedStringValue {
public:
    EncodedStringValue(int charset, Bytes data) : mCharacterSet_(charset), mData_(std::move(data)) {}
    // UTF-8 (106); nothing gives a value without bytes.
    explicit EncodedStringValue(std::optional<Bytes> data);

    int mCharacterSet() const { return mCharacterSet_; }
    void setMCharacterSet(int charset) { mCharacterSet_ = charset; }
    int getCharacterSet() const { return mCharacterSet_; }
    void setCharacterSet(int charset) { mCharacterSet_ = charset; }
    const Bytes& mData() const { return mData_; }
    void setMData(Bytes data) { mData_ = std::move(data); }
    const Bytes& getTextString() const { return mData_; }
    void setTextString(Bytes data) { mData_ = std::move(data); }
    // Adds the bytes after the text; nothing adds nothing.
    void appendTextString(const std::optional<Bytes>& data);

    // The bytes read in the named character set (UTF-8 for 0); nothing when
    // the set is unknown or the bytes are not valid in it.
    std::optional<std::string> getString() const;

    bool operator==(const EncodedStringValue&) const = default;

private:
    int mCharacterSet_;
    Bytes mData_;
};

}  // namespace velora::cloud
