// No secret of a whole sign-in and a folder listing reaches a log line or a
// log file, with every log level switched on; the log files are the user's
// alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "CloudClient/int/business/Catalog.h"
#include "CloudClient/int/business/Login.h"
#include "CloudClient/int/framework/ClientLog.h"
#include "CloudClient/int/framework/LogMask.h"
#include "CloudClient/int/framework/ZNotification.h"
#include "formats/codec/Utility.h"
#include "formats/log/ZLLog.h"
#include "platform/foundation/Paths.h"
#include "support/log/CapturingLogger.h"
#include "support/cloud/ClientLoopbackFixture.h"
#include "support/system/ScopedUmask.h"

using namespace velora::cloud;
using namespace velora::formats::codec;
using namespace velora::formats::log;
using namespace velora::platform;
using namespace velora::testsupport;

namespace {

constexpr int kEveryLevel = ClientLog::kError | ClientLog::kWarning | ClientLog::kInfo | ClientLog::kVerbose;

// Sends the client's log both to files under a temporary directory and to an in-memory capture, so
// one sign-in can be searched in both places.
class LogMaskLoopbackTest : public ClientLoopbackFixture {
protected:
    TempDirectory data;
    std::shared_ptr<CapturingLogger> capture;
    // Filled by the GetCookie observer; the session cookie is cut out of the first entry.
    std::vector<std::string> cookies;

    void SetUp() override {
        ClientLoopbackFixture::SetUp();
        installSignIn();
        // Set before logging starts, so the log files land under the temporary directory, where
        // everythingLogged looks for them.
        Paths::setDataDirectory(data.path().string());
        zzLogInit(false, false, true);
        capture = CapturingLogger::attach();
        zzSetLogLevel(kEveryLevel);
        ZNotification::sharedInstance().registerObserver(
            this, [this](const Notification& n) { cookies.push_back(n.userInfo->get("GetCookie").stringValue()); },
            "GetCookie");
    }
    void TearDown() override {
        // The observer's callback holds this fixture, so it must be gone before the fixture is
        // destroyed. The data directory is reset only after the loggers are removed and flushed.
        ZNotification::sharedInstance().removeObserver(this, "GetCookie");
        zzSetLogLevel(0);
        ZLLog::removeAllLoggers();
        ZLLog::flushLog();
        Paths::setDataDirectory("");
        ClientLoopbackFixture::TearDown();
    }

    // Every log line, then the text of every log file.
    std::vector<std::string> everythingLogged() {
        // Lines still pending have to reach the files before these are read.
        ZLLog::flushLog();
        std::vector<std::string> texts = capture->messages();
        // 0700 lets only the owner list or enter the directory; 0600 below lets only the owner
        // read or write a file.
        EXPECT_EQ(ScopedUmask::permissionsOf(data / "Documents/Logs"), 0700u);
        for (const auto& entry : std::filesystem::directory_iterator(data / "Documents/Logs")) {
            EXPECT_EQ(ScopedUmask::permissionsOf(entry.path().string()), 0600u) << entry.path();
            std::ifstream file(entry.path());
            std::ostringstream text;
            text << file.rdbuf();
            texts.push_back(text.str());
        }
        return texts;
    }
};

// Each request needs the reply before it: the listing asks for the catalogID that the tree request
// returned, hence the ASSERT on every status.
TEST_F(LogMaskLoopbackTest, NoSecretOfASignInAndAListingIsLogged) {
    const Reply token = signIn(subscriber.password);
    ASSERT_EQ(token.status, 0);
    const Reply tree = post(Dict::make({{"ownerMSISDN", subscriber.account}}), Catalog::CloudRequestGetWholeCatalog);
    ASSERT_EQ(tree.status, 0);
    const Reply listing = post(Dict::make({{"MSISDN", subscriber.account},
                                           {"catalogID", tree.dict->get("catalogID")},
                                           {"startNumber", 1},
                                           {"endNumber", 200}}),
                               Catalog::CloudRequestGetDisk);
    ASSERT_EQ(listing.status, 0);

    const TestSubscriber issued = signInService->subscriber();
    const std::string serviceTicket = token.dict->get("data")["st"].stringValue();
    ASSERT_FALSE(cookies.empty());
    // Drops the cookie's attributes: "NAME=abc; Path=/" becomes "NAME=abc", and the list below
    // keeps just "abc". Without a semicolon the whole string stays.
    const std::string sessionCookie = cookies.front().substr(0, cookies.front().find(';'));
    // Derived forms are listed beside the plain ones, because a logged digest or base64 text would
    // not match a search for the password or token it was made from.
    const std::string secrets[] = {
        subscriber.password,
        Login::computeDigest(subscriber.password, 0),
        issued.cloudCredential,
        issued.aasToken,
        serviceTicket,
        sessionCookie.substr(sessionCookie.find('=') + 1),
        *Utility::base64Encode("mobile:" + subscriber.account + ":" + issued.aasToken),
    };
    const std::vector<std::string> logged = everythingLogged();
    // Guards against passing on a nearly empty log, in which no secret could be found anyway.
    ASSERT_GT(logged.size(), 20u);
    bool sawMask = false;
    for (const std::string& text : logged) {
        for (const std::string& secret : secrets) {
            // An empty string is found in every text, so a value that was never filled in should
            // stop the test here and not look like a leak.
            ASSERT_FALSE(secret.empty());
            EXPECT_EQ(text.find(secret), std::string::npos) << "secret " << secret << " in:\n" << text;
        }
        // Seeing the mask at least once shows that masked values did reach the log, so the missing
        // secrets are not just a matter of nothing relevant being logged.
        sawMask = sawMask || text.find(LogMask::kMask) != std::string::npos;
    }
    EXPECT_TRUE(sawMask);
}

}  // namespace
