/*
 * Checks the Catalog handler in both directions: the XML body it writes for a request type and the
 * status and dictionary it makes of a reply. The type number selects the body, the address and the
 * elements a successful reply must contain. Folder pages (2001) are read as a stream while the
 * folder tree (2000) is not, so several tests hold the two readings to the same rules. One test
 * also reads the same bytes from a file and from memory and compares the results.
 */
#include "CloudClient/int/business/Catalog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CloudClient/int/business/ReplyFileText.h"
#include "CloudClient/int/framework/SpooledReply.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/TextEncoding.h"
#include "support/cloud/HandlerReplies.h"
#include "support/system/TempDirectory.h"

using namespace velora::cloud;
using namespace velora::platform;
using namespace velora::testsupport;
using namespace std::string_literals;

namespace {

// Uses a new handler for each reply, so nothing can carry over from an earlier parse.
DictRef parse(int type, const std::string& xml, int expectedStatus) {
    Catalog handler;
    return HandlerReplies::parse(handler, type, xml, expectedStatus);
}

TEST(CatalogTest, AcceptsItsBlockAndPassesEveryCheck) {
    Catalog catalog;
    // The block ends at 2999: 1999 lies below it and 3000 is already outside.
    EXPECT_FALSE(catalog.canHandleReq(1999));
    EXPECT_TRUE(catalog.canHandleReq(2999));
    EXPECT_FALSE(catalog.canHandleReq(3000));
    // An empty dictionary passes the check, so absent fields are not refused here; the request
    // bodies below write them as empty elements.
    EXPECT_EQ(catalog.parameterCheck(Dict::make(), 2001), 0);
    // Type 2010 lies inside the accepted block but has no request, so the result is null. Parsing
    // a reply of that type gives 0 and leaves the dictionary empty, without even the resultCode.
    // Being accepted by canHandleReq therefore doesn't mean that a type has a body or a result.
    EXPECT_FALSE(catalog.createXmlRequest(Dict::make(), 2010));
    auto untouched = Dict::make();
    EXPECT_EQ(catalog.parseXml("<r resultCode=\"0\"/>", 2010, untouched), 0);
    EXPECT_TRUE(untouched->empty());
}

TEST(CatalogTest, RequestBodies) {
    struct Case {
        int type;
        DictRef dict;
        std::string body;
    };
    // The whole body is compared, so the order of the elements counts. A key that isn't in the
    // dictionary still gets its element, empty: type 2001 is given five values and writes seven
    // more elements with nothing in them. A list carries its entry count as length, 0 when it is
    // absent. Folder names go into a CDATA section, which lets "&" and "<" stand unescaped. The
    // folder ID in the 2009 case is larger than a 64-bit integer can hold, so it has to stay text.
    const Case cases[] = {
        {2000, Dict::make({{"ownerMSISDN", "138"}}), "<getWholeCatalog><ownerMSISDN>138</ownerMSISDN></getWholeCatalog>"},
        {2001, Dict::make({{"MSISDN", "138"}, {"catalogID", "C"}, {"contentType", 0}, {"startNumber", 1}, {"endNumber", 50}}),
         "<getDisk><MSISDN>138</MSISDN><catalogID>C</catalogID><entryShareCatalogID></entryShareCatalogID><filterType>"
         "</filterType><catalogSortType></catalogSortType><contentType>0</contentType><contentSortType></contentSortType>"
         "<sortDirection></sortDirection><startNumber>1</startNumber><endNumber>50</endNumber><channelList></channelList>"
         "<catalogType></catalogType></getDisk>"},
        {2002, Dict::make({{"parentCatalogID", "P"}, {"ownerMSISDN", "138"}}),
         "<creatCatalog><parentCatalogID>P</parentCatalogID><newcatalogName><![CDATA[]]></newcatalogName><ownerMSISDN>138"
         "</ownerMSISDN><catalogType></catalogType></creatCatalog>"},
        {2003, Dict::make({{"MSISDN", "138"}, {"contentInfoList", Array::make({"f1"})}, {"newCatalogID", "T"}}),
         "<copyContentCatalog><MSISDN>138</MSISDN><contentInfoList length=\"1\"><ID>f1</ID></contentInfoList>"
         "<catalogInfoList length=\"0\"></catalogInfoList><newCatalogID>T</newCatalogID></copyContentCatalog>"},
        {2004, Dict::make({{"catalogInfoList", Array::make({"c1", "c2"})}, {"newCatalogID", "T"}}),
         "<moveContentCatalog><MSISDN></MSISDN><contentInfoList length=\"0\"></contentInfoList><catalogInfoList "
         "length=\"2\"><ID>c1</ID><ID>c2</ID></catalogInfoList><newCatalogID>T</newCatalogID></moveContentCatalog>"},
        {2005, Dict::make({{"contentIDs", Array::make({"f1"})}}),
         "<delCatalogContent><ownerMSISDN></ownerMSISDN><catalogIDs length=\"0\"></catalogIDs><contentIDs length=\"1\">"
         "<ID>f1</ID></contentIDs></delCatalogContent>"},
        {2006, Dict::make({{"MSISDN", "138"}, {"catalogID", "C"}, {"catalogName", "新 & <x>"}}),
         "<updateCatalogInfo><MSISDN>138</MSISDN><catalogID>C</catalogID><catalogName><![CDATA[新 & <x>]]></catalogName>"
         "</updateCatalogInfo>"},
        {2008, Dict::make({{"account", "138"}, {"syncToken", "7"}}),
         "<syncDirFileInfo><syncDirFileInfoReq><account>138</account><syncToken>7</syncToken></syncDirFileInfoReq>"
         "</syncDirFileInfo>"},
        {2009, Dict::make({{"account", "138"}, {"virCatalogID", Catalog::kDeleteVirCatalogID},
                           {"contentIDList", Array::make({"f1"})}, {"opr", Catalog::kDeleteOperation}}),
         "<mgtVirDirInfo><mgtVirDirInfoReq><account>138</account><virCatalogID>66285634895795151661</virCatalogID>"
         "<contentIDList length=\"1\"><contentID>f1</contentID></contentIDList><opr>2</opr></mgtVirDirInfoReq>"
         "</mgtVirDirInfo>"},
    };
    const std::string server = *Config::getInstance().strOseServer();
    for (const auto& c : cases) {
        auto param = Catalog().createXmlRequest(c.dict, c.type);
        // Stops at a null parameter before the lines below dereference it, and names the type that
        // gave it.
        ASSERT_TRUE(param) << c.type;
        EXPECT_EQ(param->strBody(), kXmlHead + c.body) << c.type;
        // Of the types in this table, 2005 alone goes to the content address; the others go to the
        // catalog address.
        EXPECT_EQ(param->strUrl(), server + (c.type == 2005 ? "/devapp/IContent" : "/devapp/ICatalog")) << c.type;
        EXPECT_EQ(param->strMethod(), "POST");
        EXPECT_EQ(param->type(), c.type);
    }
}

TEST(CatalogTest, SeveralFoldersRequestHasThePlainDeclarationAndTheTimeoutIsRead) {
    // One entry names a parent folder and the children to make in it. It becomes one newCtlg
    // element with an item for each child name, and both lists carry their own length, here 1 and
    // 2.
    auto entry = Dict::make({{"prtCtlgID", "P"}, {"childCtlgNmLst", Array::make({"a", "b"})}});
    // Timeout stands beside the request's dictionary, not inside it, and doesn't appear in the
    // body. It is a number here.
    auto request = Dict::make({{"creatMultiCatalogReq", Dict::make({{"account", "138"}, {"newCtlgLst", Array::make({entry})}})},
                                {"Timeout", 30}});
    auto param = Catalog().createXmlRequest(request, 2007);
    // The declaration is spelled out because this type doesn't start with kXmlHead as the bodies
    // in the table above do.
    EXPECT_EQ(param->strBody(), "<?xml version='1.0' encoding='UTF-8'?><creatMultiCatalog><creatMultiCatalogReq><account>"
                                "138</account><newCtlgLst length=\"1\"><newCtlg><prtCtlgID>P</prtCtlgID><childCtlgNmLst "
                                "length=\"2\"><item>a</item><item>b</item></childCtlgNmLst></newCtlg></newCtlgLst>"
                                "</creatMultiCatalogReq></creatMultiCatalog>");
    EXPECT_EQ(param->timeout(), 30);
}

TEST(CatalogTest, WholeTreeNestsToAnyDepth) {
    auto output = parse(2000,
                        "<r resultCode=\"0\"><catalogNode><catalogID>1</catalogID><catalogName>root</catalogName>"
                        "<childNodeList><catalogNode><catalogID>2</catalogID><catalogName>a</catalogName><childNodeList>"
                        "<catalogNode><catalogID>3</catalogID><catalogName>b</catalogName></catalogNode></childNodeList>"
                        "</catalogNode></childNodeList></catalogNode></r>",
                        0);
    // The fields of the outermost catalogNode land directly in the result, not under a key of
    // their own. Its children follow under childNodeList, in the same form at each level.
    EXPECT_EQ(output->get("catalogName").stringValue(), "root");
    // Goes from folder 1 to its first child 2 and on to that one's first child 3.
    const Value deepest = output->get("childNodeList")[0]["childNodeList"][0];
    EXPECT_EQ(deepest["catalogID"].stringValue(), "3");
    EXPECT_EQ(deepest["catalogName"].stringValue(), "b");
    // A folder without children has no childNodeList at all, so a walk down the tree ends at nil
    // and not at an empty list.
    EXPECT_TRUE(deepest["childNodeList"].isNil());
}

TEST(CatalogTest, FolderPageLeavesOutAListWithoutEntries) {
    auto output = parse(2001,
                        "<r resultCode=\"0\"><getDiskResult><parentCatalogID>P</parentCatalogID><nodeCount>1</nodeCount>"
                        "<catalogList length=\"0\"></catalogList><contentList><contentInfo><contentID>f</contentID>"
                        "<contentName>x</contentName><contentName>y</contentName></contentInfo><contentInfo/>"
                        "</contentList></getDiskResult></r>",
                        0);
    // A list element without entries leaves no key behind, so a caller has to test for the key
    // before using the list.
    EXPECT_FALSE(output->contains("catalogList"));
    EXPECT_EQ(output->get("parentCatalogID").stringValue(), "P");
    auto files = output->get("contentList").array();
    // The empty contentInfo keeps its place as an empty dictionary, which makes two entries. The
    // sync reply (2008) differs: it leaves empty entries out.
    ASSERT_EQ(files->size(), 2u);
    // The name is given twice in this entry, x and then y, and the last one wins.
    EXPECT_EQ(files->at(0)["contentName"].stringValue(), "y");
    EXPECT_TRUE(files->at(1).dict()->empty());
}

// The page is read as a stream: what the tree gave (the last of each element,
// texts of mixed content, nothing from a reply that is not well-formed) must hold.
TEST(CatalogTest, FolderPageReadsTheLastOfEachAndNothingFromBrokenText) {
    // In the first case the second getDiskResult replaces the first one whole: the earlier
    // contentList is gone, and the last nodeCount, though empty, beats the 1 before it. The second
    // case does the same one level down: the last contentList holds no contentInfo, so the key is
    // absent although an earlier list had an entry.
    Catalog handler;
    // A contentInfo inside another element of the list isn't counted, and the text of nested
    // elements is joined in order, so a, c and d give "acd". A prefix is part of the name: p:name
    // is kept as a key, but x:getDiskResult is not the element looked for and gives -1. An error
    // code drops the page's fields and keeps the last desc. A second root or a cut-off text leaves
    // even the resultCode out. The s suffix keeps the bytes after the NUL, where a plain literal
    // would end.
    HandlerReplies::expectAll(handler, {
        {2001, "<r resultCode=\"0\"><getDiskResult><nodeCount>9</nodeCount><contentList><contentInfo><a>1</a></contentInfo>"
               "</contentList></getDiskResult><getDiskResult><nodeCount>1</nodeCount><nodeCount/></getDiskResult></r>",
         0, "{\n    resultCode = 0;\n    nodeCount = \"\";\n}"},
        {2001, "<r resultCode=\"0\"><getDiskResult><contentList><contentInfo><a>1</a></contentInfo></contentList>"
               "<catalogList><catalogInfo><catalogID>c</catalogID></catalogInfo></catalogList><contentList><other/>"
               "</contentList><parentCatalogID>P</parentCatalogID></getDiskResult></r>",
         0, "{\n    resultCode = 0;\n    parentCatalogID = P;\n    catalogList = (\n        {\n            catalogID = c;\n        }\n    );\n}"},
        {2001, "<r resultCode=\"0\"><getDiskResult><contentList><group><contentInfo><contentID>deep</contentID></contentInfo>"
               "</group><contentInfo><contentID>a<b>c</b>d</contentID><p:name xmlns:p=\"u\"><![CDATA[x<y]]> &amp; z</p:name>"
               "</contentInfo></contentList></getDiskResult></r>",
         0, "{\n    resultCode = 0;\n    contentList = (\n        {\n            contentID = acd;\n            \"p:name\" = \"x<y & z\";\n        }\n    );\n}"},
        {2001, "<r resultCode=\"9151\"><desc>one</desc><getDiskResult><nodeCount>1</nodeCount></getDiskResult><desc>two</desc></r>",
         9151, "{\n    resultCode = 9151;\n    desc = two;\n}"},
        {2001, "<r><desc>d</desc></r>", -1, "{\n    desc = d;\n}"},
        {2001, "<r resultCode=\"0\"><x:getDiskResult xmlns:x=\"u\"/></r>", -1, "{\n    resultCode = 0;\n}"},
        {2001, "<r resultCode=\"0\"><getDiskResult/></r><r/>", -1, "{\n}"},
        // The document parser ends the text at a NUL byte.
        {2001, "<r resultCode=\"0\"><getDiskResult/></r>\0<r/>"s, 0, "{\n    resultCode = 0;\n}"},
        {2001, "<r resultCode=\"0\"><getDiskResult><contentList><contentInfo><a>1</a></contentInfo>", -1, "{\n}"},
        {2001, "", -1, "{\n}"},
    });
}

// A control character XML 1.0 forbids, as a hostile name carries it, is
// read as U+FFFD, so the page and the tree stay readable whole; tab and
// line feed stay as they are.
TEST(CatalogTest, AControlCharacterInANameIsReadAsAReplacementCharacter) {
    // The literal is split after \x1f because a hex escape takes in as many hex digits as follow,
    // and the b of "b.txt" is one.
    auto page = parse(2001,
                      "<r resultCode=\"0\"><getDiskResult><catalogList><catalogInfo><catalogName>d\x02</catalogName>"
                      "</catalogInfo></catalogList><contentList><contentInfo><contentName>a\x01\x1f" "b.txt</contentName>"
                      "</contentInfo><contentInfo><contentName>c\td.txt</contentName></contentInfo></contentList>"
                      "</getDiskResult></r>",
                      0);
    EXPECT_EQ(page->get("catalogList")[0]["catalogName"].stringValue(), "d\uFFFD");
    // Each forbidden character is replaced by itself, so the two in a row give two replacement
    // characters and not one.
    EXPECT_EQ(page->get("contentList")[0]["contentName"].stringValue(), "a\uFFFD\uFFFD" "b.txt");
    EXPECT_EQ(page->get("contentList")[1]["contentName"].stringValue(), "c\td.txt");
    // The same rule checked for the folder tree, which is not read by the page's stream.
    auto tree = parse(2000, "<r resultCode=\"0\"><catalogNode><catalogID>1</catalogID><catalogName>r\x1b</catalogName>"
                            "</catalogNode></r>", 0);
    EXPECT_EQ(tree->get("catalogName").stringValue(), "r\uFFFD");
}

// XML reads every line end as a line feed, in a CDATA section too, and the
// page read as a stream must give what the tree gives; a carriage return
// written as a reference stays.
TEST(CatalogTest, LineEndsInANameAreLineFeedsButAWrittenCarriageReturnStays) {
    auto page = parse(2001,
                      "<r resultCode=\"0\"><getDiskResult><contentList><contentInfo><contentName>a<![CDATA[\r]]>b"
                      "<![CDATA[\r\n]]>c\rd&#13;e</contentName></contentInfo></contentList></getDiskResult></r>",
                      0);
    // Traced through: the lone carriage return in the first CDATA section gives one line feed, the
    // pair in the second section gives one as well, and so does the bare one after c. The one
    // written as &#13; comes through as a carriage return between d and e.
    EXPECT_EQ(page->get("contentList")[0]["contentName"].stringValue(), "a\nb\nc\nd\re");
}

// A page the transport wrote to a file reads as the text the transport
// would have made of it in memory: decoded in the reply's charset, line ends
// and controls made legible (a carriage return that ends one piece of the
// file and its line feed that begins the next too), ending at a NUL; and
// bytes that are no text in the charset fail, even after that NUL.
TEST(CatalogTest, AFolderPageWrittenToAFileReadsAsItsTextInMemory) {
    const std::string head = "<r resultCode=\"0\"><getDiskResult><nodeCount>2</nodeCount><contentList><contentInfo>"
                             "<contentName>";
    const std::string tail = "</contentName></contentInfo><contentInfo><contentName>b</contentName></contentInfo>"
                             "</contentList></getDiskResult></r>";
    // A name whose carriage return is the last byte of the first piece.
    const auto acrossPieces = [&](const std::string& afterReturn) {
        // The length of head, the filling of kPieceBytes - head.size() - 1 and the carriage return
        // add up to exactly kPieceBytes, so afterReturn begins the next piece. Head must be
        // shorter than a piece, since the unsigned subtraction would wrap round otherwise.
        return head + std::string(ReplyFileText::kPieceBytes - head.size() - 1, 'x') + "\r" + afterReturn + tail;
    };
    // One status serves both ways of reading, because file and memory must agree on failures too.
    // The NUL is added as std::string(1, '\0'), since a literal holding it would be taken as
    // empty. The byte \xC0 can't occur in UTF-8, so that case shows that bytes after the NUL are
    // still checked although their text is not used.
    struct Case {
        const char* what;
        std::string bytes;
        const char* charset;
        int status;
    } cases[] = {
        {"UTF-8 names in no charset", head + "\xE7\x85\xA7\xE7\x89\x87.jpg" + tail, TextEncoding::kIsoLatin1, 0},
        {"GBK", head + "\xD5\xD5\xC6\xAC.jpg" + tail, TextEncoding::kGbk, 0},
        {"line ends across pieces", acrossPieces("\ny"), TextEncoding::kIsoLatin1, 0},
        {"a lone carriage return across pieces", acrossPieces("y"), TextEncoding::kUtf8, 0},
        {"controls", head + "a\x01\x1f\tb" + tail, TextEncoding::kUtf8, 0},
        {"a NUL ends the text", head + "a" + tail + std::string(1, '\0') + "<more/>", TextEncoding::kUtf8, 0},
        {"no text after a NUL", head + "a" + tail + std::string(1, '\0') + "\xC0", TextEncoding::kUtf8, -1},
        {"no text", head + "\xFF" + tail, TextEncoding::kUtf8, -1},
        {"an unknown charset", head + "a" + tail, "", -1},
        {"broken", head + "a", TextEncoding::kUtf8, -1},
    };
    TempDirectory folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before the parse opens it. The name is free again for each case because the
        // reply removes its file.
        std::ofstream(folder / "reply", std::ios::binary) << c.bytes;
        auto fromFile = Dict::make();
        // The SpooledReply lives until the end of this statement. That is why the file can be
        // expected to be gone further down, after a failed parse as well as after a good one.
        const int fileStatus = Catalog().parseSpooledXml(SpooledReply(folder / "reply", c.charset), 2001, fromFile);
        auto inMemory = Dict::make();
        // The memory side decodes the whole text first and then parses it, which makes it the
        // measure for the piecewise reading of the file.
        const int memoryStatus = Catalog().parseXml(TextEncoding::decode(c.bytes, c.charset), 2001, inMemory);
        EXPECT_EQ(fileStatus, c.status);
        EXPECT_EQ(memoryStatus, c.status);
        // Compared by content, not by pointer, and for the failing cases too: whatever a failed
        // parse leaves in the dictionary has to match.
        EXPECT_EQ(*fromFile, *inMemory);
        EXPECT_FALSE(std::filesystem::exists(folder / "reply")) << "the reply's file goes with it";
    }
}

