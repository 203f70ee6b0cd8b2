#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Dict.h"
#include "platform/foundation/Url.h"
#include "platform/net/HTTPCookie.h"
#include "platform/net/HTTPMessage.h"
#include "transport/Namespace.h"

namespace velora::transport {

// The header fields a request sends: the caller's, then once before the
// first exchange the "Cookie" of its own cookies and of those stored for its
// URL, a "User-Agent" unless the caller gave one (its own, else the process
// default), the encodings and the range (with "If-Range") of a resumed
// download. Received
// cookies are kept in the process's stores unless cookie persistence is off.
// Owned by one request: configured on the caller's thread before start, then
// used on the network thread under the request's lock.
class TxRequestHeaders {
public:
    // What the fields added at build time depend on.
    struct Needs {
        std::optional<Url> url;
        bool acceptCompressedReply = false;
        bool compressedBody = false;
    };

    const DictRef& fields() const { return fields_; }
    void setFields(DictRef fields) { fields_ = std::move(fields); }
    void add(const std::string& name, const std::string& value);
    bool isBuilt() const { return isBuilt_; }
    // Fields to build again (after a redirect).
    void rebuildLater() { isBuilt_ = false; }
    void markBuilt() { isBuilt_ = true; }
    const std::string& userAgent() const { return userAgent_; }
    void setUserAgent(std::string agent) { userAgent_ = std::move(agent); }
    bool useCookiePersistence() const { return useCookiePersistence_; }
    void setUseCookiePersistence(bool use) { useCookiePersistence_ = use; }
    const std::vector<HTTPCookieRef>& cookies() const { return cookies_; }
    void setCookies(std::vector<HTTPCookieRef> cookies) { cookies_ = std::move(cookies); }
    // What a copy and a HEAD request of the request send.
    void copyTo(TxRequestHeaders& other) const;
    // The field `name` carries a credential.
    void markAsCredential(const std::string& name);
    bool isCredential(std::string_view name) const;
    // Drops every field that carries a credential (the request goes to another server).
    void removeCredentials();

    // Adds the cookie, agent and encoding fields.
    void addBuiltFields(const Needs& needs);
    // Asks for the rest of a partial download of `partialSize` bytes (none
    // when 0), of the version `ifRange` names when known.
    void addRange(std::uint64_t partialSize, const std::optional<std::string>& ifRange);
    static std::string rangeValue(std::uint64_t partialSize);
    void copyInto(HTTPMessage& message) const;
    // The reply's cookies, kept for later requests unless persistence is off.
    void keepReplyCookies(const std::vector<HTTPCookieRef>& cookies) const;

private:
    DictRef fields_;
    bool isBuilt_ = false;
    std::string userAgent_;
    bool useCookiePersistence_ = true;
    std::vector<HTTPCookieRef> cookies_;
    std::set<std::string> credentialNames_;  // lower case

    void addCookieField(const std::optional<Url>& url);
};

}  // namespace velora::transport
