// The body of a PDU: its parts, their headers, data and placement.
#include "CloudClient/int/framework/ClientLog.h"
#include "CloudClient/int/pdu/PduParser.h"
#include "CloudClient/int/pdu/QuotedPrintable.h"
#include "formats/codec/Base64Codec.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

constexpr int kContentLocationHeader = 0x8E;
constexpr int kContentDispositionHeader = 0xAE, kContentDispositionHeaderOld = 0xC5;
constexpr int kContentIdHeader = 0xC0;
constexpr int kFilenameParameter = 0x98;
constexpr int kFirstTextHeader = 32, kLastTextHeader = 127;
constexpr const char* kDispositions[] = {"from-data", "attachment", "inline"};
constexpr int kFirstDisposition = 128;
constexpr std::string_view kTransferEncodingHeader = "Content-Transfer-Encoding";
constexpr std::string_view kBase64 = "base64";
constexpr std::string_view kQuotedPrintable = "quoted-printable";

// An absent value equals no text, not even an empty one. The comparison is octet for octet.
bool equals(const std::optional<Bytes>& bytes, std::string_view text) {
    return bytes && std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()) == text;
}

Bytes fieldBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The data as the part's transfer encoding gives it; nothing when it does not decode.
std::optional<Bytes> transferDecoded(const PduPart& part, Bytes data) {
    const auto encoding = part.getContentTransferEncoding();
    if (equals(encoding, kBase64)) return Base64Codec::decodeData(data);
    if (equals(encoding, kQuotedPrintable)) return QuotedPrintable::decodeQuotedPrintable(data);
    // A part with no encoding, or with one not named above, keeps its octets as read; only a
    // failed decoding gives nothing.
    return data;
}

}  // namespace

// The header must be parsed before the body: it moves the shared cursor readRange_ past the header
// block and fills mStartParam_ and mTypeParam_, which checkPartPosition needs when the parts are
// placed.
std::shared_ptr<PduBody> PduParser::parseData(Pdu pdu) {
    if (pdu.empty()) return nullptr;
    mHeaders_ = parseHeaders(pdu);
    if (!mHeaders_) {
        ZZLOG_ERROR("error: parse pdu header failed.");
        return nullptr;
    }
    if (!checkHeader(mHeaders_.get())) {
        ZZLOG_ERROR("error: check header failed.");
        return nullptr;
    }
    const int type = mHeaders_->pduType();
    // The other message types also end with a null result, though nothing failed; their fields
    // stay readable in mHeaders_.
    if (type != PduHeader::kSendReq && type != PduHeader::kRetrieveConf) return nullptr;
    auto body = parseBody(pdu);
    if (!body) ZZLOG_ERROR("error: parse pdu body failed.");
    return body;
}

// Reads the part count and then the parts in sequence. It serves nested bodies too, through
// firstAlternative. One unreadable part discards the whole body, so a caller gets all the parts or
// none.
std::shared_ptr<PduBody> PduParser::parseParts(Pdu pdu) {
    if (pdu.empty()) return nullptr;
    // Each part says how many parts follow; the count alone reserves nothing.
    const std::uint32_t count = parseUnsigedInt(pdu);
    auto body = std::make_shared<PduBody>();
    for (std::uint32_t i = 0; i < count && !failed_; ++i) {
        auto part = readPart(pdu);
        if (!part) return nullptr;
        // The root part goes to the front and the others keep their order. If several parts match,
        // the last one ends up first: A and B both matching gives B, A.
        if (checkPartPosition(*part) == 0) {
            body->addPart(0, part);
        } else {
            body->addPart(part);
        }
    }
    return failed_ ? nullptr : body;
}

// Reads the two lengths, the content type, the other headers and then the data, each step starting
// where the last left readRange_. Null means the part is unusable.
PduPartRef PduParser::readPart(Pdu pdu) {
    const std::uint32_t headerLength = parseUnsigedInt(pdu);
    const std::uint32_t dataLength = parseUnsigedInt(pdu);
    // The sum is taken in 64 bits. In 32 bits, lengths of 0xFFFFFFFF and 2 would wrap to 1 and
    // pass the check.
    if (!require(pdu, std::uint64_t{headerLength} + dataLength)) return nullptr;
    auto part = std::make_shared<PduPart>();
    if (left(pdu) == 0) return nullptr;

    const std::size_t headerStart = readRange_.location;
    ContentTypeParameters parameters;
    auto type = readContentType(pdu, &parameters, Family::Part);
    part->setContentType(type ? std::move(type) : fieldBytes("*/*"));
    if (parameters.name) part->setName(parameters.name);
    if (parameters.charset) part->setCharset(*parameters.charset);
    // The header length includes the content type just read. With a header of 20 octets and a
    // content type of 12, 8 are left for parsePartHeaders. The sum is signed so that a content
    // type running past its header shows as a negative rest and is refused.
    const std::int64_t rest = std::int64_t{headerLength} - static_cast<std::int64_t>(readRange_.location - headerStart);
    if (failed_ || rest < 0) return nullptr;
    if (rest > 0 && !parsePartHeaders(pdu, *part, rest)) return nullptr;

    // A part with none of the four identifiers gets the current time in seconds as its location.
    // An empty content id counts as present here, because setContentId stores it as two brackets.
    if (!part->getContentLocation() && !part->getName() && !part->getFilename() && !part->getContentId()) {
        const double now = Clock::current().wallNow().secondsSince1970;
        part->setContentLocation(fieldBytes(format("%f", now)));
    }
    if (dataLength > 0 && !readPartData(pdu, part, dataLength)) return nullptr;
    return part;
}

