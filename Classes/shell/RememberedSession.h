#pragma once

#include "Classes/Namespace.h"

namespace velora::app {

class AppContextManagement;

// The signed-in session as the master list keeps it between launches, so
// that a launch without the service can show it offline and sign in again
// on its own: the account in the defaults with its password in the
// keychain, where only a completed sign-in puts it, and the session's four
// catalog ids and disk sizes in the defaults. Main thread only.
class RememberedSession {
public:
    // After a completed sign-in: the account, and its password if the
    // session has one.
    static void keepAccount(const AppContextManagement& session);
    // The catalog ids and disk sizes the session has.
    static void keepFolders(const AppContextManagement& session);
    // Puts the account remembered, its password, catalog ids and disk sizes
    // into the session, offline and signed in by password. False, the
    // session untouched, without a remembered account.
    static bool restore(AppContextManagement& session);
    // The password leaves the keychain and the defaults, and the next launch
    // signs in by hand; the account stays for the sign-in screen.
    static void forgetPassword(const AppContextManagement& session);
};

}  // namespace velora::app
