#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "CloudClient/int/pdu/EncodedStringValue.h"
#include "CloudClient/int/pdu/PduBody.h"
#include "CloudClient/int/pdu/PduHeader.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// Decodes one MMS PDU (OMA MMS encapsulation over WSP value encoding): the
// header block into a PduHeader, then, for m-send-req and m-retrieve-conf,
// the multipart body into a PduBody with transfer-decoded parts and nested
// alternatives replaced by their first part. Every read is bounded by the
// end of the bytes: a read past it fails the whole decode, which then gives
// nothing, never a partial result. The readers come in two families with one
// grammar, one for the message headers and one for the parts, which differ in
// their logs and in the parameters they keep. One parser decodes one PDU on
// one thread; the bytes must outlive the calls that are given them.
class PduParser {
public:
    using Pdu = std::span<const std::uint8_t>;

    struct ReadRange {
        std::size_t location = 0;
        std::size_t length = 1;
    };

    // Content-type parameters a reader keeps.
    struct ContentTypeParameters {
        std::optional<int> charset;
        std::optional<Bytes> type;
        std::optional<Bytes> name;
        std::optional<Bytes> start;
    };

    static constexpr int TYPE_TEXT_STRING = 0;
    static constexpr int TYPE_QUOTED_STRING = 1;
    static constexpr int TYPE_TOKEN_STRING = 2;
    static constexpr const char* kMultipartAlternative = "application/vnd.wap.multipart.alternative";
    // Nested alternatives deeper than this fail the decode.
    static constexpr int kMaxAlternativeDepth = 4;

    PduParser() = default;

    // The body of an m-send-req or m-retrieve-conf; nothing for any other
    // message, an invalid one or one that ends early.
    std::shared_ptr<PduBody> parseData(Pdu pdu);
    std::shared_ptr<PduBody> parseBody(Pdu pdu) { return parseParts(pdu); }
    std::shared_ptr<PduBody> parseParts(Pdu pdu);
    bool parsePartHeaders(Pdu pdu, PduPart& part, std::int64_t length);
    // 0 when the part goes first, 1 when it goes last.
    int checkPartPosition(const PduPart& part) const;

    std::shared_ptr<PduHeader> parseHeaders(Pdu pdu);
    static bool checkHeader(const PduHeader* headers);

    ReadRange readRange() const { return readRange_; }
    void setReadRange(ReadRange range) { readRange_ = range; }
    const std::shared_ptr<PduHeader>& mHeaders() const { return mHeaders_; }
    void setMHeaders(std::shared_ptr<PduHeader> headers) { mHeaders_ = std::move(headers); }
    // The message's start and type parameters, which place the parts.
    const std::optional<Bytes>& mStartParam() const { return mStartParam_; }
    void setMStartParam(std::optional<Bytes> start) { mStartParam_ = std::move(start); }
    const std::optional<Bytes>& mTypeParam() const { return mTypeParam_; }
    void setMTypeParam(std::optional<Bytes> type) { mTypeParam_ = std::move(type); }
    // Plain properties: the decoder neither sets nor reads them.
    const PduHeader::HeaderMap& mHeaderMap() const { return mHeaderMap_; }
    void setMHeaderMap(PduHeader::HeaderMap map) { mHeaderMap_ = std::move(map); }
    const std::shared_ptr<PduBody>& mBody() const { return mBody_; }
    void setMBody(std::shared_ptr<PduBody> body) { mBody_ = std::move(body); }
    // Whether a read ran past the end of the bytes.
    bool failed() const { return failed_; }

    // Message-header family. Integers give -1 for an invalid value, strings
    // nothing when no octet was kept.
    std::uint32_t parseUnsignedInt(Pdu pdu) { return readUintvar(pdu); }
    int parseValueLength_Yang(Pdu pdu) { return readValueLength(pdu, Family::Header); }
    int parseShortInteger_Yang(Pdu pdu) { return readShortInteger(pdu); }
    std::optional<Bytes> parseWapStringStringType(Pdu pdu, int type) { return readWapString(pdu, type); }
    int skipWapValueLength_Yang(Pdu pdu, std::int64_t count) { return skip(pdu, count); }
    std::optional<Bytes> parseContentTypeStoreDict(Pdu pdu, ContentTypeParameters* parameters) {
        return readContentType(pdu, parameters, Family::Header);
    }
    void parseContentTypeParamsStoreDictLength(Pdu pdu, ContentTypeParameters* parameters, std::int64_t length) {
        readContentTypeParams(pdu, parameters, length, Family::Header);
    }

