#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "platform/foundation/Dict.h"
#include "platform/foundation/Value.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// One decoded MMS part: its header fields, keyed by the decimal text of the
// WSP field code, and its data after transfer decoding. Texts are kept as the
// octets read (consumers decode them as UTF-8). Travels in reply
// dictionaries as an object value; one thread at a time.
class PduPart : public Object {
public:
    static constexpr const char* kContentType = "145";
    static constexpr const char* kName = "151";
    static constexpr const char* kCharset = "129";
    static constexpr const char* kContentLocation = "142";
    static constexpr const char* kContentId = "192";
    static constexpr const char* kContentDisposition = "197";
    static constexpr const char* kFilename = "152";
    static constexpr const char* kContentTransferEncoding = "200";

    PduPart() : mPartHeader_(std::make_shared<Dict>()) {}

    // Each setter given nothing removes its field.
    void setContentType(std::optional<Bytes> value) { setField(kContentType, std::move(value)); }
    std::optional<Bytes> getContentType() const { return field(kContentType); }
    void setName(std::optional<Bytes> value) { setField(kName, std::move(value)); }
    std::optional<Bytes> getName() const { return field(kName); }
    void setCharset(int mibEnum) { mPartHeader_->set(kCharset, mibEnum); }
    // 0 when absent.
    int getCharser() const { return mPartHeader_->get(kCharset).intValue(); }
    void setContentLocation(std::optional<Bytes> value) { setField(kContentLocation, std::move(value)); }
    std::optional<Bytes> getContentLocation() const { return field(kContentLocation); }
    void setContentDisposition(std::optional<Bytes> value) { setField(kContentDisposition, std::move(value)); }
    std::optional<Bytes> getContentDisposition() const { return field(kContentDisposition); }
    void setFilename(std::optional<Bytes> value) { setField(kFilename, std::move(value)); }
    std::optional<Bytes> getFilename() const { return field(kFilename); }
    void setContentTransferEncoding(std::optional<Bytes> value) {
        setField(kContentTransferEncoding, std::move(value));
    }
    std::optional<Bytes> getContentTransferEncoding() const { return field(kContentTransferEncoding); }
    // Kept between "<" and ">", added where the id lacks them; an empty or
    // absent id is kept as the two brackets alone.
    void setContentId(const std::optional<Bytes>& value);
    std::optional<Bytes> getContentId() const { return field(kContentId); }

    const Bytes& mPartData() const { return mPartData_; }
    // Takes the data over.
    void setMPartData(Bytes data) { mPartData_ = std::move(data); }
    // Copies the data, which stay the caller's.
    void setPartData(std::span<const std::uint8_t> data) { mPartData_.assign(data.begin(), data.end()); }
    const DictRef& mPartHeader() const { return mPartHeader_; }
    // Nothing gives an empty header.
    void setMPartHeader(DictRef header) { mPartHeader_ = header ? std::move(header) : std::make_shared<Dict>(); }

    std::string description() const override;

private:
    DictRef mPartHeader_;
    Bytes mPartData_;

    void setField(const char* key, std::optional<Bytes> value);
    std::optional<Bytes> field(const char* key) const;
};

using PduPartRef = std::shared_ptr<PduPart>;

}  // namespace velora::cloud
