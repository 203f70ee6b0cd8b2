/*
 * Checks reading what a URL points to, as text or as bytes, from local files, from a scripted HTTP
 * peer and from an nginx server. The text tests share one pair of documents: the GBK bytes go into
 * the file or onto the server, and the UTF-8 text is what must come back. A failed read gives
 * nullopt and fills the ErrorRef, so those tests look at its code as well. The tests that need
 * nginx skip themselves where it is not available.
 */
#include "platform/net/URLContents.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/TextEncoding.h"
#include "platform/net/URLError.h"
#include "support/system/LoopbackPort.h"
#include "support/system/NginxServer.h"
#include "support/system/TempDirectory.h"
#include "testserver/ScriptedHttpPeer.h"

using namespace velora::platform;
using namespace velora::platform::net;
using namespace velora::testserver;
using namespace velora::testsupport;

namespace {

// "中文文本，读书笔记。" in GBK, a line of it several times over.
std::string gbkDocument() {
    // Written as escapes so that the bytes stay GBK whatever the encoding of the source. Ten
    // characters of two bytes and a newline make 21 bytes a line, against 31 for the same line in
    // UTF-8.
    std::string line = "\xD6\xD0\xCE\xC4\xCE\xC4\xB1\xBE\xA3\xAC\xB6\xC1\xCA\xE9\xB1\xCA\xBC\xC7\xA1\xA3\n";
    std::string text;
    for (int i = 0; i < 20; ++i) text += line;
    return text;
}

std::string utf8Document() {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "中文文本，读书笔记。\n";
    return text;
}

}  // namespace

TEST(URLContentsTest, FileTextInNamedOrDetectedCharsets) {
    TempDirectory directory;
    std::string path = directory / "读书笔记.txt";
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before the first read.
    std::ofstream(path) << gbkDocument();
    Url url = Url::fileURLWithPath(path);

    // GB18030 extends GBK, so either name must decode these bytes alike. Detection below reports
    // the wider one.
    EXPECT_EQ(URLContents::stringWithContentsOfURLEncoding(url, TextEncoding::kGb18030), utf8Document());
    EXPECT_EQ(URLContents::stringWithContentsOfURLEncoding(url, TextEncoding::kGbk), utf8Document());
    std::string used;
    EXPECT_EQ(URLContents::stringWithContentsOfURLUsedEncoding(url, &used), utf8Document());
    EXPECT_EQ(used, TextEncoding::kGb18030);

    ErrorRef error;
    // 0xD6 opens a two-byte sequence in UTF-8, but 0xD0 cannot continue it, so the text is invalid
    // from its first character.
    EXPECT_EQ(URLContents::stringWithContentsOfURLEncoding(url, TextEncoding::kUtf8, &error), std::nullopt);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), URLContents::kCocoaErrorDomain);
    EXPECT_EQ(error->code(), URLContents::kInapplicableStringEncodingError);

    // The ErrorRef still holds the decoding error here, so the checks below also show that a new
    // failure replaces it.
    EXPECT_EQ(URLContents::dataWithContentsOfURL(Url::fileURLWithPath(directory / "missing.txt"), &error),
              std::nullopt);
    EXPECT_EQ(error->domain(), FileManager::kErrorDomain);
    EXPECT_EQ(error->code(), ENOENT);
}

// A file or a reply longer than asked for is not read to its end: an endless
// reply included.
TEST(URLContentsTest, LeadingDataStopsAtItsLength) {
    TempDirectory directory;
    std::ofstream(directory / "ten.txt") << "0123456789";
    const Url file = Url::fileURLWithPath(directory / "ten.txt");
    const std::string mebibyte(1 << 20, 'x');
    // The handler refers to mebibyte, which is declared first so that it outlives the peer.
    ScriptedHttpPeer peer([&](const RecordedRequest& request) {
        if (request.path == "/ten") return ScriptedReply::withLength(200, "0123456789");
        return ScriptedReply().send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n").stream([&](std::string& next) {
            // Chunk sizes are hexadecimal: 100000 is 1048576, the length of mebibyte. No chunk of
            // size zero is ever sent, so the reply has no end.
            next = "100000\r\n" + mebibyte + "\r\n";
            return true;
        });
    });
    const Url reply = *Url::parse(peer.baseUrl() + "/ten");
    // With ten bytes stored, a limit of 4 cuts the data, while 10 and 11 give all of it. A limit
    // equal to the length must still count as whole.
    struct Case {
        Url url;
        std::size_t maxLength;
        std::string data;
        bool whole;
    } cases[] = {{file, 4, "0123", false}, {file, 10, "0123456789", true}, {file, 11, "0123456789", true},
                 {reply, 9, "012345678", false}, {reply, 10, "0123456789", true}};
    for (const auto& c : cases) {
        // Starts as the opposite of the expected answer, so a call that leaves it unset fails the
        // check.
        bool whole = !c.whole;
        const auto data = URLContents::leadingDataWithContentsOfURL(c.url, c.maxLength, whole);
        ASSERT_TRUE(data) << c.url.absoluteString() << " " << c.maxLength;
        EXPECT_EQ(std::string(data->begin(), data->end()), c.data) << c.url.absoluteString() << " " << c.maxLength;
        EXPECT_EQ(whole, c.whole) << c.url.absoluteString() << " " << c.maxLength;
    }
    bool whole = true;
    // Three chunks' worth of data. The call can return only if reading stops at the limit.
    const auto endless = URLContents::leadingDataWithContentsOfURL(*Url::parse(peer.baseUrl() + "/endless"), 3 << 20, whole);
    ASSERT_TRUE(endless);
    EXPECT_EQ(endless->size(), 3u << 20);
    EXPECT_FALSE(whole);
}

TEST(URLContentsTest, RemoteTextAndBytes) {
    if (!NginxServer::available()) GTEST_SKIP() << NginxServer::kMissingMessage;
    NginxServer nginx;
    nginx.writeFile("notes.txt", gbkDocument());
    Url url = *Url::parse(nginx.url("/notes.txt"));

    auto bytes = URLContents::dataWithContentsOfURL(url);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), gbkDocument());
    EXPECT_EQ(URLContents::stringWithContentsOfURLEncoding(url, TextEncoding::kGb18030), utf8Document());
    std::string used;
    EXPECT_EQ(URLContents::stringWithContentsOfURLUsedEncoding(url, &used), utf8Document());
    EXPECT_EQ(used, TextEncoding::kGb18030);
}

TEST(URLContentsTest, ErrorPagesAndRefusalsAreNoContents) {
    if (!NginxServer::available()) GTEST_SKIP() << NginxServer::kMissingMessage;
    NginxServer nginx;
    ErrorRef error;
    EXPECT_EQ(URLContents::stringWithContentsOfURLEncoding(*Url::parse(nginx.url("/missing.txt")),
                                                           TextEncoding::kUtf8, &error),
              std::nullopt);
    ASSERT_TRUE(error);
    // Nothing was written under this name, and the server's error page must not be returned as the
    // text.
    EXPECT_EQ(error->code(), URLError::kResourceUnavailable);

    // No server listens on this port, so the connection itself fails and there is no reply to
    // judge.
    Url refused = *Url::parse("http://127.0.0.1:" + std::to_string(LoopbackPort::unused()) + "/notes.txt");
    EXPECT_EQ(URLContents::dataWithContentsOfURL(refused, &error), std::nullopt);
    EXPECT_EQ(error->code(), URLError::kCannotConnectToHost);
}
