/*
 * Checks the text side of a request: building the query, reading a parameter out of an address,
 * adding the access token and percent-encoding. The functions are called directly and nothing is
 * sent. Log lines are captured where a dropped file parameter has to be reported.
 */
#include "Classes/sharing/sina/SinaMicroblogRequest.h"

#include <gtest/gtest.h>

#include "Classes/SDK/MicroblogPicture.h"
#include "Classes/sharing/sina/SinaMicroblogEncode.h"
#include "formats/log/ZLLog.h"
#include "support/log/CapturingLogger.h"
#include "support/graphics/TestPictures.h"

namespace velora::app {
namespace {

TEST(SinaMicroblogRequestTest, SerializeURLPutsTheTextParametersInTheQuery) {
    const DictRef params = Dict::make({{"status", "云 !*'();:@&=+$,/?%#[]~-._"}, {"count", 5}});
    // The character 云 is escaped as its three UTF-8 bytes, E4 BA 91. Only ~ - . _ of the listed
    // signs stay as they are, and the number 5 is written as text.
    EXPECT_EQ(SinaMicroblogRequest::serializeURL("https://h/2/a.json", params, "POST"),
              "https://h/2/a.json?status=%E4%BA%91%20%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D~-._&count=5");
    // An address that already has a "?" is continued with "&", one without gets the "?".
    EXPECT_EQ(SinaMicroblogRequest::serializeURL("https://h/a?x=1", Dict::make({{"y", "2"}}), "GET"), "https://h/a?x=1&y=2");
    // The separator comes also without pairs.
    EXPECT_EQ(SinaMicroblogRequest::serializeURL("https://h/a", nullptr, "GET"), "https://h/a?");
    EXPECT_EQ(SinaMicroblogRequest::serializeURL("https://h/a?x", Dict::make(), "GET"), "https://h/a?x&");

    // Pictures and bytes stay out of the address; a GET says so in the log.
    auto logger = testsupport::CapturingLogger::attach();
    const DictRef withFiles = Dict::make({{"pic", MicroblogPicture::value(testsupport::TestPictures::photoLike(4, 4))},
                                          {"raw", Bytes{1, 2}},
                                          {"status", "s"}});
    EXPECT_EQ(SinaMicroblogRequest::serializeURL("https://h/a", withFiles, "POST"), "https://h/a?status=s");
    formats::log::ZLLog::flushLog();
    // The same dictionary goes through a POST first, to show that leaving out files is silent
    // there. The flush before this line keeps a late message from being missed.
    EXPECT_TRUE(logger->messages().empty());
    EXPECT_EQ(SinaMicroblogRequest::serializeURL("https://h/a", withFiles, "GET"), "https://h/a?status=s");
    formats::log::ZLLog::flushLog();
    logger->detach();
    // Two messages because two values were left out, the picture and the raw bytes.
    EXPECT_EQ(logger->messages(), (std::vector<std::string>(2, "can not use GET to upload a file")));
}

TEST(SinaMicroblogRequestTest, ParameterLookupTakesOnlyTheFirstOccurrence) {
    struct Row {
        std::string url;
        std::string name;
        std::optional<std::string> value;
    };
    // The lookup stops at the first "code=", which must stand at the start or after a separator;
    // in "?xcode=1&code=2" it does not, so the result is empty despite the later pair. A value
    // runs up to the next "&", so "1#frag" comes back whole. "code=" gives an empty string, but
    // "code" without the sign gives nothing, as do broken escapes and bytes that are not UTF-8.
    // The last row passes its length, 25, because the string holds a zero byte that would
    // otherwise end it.
    const std::vector<Row> rows = {
        {"http://h/p?code=1&b=2", "code", "1"},
        {"http://h/p?code=1&b=2", "code=", "1"},
        {"code=5&a=1", "code", "5"},
        {"http://h/p#a=1&code=7", "code", "7"},
        {"http://h/p?xcode=1&code=2", "code", std::nullopt},
        {"http://h/p?code=1&code=2", "code", "1"},
        {"http://h/p?code=1#frag", "code", "1#frag"},
        {"http://h/p?code=", "code", ""},
        {"http://h/p?code", "code", std::nullopt},
        {"http://h/p?a=1", "code", std::nullopt},
        {"http://h/p?code=a%20b%2B", "code", "a b+"},
        {"http://h/p?code=%zz", "code", std::nullopt},
        {"http://h/p?code=%", "code", std::nullopt},
        {"http://h/p?code=%FF%FE", "code", std::nullopt},
        {"http://h/p?code=a=b", "code", "a=b"},
        {"http://h/p??code=1", "code", "1"},
        {"http://h/p?code=" + std::string(100000, 'v'), "code", std::string(100000, 'v')},
        {std::string("http://h/p?co\0de=1&code=2", 25), "code", "2"},
    };
    for (const Row& row : rows) {
        // Cut to 60 characters so the row with 100000 of them does not flood a failure message.
        SCOPED_TRACE(row.url.substr(0, 60) + " " + row.name);
        EXPECT_EQ(SinaMicroblogRequest::getParamValueFromUrl(row.url, row.name), row.value);
    }
}

TEST(SinaMicroblogRequestTest, AccessTokenRequestsCopyTheirParameters) {
    const DictRef params = Dict::make({{"status", "s"}});
    const auto request = SinaMicroblogRequest::requestWithAccessToken("tok", "https://h/2/a", "POST", params, {});
    // The token goes into the request's own copy. The caller's dictionary must stay without it,
    // since the caller may use it again or for something else.
    EXPECT_FALSE(params->contains("access_token"));
    EXPECT_EQ(request->params()->get("access_token").string(), "tok");
    EXPECT_EQ(request->params()->get("status").string(), "s");
    EXPECT_EQ(request->url(), "https://h/2/a");
    EXPECT_EQ(request->httpMethod(), "POST");
}

TEST(SinaMicroblogEncodeTest, EscapesItsOwnSet) {
    // Unlike serializeURL above, this one leaves a "%" alone: "w%x" comes out unchanged, where the
    // query builder writes %25.
    EXPECT_EQ(SinaMicroblogURLEncodedString("a=b,c!d$e&f'g(h)i*j+k;l@m?n\no\"p<q>r#s\tt u:v/w%x~y-z._"),
              "a%3Db%2Cc%21d%24e%26f%27g%28h%29i%2Aj%2Bk%3Bl%40m%3Fn%0Ao%22p%3Cq%3Er%23s%09t%20u%3Av%2Fw%x~y-z._");
    EXPECT_EQ(SinaMicroblogURLEncodedString("\xEF\xBF\xBC云"), "%EF%BF%BC%E4%BA%91");
    // The charset decides the bytes that get escaped: 中 is D6 D0 in GB18030, and the space is %20
    // as before.
    EXPECT_EQ(SinaMicroblogURLEncodedStringWithEncoding("中 a", "GB18030"), "%D6%D0%20a");
    // A character the charset cannot hold, or a charset name nobody knows, gives no value rather
    // than a partly encoded string.
    EXPECT_EQ(SinaMicroblogURLEncodedStringWithEncoding("中", "ISO-8859-1"), std::nullopt);
    EXPECT_EQ(SinaMicroblogURLEncodedStringWithEncoding("a", "no-such-charset"), std::nullopt);
}

}  // namespace
}  // namespace velora::app