// The part is passed by reference because a multipart/alternative part is replaced by the first
// part of its nested body; the outer part's own headers are dropped with it.
bool PduParser::readPartData(Pdu pdu, PduPartRef& part, std::uint32_t dataLength) {
    const std::size_t dataStart = readRange_.location;
    if (equals(part->getContentType(), kMultipartAlternative)) {
        if (!require(pdu, dataLength)) return false;
        part = firstAlternative(pdu.subspan(dataStart, dataLength), dataStart);
        // The cursor moves over the full data length, however much the nested parser read, so that
        // the next part starts at the right octet.
        readRange_.location += dataLength;
        return part != nullptr;
    }
    auto data = copy(pdu, dataLength);
    if (!data) return false;
    auto decoded = transferDecoded(*part, std::move(*data));
    if (!decoded) {
        ZZLOG_ERROR("Decode part data error!");
        return false;
    }
    part->setMPartData(std::move(*decoded));
    return true;
}

// A nested body that cannot be decoded, has no part or lies too deep fails
// the outer one.
PduPartRef PduParser::firstAlternative(Pdu data, std::size_t dataStart) {
    // Each nested parser gets a depth one higher, which bounds the recursion through parseParts,
    // readPart and readPartData.
    if (alternativeDepth_ >= kMaxAlternativeDepth) {
        ZZLOG_ERROR("PduParse alternatives nested deeper than %d", kMaxAlternativeDepth);
        return nullptr;
    }
    // Offsets add up over the levels: data starting at 20 inside a body that itself starts at 100
    // gets base offset 120.
    PduParser nested(baseOffset_ + dataStart, alternativeDepth_ + 1);
    auto body = nested.parseParts(data);
    return body ? body->getPart(0) : nullptr;
}

bool PduParser::parsePartHeaders(Pdu pdu, PduPart& part, std::int64_t length) {
    // The end is fixed before the loop, since each read moves the cursor that remaining() measures
    // against.
    const std::int64_t end = static_cast<std::int64_t>(readRange_.location) + length;
    auto remaining = [&] { return end - static_cast<std::int64_t>(readRange_.location); };
    while (!failed_ && remaining() > 0) {
        const int header = readOctet(pdu);
        if (header == kContentLocationHeader) {
            auto location = readWapString(pdu, TYPE_TEXT_STRING);
            if (location) part.setContentLocation(std::move(location));
        } else if (header == kContentDispositionHeader || header == kContentDispositionHeaderOld) {
            readDisposition(pdu, part);
        } else if (header == kContentIdHeader) {
            auto id = readWapString(pdu, TYPE_QUOTED_STRING);
            if (id) part.setContentId(id);
        } else if (header >= kFirstTextHeader && header <= kLastTextHeader) {
            // The octet is already the first character of the header's name, so it is put back
            // before the name is read as text. Of these textual headers only the transfer encoding
            // is kept.
            stepBack();
            auto name = readWapString(pdu, TYPE_TEXT_STRING);
            auto value = readWapString(pdu, TYPE_TEXT_STRING);
            if (equals(name, kTransferEncodingHeader)) part.setContentTransferEncoding(std::move(value));
        } else if (header >= 0) {
            ZZLOG_INFO("Not supported Part headers: ");
            // The length of an unknown header's value is not known, so no later header can be
            // located. The rest of the block is skipped, and the fields read so far are kept.
            return skip(pdu, remaining()) >= 0;
        }
    }
    if (failed_) return false;
    // A negative rest means the last value ran past the header block into the data, so the data
    // length would no longer fit the cursor.
    if (remaining() < 0) {
        ZZLOG_INFO("Corrupt Part headers");
        return false;
    }
    return true;
}

void PduParser::readDisposition(Pdu pdu, PduPart& part) {
    const int length = readValueLength(pdu, Family::Part);
    // The value length counts from here, so the disposition token itself is part of it.
    const std::size_t start = readRange_.location;
    const int token = readOctet(pdu);
    if (length < 0 || token < 0) return;
    // Octets 128 to 130 index kDispositions, so 129 gives "attachment". Any other octet is put
    // back and read as the start of a text.
    if (token >= kFirstDisposition && token < kFirstDisposition + 3) {
        part.setContentDisposition(fieldBytes(kDispositions[token - kFirstDisposition]));
    } else {
        stepBack();
        part.setContentDisposition(readWapString(pdu, TYPE_TEXT_STRING));
    }
    auto consumed = [&] { return static_cast<std::int64_t>(readRange_.location - start); };
    if (!failed_ && consumed() < length && readOctet(pdu) == kFilenameParameter) {
        auto filename = readWapString(pdu, TYPE_TEXT_STRING);
        if (filename) part.setFilename(std::move(filename));
    }
    // Parameters not understood are stepped over, leaving the cursor at start + length: with
    // length 12 and 5 octets consumed, 7 are skipped.
    if (!failed_ && consumed() < length) skip(pdu, length - consumed());
}

int PduParser::checkPartPosition(const PduPart& part) const {
    if (!mStartParam_ && !mTypeParam_) return 1;
    // The presence test is needed because two absent optionals compare equal; without it, a part
    // lacking an id would match a missing start parameter.
    if (mStartParam_ && part.getContentId() == mStartParam_) return 0;
    if (mTypeParam_ && part.getContentType() == mTypeParam_) return 0;
    return 1;
}

}  // namespace velora::cloud
