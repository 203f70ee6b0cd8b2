#pragma once

#include <optional>
#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// The share kit's texts that hold tokens: the request-token reply of the
// sign-in under way, the verifier of the latest return and each service's
// access-token reply. They are items of the keychain under
// MicroblogSettings::kKeychainService, named by their keys, never user
// defaults. Every call goes straight to the keychain; nothing is logged.
// Thread-safe.
class MbTokenStore {
public:
    static constexpr const char* kResponseBodyKey = "MbShareKit_responseBody";
    static constexpr const char* kVerifierKey = "MbShareKit_ver";
    static constexpr const char* kTokenKeyFormat = "MbShareKit_%@Token";

    // "MbShareKit_<service>Token".
    static std::string tokenKey(const std::string& serviceName);

    // Nullopt when there is no such item.
    static std::optional<std::string> read(const std::string& key);
    static bool write(const std::string& key, const std::string& text);
    static void remove(const std::string& key);
};

}  // namespace velora::app