TEST(CatalogTest, RepliesAndTheirStatus) {
    Catalog handler;
    // A status of -1 can stand beside resultCode = 0 in the dictionary, as with the empty array of
    // type 2003, so success has to be judged by the returned status. Type 2004 needs nothing
    // beyond its code and succeeds with a bare reply. The server's own error, such as 9203, is
    // returned unchanged together with its desc.
    HandlerReplies::expectAll(handler, {
        {2002, "<r resultCode=\"0\"><catalogInfo><catalogID>9</catalogID><catalogName>n</catalogName></catalogInfo></r>", 0,
         "{\n    resultCode = 0;\n    catalogInfo = {\n        catalogID = 9;\n        catalogName = n;\n    };\n}"},
        {2003, "<r resultCode=\"0\"><array></array></r>", -1, "{\n    resultCode = 0;\n}"},
        {2003, "<r resultCode=\"0\"><array><ID>a</ID><ID>b</ID></array></r>", 0,
         "{\n    resultCode = 0;\n    newCatalogIDOrContentIDList = (\n        a,\n        b\n    );\n}"},
        {2009, "<r resultCode=\"9203\"><desc>no folder</desc></r>", 9203, "{\n    resultCode = 9203;\n    desc = \"no folder\";\n}"},
        {2004, "<r resultCode=\"0\"/>", 0, "{\n    resultCode = 0;\n}"},
        // A success reply without what its type needs is of no use: failures.
        {2000, "<r resultCode=\"0\"/>", -1, "{\n    resultCode = 0;\n}"},
        {2001, "<r resultCode=\"0\"/>", -1, "{\n    resultCode = 0;\n}"},
        {2002, "<r resultCode=\"0\"/>", -1, "{\n    resultCode = 0;\n}"},
        {2007, "<r resultCode=\"0\"/>", -1, "{\n    resultCode = 0;\n}"},
        {2008, "<r resultCode=\"0\"/>", -1, "{\n    resultCode = 0;\n}"},
        {2006, "<r/>", -1, "{\n}"},
        {2006, "not xml", -1, "{\n}"},
    });
}

