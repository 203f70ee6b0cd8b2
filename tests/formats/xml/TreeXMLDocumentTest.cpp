/*
 * Runs an XML tree over libxml2 through its whole cycle: parse a short literal, look nodes up by
 * name, namespace or XPath, change the tree, write it out and read it again. Lookups hand back
 * shared wrappers around the underlying nodes, and several tests check that those wrappers and
 * their namespace bindings outlast changes to the tree. Failure shows as an empty document or
 * result, with details in an optional error. Each test builds its own trees, so no order between
 * tests matters.
 */
#include <gtest/gtest.h>

#include "formats/xml/TreeXMLDocument.h"
#include "support/foundation/SampleReplies.h"

using namespace velora::formats::xml;
using namespace velora::testsupport;

namespace {

// With the default null error a failed parse shows only as an empty pointer, which is enough for
// tests that do not look at the reason.
std::shared_ptr<TreeXMLDocument> parse(std::string_view text, ErrorRef* error = nullptr) {
    return TreeXMLDocument::initWithXMLString(text, 0, error);
}

std::string value(const TreeXMLNodeRef& node) { return node ? node->stringValue().value_or("<nil>") : "<none>"; }

}  // namespace

TEST(TreeXMLDocumentTest, ReadsSampleReply) {
    // Set beforehand so that the null check below proves a successful parse clears an old error,
    // not merely that it leaves the pointer alone.
    ErrorRef error = Error::make("x", 1, "preset");
    auto doc = parse(SampleReplies::catalogReply(), &error);
    ASSERT_TRUE(doc);
    EXPECT_EQ(error, nullptr);
    auto root = doc->rootElement();
    EXPECT_EQ(root->name(), "result");
    EXPECT_EQ(value(root->attributeForName("resultCode")), "0");
    EXPECT_EQ(root->attributeForName("missing"), nullptr);
    auto disk = root->elementsForName("getDiskResult");
    ASSERT_EQ(disk.size(), 1u);
    auto lists = disk[0]->elementsForName("catalogList");
    ASSERT_EQ(lists.size(), 1u);
    auto entries = lists[0]->elementsForName("catalogInfo");
    ASSERT_EQ(entries.size(), 2u);
    // Markup characters come back as plain text, since the tree holds decoded values.
    EXPECT_EQ(value(entries[0]->elementsForName("catalogName").front()), "Photos & <more>");
    EXPECT_EQ(value(entries[1]->elementsForName("catalogID").front()), "1002");
    EXPECT_TRUE(root->elementsForName("nothing").empty());
    EXPECT_EQ(disk[0]->childCount(), 3u) << "indentation is not a child";
    // Three children have the indexes 0 to 2, so 3 is the first one out of range and gives null
    // rather than failing.
    EXPECT_EQ(disk[0]->childAtIndex(3), nullptr);
    EXPECT_EQ(disk[0]->childAtIndex(2)->name(), "contentList");
}

TEST(TreeXMLDocumentTest, StringValues) {
    auto doc = parse("<r><a>x<b>y</b>z</a><e/><c><![CDATA[<tag> & more]]></c><s> <i/> </s></r>");
    auto root = doc->rootElement();
    // The string value joins the text of all descendants in document order: "x", then "y" from
    // inside b, then "z".
    EXPECT_EQ(value(root->elementsForName("a").front()), "xyz");
    // An element without content has an empty string, not a missing one, which would read "<nil>"
    // here.
    EXPECT_EQ(value(root->elementsForName("e").front()), "");
    EXPECT_EQ(value(root->elementsForName("c").front()), "<tag> & more");
    // The blanks on both sides of i are dropped, leaving one child.
    EXPECT_EQ(root->elementsForName("s").front()->childCount(), 1u);
    EXPECT_EQ(root->elementsForName("a").front()->XMLString(), "<a>x<b>y</b>z</a>");
    EXPECT_EQ(root->childAtIndex(0)->kind(), TreeXMLNode::Element);
    EXPECT_EQ(root->childAtIndex(0)->childAtIndex(0)->kind(), TreeXMLNode::Text);
}

