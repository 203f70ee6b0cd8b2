/*
 * Takes one reply apart as a state machine that goes from Head to Body to Done, or to Failed.
 * consume() hands bytes to the message object until the head is complete; beginBody() then chooses
 * the framing once, from the request method, the status and the headers, and the body decoder
 * takes the bytes that follow. The owner must report the end of the socket through
 * connectionClosed(), since a body framed by the close has no other end.
 */
#include "platform/net/HTTPResponseParser.h"

#include "platform/net/HTTPHeaderFields.h"
#include "platform/net/HTTPHeaderNames.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

constexpr const char* kChunked = "chunked";

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Folds ASCII letters of `text` only, so `lower` must already be in lower case.
bool equalsIgnoringCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

// Only the last coding frames the body: "gzip, chunked" is chunked,
// "chunked, gzip" and "bigchunked" are not.
bool lastCodingIsChunked(std::string_view codings) {
    auto comma = codings.rfind(',');
    std::string_view last = comma == std::string_view::npos ? codings : codings.substr(comma + 1);
    return equalsIgnoringCase(trimmed(last), kChunked);
}

// 101 is left out because no further HTTP reply follows it: its head is the final one.
bool isInterim(int status) { return status >= 100 && status < 200 && status != 101; }

}  // namespace

HTTPResponseParser::HTTPResponseParser(std::string requestMethod) : requestMethod_(std::move(requestMethod)) {}

std::size_t HTTPResponseParser::consume(std::string_view wire, std::string& body) {
    std::size_t taken = 0;
    while (state_ == State::Head && taken < wire.size()) taken += consumeHead(wire.substr(taken));
    if (state_ != State::Body) return taken;
    // The body may begin in the same piece as the head: with a 60-byte head in 100 bytes, the
    // decoder gets the last 40.
    taken += decoder_.decode(wire.substr(taken), body);
    if (decoder_.failed()) fail(decoder_.problem());
    else if (decoder_.isDone()) state_ = State::Done;
    return taken;
}

std::size_t HTTPResponseParser::consumeHead(std::string_view wire) {
    std::size_t taken = response_->appendResponseBytes(wire);
    if (!response_->isHeaderComplete()) return taken;
    if (!response_->isValid()) {
        fail(response_->problem());
        return taken;
    }
    if (isInterim(response_->statusCode())) {
        // state_ stays Head, so the loop in consume() reads the final reply into the new message,
        // even from the same piece.
        response_ = HTTPMessage::makeEmptyResponse();
        return taken;
    }
    beginBody();
    return taken;
}

void HTTPResponseParser::beginBody() {
    using Framing = HTTPBodyDecoder::Framing;
    const int status = response_->statusCode();
    auto transferEncoding = response_->headerFieldValue(HTTPHeaderNames::kTransferEncoding);
    auto contentLength = response_->headerFieldValue(HTTPHeaderNames::kContentLength);
    // This test comes first because a HEAD or 304 reply may announce the length of a body that is
    // not sent; waiting for it would stall the exchange.
    if (requestMethod_ == "HEAD" || status == 204 || status == 304) {
        decoder_ = HTTPBodyDecoder(Framing::None);
    } else if (transferEncoding) {
        // Being tested before Content-Length, the codings win when a reply carries both.
        decoder_ = HTTPBodyDecoder(lastCodingIsChunked(*transferEncoding) ? Framing::Chunked : Framing::UntilClose);
    } else if (contentLength) {
        auto length = HTTPHeaderFields::contentLength(*contentLength);
        if (!length) {
            fail("The reply's Content-Length is not one decimal number.");
            return;
        }
        decoder_ = HTTPBodyDecoder(Framing::Length, *length);
    } else {
        decoder_ = HTTPBodyDecoder(Framing::UntilClose);
    }
    state_ = decoder_.isDone() ? State::Done : State::Body;
}

void HTTPResponseParser::connectionClosed() {
    if (state_ == State::Head) {
        fail("The connection closed before the reply head was complete.");
        return;
    }
    // After Done the close changes nothing, and after Failed the first problem is kept.
    if (state_ != State::Body) return;
    decoder_.connectionClosed();
    if (decoder_.failed()) fail(decoder_.problem());
    else state_ = State::Done;
}

void HTTPResponseParser::fail(std::string problem) {
    state_ = State::Failed;
    problem_ = std::move(problem);
}

}  // namespace velora::platform::net
