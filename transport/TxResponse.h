#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Dict.h"
#include "platform/foundation/Error.h"
#include "platform/net/HTTPCookie.h"
#include "platform/net/HTTPMessage.h"
#include "transport/TxDataDecompressor.h"
#include "transport/Namespace.h"

namespace velora::transport {

// The reply a request reads: status, headers, cookies, the body kept in
// memory (unless it goes to a file or a delegate), its length and text
// encoding. A gzip body the request asked for is inflated when read
// (shouldWaitToInflate...) or as it arrives, within the inflate limit of
// TxDataDecompressor; one the request did not ask for is the body as it came.
// A body kept in memory is held to the limit given for the attempt: past it
// the body is let go and the request told (a gzip body kept compressed is
// inflated as it comes only to be measured). Written by the request's
// exchange on the network thread; every accessor may be called from any
// thread (the headers, status line, body and cookies under a lock of the
// part's own, the counts atomic).
class TxResponse {
public:
    static constexpr const char* kContentEncodingGzip = "gzip";
    static constexpr std::uint32_t kASCIIStringEncoding = 1;
    static constexpr std::uint32_t kUTF8StringEncoding = 4;
    static constexpr std::uint32_t kISOLatin1StringEncoding = 5;

    int statusCode() const { return statusCode_; }
    std::string statusMessage() const;
    DictRef headers() const;
    std::optional<Bytes> rawData() const;
    std::vector<HTTPCookieRef> cookies() const;
    void setCookies(std::vector<HTTPCookieRef> cookies);
    std::uint64_t contentLength() const { return contentLength_; }
    void setContentLength(std::uint64_t length) { contentLength_ = length; }
    std::uint64_t bytesRead() const { return bytesRead_; }
    std::uint32_t defaultEncoding() const { return defaultEncoding_; }
    void setDefaultEncoding(std::uint32_t encoding) { defaultEncoding_ = encoding; }
    std::uint32_t encoding() const { return encoding_; }
    bool shouldWaitToInflate() const { return shouldWaitToInflate_; }
    void setShouldWaitToInflate(bool wait) { shouldWaitToInflate_ = wait; }

    // The body is gzip (its "Content-Encoding" says so) and the request
    // accepted gzip, so it is inflated.
    bool isCompressed() const;
    bool inflatesAsReceived() const { return isCompressed() && !shouldWaitToInflate_; }
    bool isSuccessful() const { return statusCode_ >= 200 && statusCode_ < 300; }
    // The body, inflated when it was kept compressed.
    std::optional<Bytes> data() const;
    // The body as text in the reply's encoding; none for an unknown encoding.
    std::optional<std::string> string() const;
    // The same text, after which the body is let go: for the reply's one
    // reader, when the body may be megabytes.
    std::optional<std::string> takeString();

    // A new attempt: nothing read yet; the body is kept in memory unless
    // `toFile`; `acceptsGzip` when the request said it accepts gzip.
    void reset(bool toFile, bool acceptsGzip);
    // The most the body kept in memory may hold (inflated, when it is
    // inflated); none when the body is not kept here. Set before reset().
    void limitKeptBody(std::optional<std::uint64_t> maxLength) { maxKeptLength_ = maxLength; }
    // Takes the status and headers of `head`; the headers are returned.
    DictRef takeHead(const HTTPMessage& head);
    // Takes a stored reply (status in its headers) and, unless it goes to a file, its body.
    void takeStored(const DictRef& headers, std::optional<Bytes> body);
    void readEncoding(const DictRef& headers);
    // Counts `count` received bytes; inflated ones are returned when inflated
    // as received. An error when they cannot be inflated, or when a kept body
    // would inflate past the limit (the body is then let go).
    ErrorRef receive(const std::uint8_t* bytes, std::size_t count, std::optional<Bytes>& inflated);
    // Keeps the bytes (the inflated ones when given); past the limit the body
    // is let go and an error returned.
    ErrorRef keep(const std::uint8_t* bytes, std::size_t count, const std::optional<Bytes>& inflated);
    // At the end of the body: a gzip stream inflated as received must be whole.
    ErrorRef finishInflating();
    // The body so far is not the reply (the exchange stopped).
    void discardBody();

    // The "Content-Length" of `headers`, read as decimal digits only ("0x10"
    // or "010" are not hexadecimal or octal); nullopt when it is absent or
    // not one decimal number.
    static std::optional<std::uint64_t> announcedLength(const DictRef& headers);
    // The MIME type and the encoding named by a "Content-Type" value; each
    // stays as it was when the value does not give it.
    static void parseMimeType(std::string* mimeType, std::uint32_t* encoding,
                              const std::optional<std::string>& contentType);

private:
    mutable std::mutex lock_;
    std::atomic<int> statusCode_{0};
    std::string statusMessage_;
    DictRef headers_;
    std::optional<Bytes> rawData_;
    std::vector<HTTPCookieRef> cookies_;
    std::atomic<std::uint64_t> contentLength_{0};
    std::atomic<std::uint64_t> bytesRead_{0};
    std::uint32_t defaultEncoding_ = kISOLatin1StringEncoding;
    std::atomic<std::uint32_t> encoding_{0};
    bool shouldWaitToInflate_ = true;
    std::atomic<bool> acceptsGzip_{false};
    std::unique_ptr<TxDataDecompressor> decompressor_;
    std::optional<std::uint64_t> maxKeptLength_;
    // A gzip body kept compressed: what it inflates to so far, and whether it
    // still inflates (a damaged one is left for its reader, who gets no body).
    std::uint64_t inflatedLength_ = 0;
    bool measuresInflatedLength_ = false;

    ErrorRef measureInflatedLength(const std::uint8_t* bytes, std::size_t count);
    ErrorRef letGoOfTooLargeBody();
};

}  // namespace velora::transport
