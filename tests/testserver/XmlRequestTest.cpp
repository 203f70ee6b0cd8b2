/*
 * Parses small XML documents and checks what XmlRequest reads from the root, from views on single
 * child elements and from bodies it must refuse. Lookups that find nothing give an empty text,
 * zero, an empty list or nullopt instead of failing, so has() is what tells a missing element from
 * an empty one.
 */
#include "testserver/XmlRequest.h"

#include <gtest/gtest.h>

using namespace velora::testserver;

TEST(XmlRequestTest, ReadsTextsListsAndRecordsOfTheRoot) {
    auto request = XmlRequest::parse(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<getDisk><catalogID>c&amp;1</catalogID><startNumber>12</startNumber><note><![CDATA[<b>&]]></note>"
        "<ids length=\"2\"><id>a</id><id>b</id></ids><ids length=\"x\"><id>c</id></ids>"
        "<rights><right><who>13900000000</who><can>1</can></right></rights></getDisk>");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->rootName(), "getDisk");
    EXPECT_EQ(request->text("catalogID"), "c&1");
    EXPECT_EQ(request->number("startNumber"), 12);
    // Text that is no number, here c&1, reads as 0.
    EXPECT_EQ(request->number("catalogID"), 0);
    EXPECT_EQ(request->text("note"), "<b>&");
    EXPECT_EQ(request->text("missing"), "");
    EXPECT_FALSE(request->has("missing"));
    EXPECT_EQ(request->texts("ids", "id"), (std::vector<std::string>{"a", "b"}));
    // The last argument picks among lists of the same name, counted from 0; an index past the last
    // gives no texts.
    EXPECT_EQ(request->texts("ids", "id", 1), std::vector<std::string>{"c"});
    EXPECT_TRUE(request->texts("ids", "id", 2).empty());
    EXPECT_EQ(request->announcedLength("ids"), 2u);
    // The length "x" is no number and so gives nullopt, although the items of that same list were
    // still read above.
    EXPECT_EQ(request->announcedLength("ids", 1), std::nullopt);
    EXPECT_EQ(request->announcedLength("none"), std::nullopt);
    const std::vector<XmlRequest::Record> rights = {{{"who", "13900000000"}, {"can", "1"}}};
    EXPECT_EQ(request->records("rights", "right"), rights);
}

TEST(XmlRequestTest, ViewsReadTheirOwnElement) {
    auto request = XmlRequest::parse("<r><item k=\"v&quot;\">one<sub>two</sub></item><item>three</item></r>");
    ASSERT_TRUE(request);
    auto items = request->children("item");
    ASSERT_EQ(items.size(), 2u);
    // An element's value joins its own text with that of the elements inside it: "one" and "two"
    // give "onetwo".
    EXPECT_EQ(items[0].value(), "onetwo");
    EXPECT_EQ(items[0].attribute("k"), "v\"");
    EXPECT_EQ(items[0].attribute("none"), "");
    EXPECT_EQ(items[0].text("sub"), "two");
    EXPECT_EQ(items[0].rootName(), "r");
    EXPECT_EQ(items[1].value(), "three");
    EXPECT_EQ(request->child("item")->value(), "onetwo");
    // Only direct children are found; sub lies one level deeper, inside item.
    EXPECT_FALSE(request->child("sub"));
    EXPECT_EQ(request->childTexts(), (XmlRequest::Record{{"item", "three"}}));
}

TEST(XmlRequestTest, RefusesBodiesThatAreNotXmlOrTooLarge) {
    for (const std::string body : {"", "not xml", "<a><b></a>", "<a/><b/>"}) {
        EXPECT_FALSE(XmlRequest::parse(body)) << body;
    }
    // The limit is inclusive: four characters of tag plus the filler less four make exactly
    // kLargestBody, while the whole filler makes four too many. Spaces after the root keep both
    // bodies well-formed, so size alone decides.
    const std::string filler(XmlRequest::kLargestBody, ' ');
    EXPECT_TRUE(XmlRequest::parse("<a/>" + filler.substr(4)));
    EXPECT_FALSE(XmlRequest::parse("<a/>" + filler));
}

TEST(XmlRequestTest, LeavesEntitiesOfADocumentTypeUnexpandedAndFetchesNothing) {
    auto request = XmlRequest::parse(
        "<!DOCTYPE r [<!ENTITY inner \"secret\"><!ENTITY outer \"&inner;&inner;\">"
        "<!ENTITY file SYSTEM \"file:///etc/hostname\">]>"
        "<r><a>x&outer;y</a><b>&file;</b></r>");
    ASSERT_TRUE(request);
    // The reference drops out and the text around it stays; full expansion would have put the
    // inner text between x and y twice.
    EXPECT_EQ(request->text("a"), "xy");
    EXPECT_EQ(request->text("b"), "");
}
