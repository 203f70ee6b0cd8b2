/*
 * Checks how chained calls gather a request's parameters into one dictionary: which empty values
 * drop out, how numbers are stored and which of two values for the same key survives.
 */
#include "Classes/SDK/TencentMicroblogSDK/TMBParameters.h"

#include <gtest/gtest.h>

namespace velora::app {
namespace {

TEST(TMBParametersTest, EmptyOptionalTextsAndNilFilesStayOutAndReservedOnesWin) {
    const TMBParameters params = TMBParameters("json")
                                     .optional("content", "")
                                     .optional("clientip", "10.0.0.8")
                                     .text("pageinfo", "")
                                     .number("reqnum", -5)
                                     .file("pic", Value())
                                     .file("video", Value(Bytes{1, 2}))
                                     .reserved(Dict::make({{"clientip", "1.2.3.4"}, {"extra", "x"}}))
                                     .reserved(nullptr);
    const DictRef& dict = params.dict();
    EXPECT_EQ(dict->get("format").string(), "json");
    EXPECT_FALSE(dict->contains("content"));
    EXPECT_EQ(dict->get("pageinfo").string(), "") << "a plain text goes even when empty";
    EXPECT_EQ(dict->get("reqnum").string(), "-5");
    EXPECT_FALSE(dict->contains("pic"));
    EXPECT_TRUE(dict->contains("video"));
    EXPECT_EQ(dict->get("clientip").string(), "1.2.3.4");
    EXPECT_EQ(dict->get("extra").string(), "x");
    // Six entries remain: format, clientip, pageinfo, reqnum, video and extra. The empty content
    // and the null pic were dropped, the second clientip replaced the first, and the null
    // dictionary added nothing.
    EXPECT_EQ(dict->size(), 6u);
}

}  // namespace
}  // namespace velora::app
