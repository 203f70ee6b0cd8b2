#pragma once

#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// The values the sign-in chain sends that are the application's own, kept in
// one place rather than in the chain's logic, and the server set it signs in
// against. The shared settings start with the application's values and the
// loopback server set; a deployment or a test replaces them before a
// LoginRequest is created. Main thread only.
class SignInSettings {
public:
    static constexpr const char* kApplicationId = "5e8a1c3f7d20b4e69a0c2f4e6b8d1a3c";
    static constexpr const char* kOpenAccountPassword = "482615";
    static constexpr const char* kSmsRequestValue = "qwhzk";
    // Where the remembered password lives in the keychain.
    static constexpr const char* kKeychainService = "velora.rememberedPassword";
    static constexpr const char* kSmsServiceNumber = "10658000";

    static SignInSettings& shared();

    std::string applicationId = kApplicationId;
    std::string openAccountPassword = kOpenAccountPassword;
    std::string smsRequestValue = kSmsRequestValue;
    std::string keychainService = kKeychainService;
    std::string smsServiceNumber = kSmsServiceNumber;
    // False signs in against the loopback server set, true against the release set.
    bool releaseServerSet = false;
};

}  // namespace velora::app