TEST(TreeXMLDocumentTest, NamespacedReplies) {
    auto plain = parse("<result xmlns=\"urn:svc\" resultCode=\"5\"><desc>d</desc></result>");
    EXPECT_EQ(value(plain->rootElement()->elementsForName("desc").front()), "d");
    EXPECT_EQ(value(plain->rootElement()->attributeForName("resultCode")), "5");
    // The empty string stands for the default namespace here, while a URI that is not declared
    // gives nullopt.
    EXPECT_EQ(plain->rootElement()->resolvePrefixForNamespaceURI("urn:svc"), "");

    auto prefixed = parse("<s:result xmlns:s=\"urn:svc\" s:resultCode=\"7\"><s:desc>d</s:desc></s:result>");
    auto root = prefixed->rootElement();
    EXPECT_EQ(root->name(), "s:result");
    EXPECT_EQ(root->localName(), "result");
    EXPECT_EQ(root->prefix(), "s");
    EXPECT_EQ(root->URI(), "urn:svc");
    // Search by name compares the name as written, prefix included, so "desc" misses "s:desc".
    // Search by local name and URI does not depend on the prefix chosen by the sender.
    EXPECT_TRUE(root->elementsForName("desc").empty());
    EXPECT_EQ(root->elementsForName("s:desc").size(), 1u);
    EXPECT_EQ(root->elementsForLocalNameURI("desc", "urn:svc").size(), 1u);
    EXPECT_EQ(value(root->attributeForName("s:resultCode")), "7");
    EXPECT_EQ(value(root->attributeForLocalNameURI("resultCode", "urn:svc")), "7");
    ASSERT_EQ(root->namespaces().size(), 1u);
    // A declaration is read as a node of its own: its name is the prefix and its string value is
    // the URI.
    EXPECT_EQ(root->namespaces()[0]->kind(), TreeXMLNode::Namespace);
    EXPECT_EQ(root->namespaces()[0]->name(), "s");
    EXPECT_EQ(root->namespaces()[0]->stringValue(), "urn:svc");
}

TEST(TreeXMLDocumentTest, BadTextGivesNoDocument) {
    const std::string& reply = SampleReplies::catalogReply();
    // Cut right after the last '>'. Were trailing blanks kept, a prefix lacking only those would
    // be well formed and the loop below would wrongly expect it to fail.
    const std::string complete = reply.substr(0, reply.rfind('>') + 1);
    for (std::size_t length = 0; length < complete.size(); ++length) {
        // A new error in each round, so that one left by an earlier length cannot satisfy the
        // assertion.
        ErrorRef error;
        EXPECT_FALSE(parse(std::string_view(complete).substr(0, length), &error)) << length;
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), -1);
        EXPECT_EQ(error->domain(), TreeXMLNode::kErrorDomain);
    }
    EXPECT_TRUE(parse(complete));
    EXPECT_FALSE(parse("<a></b>"));
    EXPECT_FALSE(parse("not xml"));
}

TEST(TreeXMLDocumentTest, HostileInputsStayBounded) {
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "<d>";
    for (int i = 0; i < 5000; ++i) deep += "</d>";
    EXPECT_FALSE(parse(deep)) << "nesting beyond the parser's limit is refused";

    // Each entity refers ten times to the one before it, so a9 would grow to 10 * 10^9, or ten
    // thousand million, characters from a text of well under a kilobyte.
    std::string bomb = "<!DOCTYPE r [<!ENTITY a0 \"xxxxxxxxxx\">";
    for (int i = 1; i < 10; ++i) {
        bomb += "<!ENTITY a" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) bomb += "&a" + std::to_string(i - 1) + ";";
        bomb += "\">";
    }
    bomb += "]><r>&a9;</r>";
    // Both outcomes are accepted: the parser may refuse the text, but if it returns a document,
    // the string value must stay small.
    if (auto doc = parse(bomb)) {
        EXPECT_LT(value(doc->rootElement()).size(), 100000u) << "entities are not expanded into the tree";
    }
}

TEST(TreeXMLDocumentTest, BuildsAndSerialisesDocuments) {
    auto root = TreeXMLNode::elementWithName("getDiskInfo");
    // The temporary wrapper dies at the end of the statement, yet the element appears in the
    // output below, so the tree does not depend on the wrapper it was given.
    root->addChild(*TreeXMLNode::elementWithNameStringValue("MSISDN", "13800138000"));
    // An attribute passed to addChild lands in the start tag, not among the child nodes. The
    // second "v" is ignored, so the first value stays.
    root->addChild(*TreeXMLNode::attributeWithName("v", "1"));
    root->addChild(*TreeXMLNode::attributeWithName("v", "2"));
    auto doc = TreeXMLDocument::initWithRootElement(*root);
    doc->setCharacterEncoding("UTF-8");
    auto data = doc->XMLData();
    ASSERT_TRUE(data);
    const std::string text(data->begin(), data->end());
    // rfind with position 0 can match only at the start, which makes this a test for a prefix.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << text;
    EXPECT_NE(text.find("<getDiskInfo v=\"1\"><MSISDN>13800138000</MSISDN></getDiskInfo>"), std::string::npos)
        << "an existing attribute is never replaced";
}

