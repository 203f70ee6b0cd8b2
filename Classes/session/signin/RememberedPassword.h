#pragma once

#include <optional>
#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// The remembered password of an account, kept only in the keychain (a
// generic-password item: service SignInSettings::keychainService, account the
// mobile number), never in the user defaults. Any thread.
class RememberedPassword {
public:
    RememberedPassword() = delete;

    // False when the keychain cannot store it.
    static bool save(const std::string& account, const std::string& password);
    // Nothing when none is remembered for the account.
    static std::optional<std::string> read(const std::string& account);
    static void forget(const std::string& account);
};

}  // namespace velora::app
