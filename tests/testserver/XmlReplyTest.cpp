/*
 * Compares the XML text built by XmlReply with exact expected strings, then sends awkward text
 * through XmlRequest to show that writer and parser agree. Attribute and field order counts in the
 * exact comparisons.
 */
#include "testserver/XmlReply.h"

#include <gtest/gtest.h>

#include "testserver/XmlRequest.h"

using namespace velora::testserver;

TEST(XmlReplyTest, WritesResultsRecordsAndCountedLists) {
    EXPECT_EQ(XmlReply::result(0), "<result resultCode=\"0\"></result>");
    EXPECT_EQ(XmlReply::failure(9000, "unknown"), "<result resultCode=\"9000\"><desc>unknown</desc></result>");
    EXPECT_EQ(XmlReply::failureDescribedTwice(9211, "no file"),
              "<result resultCode=\"9211\" desc=\"no file\"><desc>no file</desc></result>");
    EXPECT_EQ(XmlReply::record("info", {{"id", "1"}, {"name", ""}}, "<more/>"),
              "<info><id>1</id><name></name><more/></info>");
    EXPECT_EQ(XmlReply::list("array", {"<ID>a</ID>", "<ID>b</ID>"}),
              "<array length=\"2\"><ID>a</ID><ID>b</ID></array>");
    // The length comes from the number of entries, and an empty list is still written as an open
    // and a close tag.
    EXPECT_EQ(XmlReply::list("array", {}), "<array length=\"0\"></array>");
    EXPECT_EQ(XmlReply::empty("credential", {{"domain", "d"}, {"c", "x"}}), "<credential domain=\"d\" c=\"x\"/>");
}

TEST(XmlReplyTest, EscapesTextsAndAttributeValuesSoTheyReadBackUnchanged) {
    const std::string hostile = "a<b>&\"c'</d>";
    EXPECT_EQ(XmlReply::escaped(hostile), "a&lt;b&gt;&amp;&quot;c&apos;&lt;/d&gt;");
    // The text goes in once as an attribute and once as an element. Its </d> would break the
    // markup if either path left it unescaped.
    const std::string reply = XmlReply::tagged("r", {{"k", hostile}}, XmlReply::element("t", hostile));
    auto read = XmlRequest::parse(reply);
    ASSERT_TRUE(read) << reply;
    EXPECT_EQ(read->attribute("k"), hostile);
    EXPECT_EQ(read->text("t"), hostile);
}
