/*
 * Checks URLRequest as a value: header names that ignore case, and a body shared between copies
 * until one of them changes it. It then sends a request and a response through the keyed archiver
 * and back, and compares the fields one by one.
 */
#include "platform/net/URLRequest.h"

#include <gtest/gtest.h>

#include "platform/foundation/Array.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/net/URLResponse.h"

using namespace velora::platform;
using namespace velora::platform::net;

namespace {

TEST(URLRequestTest, HeaderNamesCompareWithoutCase) {
    URLRequest request(*Url::parse("http://example.com/a"));
    request.setValueForHTTPHeaderField("1", "X-Thing");
    request.setValueForHTTPHeaderField("2", "x-thing");
    EXPECT_EQ(request.valueForHTTPHeaderField("X-THING"), "2");
    // The second call replaced the value but kept the name as first spelled, so there is one field
    // and not two.
    EXPECT_EQ(request.allHTTPHeaderFields().keys(), std::vector<std::string>{"X-Thing"});
    // Setting nullopt removes the field, again whatever the case of the name.
    request.setValueForHTTPHeaderField(std::nullopt, "x-THING");
    EXPECT_FALSE(request.valueForHTTPHeaderField("X-Thing"));
}

// A large body is not copied with the request; a new body on a copy leaves the original's.
TEST(URLRequestTest, CopiesShareTheBodyUntilOneIsGivenANewBody) {
    URLRequest request(*Url::parse("http://example.com/a"));
    EXPECT_TRUE(request.httpBody().empty());
    request.setHTTPBody(Bytes{1, 2, 3});
    URLRequest copy = request;
    EXPECT_EQ(copy.sharedHTTPBody(), request.sharedHTTPBody());
    copy.setHTTPBody(Bytes{4});
    EXPECT_EQ(request.httpBody(), (Bytes{1, 2, 3}));
    EXPECT_EQ(copy.httpBody(), (Bytes{4}));
}

TEST(URLRequestTest, RequestAndResponseSurviveAnArchive) {
    auto request = std::make_shared<URLRequest>(*Url::parse("http://example.com/a?b=c"));
    request->setHTTPMethod("PUT");
    request->setHTTPBody(Bytes{1, 2});
    request->setCachePolicy(3);
    // 12.5 has an exact binary form, so the check after unarchiving can ask for equality without a
    // tolerance.
    request->setTimeoutInterval(12.5);
    request->setValueForHTTPHeaderField("v", "X-Field");
    auto response = std::make_shared<URLResponse>(*Url::parse("http://example.com/a"), 404,
                                                  Dict{{"Content-Length", "9"}});

    // Both objects go into one array, since an archive has a single root.
    auto data = KeyedArchiver::archivedDataWithRootObject(Value(Array::make({Value(request), Value(response)})));
    ASSERT_TRUE(data);
    auto both = KeyedUnarchiver::unarchiveObjectWithData(*data).array();
    ASSERT_TRUE(both);
    auto request2 = both->at(0).template objectAs<URLRequest>();
    auto response2 = both->at(1).template objectAs<URLResponse>();
    ASSERT_TRUE(request2 && response2);
    EXPECT_EQ(request2->url(), request->url());
    EXPECT_EQ(request2->httpMethod(), "PUT");
    EXPECT_EQ(request2->httpBody(), (Bytes{1, 2}));
    EXPECT_EQ(request2->cachePolicy(), 3);
    EXPECT_EQ(request2->timeoutInterval(), 12.5);
    EXPECT_EQ(request2->valueForHTTPHeaderField("x-field"), "v");
    EXPECT_EQ(response2->statusCode(), 404);
    // The length is a number derived from the Content-Length text "9", so this shows that the
    // response's headers survived too.
    EXPECT_EQ(response2->expectedContentLength(), 9);
}

}  // namespace
