// The user defaults file, any bytes, read as a launch reads it: the
// remembered session put back into a session, then the sync token
// of the account it names. The account "account" has a password in the
// keychain, so that a file naming it also takes the keychain's path. Files
// live in a scratch data folder.
#include <cstdint>
#include <cstdlib>

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/UserSyncToken.h"
#include "Classes/session/signin/RememberedPassword.h"
#include "Classes/shell/RememberedSession.h"
#include "fuzz/ScratchDataFolder.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"

using namespace velora::platform;
using namespace velora::app;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    velora::fuzz::useScratchDataFolder("startup-settings");
    if (!RememberedPassword::save("account", "secret")) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FileManager& files = FileManager::defaultManager();
    files.createDirectory(Paths::preferencesDirectory(), true);
    files.writeAtomically(Paths::preferencesDirectory() + "/" + UserDefaults::kFileName, Bytes(data, data + size));
    UserDefaults::resetStandardUserDefaults();

    // A fresh session each time, so that no input sees what an earlier one
    // restored; the sync token is read for the shared session's account.
    AppContextManagement restored;
    RememberedSession::restore(restored);
    AppContextManagement::shareAppContextManagement().setUserID(restored.userID());
    UserSyncToken::read();
    return 0;
}
