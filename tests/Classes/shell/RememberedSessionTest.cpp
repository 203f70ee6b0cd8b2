/*
 * Checks how a session is carried from one launch to the next through two stores: the account,
 * folder ids and disk sizes in the user defaults, the password in the keychain. A test fills the
 * shared session, keeps it, clears it to stand for a restart, and then restores it or reads the
 * stores directly. clearSession() touches the session alone, so whatever comes back after it came
 * from a store.
 */
#include "Classes/shell/RememberedSession.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/signin/RememberedPassword.h"
#include "platform/foundation/UserDefaults.h"
#include "support/app/SignInChainFixture.h"

namespace velora::app {
namespace {

// The session's fields this class reads or writes, empty before and after
// each test; the defaults and the keychain are the fixture's fresh ones.
class RememberedSessionTest : public testsupport::SignInChainFixture {
protected:
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

    void SetUp() override {
        SignInChainFixture::SetUp();
        clearSession();
    }
    void TearDown() override {
        clearSession();
        // The password is stored under the account name and clearing the session does not reach
        // it, so it is removed by that name.
        RememberedPassword::forget(subscriber.account);
        SignInChainFixture::TearDown();
    }
    void clearSession() {
        // The setters share one signature, so a list of member pointers can empty the fields in
        // one loop. A further field that RememberedSession comes to restore needs its setter here,
        // or its value would carry over into the next test.
        for (auto clear : {&AppContextManagement::setUserID, &AppContextManagement::setPassWord,
                           &AppContextManagement::setOnline, &AppContextManagement::setLoginType,
                           &AppContextManagement::setPhotoCatalogID, &AppContextManagement::setVideoCatalogID,
                           &AppContextManagement::setMusicCatalogID, &AppContextManagement::setDocCatalogID,
                           &AppContextManagement::setDiskSize, &AppContextManagement::setFreeDiskSize}) {
            (session.*clear)(std::nullopt);
        }
    }
};

TEST_F(RememberedSessionTest, WithoutARememberedAccountNothingIsRestored) {
    // A size is stored but no account, so restore() has something it could copy and must still
    // leave the session as it was.
    defaults().setObject(Value("4096"), "DiskSize");
    EXPECT_FALSE(RememberedSession::restore(session));
    EXPECT_EQ(session.userID(), std::nullopt);
    EXPECT_EQ(session.online(), std::nullopt);
    EXPECT_EQ(session.diskSize(), std::nullopt);
}

// What one launch keeps the next restores, offline, with the password
// from the keychain alone.
TEST_F(RememberedSessionTest, AKeptSessionIsRestoredOfflineWithTheKeychainPassword) {
    session.setUserID(subscriber.account);
    session.setPassWord(subscriber.password);
    session.setPhotoCatalogID("photos");
    session.setDocCatalogID("docs");
    session.setDiskSize("4096");
    session.setFreeDiskSize("1024");
    // The two calls cover different parts, the account with its password and the folder ids with
    // the sizes, so a full restore needs both.
    RememberedSession::keepAccount(session);
    RememberedSession::keepFolders(session);
    defaults().setObject(Value("stale"), "password");
    clearSession();

    ASSERT_TRUE(RememberedSession::restore(session));
    EXPECT_EQ(session.userID(), subscriber.account);
    EXPECT_EQ(session.passWord(), subscriber.password);
    // Neither this field nor the login type was set before the session was kept, so both values
    // come from RememberedSession itself.
    EXPECT_EQ(session.online(), "0");
    EXPECT_EQ(session.loginType(), "1");
    EXPECT_EQ(session.photoCatalogID(), "photos");
    EXPECT_EQ(session.docCatalogID(), "docs");
    EXPECT_EQ(session.videoCatalogID(), std::nullopt) << "never kept";
    EXPECT_EQ(session.diskSize(), "4096");
    EXPECT_EQ(session.freeDiskSize(), "1024");
    EXPECT_EQ(defaults().stringForKey("password").stringValue(), "stale") << "the defaults' password is never read";
}

// A session without a catalog id or a size leaves the one kept before.
TEST_F(RememberedSessionTest, KeepingLeavesWhatTheSessionLacks) {
    session.setMusicCatalogID("music");
    session.setDiskSize("100");
    RememberedSession::keepFolders(session);
    clearSession();
    // Only the size is set in this second round: "200" must replace "100", while the music id the
    // session now lacks must not wipe out "music".
    session.setDiskSize("200");
    RememberedSession::keepFolders(session);
    EXPECT_EQ(defaults().stringForKey("MusicCatalogID").stringValue(), "music");
    EXPECT_EQ(defaults().stringForKey("DiskSize").stringValue(), "200");
}

TEST_F(RememberedSessionTest, ForgettingThePasswordKeepsTheAccount) {
    session.setUserID(subscriber.account);
    session.setPassWord(subscriber.password);
    RememberedSession::keepAccount(session);
    // Both entries start with something other than the expected end state, so the checks fail if
    // forgetting leaves either of them alone.
    defaults().setObject(Value("1"), Common::kAutoLoginKey);
    defaults().setObject(Value("old"), "password");

    RememberedSession::forgetPassword(session);
    EXPECT_EQ(RememberedPassword::read(subscriber.account), std::nullopt);
    EXPECT_EQ(defaults().stringForKey("password").stringValue(), "");
    EXPECT_EQ(defaults().stringForKey(Common::kAutoLoginKey).stringValue(), "0");
    EXPECT_EQ(defaults().stringForKey(Common::kLoginTypeKey).stringValue(), "0");
    EXPECT_EQ(defaults().stringForKey(Common::kUserNameKey).stringValue(), subscriber.account);
}

}  // namespace
}  // namespace velora::app
