#pragma once

#include <string>

#include "Classes/sharing/sina/SinaMicroblog.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The Sina sign-in the share screens keep across runs, per mobile number:
// a dictionary of the access token ("AccessTokenKey"), its expiry
// ("ExpirationDateKey") and the service's user id ("UserIDKey"), kept as a
// keychain item under MicroblogSettings::kKeychainService named
// "SinaMicroblogAuthData_" and the number; never a user default, never
// logged. Main thread.
class SinaAuthorizationStore {
public:
    static constexpr const char* kKeyPrefix = "SinaMicroblogAuthData_";
    static constexpr const char* kAccessTokenKey = "AccessTokenKey";
    static constexpr const char* kExpirationDateKey = "ExpirationDateKey";
    static constexpr const char* kUserIDKey = "UserIDKey";

    // The item's name for the signed-in number.
    static std::string itemName();
    // Keeps the client's token, expiry and user id; nothing when one lacks.
    static void store(const SinaMicroblog& client);
    static void remove();
    // Gives the client the stored sign-in when it holds all three keys.
    static void restore(SinaMicroblog& client);
    // The stored dictionary, or null.
    static DictRef stored();
};

}  // namespace velora::app
