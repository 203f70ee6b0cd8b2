/*
 * Copies the session to the user defaults and the password store, and back. keepAccount and
 * keepFolders write after a sign-in, restore reads the same keys at a later launch, and
 * forgetPassword ends the automatic sign-in while leaving the account name. The account is the key
 * to the rest: the password is filed under it, and restore gives up without it.
 */
#include "Classes/shell/RememberedSession.h"

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/signin/RememberedPassword.h"
#include "platform/foundation/UserDefaults.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// Where an earlier version kept the password in the clear; emptied at sign-out.
constexpr const char* kPasswordKey = "password";
constexpr const char* kFreeDiskSizeKey = "FreeDiskSize";
constexpr const char* kDiskSizeKey = "DiskSize";

// Ties one session property to its defaults key, so that saving and restoring walk the same table
// and a new catalog needs just one more row.
struct RememberedCatalog {
    OptionalText (AppContextManagement::*get)() const;
    void (AppContextManagement::*set)(OptionalText);
    const char* key;
};
// The keys are stored on the device: renaming one makes the ids saved under the old name
// unreadable.
constexpr RememberedCatalog kRememberedCatalogs[] = {
    {&AppContextManagement::photoCatalogID, &AppContextManagement::setPhotoCatalogID, "PhotoCatalogID"},
    {&AppContextManagement::videoCatalogID, &AppContextManagement::setVideoCatalogID, "VideoCatalogID"},
    {&AppContextManagement::musicCatalogID, &AppContextManagement::setMusicCatalogID, "MusicCatalogID"},
    {&AppContextManagement::docCatalogID, &AppContextManagement::setDocCatalogID, "DocCatalogID"},
};

OptionalText rememberedText(const char* key) {
    // A missing value or one that is not a string comes back as nullopt, never as an empty text.
    const Value stored = UserDefaults::standardUserDefaults().stringForKey(key);
    return stored.isString() ? OptionalText(stored.string()) : std::nullopt;
}

}  // namespace

void RememberedSession::keepAccount(const AppContextManagement& session) {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // The password is filed under the account, so without an account neither is written.
    if (const auto account = session.userID()) {
        defaults.setObject(Value(*account), Common::kUserNameKey);
        if (const auto password = session.passWord()) RememberedPassword::save(*account, *password);
    }
    defaults.synchronize();
}

void RememberedSession::keepFolders(const AppContextManagement& session) {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    for (const RememberedCatalog& catalog : kRememberedCatalogs) {
        // A value the session lacks is skipped, not erased: the one stored earlier stays and
        // restore will return it.
        if (const auto id = (session.*catalog.get)()) defaults.setObject(Value(*id), catalog.key);
    }
    if (const auto free = session.freeDiskSize()) defaults.setObject(Value(*free), kFreeDiskSizeKey);
    if (const auto total = session.diskSize()) defaults.setObject(Value(*total), kDiskSizeKey);
    defaults.synchronize();
}

bool RememberedSession::restore(AppContextManagement& session) {
    const auto account = rememberedText(Common::kUserNameKey);
    // This check comes before the first setter, which is what leaves the session untouched when
    // false is returned.
    if (!account) return false;
    session.setUserID(*account);
    session.setPassWord(RememberedPassword::read(*account));
    session.setOnline("0");
    // Unlike keepFolders, this sets every catalog: an id that was not stored clears the one in the
    // session.
    for (const RememberedCatalog& catalog : kRememberedCatalogs) (session.*catalog.set)(rememberedText(catalog.key));
    session.setLoginType("1");
    session.setFreeDiskSize(rememberedText(kFreeDiskSizeKey));
    session.setDiskSize(rememberedText(kDiskSizeKey));
    return true;
}

void RememberedSession::forgetPassword(const AppContextManagement& session) {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(Value("0"), Common::kAutoLoginKey);
    defaults.setObject(Value("0"), Common::kLoginTypeKey);
    defaults.setObject(Value(""), kPasswordKey);
    // The account comes from the session, so this must run before the session's user id is
    // cleared; otherwise the password stays in its store.
    if (const auto account = session.userID()) RememberedPassword::forget(*account);
    defaults.synchronize();
}

}  // namespace velora::app
