/*
 * Loads the contents of a URL while the caller waits, as bytes or as text. The public methods all
 * go through fetch, which reads file URLs with FileManager and hands the others to
 * SynchronousURLLoad; the text methods then decode the bytes and pass the result through decoded.
 * Failure is nullopt, and the error pointer may be null.
 */
#include "platform/net/URLContents.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/TextEncoding.h"
#include "platform/net/SynchronousURLLoad.h"
#include "platform/net/URLError.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

constexpr int kFirstErrorStatus = 400;

// The view borrows the bytes, so they must outlive it; the callers keep them in a local until
// decoding is done.
std::string_view textOf(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::optional<Bytes> URLContents::dataWithContentsOfURL(const Url& url, ErrorRef* error) {
    return fetch(url, error);
}

// isWhole is written only on success. With maxLength 100, fetch is asked for 101 bytes: 100
// received means whole, while 101 is cut to 100 and reported as not whole. The largest size_t is
// passed on as it is, since adding one would wrap to 0.
std::optional<Bytes> URLContents::leadingDataWithContentsOfURL(const Url& url, std::size_t maxLength, bool& isWhole,
                                                               ErrorRef* error) {
    // One byte more tells a document of exactly that length from a longer one.
    const std::size_t asked = maxLength == std::numeric_limits<std::size_t>::max() ? maxLength : maxLength + 1;
    std::optional<Bytes> data = fetch(url, error, asked);
    if (!data) return std::nullopt;
    isWhole = data->size() <= maxLength;
    if (!isWhole) data->resize(maxLength);
    return data;
}

std::optional<std::string> URLContents::stringWithContentsOfURLEncoding(const Url& url, std::string_view charset,
                                                                        ErrorRef* error) {
    std::optional<Bytes> bytes = fetch(url, error);
    if (!bytes) return std::nullopt;
    return decoded(TextEncoding::decode(textOf(*bytes), charset), error);
}

std::optional<std::string> URLContents::stringWithContentsOfURLUsedEncoding(const Url& url, std::string* usedCharset,
                                                                            ErrorRef* error) {
    std::optional<Bytes> bytes = fetch(url, error);
    if (!bytes) return std::nullopt;
    return decoded(TextEncoding::decodeDetectingCharset(textOf(*bytes), usedCharset), error);
}

// The largest size_t stands for no limit; for a file it selects the plain read over the one that
// takes an offset and a length.
std::optional<Bytes> URLContents::fetch(const Url& url, ErrorRef* error, std::size_t maxLength) {
    if (url.isFileURL()) {
        std::optional<std::string> path = url.filePath();
        // A file URL that yields no path is reported as unsupported, with no attempt to load it.
        if (!path) {
            if (error) *error = URLError::make(URLError::kUnsupportedURL);
            return std::nullopt;
        }
        if (maxLength == std::numeric_limits<std::size_t>::max()) return FileManager::defaultManager().contentsAtPath(*path, error);
        return FileManager::defaultManager().contentsAtPath(*path, 0, maxLength, error);
    }
    URLResponseRef response;
    std::optional<Bytes> body = SynchronousURLLoad::run(URLRequest(url), &response, error, maxLength);
    // The body of a reply such as 404 is the server's error page, not the contents asked for, so
    // it is discarded and an error takes its place. Statuses below 400 pass, as does a body that
    // came without a response.
    if (body && response && response->statusCode() >= kFirstErrorStatus) {
        if (error) *error = URLError::make(URLError::kResourceUnavailable);
        return std::nullopt;
    }
    return body;
}

// Text that was decoded passes through untouched, and so does nullopt; the error is filled in only
// when there is no text and the caller wants to know why.
std::optional<std::string> URLContents::decoded(std::optional<std::string> text, ErrorRef* error) {
    if (!text && error) {
        *error = Error::make(kCocoaErrorDomain, kInapplicableStringEncodingError,
                             "The contents are not text in the charset they were read in.");
    }
    return text;
}

}  // namespace velora::platform::net