    // Part family.
    std::uint32_t parseUnsigedInt(Pdu pdu) { return readUintvar(pdu); }
    int parseValueLength(Pdu pdu) { return readValueLength(pdu, Family::Part); }
    int parseShortInteger(Pdu pdu) { return readShortInteger(pdu); }
    std::optional<Bytes> parseWapStringType(Pdu pdu, int type) { return readWapString(pdu, type); }
    int skipWapValueLen(Pdu pdu, std::int64_t count) { return skip(pdu, count); }
    std::optional<Bytes> parseContentTypeDIC(Pdu pdu, ContentTypeParameters* parameters) {
        return readContentType(pdu, parameters, Family::Part);
    }
    void parseContentTypeParamsDICParameterLen(Pdu pdu, ContentTypeParameters* parameters, std::int64_t length) {
        readContentTypeParams(pdu, parameters, length, Family::Part);
    }

    // Shared readers.
    std::int64_t parseLongInteger(Pdu pdu);
    std::int64_t parseIntegerValue(Pdu pdu);
    std::optional<Bytes> getWapStringStringType(Pdu pdu, int type);
    std::optional<EncodedStringValue> parseEncodedStringValue(Pdu pdu);
    // The octet at the cursor (0 to 255), -1 past the end.
    int extractByteValue(Pdu pdu) { return readOctet(pdu); }
    static bool isText(int octet);
    static bool isTokenCharacter(int octet);

private:
    enum class Family { Header, Part };

    ReadRange readRange_;
    std::shared_ptr<PduHeader> mHeaders_;
    std::optional<Bytes> mStartParam_;
    std::optional<Bytes> mTypeParam_;
    PduHeader::HeaderMap mHeaderMap_;
    std::shared_ptr<PduBody> mBody_;
    bool failed_ = false;
    // Where the bytes begin within the outermost PDU, and how deep in nested
    // alternatives they lie, for a parser of a nested body.
    std::size_t baseOffset_ = 0;
    int alternativeDepth_ = 0;

    PduParser(std::size_t baseOffset, int alternativeDepth)
        : baseOffset_(baseOffset), alternativeDepth_(alternativeDepth) {}

    // The cursor. Each check fails the decode when the bytes end first; after
    // a failure every read fails.
    std::size_t left(Pdu pdu) const;
    bool require(Pdu pdu, std::uint64_t count);
    int readOctet(Pdu pdu);
    int peekOctet(Pdu pdu);
    void stepBack() { --readRange_.location; }
    int skip(Pdu pdu, std::int64_t count);
    std::optional<Bytes> copy(Pdu pdu, std::uint64_t count);
    void fail(std::size_t offset);

    std::uint32_t readUintvar(Pdu pdu);
    int readValueLength(Pdu pdu, Family family);
    int readShortInteger(Pdu pdu);
    std::optional<Bytes> readWapString(Pdu pdu, int type);
    std::optional<Bytes> readContentType(Pdu pdu, ContentTypeParameters* parameters, Family family);
    std::optional<Bytes> readGeneralContentType(Pdu pdu, ContentTypeParameters* parameters, Family family);
    void readContentTypeParams(Pdu pdu, ContentTypeParameters* parameters, std::int64_t length, Family family);
    void readCharsetParameter(Pdu pdu, ContentTypeParameters* parameters);
    void readTypeParameter(Pdu pdu, ContentTypeParameters* parameters, Family family);

    bool readHeaderField(Pdu pdu, PduHeader& headers, int field, bool& ended);
    bool readAddressList(Pdu pdu, PduHeader& headers, int field);
    bool readFrom(Pdu pdu, PduHeader& headers);
    bool readMessageClass(Pdu pdu, PduHeader& headers);
    bool readOctetField(Pdu pdu, PduHeader& headers, int field);
    bool readTokenedLongInteger(Pdu pdu, PduHeader& headers, int field);
    bool readContentTypeHeader(Pdu pdu, PduHeader& headers);

    PduPartRef readPart(Pdu pdu);
    bool readPartData(Pdu pdu, PduPartRef& part, std::uint32_t dataLength);
    PduPartRef firstAlternative(Pdu data, std::size_t dataStart);
    void readDisposition(Pdu pdu, PduPart& part);
};

}  // namespace velora::cloud
