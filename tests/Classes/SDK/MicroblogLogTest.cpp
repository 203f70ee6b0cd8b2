/*
 * Checks that addresses are masked before they are logged and that a written line arrives at the
 * logging framework. The first test compares pairs of address and masked address; the second
 * captures the log.
 */
#include "Classes/SDK/MicroblogLog.h"

#include <gtest/gtest.h>

#include "formats/log/ZLLog.h"
#include "support/log/CapturingLogger.h"

namespace velora::app {
namespace {

TEST(MicroblogLogTest, MasksSecretValuesInQueryAndFragment) {
    // A parameter is masked by its whole name, so "code" is hidden while "xcode" and "openid"
    // stay. The mask has eight asterisks whatever the value's length, and a name without "=" is
    // left as it stands.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://h/p?access_token=A1&openid=o&OpenKey=K&clientip=1",
         "https://h/p?access_token=********&openid=o&OpenKey=********&clientip=1"},
        {"http://site#access_token=A&expires_in=60&refresh_token=R&name=n",
         "http://site#access_token=********&expires_in=60&refresh_token=********&name=n"},
        {"oauth://h?oauth_token=T&oauth_verifier=V", "oauth://h?oauth_token=********&oauth_verifier=********"},
        {"x?code=C&xcode=1&client_secret=S&oauth_signature=G%3D&oauth_token_secret=Z",
         "x?code=********&xcode=1&client_secret=********&oauth_signature=********&oauth_token_secret=********"},
        {"https://h/p?a=1", "https://h/p?a=1"},
        {"code=C", "code=********"},
        {"", ""},
        {"?&#==&code", "?&#==&code"},
    };
    for (const auto& [address, masked] : cases) EXPECT_EQ(MicroblogLog::maskedAddress(address), masked) << address;
}

TEST(MicroblogLogTest, LinesReachTheLoggingFramework) {
    auto logger = testsupport::CapturingLogger::attach();
    MicroblogLog::write("URL String:x");
    // Flushed while the capture is still attached, so the line is there when messages() is read.
    formats::log::ZLLog::flushLog();
    logger->detach();
    EXPECT_EQ(logger->messages(), std::vector<std::string>{"URL String:x"});
}

}  // namespace
}  // namespace velora::app
