#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Error.h"
#include "platform/foundation/Url.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// The whole contents of a URL, read while the calling thread waits: a "file:"
// URL from its file, any other through the URL loading system
// (URLConnection::sendSynchronousRequest, so registered protocols apply, with
// the default time-out). A reply with a status of 400 or more is an error
// page, not the contents: it fails with URLError::kResourceUnavailable.
// Text is read in a named charset or in the one detected (TextEncoding);
// bytes that are not valid text fail with kCocoaErrorDomain 261. Thread-safe.
class URLContents {
public:
    static constexpr const char* kCocoaErrorDomain = "NSCocoaErrorDomain";
    static constexpr int kInapplicableStringEncodingError = 261;

    static std::optional<Bytes> dataWithContentsOfURL(const Url& url, ErrorRef* error = nullptr);
    // The contents as dataWithContentsOfURL reads them, but no further than
    // `maxLength` bytes (a longer file or reply is not read to its end);
    // `isWhole` says whether that was all there is.
    static std::optional<Bytes> leadingDataWithContentsOfURL(const Url& url, std::size_t maxLength, bool& isWhole,
                                                             ErrorRef* error = nullptr);
    static std::optional<std::string> stringWithContentsOfURLEncoding(const Url& url, std::string_view charset,
                                                                      ErrorRef* error = nullptr);
    // The detected charset goes to `usedCharset` when given.
    static std::optional<std::string> stringWithContentsOfURLUsedEncoding(const Url& url, std::string* usedCharset,
                                                                          ErrorRef* error = nullptr);

private:
    // At most `maxLength` bytes.
    static std::optional<Bytes> fetch(const Url& url, ErrorRef* error,
                                      std::size_t maxLength = std::numeric_limits<std::size_t>::max());
    static std::optional<std::string> decoded(std::optional<std::string> text, ErrorRef* error);
};

}  // namespace velora::platform::net
