#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Dict.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/net/HTTPMessage.h"
#include "platform/net/NTLMMessage.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

class HTTPAuthentication;
using HTTPAuthenticationRef = std::shared_ptr<HTTPAuthentication>;

// The platform's challenge object: what a 401 or 407 reply asks for (Basic,
// Digest with MD5, or NTLM), and the answer to it put on the next request.
// One object follows one exchange through its rounds: validFor() reads each
// later challenge of the same kind (a Digest nonce grown stale, the NTLM
// server challenge) and says whether the credentials applied were refused.
// Not thread-safe.
class HTTPAuthentication : public Object {
public:
    static constexpr const char* kBasicScheme = "Basic";
    static constexpr const char* kDigestScheme = "Digest";
    static constexpr const char* kNTLMScheme = "NTLM";

    static constexpr const char* kUsernameKey = "kCFHTTPAuthenticationUsername";
    static constexpr const char* kPasswordKey = "kCFHTTPAuthenticationPassword";
    static constexpr const char* kAccountDomainKey = "kCFHTTPAuthenticationAccountDomain";

    static constexpr const char* kHTTPStreamErrorDomain = "kCFStreamErrorDomainHTTP";
    static constexpr int kBadUserName = -1001;
    static constexpr int kBadPassword = -1002;

    // From a 401 ("WWW-Authenticate") or 407 ("Proxy-Authenticate") reply;
    // null when it names no scheme this platform answers.
    static HTTPAuthenticationRef createFromResponse(const HTTPMessage& response);

    const std::string& method() const { return scheme_; }
    // Empty for NTLM, which has none.
    const std::string& realm() const { return realm_; }
    bool requiresAccountDomain() const { return scheme_ == kNTLMScheme; }
    bool requiresUserNameAndPassword() const { return true; }
    bool isProxy() const { return proxy_; }

    // Whether the object can still answer, given the latest reply of the
    // exchange; credentials the server refused make it invalid with a
    // kHTTPStreamErrorDomain error (kBadUserName without a user name, else
    // kBadPassword).
    bool validFor(const HTTPMessage& latestResponse, ErrorRef* error);

    // Puts the answer (user name, password and, for NTLM, account domain
    // under the keys above) on the request; false when it cannot.
    bool applyCredentials(HTTPMessage& request, const Dict& credentials);

private:
    std::string scheme_;
    std::string realm_;
    bool proxy_ = false;
    std::map<std::string, std::string> parameters_;
    int applied_ = 0;
    std::string appliedUser_;
    std::uint32_t nonceCount_ = 0;
    std::optional<NTLMMessage::Challenge> ntlmChallenge_;

    static std::optional<HTTPAuthentication> parseChallenge(const std::string& header);
    std::string challengeHeaderName() const;
    std::string answerHeaderName() const;
    ErrorRef refused() const;
    std::string basicAnswer(const std::string& user, const std::string& password) const;
    std::string digestAnswer(const HTTPMessage& request, const std::string& user, const std::string& password);
    std::optional<std::string> ntlmAnswer(const std::string& user, const std::string& domain,
                                          const std::string& password) const;
};

}  // namespace velora::platform::net
