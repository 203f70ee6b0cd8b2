#include "Classes/SignInReport.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/ClientLoopbackFixture.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

class SignInReportTest : public ClientLoopbackFixture {
protected:
    std::ostringstream out;
    std::ostringstream err;

    void SetUp() override {
        ClientLoopbackFixture::SetUp();
        installSignIn();
    }
    int run() { return SignInReport(out, err).run(subscriber.account, subscriber.password); }
};

TEST_F(SignInReportTest, ShowsTheDiskAndTheRootFolder) {
    EXPECT_EQ(run(), 0) << err.str();
    EXPECT_NE(out.str().find("signed in as " + subscriber.account + "\ndisk size: 1048576, free: 524288\n"),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find(" entries)\n"), std::string::npos) << out.str();
    EXPECT_EQ(err.str(), "");
}

TEST_F(SignInReportTest, ASizeThatIsNoSizeIsABadReplyAndNotShown) {
    for (const std::string& size : {std::string("NaNtext"), std::string("-5"), std::string(400, '7')}) {
        cloud->account().setDiskSizes(size, "5");
        out.str("");
        err.str("");
        EXPECT_EQ(run(), 1) << size;
        EXPECT_EQ(out.str().find("disk size"), std::string::npos) << out.str();
        EXPECT_EQ(err.str(), "velora: bad reply from the server: the disk size is not a size\n");
    }
}

TEST_F(SignInReportTest, ARefusedSignInSaysWhy) {
    EXPECT_EQ(SignInReport(out, err).run(subscriber.account, "wrong"), 1);
    EXPECT_EQ(err.str(), "velora: 密码错误\n");
    EXPECT_EQ(out.str(), "");
}

}  // namespace
