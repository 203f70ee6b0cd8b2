#pragma once

#include <string>
#include <string_view>

#include "Classes/Namespace.h"

namespace velora::app {

// The log lines of the microblog clients. A line goes to the logging
// framework (ZLLog) synchronously, whatever the client library's mask says,
// as the platform's console log would take it. Addresses pass through
// maskedAddress() first: the clients log their request and redirect
// addresses, which carry tokens, codes, verifiers and signatures. Token
// replies are never logged. Stateless; thread-safe.
class MicroblogLog {
public:
    static constexpr const char* kMask = "********";

    // The address with the value of every secret parameter masked, in its
    // query and in its fragment: "access_token", "code", "refresh_token",
    // "openkey", "oauth_token", "oauth_token_secret", "oauth_verifier",
    // "oauth_signature" and "client_secret", names compared without case.
    static std::string maskedAddress(std::string_view address);
    static void write(const std::string& line);

private:
    static bool isSecretName(std::string_view name);
};

}  // namespace velora::app
