/*
 * Checks the Content handler in both directions. Dictionaries given to createXmlRequest must come
 * out as an exact body, URL and method, and reply XML given to parseXml must come out as a status
 * and a filled dictionary. The numeric type picks the template or the reply reader, with 3000 to
 * 3006 covered here. Replies pass through the shared HandlerReplies helper, and many results are
 * compared as description() text, which makes key order and the absence of a key part of the
 * check.
 */
#include "CloudClient/int/business/Content.h"

#include <gtest/gtest.h>

#include "platform/foundation/Array.h"
#include "support/cloud/HandlerReplies.h"

using namespace velora::cloud;
using namespace velora::platform;
using namespace velora::testsupport;

namespace {

// Uses a new Content for each reply, so nothing kept by an earlier parse can influence the result.
// The caller gets the dictionary back and inspects the fields itself.
DictRef contentReply(int type, const std::string& xml, int expectedStatus) {
    Content handler;
    return HandlerReplies::parse(handler, type, xml, expectedStatus);
}

// Accepting a number and supporting it are separate matters: a type such as 3007 yields no request
// and a status of -1. The block reaches 3999 here, whereas the Disk and IMessage handlers already
// refuse the last number of theirs.
TEST(ContentTest, AcceptsItsBlockAndKnowsTheFieldNames) {
    Content content;
    EXPECT_FALSE(content.canHandleReq(2999));
    EXPECT_TRUE(content.canHandleReq(3999));
    EXPECT_FALSE(content.createXmlRequest(Dict::make(), 3007));
    // The reply is well formed and reports success, so the -1 can only come from the type having
    // no reader.
    EXPECT_EQ(content.parseXml("<r resultCode=\"0\"/>", 3007, Dict::make()), -1);
    // The listing keys number one more than the file keys, and digest sits at index 1 of the
    // longer list. That matches the reply tests below, where a 3003 entry keeps its digest and a
    // 3000 result drops it.
    EXPECT_EQ(content.getFileRetKeyArray().size(), 31u);
    EXPECT_EQ(content.getFilesByTypeRetKeyArray().size(), 32u);
    EXPECT_EQ(content.getFilesByTypeRetKeyArray()[1], "digest");
    EXPECT_EQ(content.getFilesBySuffixRetKeyArray(), content.getFilesByTypeRetKeyArray());
}

// Compares whole bodies as strings, so element order, empty elements and the choice between CDATA
// and plain text are all fixed. A change to any template must be mirrored here.
TEST(ContentTest, RequestBodies) {
    // The suffix is only the path; the server part is read from Config when the cases run.
    struct Case {
        int type;
        DictRef dict;
        std::string body;
        std::string suffix;
    };
    // Values missing from the dictionary still produce their element, left empty, as
    // entryShareCatalogID shows for 3000. A null list counts as an empty one and gives length 0.
    // Names, descriptions and suffixes go into CDATA, which is why "a&b.txt" keeps its bare
    // ampersand, and the integer 0 is written as "0" and not treated as missing. The two 3005
    // bodies carry no XML head, and their empty lists differ in form: caIDLst closes itself while
    // coIDLst and viewerLst use a pair of tags.
    const Case cases[] = {
        {3000, Dict::make({{"ContentID", "f"}, {"ownerMSISDN", "138"}}),
         std::string(kXmlHead) + "<getContentInfo><ContentID>f</ContentID><entryShareCatalogID></entryShareCatalogID>"
                              "<ownerMSISDN>138</ownerMSISDN></getContentInfo>",
         "/devapp/IContent"},
        {3001, Dict::make({{"MSISDN", "138"}, {"ContentID", "f"}, {"RequestContentUpd_Name", "a&b.txt"},
                           {"RequestContentUpd_TagList", Value::null()}}),
         std::string(kXmlHead) + "<updateContentInfo><MSISDN>138</MSISDN><ContentID>f</ContentID><RequestContentUpd_Name>"
                              "<![CDATA[a&b.txt]]></RequestContentUpd_Name><RequestContentUpd_Desc><![CDATA[]]>"
                              "</RequestContentUpd_Desc><RequestContentUpd_TagList length=\"0\">"
                              "</RequestContentUpd_TagList></updateContentInfo>",
         "/devapp/IContent"},
        {3002, Dict::make({{"contentid", Array::make({"f1", "f2"})}, {"picSize", Array::make({"80"})}, {"suffix", "jpg"}}),
         std::string(kXmlHead) + "<getMutiCtnThbnlURLs><MSISDN></MSISDN><array length=\"2\"><contentid>f1</contentid>"
                              "<contentid>f2</contentid></array><array length=\"1\"><picSize>80</picSize></array><cutType>"
                              "</cutType><filterType></filterType><suffix><![CDATA[jpg]]></suffix><needType></needType>"
                              "</getMutiCtnThbnlURLs>",
         "/devapp/IContent"},
        {3003, Dict::make({{"userMSISDN", "138"}, {"isSumnum", "1"}, {"contentType", 0}, {"tag", "重要"}}),
         std::string(kXmlHead) + "<getContentInfosByType><userMSISDN>138</userMSISDN><isSumnum>1</isSumnum><contentType>0"
                              "</contentType><contentSortType></contentSortType><sortDirection></sortDirection>"
                              "<startNumber></startNumber><endNumber></endNumber><channelList></channelList><tag>重要"
                              "</tag></getContentInfosByType>",
         "/devapp/IContent"},
        {3004, Dict::make({{"contentSuffix", "jpg,png"}, {"catalogID", "C"}}),
         std::string(kXmlHead) + "<getAllContentInfosBySuffix><MSISDN></MSISDN><isSumnum></isSumnum><contentType>"
                              "</contentType><contentSuffix><![CDATA[jpg,png]]></contentSuffix><contentSortType>"
                              "</contentSortType><sortDirection></sortDirection><startNumber></startNumber><endNumber>"
                              "</endNumber><channelList></channelList><catalogID>C</catalogID>"
                              "</getAllContentInfosBySuffix>",
         "/devapp/IContent"},
        {3005, Dict::make({{"MSISDN", "138"}, {"RequestContentIdArray", Array::make({"f"})}, {"RequestPubType", "1"}}),
         "<getOutLink><getOutLinkReq><account><![CDATA[138]]></account><coIDLst length=\"1\"><item><![CDATA[f]]></item>"
         "</coIDLst><caIDLst length=\"0\"/><pubType><![CDATA[1]]></pubType><desc><![CDATA[]]></desc><viewerLst "
         "length=\"0\"></viewerLst></getOutLinkReq></getOutLink>",
         "/devapp/IOutLink"},
        {3005, Dict::make({{"RequestDirectoryIdArray", Array::make({"c"})}, {"RequestViewerArray", Array::make({"139"})}}),
         "<getOutLink><getOutLinkReq><account><![CDATA[]]></account><coIDLst length=\"0\"></coIDLst><caIDLst "
         "length=\"1\"><item><![CDATA[c]]></item></caIDLst><pubType><![CDATA[]]></pubType><desc><![CDATA[]]></desc>"
         "<viewerLst length=\"1\"><item>139</item></viewerLst></getOutLinkReq></getOutLink>",
         "/devapp/IOutLink"},
        {3006, Dict::make({{"ctnIDs", Array::make({"f"})}, {"ctlgID", "C"}}),
         std::string(kXmlHead) + "<downloadToDisk><MSISDN></MSISDN><ctnIDs length=\"1\"><id>f</id></ctnIDs><ctlgID>C"
                              "</ctlgID><entryID></entryID></downloadToDisk>",
         "/devapp/IContent"},
    };
    const std::string server = *Config::getInstance().strOseServer();
    for (const auto& c : cases) {
        auto param = Content().createXmlRequest(c.dict, c.type);
        // A fatal assertion is needed because the next lines dereference param; the type is
        // printed to tell which row failed.
        ASSERT_TRUE(param) << c.type;
        EXPECT_EQ(param->strBody(), c.body) << c.type;
        EXPECT_EQ(param->strUrl(), server + c.suffix) << c.type;
        EXPECT_EQ(param->strMethod(), "POST");
    }
    // With an empty content list and no directory list there is nothing to link to, so no request
    // is built. The second 3005 case above shows that a directory alone is enough.
    EXPECT_FALSE(Content().createXmlRequest(Dict::make({{"RequestContentIdArray", Array::make()}}), 3005));
}

// Both repeated elements resolve to their first occurrence: contentID is 1, not 2, and contentName
// is a, not b.
TEST(ContentTest, FileInformationFromTheFirstEntryOnly) {
    auto output = contentReply(3000,
                        "<r resultCode=\"0\"><contentInfo><contentID>1</contentID><digest>D</digest><contentName>a"
                        "</contentName><contentName>b</contentName></contentInfo><contentInfo><contentID>2</contentID>"
                        "</contentInfo></r>",
                        0);
    // The reply holds a digest, yet the output has none, because 3000 copies only the keys of its
    // own shorter list.
    EXPECT_EQ(Value(output).description(), "{\n    resultCode = 0;\n    contentID = 1;\n    contentName = a;\n}");
}

// The length attribute of contentList decides whether entries are read, and nodeCount is copied
// separately. Here nodeCount says 5 while the list announces 1 and then 0, and neither value
// corrects the other.
TEST(ContentTest, ListingsHonourTheAnnouncedLength) {
    const std::string entry = "<contentInfo><contentID>1</contentID><digest>D</digest><contentName>x</contentName>"
                              "<contentName>y</contentName></contentInfo>";
    auto listed = contentReply(3003,
                        "<r resultCode=\"0\"><getDiskResult><nodeCount>5</nodeCount><contentList length=\"1\">" + entry +
                            "</contentList></getDiskResult></r>",
                        0);
    EXPECT_EQ(listed->get("nodeCount").stringValue(), "5");
    const Value first = listed->get("contentList")[0];
    EXPECT_EQ(first["digest"].stringValue(), "D");
    EXPECT_EQ(first["contentName"].stringValue(), "x");
    // A field the entry lacks reads as nil, so callers can look it up without first testing for
    // the key.
    EXPECT_TRUE(first["thumbnailURL"].isNil());

    // The same entry is still present in the XML, but a length of 0 wins. The key is then left out
    // altogether, not set to an empty array, so readers must expect it to be missing.
    auto empty = contentReply(3004,
                       "<r resultCode=\"0\"><getDiskResult><nodeCount>5</nodeCount><contentList length=\"0\">" + entry +
                           "</contentList></getDiskResult></r>",
                       0);
    EXPECT_FALSE(empty->contains("contentList"));
    EXPECT_EQ(empty->get("nodeCount").stringValue(), "5");
}

// The number of addresses is the smaller of the announced length and the items present. The first
// entry announces 3 and holds 2, giving 2; the second announces 0 and holds 1, giving none and
// therefore no url key.
TEST(ContentTest, ThumbnailAddressesTakeAsManyItemsAsAnnouncedAndPresent) {
    auto output = contentReply(3002,
                        "<r resultCode=\"0\"><array length=\"2\"><thbnlURL><contentID>1</contentID><url length=\"3\">"
                        "<item>a</item><item>b</item></url></thbnlURL><thbnlURL><contentID>2</contentID><url "
                        "length=\"0\"><item>c</item></url></thbnlURL></array></r>",
                        0);
    const Value entries = output->get("array");
    EXPECT_EQ(entries[0]["url"].array()->size(), 2u);
    EXPECT_EQ(entries[0]["url"][1].stringValue(), "b");
    EXPECT_TRUE(entries[1]["url"].isNil());
}

// Reply names are translated on the way out: objID, linkID and linkUrl become ResponseContent
// keys. The list is stored under RequestContentIdArray, the same key that carries the content ids
// in the request.
TEST(ContentTest, ShareLinkReplies) {
    auto links = contentReply(3005,
                       "<r resultCode=\"0\"><getOutLinkRes><getOutLinkResSet><getOutLinkResOne><objID>f</objID><linkID>L"
                       "</linkID><linkUrl>http://s/L</linkUrl></getOutLinkResOne><getOutLinkResOne><objID>c</objID>"
                       "</getOutLinkResOne></getOutLinkResSet></getOutLinkRes></r>",
                       0);
    // Unlike the other types tested here, 3005 does not copy resultCode, so the returned status is
    // the only place to learn the outcome.
    EXPECT_FALSE(links->contains("resultCode"));
    const Value array = links->get("RequestContentIdArray");
    EXPECT_EQ(array[0]["ResponseContentLinkUrl"].stringValue(), "http://s/L");
    EXPECT_EQ(array[0]["ResponseContentLinkId"].stringValue(), "L");
    EXPECT_EQ(array[1]["ResponseContentObjId"].stringValue(), "c");
    EXPECT_TRUE(array[1]["ResponseContentLinkUrl"].isNil());
    // On a server error the description is dropped as well, leaving an empty dictionary beside
    // status 1.
    EXPECT_TRUE(contentReply(3005, "<r resultCode=\"1\"><desc>no</desc></r>", 1)->empty());
}

TEST(ContentTest, RepliesAndTheirStatus) {
    Content handler;
    // All rows share one handler, so a reply must leave nothing behind that alters the next. A
    // numeric server code such as 1042 becomes the status itself, while -1 marks a reply that
    // cannot be used. For 3006 an empty id is skipped and a missing array is a failure; for 3002
    // an array announced as empty is still a success. A resultCode of "x" gives -1 for both 3004
    // and 3005, but only 3004 keeps the text.
    HandlerReplies::expectAll(handler, {
        {3001, "<r resultCode=\"0\"/>", 0, "{\n    resultCode = 0;\n}"},
        {3006, "<r resultCode=\"0\"><array><id>a</id><id></id></array></r>", 0,
         "{\n    resultCode = 0;\n    array = (\n        a\n    );\n}"},
        {3006, "<r resultCode=\"0\"/>", -1, "{\n    resultCode = 0;\n}"},
        {3002, "<r resultCode=\"0\"><array length=\"0\"/></r>", 0, "{\n    resultCode = 0;\n}"},
        {3000, "<r resultCode=\"1042\"><desc>token</desc></r>", 1042, "{\n    resultCode = 1042;\n    desc = token;\n}"},
        // A success reply without what its type needs is of no use: failures.
        {3000, "<r resultCode=\"0\"/>", -1, "{\n    resultCode = 0;\n}"},
        {3002, "<r resultCode=\"0\"/>", -1, "{\n    resultCode = 0;\n}"},
        {3003, "<r resultCode=\"0\"/>", -1, "{\n    resultCode = 0;\n}"},
        {3005, "<r resultCode=\"0\"/>", -1, "{\n}"},
        {3005, "<r/>", -1, "{\n}"},
        {3005, "<r resultCode=\"x\"/>", -1, "{\n}"},
        {3004, "<r resultCode=\"x\"/>", -1, "{\n    resultCode = x;\n}"},
        {3001, "OK", -1, "{\n}"},
    });
}

}  // namespace
