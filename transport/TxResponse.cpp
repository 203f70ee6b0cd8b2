/*
 * Holds one reply while it arrives and hands it out as bytes or text. An attempt starts with
 * reset, takeHead supplies status and headers, receive counts each piece and inflates or measures
 * it, keep appends it to the body in memory, and finishInflating ends the gzip stream; takeStored
 * fills the same fields from a stored reply instead. The headers must be in place before the first
 * piece, since isCompressed reads them to choose between these paths. One decompressor serves both
 * inflating and measuring, so it must not outlive its attempt.
 */
#include "transport/TxResponse.h"

#include <algorithm>

#include "platform/foundation/Text.h"
#include "platform/foundation/TextEncoding.h"
#include "platform/net/HTTPHeaderFields.h"
#include "platform/net/HTTPHeaderNames.h"
#include "transport/TxCacheDelegate.h"
#include "transport/TxHTTPRequestError.h"
#include "transport/Namespace.h"

namespace velora::transport {

namespace {

constexpr const char* kCharsetParameter = "charset=";

// Positions in `text` itself: a Unicode lower-casing may change its length.
std::size_t findIgnoringASCIICase(std::string_view text, std::string_view lowerNeedle, std::size_t from) {
    // Folds only A to Z and leaves other bytes as they are, so every match position is valid in
    // `text` itself.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // The bound is an addition because text.size() - lowerNeedle.size() would wrap around for a
    // text shorter than the needle.
    for (std::size_t at = from; at + lowerNeedle.size() <= text.size(); ++at) {
        std::size_t matched = 0;
        while (matched < lowerNeedle.size() && lower(text[at + matched]) == lowerNeedle[matched]) ++matched;
        if (matched == lowerNeedle.size()) return at;
    }
    return std::string::npos;
}

}  // namespace

std::string TxResponse::statusMessage() const {
    std::lock_guard guard(lock_);
    return statusMessage_;
}

DictRef TxResponse::headers() const {
    std::lock_guard guard(lock_);
    return headers_;
}

std::optional<Bytes> TxResponse::rawData() const {
    std::lock_guard guard(lock_);
    return rawData_;
}

std::vector<HTTPCookieRef> TxResponse::cookies() const {
    std::lock_guard guard(lock_);
    return cookies_;
}

void TxResponse::setCookies(std::vector<HTTPCookieRef> cookies) {
    std::lock_guard guard(lock_);
    cookies_ = std::move(cookies);
}

bool TxResponse::isCompressed() const {
    if (!acceptsGzip_) return false;
    // headers() takes lock_ itself and std::mutex is not recursive, so isCompressed must not be
    // called with lock_ held.
    auto encoding = HTTPHeaderFields::value(headers(), HTTPHeaderNames::kContentEncoding);
    return encoding && encoding->find(kContentEncodingGzip) != std::string::npos;
}

std::optional<Bytes> TxResponse::data() const {
    auto raw = rawData();
    // The kept bytes are still compressed only when inflating was put off. With
    // shouldWaitToInflate_ false, keep has stored inflated bytes already, and they must not be
    // inflated a second time.
    if (!raw || !isCompressed() || !shouldWaitToInflate_) return raw;
    return TxDataDecompressor::uncompressData(*raw);
}

std::optional<std::string> TxResponse::string() const {
    const auto charset = TextEncoding::charsetOfStringEncoding(encoding_);
    if (!charset) return std::nullopt;
    // data() and isCompressed() both take lock_, so this path has to be finished before the guard
    // below is taken.
    if (isCompressed() && shouldWaitToInflate_) {
        const auto body = data();
        return body ? TextEncoding::decode(*body, *charset) : std::nullopt;
    }
    // Read in place: a listing's body is megabytes.
    std::lock_guard guard(lock_);
    return rawData_ ? TextEncoding::decode(*rawData_, *charset) : std::nullopt;
}

std::optional<std::string> TxResponse::takeString() {
    // The text must be built before the body goes; afterwards rawData, data and string return
    // nullopt until a body is set again.
    std::optional<std::string> text = string();
    discardBody();
    return text;
}

void TxResponse::reset(bool toFile, bool acceptsGzip) {
    acceptsGzip_ = acceptsGzip;
    bytesRead_ = 0;
    contentLength_ = 0;
    // An earlier attempt's gzip stream does not go on in this one.
    decompressor_.reset();
    inflatedLength_ = 0;
    measuresInflatedLength_ = true;
    std::lock_guard guard(lock_);
    headers_.reset();
    // An empty body rather than none: keep appends to the value inside the optional and needs one
    // to be there.
    if (!toFile) rawData_ = Bytes{};
}

DictRef TxResponse::takeHead(const HTTPMessage& head) {
    DictRef headers = head.copyAllHeaderFields();
    {
        std::lock_guard guard(lock_);
        headers_ = headers;
        statusMessage_ = head.statusLine();
    }
    statusCode_ = head.statusCode();
    return headers;
}

void TxResponse::takeStored(const DictRef& headers, std::optional<Bytes> body) {
    statusCode_ = headers->get(TxCacheDelegate::kStatusCodeHeader).intValue();
    {
        std::lock_guard guard(lock_);
        headers_ = headers;
        if (body) rawData_ = std::move(body);
    }
    contentLength_ = announcedLength(headers).value_or(0);
    // A stored reply counts as fully read, so an announced length of 500 shows as 500 of 500.
    // Without a usable length both counts are 0.
    bytesRead_ = contentLength_.load();
    readEncoding(headers);
}

void TxResponse::readEncoding(const DictRef& headers) {
    // parseMimeType leaves `found` alone when there is no Content-Type, no charset or an unknown
    // one, so 0 here selects the default encoding.
    std::uint32_t found = 0;
    parseMimeType(nullptr, &found, HTTPHeaderFields::value(headers, HTTPHeaderNames::kContentType));
    encoding_ = found ? found : defaultEncoding_;
}

ErrorRef TxResponse::receive(const std::uint8_t* bytes, std::size_t count, std::optional<Bytes>& inflated) {
    if (inflatesAsReceived()) {
        if (!decompressor_) decompressor_ = TxDataDecompressor::decompressor();
        ErrorRef inflateError;
        inflated = decompressor_->uncompressBytes(bytes, count, &inflateError);
        if (inflateError) return inflateError;
    } else if (ErrorRef tooLarge = measureInflatedLength(bytes, count)) {
        return tooLarge;
    }
    // Counts bytes as they came, which keeps the figure comparable with Content-Length: a 300-byte
    // gzip piece that inflates to 2000 adds 300. A piece that failed above is not counted.
    bytesRead_ += count;
    return nullptr;
}

ErrorRef TxResponse::measureInflatedLength(const std::uint8_t* bytes, std::size_t count) {
    // Nothing is measured without a limit, after the stream has proved damaged, or for a body that
    // is not gzip, whose size keep checks by itself.
    if (!maxKeptLength_ || !measuresInflatedLength_ || !isCompressed()) return nullptr;
    if (!decompressor_) decompressor_ = TxDataDecompressor::decompressor();
    ErrorRef tooLarge;
    ErrorRef inflateError =
        decompressor_->inflatePiece(bytes, count, [&](const std::uint8_t*, std::size_t inflated) -> ErrorRef {
            // The total runs on across calls. With a limit of 1000, pieces that inflate to 600 and
            // then 500 reach 1100 and the body is let go, however few compressed bytes have come.
            inflatedLength_ += inflated;
            if (inflatedLength_ > *maxKeptLength_) tooLarge = letGoOfTooLargeBody();
            return tooLarge;
        });
    // The limit is looked at first because it must fail the request. A damaged stream alone only
    // ends the measuring, and its compressed bytes go on being kept.
    if (tooLarge) return tooLarge;
    if (inflateError) measuresInflatedLength_ = false;
    return nullptr;
}

ErrorRef TxResponse::keep(const std::uint8_t* bytes, std::size_t count, const std::optional<Bytes>& inflated) {
    const std::size_t length = inflated ? inflated->size() : count;
    {
        std::lock_guard guard(lock_);
        // Checked before anything is appended, so the kept body never passes the limit, though it
        // may reach it: with 900 kept and a limit of 1000, 100 more fit and 101 do not. rawData_
        // must hold a value here.
        if (!maxKeptLength_ || rawData_->size() + length <= *maxKeptLength_) {
            if (inflated) rawData_->insert(rawData_->end(), inflated->begin(), inflated->end());
            else rawData_->insert(rawData_->end(), bytes, bytes + count);
            return nullptr;
        }
    }
    // Called after the guard's block has ended, because discardBody takes lock_ again and would
    // deadlock inside it.
    return letGoOfTooLargeBody();
}

ErrorRef TxResponse::letGoOfTooLargeBody() {
    discardBody();
    // Reads the limit unchecked; keep and measureInflatedLength come here only when one is set.
    return TxHTTPRequestError::replyTooLarge(*maxKeptLength_);
}

ErrorRef TxResponse::finishInflating() {
    ErrorRef truncated;
    // A decompressor that only measured may stop short without an error, and a body that brought
    // no pieces never made one.
    if (decompressor_ && inflatesAsReceived() && !decompressor_->reachedStreamEnd()) {
        truncated = TxDataDecompressor::inflateErrorWithCode(Z_BUF_ERROR);
    }
    decompressor_.reset();
    return truncated;
}

void TxResponse::discardBody() {
    std::lock_guard guard(lock_);
    rawData_.reset();
}

std::optional<std::uint64_t> TxResponse::announcedLength(const DictRef& headers) {
    auto text = HTTPHeaderFields::value(headers, HTTPHeaderNames::kContentLength);
    if (!text) return std::nullopt;
    return HTTPHeaderFields::contentLength(*text);
}

void TxResponse::parseMimeType(std::string* mimeType, std::uint32_t* encoding,
                               const std::optional<std::string>& contentType) {
    if (!contentType) return;
    std::string text = *contentType;
    auto separator = text.find(';');
    // Without a semicolon `separator` is npos and substr takes the whole text, so a plain
    // "text/html" still gives its type.
    if (mimeType) *mimeType = Text::trimWhitespaceAndNewlines(text.substr(0, separator));
    if (separator == std::string::npos) return;
    auto charset = findIgnoringASCIICase(text, kCharsetParameter, separator);
    if (charset == std::string::npos || !encoding) return;
    // For text/html; charset="UTF-8"; x=1 the name starts as "UTF-8"; x=1 with its quotes, is cut
    // at the semicolon, and then loses the quotes and outer blanks to become UTF-8.
    std::string name = text.substr(charset + std::string_view(kCharsetParameter).size());
    name = name.substr(0, name.find(';'));
    name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
    name = Text::trimWhitespaceAndNewlines(name);
    if (auto known = TextEncoding::stringEncodingOfCharset(name)) *encoding = *known;
}

}  // namespace velora::transport
