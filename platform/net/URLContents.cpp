#include "platform/net/URLContents.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/TextEncoding.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLError.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

constexpr int kFirstErrorStatus = 400;

std::string_view textOf(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::optional<Bytes> URLContents::dataWithContentsOfURL(const Url& url, ErrorRef* error) {
    return fetch(url, error);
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

std::optional<Bytes> URLContents::fetch(const Url& url, ErrorRef* error) {
    if (url.isFileURL()) {
        std::optional<std::string> path = url.filePath();
        if (!path) {
            if (error) *error = URLError::make(URLError::kUnsupportedURL);
            return std::nullopt;
        }
        return FileManager::defaultManager().contentsAtPath(*path, error);
    }
    URLResponseRef response;
    std::optional<Bytes> body = URLConnection::sendSynchronousRequest(URLRequest(url), &response, error);
    if (body && response && response->statusCode() >= kFirstErrorStatus) {
        if (error) *error = URLError::make(URLError::kResourceUnavailable);
        return std::nullopt;
    }
    return body;
}

std::optional<std::string> URLContents::decoded(std::optional<std::string> text, ErrorRef* error) {
    if (!text && error) {
        *error = Error::make(kCocoaErrorDomain, kInapplicableStringEncodingError,
                             "The contents are not text in the charset they were read in.");
    }
    return text;
}

}  // namespace velora::platform::net