// What a document writes must read back, whatever encoding it declares.
TEST(TreeXMLDocumentTest, DocumentsInAnEncodingNoReaderCanTellAreWrittenInUTF8) {
    // "+AOk-" is UTF-7 for U+00E9, which the tree holds as the UTF-8 bytes C3 A9.
    auto doc = parse("<?xml version=\"1.0\" encoding=\"UTF-7\"?><r a=\"b\">caf+AOk-</r>");
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->rootElement()->stringValue(), "caf\xC3\xA9");
    auto data = doc->XMLData();
    ASSERT_TRUE(data);
    const std::string text(data->begin(), data->end());
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << text;
    // Reading the bytes back shows that the declared encoding and the real one agree.
    auto again = TreeXMLDocument::initWithData(*data, 0, nullptr);
    ASSERT_TRUE(again) << text;
    EXPECT_EQ(again->rootElement()->stringValue(), "caf\xC3\xA9");

    auto latin = parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>caf\xE9</r>");
    ASSERT_TRUE(latin);
    auto latinData = latin->XMLData();
    ASSERT_TRUE(latinData);
    // In ISO-8859-1 the same letter is the single byte E9, so finding that byte shows the content
    // was converted to the declared encoding and not left in UTF-8.
    EXPECT_NE(std::string(latinData->begin(), latinData->end()).find("encoding=\"ISO-8859-1\"?>\n<r>caf\xE9</r>"),
              std::string::npos)
        << "an encoding a reader can tell is kept";
}

TEST(TreeXMLDocumentTest, NamespaceValuesAreEscapedWhenWritten) {
    auto doc = parse("<r xmlns:a=\"x&lt;y&amp;z\"><a:c/></r>");
    ASSERT_TRUE(doc);
    auto root = doc->rootElement();
    root->addNamespace(*TreeXMLNode::namespaceWithName("b", "p&q<r"));
    const std::string element = root->XMLString().value_or("");
    // The parsed URI holds "&#38;" where the source had "&amp;". The writer leaves that reference
    // as it is and escapes only the '<'. Escaping its '&' again would give "&amp;#38;", and the
    // URI would change with each round trip.
    EXPECT_NE(element.find("xmlns:a=\"x&lt;y&#38;z\""), std::string::npos) << element;
    // Here the '&' begins no reference, so it is escaped like any other.
    EXPECT_NE(element.find("xmlns:b=\"p&amp;q&lt;r\""), std::string::npos) << element;
    EXPECT_EQ(root->namespaces().front()->XMLString(), "xmlns:a=\"x&lt;y&#38;z\"");

    auto data = doc->XMLData();
    ASSERT_TRUE(data);
    auto again = TreeXMLDocument::initWithData(*data, 0, nullptr);
    ASSERT_TRUE(again) << std::string(data->begin(), data->end());
    EXPECT_EQ(again->rootElement()->childAtIndex(0)->URI(), root->childAtIndex(0)->URI());
    // Writing must not alter the tree, so the URI is the same as before XMLData.
    EXPECT_EQ(root->childAtIndex(0)->URI(), "x<y&#38;z") << "the tree keeps its own values";
    const auto namespaces = again->rootElement()->namespaces();
    ASSERT_EQ(namespaces.size(), 2u);
    // "p&q<r" was set directly, but once written and parsed its '&' takes the "&#38;" form that
    // parsed URIs have.
    EXPECT_EQ(namespaces[1]->stringValue(), "p&#38;q<r");
}

