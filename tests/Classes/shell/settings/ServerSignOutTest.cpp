/*
 * Exercises the sign-out against the loopback's authentication server and checks which callback
 * fires and how many sign-out requests were recorded. A test prepares the shared session, calls
 * start() and then pumps until one of the two counters moves; offline, the answer has to be there
 * without pumping. The session outlives the single test, so TearDown empties the values that were
 * set in it.
 */
#include "Classes/shell/settings/ServerSignOut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "Classes/session/core/AppContextManagement.h"
#include "support/app/SignInChainFixture.h"
#include "testserver/SignInService.h"

namespace velora::app {
namespace {

// The subscriber signed in at the loopback's authentication server, and the
// sign-out's two outcomes counted.
class ServerSignOutTest : public testsupport::SignInChainFixture {
protected:
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    int confirmed = 0;
    int refused = 0;
    ServerSignOut signOut{[this] { ++confirmed; }, [this] { ++refused; }};

    void TearDown() override {
        session.setOnline(std::nullopt);
        session.setGuestUser(std::nullopt);
        session.setUserID(std::nullopt);
        session.setAasLogoutToken(std::nullopt);
        SignInChainFixture::TearDown();
    }
    // The user ID is set after the server's answer has been heard, and a logout token must have
    // arrived by then, since the sign-out is judged by that token.
    void signInAtTheServer() {
        request->testLogin(subscriber.account, subscriber.password);
        ASSERT_TRUE(pumpUntil([this] { return delegate->heard("1010/0"); }));
        session.setUserID(subscriber.account);
        ASSERT_TRUE(session.aasLogoutToken());
    }
    int signOutRequests() {
        const auto requests = server.recorder().requests();
        return static_cast<int>(std::count_if(requests.begin(), requests.end(), [](const auto& recorded) {
            return recorded.path == testserver::SignInService::kSignOutPath;
        }));
    }
};

TEST_F(ServerSignOutTest, OnlyAnOnlineSessionThatIsNoGuestNeedsTheServer) {
    // A missing value counts the same as "1", so two empty values still need the server. A "0" in
    // either column is enough to sign out locally; for the guest column it is "0" that marks the
    // guest.
    const struct {
        std::optional<std::string> online, guest;
        bool needs;
    } cases[] = {{"1", "1", true}, {std::nullopt, std::nullopt, true}, {"0", "1", false}, {"1", "0", false}};
    for (const auto& c : cases) {
        session.setOnline(c.online);
        session.setGuestUser(c.guest);
        EXPECT_EQ(ServerSignOut::needsServer(session), c.needs) << c.online.value_or("-") << c.guest.value_or("-");
    }
}

TEST_F(ServerSignOutTest, OfflineItIsConfirmedAtOnceWithoutARequest) {
    session.setOnline("0");
    signOut.start();
    // Checked before anything is pumped, so the callback has to run inside start(). settle() comes
    // afterwards to give an unwanted request time to reach the recorder.
    EXPECT_EQ(confirmed, 1);
    settle();
    EXPECT_EQ(signOutRequests(), 0);
}

TEST_F(ServerSignOutTest, TheServersYesConfirmsIt) {
    signInAtTheServer();
    signOut.start();
    // Waiting for the sum ends the wait on either outcome, so a wrong answer fails at the next
    // check instead of running into the timeout.
    ASSERT_TRUE(pumpUntil([this] { return confirmed + refused > 0; }));
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(signOutRequests(), 1);
}

TEST_F(ServerSignOutTest, TheServersNoOrAnUnknownTokenKeepsTheSession) {
    signInAtTheServer();
    signInService->setRefuseSignOut(true);
    signOut.start();
    ASSERT_TRUE(pumpUntil([this] { return confirmed + refused > 0; }));
    EXPECT_EQ(refused, 1);

    // The server is willing again here, so the second refusal can come from the token alone. The
    // same object is started twice, and the wait asks for a sum above 1 because the first refusal
    // is still counted.
    signInService->setRefuseSignOut(false);
    session.setAasLogoutToken("not-the-token");
    signOut.start();
    ASSERT_TRUE(pumpUntil([this] { return confirmed + refused > 1; }));
    EXPECT_EQ(refused, 2);
    EXPECT_EQ(confirmed, 0);
}

}  // namespace
}  // namespace velora::app
