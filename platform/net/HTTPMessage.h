#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/foundation/Dict.h"
#include "platform/foundation/Url.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

class HTTPMessage;
using HTTPMessageRef = std::shared_ptr<HTTPMessage>;

// An HTTP request or response head: start line and header fields. A request
// is built field by field and serialised; a response is fed the bytes of the
// wire until its head is complete, in pieces of any size: the head ends at its
// first empty line ("\r\n\r\n" or a bare "\n\n"), wherever the pieces are cut,
// and the status line must be "HTTP/1.x" and three digits. Header names
// compare case-insensitively and keep the order and spelling of their first
// appearance; a repeated field is joined with ", ". Work is linear in the
// size of the head. Not thread-safe.
class HTTPMessage {
public:
    static constexpr const char* kVersion1_0 = "HTTP/1.0";
    static constexpr const char* kVersion1_1 = "HTTP/1.1";

    static HTTPMessageRef makeRequest(std::string method, Url url, std::string version = kVersion1_1);
    static HTTPMessageRef makeEmptyResponse();

    // The port a connection for `url` goes to: the named one, else the scheme's.
    static int connectPort(const Url& url);
    static bool isSecure(const Url& url);
    // Same scheme, host and connection port: the same server for credentials.
    static bool isSameOrigin(const Url& one, const Url& other);

    const std::string& method() const { return method_; }
    const Url& url() const { return url_; }
    const std::string& version() const { return version_; }

    void setHeaderFieldValue(const std::string& name, const std::string& value);
    void removeHeaderField(std::string_view name);
    std::optional<std::string> headerFieldValue(std::string_view name) const;
    // Every value a response gave the field, one per line it came on.
    std::vector<std::string> headerFieldValues(std::string_view name) const;
    DictRef copyAllHeaderFields() const;

    // Path and query as the request line carries them ("/" when empty).
    std::string requestTarget() const;
    // Request line, fields and the blank line; "Host" is added when absent.
    // Through an HTTP proxy the request line names the whole URL; otherwise
    // "Proxy-Authorization" stays out.
    std::string serializedHead(bool throughProxy = false) const;

    // Consumes response bytes up to the end of the head; answers how many
    // were taken (the rest is body). False from `isHeaderComplete` until then.
    std::size_t appendResponseBytes(std::string_view bytes);
    bool isHeaderComplete() const { return complete_; }
    // False when the head received is not a valid HTTP response; problem()
    // then says what is wrong with it.
    bool isValid() const { return valid_; }
    const std::string& problem() const { return problem_; }
    int statusCode() const { return statusCode_; }
    const std::string& statusLine() const { return statusLine_; }

private:
    std::string method_;
    Url url_;
    std::string version_;
    std::vector<std::pair<std::string, std::string>> fields_;
    std::unordered_map<std::string, std::size_t> fieldIndex_;  // lower-case name -> position in fields_
    std::vector<std::pair<std::string, std::string>> receivedLines_;
    std::string pending_;
    bool complete_ = false;
    bool valid_ = true;
    std::string problem_;
    int statusCode_ = 0;
    std::string statusLine_;

    std::optional<std::size_t> fieldPosition(std::string_view name) const;
    void addField(const std::string& name, const std::string& value);
    static std::size_t endOfHead(std::string_view bytes, std::size_t from);
    void parseHead();
    void parseStatusLine(const std::string& line);
    void invalidate(std::string problem);
};

}  // namespace velora::platform::net
