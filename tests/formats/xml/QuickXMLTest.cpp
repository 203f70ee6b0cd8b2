/*
 * Checks QuickXML, which reads XML into a tree of elements linked to their parent, first child and
 * siblings, with attributes in a list of their own. The tests build a reader from a string, a file
 * or bytes, take its root element, and walk down by name to read attributes and text. Unusable
 * input gives a null root and not an error. childElementNamed, valueOfAttributeNamed and
 * textForElement accept a null element, so lookups can be chained without checking each step.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "formats/xml/QuickXML.h"
#include "support/foundation/SampleReplies.h"
#include "support/system/TempDirectory.h"

using namespace velora::formats::xml;
using namespace velora::testsupport;

namespace {

// Lists the direct children in document order without going deeper. The parent must not be null.
std::vector<std::string> childNames(const QuickXMLElement* parent) {
    std::vector<std::string> names;
    for (auto* child = parent->firstChild; child; child = child->nextSibling) names.push_back(child->name);
    return names;
}

}  // namespace

TEST(QuickXMLTest, ReadsSampleReply) {
    auto xml = QuickXML::quickXMLWithXMLString(SampleReplies::catalogReply());
    const QuickXMLElement* root = xml->rootXMLElement();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(QuickXML::elementName(root), "result");
    EXPECT_EQ(QuickXML::valueOfAttributeNamed("resultCode", root), "0");
    // Names are compared with case, and a missing attribute is nullopt, not an empty string.
    EXPECT_EQ(QuickXML::valueOfAttributeNamed("resultcode", root), std::nullopt);
    EXPECT_EQ(QuickXML::childElementNamed("resultcode", root), nullptr);

    auto* disk = QuickXML::childElementNamed("getDiskResult", root);
    auto* list = QuickXML::childElementNamed("catalogList", disk);
    EXPECT_EQ(QuickXML::valueOfAttributeNamed("length", list), "2");
    auto* first = QuickXML::childElementNamed("catalogInfo", list);
    EXPECT_EQ(QuickXML::textForElement(QuickXML::childElementNamed("catalogName", first)), "Photos & <more>");
    auto* second = QuickXML::nextSiblingNamed("catalogInfo", first);
    EXPECT_EQ(QuickXML::textForElement(QuickXML::childElementNamed("catalogID", second)), "1002");
    EXPECT_EQ(QuickXML::nextSiblingNamed("catalogInfo", second), nullptr);
    EXPECT_EQ(second->previousSibling, first);
    EXPECT_EQ(second->parentElement, list);
    EXPECT_EQ(QuickXML::textForElement(list), "") << "an element with closed children has no text";
    EXPECT_EQ(childNames(disk), (std::vector<std::string>{"parentCatalogID", "catalogList", "contentList"}));
}

TEST(QuickXMLTest, TextRules) {
    // Text and CDATA sections join into one string, trimmed at both ends, and inner blanks of a
    // lone CDATA section go too. A self-closing child ends the text, so "after" is lost but
    // "before" stays; a child with a closing tag leaves its parent with no text at all. Comments
    // and entities come back as written, without being removed or decoded.
    const std::pair<const char*, const char*> cases[] = {
        {"<a>  <![CDATA[ x<y> ]]>  </a>", "x<y>"},
        {"<a>one<![CDATA[two]]><![CDATA[three]]>four</a>", "onetwothreefour"},
        {"<a>before<b/>after</a>", "before"},
        {"<a>before<b>in</b>after</a>", ""},
        {"<a><!-- note -->text</a>", "<!-- note -->text"},
        {"<a>&amp;&lt;</a>", "&amp;&lt;"},
        {"<a>\n\t x \n</a>", "x"},
    };
    for (auto [document, text] : cases) {
        auto xml = QuickXML::quickXMLWithXMLString(document);
        ASSERT_NE(xml->rootXMLElement(), nullptr) << document;
        EXPECT_EQ(QuickXML::textForElement(xml->rootXMLElement()), text) << document;
    }
}

TEST(QuickXMLTest, AttributesAndSelfClosingElements) {
    // The value of c contains a quote and a ">", which would end the value or the tag if the CDATA
    // section did not shield them.
    auto xml = QuickXML::quickXMLWithXMLString(
        "<r><e a=\"1\" b='two' c=\"<![CDATA[x\"y>z]]>\"/><f>t</f></r>");
    auto* root = xml->rootXMLElement();
    auto* e = QuickXML::childElementNamed("e", root);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(QuickXML::valueOfAttributeNamed("a", e), "1");
    EXPECT_EQ(QuickXML::valueOfAttributeNamed("b", e), "two");
    EXPECT_EQ(QuickXML::valueOfAttributeNamed("c", e), "x\"y>z");
    EXPECT_EQ(QuickXML::attributeName(e->firstAttribute), "a");
    // Attributes are linked in the order written, so two steps from a lead past b to c.
    EXPECT_EQ(QuickXML::attributeValue(e->firstAttribute->next->next), "x\"y>z");
    EXPECT_EQ(e->text, nullptr);
    EXPECT_EQ(e->firstChild, nullptr);
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"e", "f"}));
    EXPECT_EQ(QuickXML::textForElement(QuickXML::childElementNamed("f", root)), "t");
}

TEST(QuickXMLTest, ElementsComeFromBlocksOfHundred) {
    std::string document = "<r>";
    // 249 children and the root make 250 elements. With a hundred to a block that is two full
    // blocks and half a third, so parent and sibling links have to cross block borders.
    for (int i = 0; i < 249; ++i) document += "<e i=\"" + std::to_string(i) + "\"/>";
    document += "</r>";
    auto xml = QuickXML::quickXMLWithXMLString(document);
    int count = 0;
    for (auto* e = xml->rootXMLElement()->firstChild; e; e = e->nextSibling) {
        // The running number proves that no element is lost, doubled or out of order where one
        // block ends and the next begins.
        EXPECT_EQ(QuickXML::valueOfAttributeNamed("i", e), std::to_string(count));
        EXPECT_EQ(e->parentElement, xml->rootXMLElement());
        ++count;
    }
    EXPECT_EQ(count, 249);
}

TEST(QuickXMLTest, DocumentsWithoutReachableElements) {
    // The reader itself is there in each case; only its root is null.
    for (const char* document : {"", "x", "<?xml version=\"1.0\"?>", "<!-- only a comment -->"}) {
        EXPECT_EQ(QuickXML::quickXMLWithXMLString(document)->rootXMLElement(), nullptr) << document;
    }
    auto xml = QuickXML::quickXMLWithXMLString("<a/><b/>");
    EXPECT_EQ(QuickXML::elementName(xml->rootXMLElement()), "a");
    EXPECT_EQ(xml->rootXMLElement()->nextSibling, nullptr) << "a second top-level element is linked to nothing";
    EXPECT_EQ(QuickXML::childElementNamed("a", nullptr), nullptr);
    EXPECT_EQ(QuickXML::valueOfAttributeNamed("a", nullptr), std::nullopt);
    EXPECT_EQ(QuickXML::textForElement(nullptr), "");
}

// Under the sanitizers: no prefix of a reply may read outside the buffer.
TEST(QuickXMLTest, EveryPrefixOfAReplyIsReadSafely) {
    const std::string& reply = SampleReplies::catalogReply();
    for (std::size_t length = 0; length <= reply.size(); ++length) {
        auto xml = QuickXML::quickXMLWithXMLString(std::string_view(reply).substr(0, length));
        // The inner find skips any ">" that comes before the result tag. If the tag's own ">" is
        // at index p, a prefix of p + 1 characters is the first to contain it, and from there on a
        // root is required. Shorter prefixes only have to be read without a crash.
        if (length > reply.find('>', reply.find("<result"))) {
            ASSERT_NE(xml->rootXMLElement(), nullptr) << length;
        }
    }
    for (const char* hostile : {"<a", "<a b=\"", "<a><![CDATA[x", "<a><!-- x", "<a b=\"<![CDATA[>", "<", "<<<>>>",
                                "</a></b>", "<a>x<![CDATA[y]]><![CDATA[z"}) {
        auto xml = QuickXML::quickXMLWithXMLString(hostile);
        // The result is ignored on purpose, as these inputs have no agreed text. The root may be
        // null, which textForElement accepts.
        QuickXML::textForElement(xml->rootXMLElement());
    }
}

TEST(QuickXMLTest, DeepNestingAndEntitiesStayBounded) {
    // A reader that called itself for each level would need 100000 nested calls here.
    const int depth = 100000;
    std::string deep;
    for (int i = 0; i < depth; ++i) deep += "<d>";
    for (int i = 0; i < depth; ++i) deep += "</d>";
    auto xml = QuickXML::quickXMLWithXMLString(deep);
    int levels = 0;
    // Each element has a single child, so following firstChild alone counts the depth.
    for (auto* e = xml->rootXMLElement(); e; e = e->firstChild) ++levels;
    EXPECT_EQ(levels, depth);

    // Expanded, b would be 6 * 10 = 60 characters and the text 120. Unexpanded it is a few
    // characters, so the limit of 100 separates the two.
    auto bomb = QuickXML::quickXMLWithXMLString(
        "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]><r>&b;&b;</r>");
    // The lookup covers only the children of the root, so the root itself is the fallback when it
    // has no child named r.
    auto* root = QuickXML::childElementNamed("r", bomb->rootXMLElement());
    const std::string text = QuickXML::textForElement(root ? root : bomb->rootXMLElement());
    EXPECT_LT(text.size(), 100u) << "references are never expanded";
}

TEST(QuickXMLTest, ReadsFilesAndData) {
    TempDirectory dir;
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before it is read.
    std::ofstream(dir / "reply.xml") << "<r code=\"7\"/>";
    auto fromFile = QuickXML::quickXMLWithXMLFile(dir / "reply.xml");
    EXPECT_EQ(QuickXML::valueOfAttributeNamed("code", fromFile->rootXMLElement()), "7");
    // A missing file gives a reader with a null root, just like an empty document.
    EXPECT_EQ(QuickXML::quickXMLWithXMLFile(dir / "missing.xml")->rootXMLElement(), nullptr);
    // The zero byte shows that data with a NUL inside is accepted and that the element before it
    // is still found.
    const std::vector<std::uint8_t> data{'<', 'r', '>', 0, 'x', '<', '/', 'r', '>'};
    EXPECT_EQ(QuickXML::elementName(QuickXML::quickXMLWithXMLData(data)->rootXMLElement()), "r");
}

TEST(QuickXMLTest, DecodingAgainReplacesTheDocument) {
    QuickXML reader;
    const std::string broken = "<<";
    // Decoding twice on one reader makes the second run start from what the first left behind,
    // here from malformed input.
    reader.decodeData({reinterpret_cast<const std::uint8_t*>(broken.data()), broken.size()});
    reader.decodeData({reinterpret_cast<const std::uint8_t*>(broken.data()), broken.size()});
    EXPECT_EQ(QuickXML::elementName(reader.rootXMLElement()), "");

    std::string document = "<a><b>1</b></a>";
    reader.decodeData({reinterpret_cast<const std::uint8_t*>(document.data()), document.size()});
    // Overwrites the text that the first decode read, so the checks below can only pass on the
    // newly decoded tree.
    document = "<c k=\"v\"/>";
    reader.decodeData({reinterpret_cast<const std::uint8_t*>(document.data()), document.size()});
    ASSERT_TRUE(reader.rootXMLElement());
    EXPECT_EQ(QuickXML::elementName(reader.rootXMLElement()), "c");
    EXPECT_EQ(QuickXML::valueOfAttributeNamed("k", reader.rootXMLElement()), "v");
    // The first document's root had a child b; one left over from it would show up here.
    EXPECT_EQ(reader.rootXMLElement()->firstChild, nullptr);
}
