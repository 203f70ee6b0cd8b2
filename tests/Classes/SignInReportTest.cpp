/*
 * Runs the sign-in report against the test cloud and checks its exit code and its two streams. A
 * good run returns 0 and describes the session and the disk on out; a failed one returns 1 and
 * gives its reason in one line on err.
 */
#include "Classes/SignInReport.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/app/SignInChainFixture.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

class SignInReportTest : public SignInChainFixture {
protected:
    std::ostringstream out;
    std::ostringstream err;

    // The report paces the chain by itself, on the system clock.
    void SetUp() override {
        // The base set-up goes first: a clock installed there would otherwise undo the line below.
        SignInChainFixture::SetUp();
        velora::platform::Clock::install(nullptr);
    }
    // Builds a new report for each run, but the streams belong to the fixture and keep earlier
    // text until a test empties them.
    int run(const std::string& password) { return SignInReport(out, err).run(subscriber.account, password); }
};

TEST_F(SignInReportTest, ShowsTheSessionAndTheDisk) {
    EXPECT_EQ(run(subscriber.password), 0) << err.str();
    const std::string ids = subscriber.aasUserId;
    // Searched for as one string, so these lines must follow one another in this order. Each
    // catalog id is the authentication user id with a 20-digit suffix.
    EXPECT_NE(out.str().find("signed in as " + subscriber.account + "\n" +
                             "portal user id: " + subscriber.userId + "\n" +
                             "authentication user id: " + ids + "\n" +
                             "photo catalog: " + ids + "00019700101000000061\n" +
                             "video catalog: " + ids + "00019700101000000044\n" +
                             "music catalog: " + ids + "00019700101000000045\n" +
                             "document catalog: " + ids + "00019700101000000046\n" +
                             "sync catalog: " + ids + "00019700101000000001\n" +
                             "e-book catalog: " + ids + "00019700101000000064\n" +
                             "disk size: 1048576, free: 524288\n"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(err.str(), "");
}

TEST_F(SignInReportTest, ASizeThatIsNoSizeIsABadReplyAndNotShown) {
    // A word, a negative number and 400 digits, too many for 64 bits. The other size stays a valid
    // 5, so the first alone causes the failure.
    for (const std::string& size : {std::string("NaNtext"), std::string("-5"), std::string(400, '7')}) {
        cloud->account().setDiskSizes(size, "5");
        out.str("");
        err.str("");
        EXPECT_EQ(run(subscriber.password), 1) << size;
        EXPECT_EQ(out.str().find("disk size"), std::string::npos) << out.str();
        EXPECT_EQ(err.str(), "velora: bad reply from the server: the disk size is not a size\n");
    }
}

TEST_F(SignInReportTest, ARefusedSignInSaysWhy) {
    EXPECT_EQ(run("wrong"), 1);
    EXPECT_EQ(err.str(), "velora: 密码错误\n");
    EXPECT_EQ(out.str(), "");
}

}  // namespace
