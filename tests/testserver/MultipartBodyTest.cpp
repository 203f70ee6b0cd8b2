/*
 * Checks the multipart reader on bodies as clients send them and on damaged ones. A part with a
 * file name is found through file(), the others through textFields(), and closed tells whether the
 * final delimiter was seen. A body that cannot be framed gives no result at all.
 */
#include <gtest/gtest.h>

#include "testserver/MultipartBody.h"

using namespace velora::testserver;

TEST(MultipartBodyTest, ReadsTextAndFilePartsAsTheClientsWriteThem) {
    // The file content holds a line that starts with "--" but does not continue with the boundary,
    // so it has to stay in the content. The line break just before a real delimiter belongs to the
    // delimiter and is dropped.
    const std::string body =
        "--B\r\nContent-Disposition: form-data; name=\"content\"\r\n\r\n你好\r\n"
        "--B\r\nContent-Disposition: form-data; name=\"pic\";filename=\"image\"\r\nContent-Type:\"image/jpeg\"\r\n\r\n"
        "\x89PNG\r\n--not-a-delimiter\r\n--B--\r\n";
    const auto parsed = MultipartBody::parse(body, "B");
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->closed);
    const std::vector<std::pair<std::string, std::string>> texts = {{"content", "你好"}};
    EXPECT_EQ(parsed->textFields(), texts);
    const auto* pic = parsed->file("pic");
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->fileName, "image");
    EXPECT_EQ(pic->contentType, "image/jpeg");
    EXPECT_EQ(pic->content, "\x89PNG\r\n--not-a-delimiter");
}

TEST(MultipartBodyTest, FramingDecidesWhatIsReadAndWhatIsClosed) {
    // Ends after a delimiter line: read, but not closed.
    auto open = MultipartBody::parse("--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--B\r\n", "B");
    ASSERT_TRUE(open);
    EXPECT_FALSE(open->closed);
    // The last delimiter line has nothing after it and does not count as a second part.
    EXPECT_EQ(open->parts.size(), 1u);
    // An empty file part, and a preamble before the first delimiter.
    auto empty = MultipartBody::parse(
        "\r\n--B\r\nContent-Disposition: form-data; name=\"pic\"; filename=\"image.jpg\"\r\n\r\n\r\n--B--\r\n", "B");
    ASSERT_TRUE(empty);
    ASSERT_NE(empty->file("pic"), nullptr);
    EXPECT_EQ(empty->file("pic")->content, "");
    // These fail for lack of a delimiter, for content with no delimiter after it, for a part
    // without a name, and for text stuck to the boundary.
    for (const char* broken : {"no delimiter", "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\ncut off",
                               "--B\r\nContent-Type: text/plain\r\n\r\nx\r\n--B--", "--Bjunk"}) {
        EXPECT_FALSE(MultipartBody::parse(broken, "B")) << broken;
    }
    EXPECT_EQ(MultipartBody::boundaryOf("multipart/form-data; boundary=MbShareKit_Oauth_Kit"), "MbShareKit_Oauth_Kit");
    // Quotes around the boundary are removed, since they do not appear in the body.
    EXPECT_EQ(MultipartBody::boundaryOf("multipart/form-data; boundary=\"q\""), "q");
    EXPECT_FALSE(MultipartBody::boundaryOf("multipart/form-data"));
}
