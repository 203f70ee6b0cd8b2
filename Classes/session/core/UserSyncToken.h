#pragma once

#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// The per-user sync token, kept in the user defaults under "kSyncToken" as a
// list of {"userId", "kSyncToken"} entries for the session's accounts; the
// last entry of an account holds its token. Main thread.
class UserSyncToken {
public:
    static constexpr const char* kListKey = "kSyncToken";
    static constexpr const char* kUserKey = "userId";

    UserSyncToken() = delete;

    // The last token saved for the session's account, "0" when none.
    static std::string read();
    // Appends the account's token; without an account nothing is saved.
    static void save(const std::string& token);
};

}  // namespace velora::app