TEST(CatalogTest, SeveralFoldersAndSyncReplies) {
    auto made = parse(2007,
                      "<r resultCode=\"0\"><creatMultiCatalogRes><ctlgNodeList><catalogNode><catalogID>1</catalogID>"
                      "</catalogNode><catalogNode><catalogID>2</catalogID></catalogNode></ctlgNodeList>"
                      "</creatMultiCatalogRes></r>",
                      0);
    // The list is found directly in the result, without the creatMultiCatalogRes element around
    // it, and in the order of the reply.
    EXPECT_EQ(made->get("ctlgNodeList")[1]["catalogID"].stringValue(), "2");

    auto sync = parse(2008,
                      "<r resultCode=\"0\"><syncDirFileInfoRsp><catalogInfoList><catalogInfo/></catalogInfoList>"
                      "<contentInfoList><contentInfo><contentID>f</contentID></contentInfo><contentInfo/>"
                      "</contentInfoList><syncToken>12</syncToken><completed>1</completed></syncDirFileInfoRsp></r>",
                      0);
    // Its one entry is empty and left out, which leaves no entries and therefore no key.
    EXPECT_FALSE(sync->contains("catalogInfoList"));
    // Two entries come in and the empty one is dropped, so one remains.
    ASSERT_EQ(sync->get("contentInfoList").array()->size(), 1u);
    EXPECT_EQ(sync->get("syncToken").stringValue(), "12");
    EXPECT_EQ(sync->get("completed").stringValue(), "1");
}

}  // namespace