TEST(TreeXMLDocumentTest, GraftedNamesTakeNamespacesInScope) {
    auto doc = parse("<r xmlns:p=\"urn:p\" xmlns:q=\"urn:q\"/>");
    auto root = doc->rootElement();
    // A new element has only the text "p:item" for a name. Adding it below a node that declares p
    // splits the name and binds it to "urn:p".
    root->addChild(*TreeXMLNode::elementWithName("p:item"));
    // The reverse case: only the URI is given, and the element takes the prefix q from the
    // declaration in scope.
    root->addChild(*TreeXMLNode::elementWithNameURI("entry", "urn:q"));
    auto item = root->elementsForName("p:item");
    ASSERT_EQ(item.size(), 1u);
    EXPECT_EQ(item[0]->localName(), "item");
    EXPECT_EQ(item[0]->URI(), "urn:p");
    auto entry = root->elementsForLocalNameURI("entry", "urn:q");
    ASSERT_EQ(entry.size(), 1u);
    EXPECT_EQ(entry[0]->name(), "q:entry");

    auto loose = TreeXMLNode::elementWithNameURI("entry", "urn:none");
    // Without a declaration in scope the URI is carried inside the name, in braces, until a
    // matching one is found.
    EXPECT_EQ(loose->name(), "{urn:none}:entry");
    auto holder = TreeXMLNode::elementWithName("holder");
    // The holder declares no namespace, so the name stays unresolved, but a search by local name
    // and URI must still find it.
    holder->addChild(*loose);
    EXPECT_EQ(holder->elementsForLocalNameURI("entry", "urn:none").size(), 1u) << "not yet grafted";
}

TEST(TreeXMLDocumentTest, DuplicateDeclarationsFoldIntoTheOneInScope) {
    auto doc = parse("<r xmlns:p=\"urn:p\"/>");
    auto child = TreeXMLElement::initWithXMLString("<p:c xmlns:p=\"urn:p\"><p:d/></p:c>", nullptr);
    ASSERT_TRUE(child);
    auto root = doc->rootElement();
    root->addChild(*child);
    auto grafted = root->elementsForName("p:c");
    ASSERT_EQ(grafted.size(), 1u);
    // The root already declares the same prefix and URI, so the child's own declaration goes. The
    // descendant p:d must be rebound to the root's as well, or it would refer to a declaration
    // that is no longer there.
    EXPECT_TRUE(grafted[0]->namespaces().empty());
    EXPECT_EQ(grafted[0]->elementsForName("p:d").front()->URI(), "urn:p");
    EXPECT_EQ(grafted[0]->XMLString(), "<p:c><p:d/></p:c>");
}

TEST(TreeXMLDocumentTest, SetNamespacesKeepsNodesBound) {
    auto element = TreeXMLElement::initWithXMLString("<p:c xmlns:p=\"urn:old\"><p:d/></p:c>", nullptr);
    // The list replaces all earlier declarations. Element and child were bound to the old p, so
    // they must move to the new one with the same prefix and URI.
    element->setNamespaces({TreeXMLNode::namespaceWithName("p", "urn:old"), TreeXMLNode::namespaceWithName("", "urn:def")});
    EXPECT_EQ(element->URI(), "urn:old");
    EXPECT_EQ(element->childAtIndex(0)->URI(), "urn:old");
    EXPECT_EQ(element->namespaces().size(), 2u);
    element->addNamespace(*TreeXMLNode::namespaceWithName("x", "urn:x"));
    EXPECT_EQ(element->resolvePrefixForNamespaceURI("urn:x"), "x");
    EXPECT_EQ(element->resolvePrefixForNamespaceURI("urn:absent"), std::nullopt);
}

// Under the sanitizers: wrappers of a removed child, and of its descendants,
// stay usable.
TEST(TreeXMLDocumentTest, RemovedChildrenLeaveNoDanglingWrappers) {
    auto doc = parse("<r><a><b>t</b></a><c/></r>");
    auto root = doc->rootElement();
    // Both wrappers are taken before the removal, since the case at stake is a wrapper whose node
    // leaves the tree while it is held.
    auto a = root->elementsForName("a").front();
    auto b = a->elementsForName("b").front();
    root->removeChild(a);
    EXPECT_EQ(root->childCount(), 1u);
    EXPECT_EQ(value(a), "t");
    EXPECT_EQ(value(b), "t");
    EXPECT_EQ(root->XMLString(), "<r><c/></r>");

    auto built = TreeXMLNode::elementWithName("top");
    built->addChild(*TreeXMLNode::elementWithNameStringValue("x", "1"));
    auto x = built->childAtIndex(0);
    built->removeChild(x);
    // Lets go of the parent, so that x must keep its own node alive. This tree was built by hand
    // and belongs to no document.
    built.reset();
    EXPECT_EQ(value(x), "1");
}

