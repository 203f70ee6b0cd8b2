/*
 * Checks a writer that builds XML by appending pieces to one string, in call order and without
 * tracking which elements are open, so balanced tags are up to the caller. The last test passes
 * its output to libxml2 to show that values are read back unchanged.
 */
#include <gtest/gtest.h>

#include <libxml/parser.h>

#include "formats/xml/ZXml.h"

using namespace velora::formats::xml;

TEST(ZXmlTest, PiecesAreConcatenatedWithoutSeparators) {
    ZXml xml;
    // The head is just the given text between angle brackets, so the same call can write the XML
    // declaration.
    xml.addNodeHead("?xml version='1.0' encoding='UTF-8'?");
    xml.addNodeHead("getDiskInfo");
    // The number exceeds the 32-bit maximum of 2147483647, so it must be handled as a 64-bit
    // value.
    xml.addNode("MSISDN", 13800138000LL);
    xml.addNode("empty", Value());
    xml.addEmptyNode("flag");
    xml.addNodeEnd("getDiskInfo");
    EXPECT_EQ(xml.getXml(),
              "<?xml version='1.0' encoding='UTF-8'?><getDiskInfo><MSISDN>13800138000</MSISDN>"
              "<empty></empty><flag/></getDiskInfo>");
}

TEST(ZXmlTest, AttributesAndMissingNames) {
    ZXml xml;
    xml.addNodeHeadWithAtti("catalog");
    xml.addAttr("id", "7");
    // An empty Value reads "(null)" as an attribute or a closing name, but adds nothing as node
    // text.
    xml.addAttr("missing", Value());
    xml.completeNodeHeadWithAtti();
    xml.addNodeWithQuotText("q", "v");
    xml.addNodeWithQuotText("n", Value());
    xml.addNodeValue(Value());
    xml.addNodeEnd(Value());
    EXPECT_EQ(xml.getXml(), "<catalog id=\"7\" missing=\"(null)\"><q>\"v\"</q><n></n></(null)>");
}

TEST(ZXmlTest, CDataForms) {
    ZXml xml;
    xml.addCDataNode("name", "a<b");
    xml.addCDataNode("none", Value());
    // Without a name the whole node is dropped, text included, whereas a missing value still
    // writes an empty section.
    xml.addCDataNode(Value(), "dropped");
    xml.addCDataNodeValue(Value());
    xml.addNodeFeedBackTile("title");
    xml.addNodeFeedBackContent("body");
    EXPECT_EQ(xml.getXml(),
              "<name><![CDATA[a<b]]></name><none><![CDATA[]]></none><![CDATA[]]>"
              "<![CDATA[title]]><![CDATA[body]]>");
}

// Hostile values must come back from a real parser as the same text, inside
// the element they were written in.
TEST(ZXmlTest, ValuesCannotChangeTheDocument) {
    // Holds the markup characters, both quotes, a closing tag for v and "]]>", which would end a
    // CDATA section early.
    const std::string hostile = "a&b<c>\"d'</v><x>]]>e";
    ZXml xml;
    xml.addNodeHeadWithAtti("r");
    xml.addAttr("at", hostile);
    xml.completeNodeHeadWithAtti();
    xml.addNode("v", hostile);
    xml.addCDataNode("c", hostile);
    xml.addNodeEnd("r");

    xmlDocPtr doc = xmlReadMemory(xml.getXml().data(), static_cast<int>(xml.getXml().size()), nullptr, nullptr,
                                  XML_PARSE_NOERROR);
    ASSERT_NE(doc, nullptr) << xml.getXml();
    xmlNodePtr root = xmlDocGetRootElement(doc);
    // libxml2 allocates these strings for the caller, so they are copied and then released with
    // xmlFree.
    auto text = [](xmlChar* s) {
        std::string out(reinterpret_cast<char*>(s));
        xmlFree(s);
        return out;
    };
    EXPECT_EQ(text(xmlGetProp(root, BAD_CAST "at")), hostile);
    xmlNodePtr v = xmlFirstElementChild(root);
    EXPECT_EQ(text(xmlNodeGetContent(v)), hostile);
    xmlNodePtr c = xmlNextElementSibling(v);
    EXPECT_EQ(text(xmlNodeGetContent(c)), hostile);
    // Had "</v><x>" been taken as markup, the root would have further children after c.
    EXPECT_EQ(xmlNextElementSibling(c), nullptr);
    xmlFreeDoc(doc);
}
