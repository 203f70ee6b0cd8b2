#include "platform/net/FileURLProtocol.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/net/URLConnection.h"
#include "platform/net/URLError.h"
#include "support/system/TempDirectory.h"

using namespace velora::platform;
using namespace velora::platform::net;
using velora::testsupport::TempDirectory;

TEST(FileURLProtocolTest, LoadsAFileWithItsTypeAndFailsForWhatIsNoFile) {
    TempDirectory folder;
    std::ofstream(folder / "page.HTML") << "<p>hi</p>";
    URLResponseRef response;
    ErrorRef error;

    auto body = URLConnection::sendSynchronousRequest(URLRequest(Url::fileURLWithPath(folder / "page.HTML")), &response,
                                                      &error);
    ASSERT_TRUE(body);
    EXPECT_EQ(std::string(body->begin(), body->end()), "<p>hi</p>");
    EXPECT_EQ(response->statusCode(), 200);
    EXPECT_EQ(response->mimeType(), "text/html");
    EXPECT_EQ(response->expectedContentLength(), 9);

    for (const std::string& path : {folder / "missing.txt", folder.path().string()}) {
        EXPECT_FALSE(URLConnection::sendSynchronousRequest(URLRequest(Url::fileURLWithPath(path)), nullptr, &error));
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->code(), URLError::kFileDoesNotExist) << path;
    }
    EXPECT_EQ(FileURLProtocol::mimeTypeForExtension("pdf"), "application/pdf");
    EXPECT_EQ(FileURLProtocol::mimeTypeForExtension("unknown"), "application/octet-stream");
}