TEST(TreeXMLDocumentTest, XPathQueries) {
    auto doc = parse("<r xmlns=\"urn:d\"><e id=\"1\"/><e id=\"2\"/></r>");
    ErrorRef error;
    // In XPath 1.0 a name without prefix means no namespace, so "//e" could not match here. The
    // default namespace is reached through the prefix "_def_ns".
    auto found = doc->nodesForXPath("//_def_ns:e/@id", &error);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 2u);
    EXPECT_EQ(value((*found)[1]), "2");

    // Prefixes given by the caller need not occur in the document; only the URI has to agree.
    const XPathNamespaces mine{{"m", "urn:d"}};
    EXPECT_EQ(doc->nodesForXPathNamespaces("//m:e", &mine, &error)->size(), 2u);
    // No match is an empty list, while an expression that cannot be compiled, as below, gives no
    // list at all and sets the error.
    EXPECT_TRUE(doc->nodesForXPath("//nothing", &error)->empty());
    EXPECT_TRUE(doc->nodesForXPath("count(//_def_ns:e)", &error)->empty()) << "a number is not a node set";

    EXPECT_FALSE(doc->nodesForXPath("//[", &error));
    ASSERT_TRUE(error);
    EXPECT_NE(error->code(), 0);

    auto built = TreeXMLNode::elementWithName("top");
    built->addChild(*TreeXMLNode::elementWithName("leaf"));
    // libxml2 evaluates XPath against a document and this tree has none, so one is lent for the
    // query. It must be detached afterwards, or the nodes would keep pointing to it.
    auto leaves = built->nodesForXPath("leaf", nullptr);
    ASSERT_TRUE(leaves);
    EXPECT_EQ(leaves->size(), 1u);
    EXPECT_EQ(built->XMLNode()->doc, nullptr) << "the temporary document is gone";
}

TEST(TreeXMLDocumentTest, NamesAndIdentity) {
    // The edge cases are the colons at either end. "name:" has nothing after the colon, so the
    // local name falls back to the whole string although the prefix is "name". ":x" has an empty
    // prefix, which is not the same as none.
    const std::tuple<const char*, const char*, std::optional<std::string>> names[] = {
        {"p:name", "name", "p"}, {"name", "name", std::nullopt}, {"name:", "name:", "name"}, {":x", "x", ""}};
    for (const auto& [name, local, prefix] : names) {
        EXPECT_EQ(TreeXMLNode::localNameForName(name), local) << name;
        EXPECT_EQ(TreeXMLNode::prefixForName(name), prefix) << name;
    }
    auto doc = parse("<r><e>1</e><e>2</e></r>");
    auto elements = doc->rootElement()->elementsForName("e");
    // The two elements hold different text, so equality does not take content into account.
    EXPECT_TRUE(elements[0]->isEqual(*elements[1]));
    EXPECT_FALSE(elements[0]->isEqual(*doc->rootElement()));
    // Unequal nodes may share a hash; the rule is only that equal nodes must not differ in it.
    EXPECT_EQ(elements[0]->hash(), doc->rootElement()->hash());
    auto copy = elements[0]->copy();
    // The copy stands outside the document, so its wrapper has to free the node itself.
    EXPECT_TRUE(copy->shouldFreeXMLNode());
    EXPECT_EQ(copy->XMLString(), "<e>1</e>");
    EXPECT_NE(doc->rootElement()->description().find("name:r xml:\"<r><e>1</e><e>2</e></r>\""), std::string::npos);
}

TEST(TreeXMLDocumentTest, StringCacheHashesLongTextByteByByte) {
    // Sixteen ASCII bytes, then three above 0x7F that count as negative. The fixed result ties any
    // faster path for long text to the same value.
    EXPECT_EQ(TreeXMLStringCache::hash("0123456789ABCDEF\xE4\xB8\xAD"), 358630320u);
}

TEST(TreeXMLDocumentTest, StringCacheSharesEqualStrings) {
    EXPECT_EQ(TreeXMLStringCache::hash(""), 5381u);
    // The hash starts at 5381 and for each byte multiplies by 33 and adds: 177573 + 97 = 177670
    // for "a". The byte FF adds -1 and gives 177572.
    EXPECT_EQ(TreeXMLStringCache::hash("a"), 5381u * 33 + 'a');
    EXPECT_EQ(TreeXMLStringCache::hash("\xFF"), 5381u * 33 - 1) << "bytes count as signed";
    auto doc = parse("<r><e>same</e><e>same</e></r>");
    auto elements = doc->rootElement()->elementsForName("e");
    // Called only to put "same" into the cache before its size is taken. The second element must
    // then find that entry and add none.
    elements[0]->stringValue();
    const std::size_t before = doc->stringsCache().size();
    elements[1]->stringValue();
    EXPECT_EQ(doc->stringsCache().size(), before);
}
