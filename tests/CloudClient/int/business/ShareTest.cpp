/*
 * Checks the sharing manager without a network, in both directions: dictionaries become exact XML
 * bodies, and reply texts become a status and a dictionary. The two large tables hold one or more
 * cases per request type and run through a single manager object each, so a result that depended
 * on an earlier case would show up. Bodies are compared as whole strings, which fixes the order of
 * the elements as well as their content. The last test covers type 12900, which sends nothing and
 * instead parses a file from the resource directory and prints the result.
 */
#include "CloudClient/int/business/Share.h"

#include <gtest/gtest.h>

#include <fstream>

#include "CloudClient/int/framework/HttpParam.h"
#include "platform/foundation/Array.h"
#include "support/system/TempDirectory.h"

using namespace velora::cloud;
using namespace velora::platform;
using namespace velora::testsupport;

namespace {

// Opens the bodies made of single values, such as 12001 or 12009; the declaration is part of the
// exact comparison.
const std::string kPlain = "<?xml version='1.0' encoding='UTF-8' ?>";
// Opens the bodies that can hold a list, and also 12013, which has none.
const std::string kStandalone = "<?xml version='1.0' encoding='UTF-8' standalone='no' ?>";

// Requests exist for 12001 to 12015. The numbers tried here lie just outside that range or around
// 12900, all within the accepted block, so acceptance alone does not mean that a request can be
// built.
TEST(ShareTest, AcceptsItsBlockAndBuildsOnlyItsFifteenTypes) {
    Share share;
    EXPECT_TRUE(share.canHandleReq(12000));
    EXPECT_TRUE(share.canHandleReq(12999));
    EXPECT_FALSE(share.canHandleReq(13000));
    for (int type : {12000, 12016, 12899, 12900, 12901}) {
        EXPECT_FALSE(share.createXmlRequest(Dict::make(), type)) << type;
        EXPECT_EQ(share.parameterCheck(Dict::make(), type), 0);
    }
    auto output = Dict::make();
    // For a type without a request even result code 5 is ignored: the status is 0 and the output
    // stays untouched.
    EXPECT_EQ(share.parseXml("<r resultCode=\"5\"/>", 12016, output), 0);
    EXPECT_TRUE(output->empty());
}

// Missing input follows two rules. A missing single value is still written, as an empty element,
// while a missing list is left out altogether: the second 12003 case has no contentIDList. A list
// that is present but empty is written with length 0.
TEST(ShareTest, RequestBodies) {
    struct Case {
        int type;
        DictRef dict;
        std::string body;
    };
    // Type 12005 takes several receivers under doneeMSISDN and writes them as a list of two; in
    // 12006 the element of the same name holds a single value.
    const auto twoDonees = Array::make({"138", "139"});
    // The name of a list's inner elements depends on the type, not on the key: catalogIDList holds
    // catalogID elements in 12007 but item elements in 12012, and contentInfoList in 12015 holds
    // ID elements. Type 12014 writes both of its lists as "array", so their order, contents before
    // catalogs, is all that tells them apart. In 12008 modShare names the request, the list and
    // each entry. A number such as startNumber 1 is written like text.
    const Case cases[] = {
        {12001, Dict::make({{"ownerMSISDN", "138"}}), kPlain + "<getUnreadShareSum><ownerMSISDN>138</ownerMSISDN></getUnreadShareSum>"},
        {12002, Dict::make(), kPlain + "<getUnreadCollabSum><ownerMSISDN></ownerMSISDN></getUnreadCollabSum>"},
        {12003,
         Dict::make({{"donatorMSISDN", "137"}, {"contentIDList", Array::make({"c1"})}, {"shareRightList", Array::make()},
                     {"sender", "me"}}),
         kStandalone + "<addContentCatalogShare><donatorMSISDN>137</donatorMSISDN><contentIDList length=\"1\">"
                       "<contentID>c1</contentID></contentIDList><shareRightList length=\"0\"></shareRightList>"
                       "<needNote></needNote><sender>me</sender></addContentCatalogShare>"},
        {12003,
         Dict::make({{"shareRightList", Array::make({Dict::make({{"doneeMSISDN", "138"}, {"canDownload", "1"}})})}}),
         kStandalone + "<addContentCatalogShare><donatorMSISDN></donatorMSISDN><shareRightList length=\"1\">"
                       "<shareRight><doneeMSISDN>138</doneeMSISDN><canDownload>1</canDownload><canComment>"
                       "</canComment></shareRight></shareRightList><needNote></needNote><sender></sender>"
                       "</addContentCatalogShare>"},
        {12004, Dict::make({{"readFlag", "1"}}),
         kPlain + "<setShareStatus><doneeMSISDN></doneeMSISDN><donatorMSISDN></donatorMSISDN><contentID></contentID>"
                  "<catalogID></catalogID><readFlag>1</readFlag></setShareStatus>"},
        {12005, Dict::make({{"donatorMSISDN", "137"}, {"doneeMSISDN", twoDonees}}),
         kStandalone + "<cancelShareToUser><donatorMSISDN>137</donatorMSISDN><doneeMSISDN length=\"2\"><item>138</item>"
                       "<item>139</item></doneeMSISDN></cancelShareToUser>"},
        {12006, Dict::make({{"MSISDN", "137"}, {"startNumber", 1}}),
         kPlain + "<getShareToOther><MSISDN>137</MSISDN><catalogSortType></catalogSortType><contentSortType>"
                  "</contentSortType><sortDirection></sortDirection><startNumber>1</startNumber><endNumber></endNumber>"
                  "<onlyCtnOrCtlg></onlyCtnOrCtlg><doneeMSISDN></doneeMSISDN></getShareToOther>"},
        {12007, Dict::make({{"catalogIDList", Array::make({"k1"})}}),
         kStandalone + "<deleteShare><doneeMSISDN></doneeMSISDN><catalogIDList length=\"1\"><catalogID>k1</catalogID>"
                       "</catalogIDList></deleteShare>"},
        {12008,
         Dict::make({{"MSISDN", "137"},
                     {"shareList", Array::make({Dict::make({{"MSISDN", "138"}, {"type", "1"}, {"ID", "c1"}})})},
                     {"modShare", Array::make({Dict::make({{"canDnld", "0"}})})}}),
         kStandalone + "<modShare><MSISDN>137</MSISDN><shareList length=\"1\"><shareIdx><shareType></shareType>"
                       "<MSISDN>138</MSISDN><type>1</type><ID>c1</ID></shareIdx></shareList><modShare length=\"1\">"
                       "<modShare><canDnld>0</canDnld><canCmnt></canCmnt></modShare></modShare></modShare>"},
        {12009, Dict::make({{"isUnread", "1"}}),
         kPlain + "<getShareToMeByTime><ownerMSISDN></ownerMSISDN><catalogSortType></catalogSortType><contentSortType>"
                  "</contentSortType><sortDirection></sortDirection><startNumber></startNumber><endNumber></endNumber>"
                  "<time></time><type></type><suffix></suffix><isUnread>1</isUnread></getShareToMeByTime>"},
        {12010, Dict::make({{"donatorMSISDN", "137"}}),
         kPlain + "<getShareToMeByUser><ownerMSISDN></ownerMSISDN><donatorMSISDN>137</donatorMSISDN><sortType></sortType>"
                  "<sortDirection></sortDirection><startNumber></startNumber><endNumber></endNumber><onlyCtnOrCtlg>"
                  "</onlyCtnOrCtlg></getShareToMeByUser>"},
        {12011, Dict::make({{"ownerMSISDN", "138"}}),
         kPlain + "<getShareToMeUserList><ownerMSISDN>138</ownerMSISDN><onlyCtnOrCtlg></onlyCtnOrCtlg>"
                  "</getShareToMeUserList>"},
        {12012, Dict::make({{"account", "137"}, {"catalogIDList", Array::make({"k1", "k2"})}}),
         kStandalone + "<cancelShare><account>137</account><catalogIDList length=\"2\"><item>k1</item><item>k2</item>"
                       "</catalogIDList></cancelShare>"},
        {12013, Dict::make({{"account", "137"}}),
         kStandalone + "<getShareToOtherUserList><account>137</account></getShareToOtherUserList>"},
        {12014, Dict::make({{"account", "137"}, {"contentIDList", Array::make({"c1"})}, {"catalogIDList", Array::make()}}),
         kStandalone + "<getMultiObjectShareInfoList><account>137</account><array length=\"1\"><item>c1</item></array>"
                       "<array length=\"0\"></array></getMultiObjectShareInfoList>"},
        {12015, Dict::make({{"MSISDN", "138"}, {"contentInfoList", Array::make({"c1"})}, {"newCatalogID", "k9"}}),
         kStandalone + "<copyShared><MSISDN>138</MSISDN><contentInfoList length=\"1\"><ID>c1</ID></contentInfoList>"
                       "<newCatalogID>k9</newCatalogID></copyShared>"},
    };
    Share share;
    for (const auto& c : cases) {
        auto param = share.createXmlRequest(c.dict, c.type);
        // Stops at the first type that yields no request, since the checks below dereference it.
        ASSERT_TRUE(param) << c.type;
        EXPECT_EQ(param->strBody(), c.body) << c.type;
        EXPECT_EQ(param->strUrl(), *Config::getInstance().strOseServer() + "/devapp/IShare") << c.type;
        EXPECT_EQ(param->type(), c.type);
        EXPECT_EQ(param->strMethod(), "POST");
    }
    // The timeout is read from the request dictionary and does not become part of the body; here
    // it is given as a number.
    EXPECT_EQ(share.createXmlRequest(Dict::make({{"Timeout", 15}}), 12013)->timeout(), 15);
}

// Each case states the status and the complete printed dictionary, so an unexpected extra key
// fails as surely as a missing one.
TEST(ShareTest, Replies) {
    struct Case {
        int type;
        std::string xml;
        int status;
        std::string output;
    };
    // When an element is repeated the last one wins: int ends as 4, and id as c1. An error code
    // such as 9401 is returned as the status, and broken XML gives -1 with nothing stored. Types
    // 12006 and 12010 fail with -1 if their block is missing despite result code 0, while 12002
    // accepts a bare result. An empty shareCatalogList leaves no key, but an empty array is kept
    // as an empty list. An item without text is dropped, leaving a and b.
    const Case cases[] = {
        {12001, "<result resultCode=\"0\"><int>1</int><int>4</int></result>", 0, "{\n    resultCode = 0;\n    int = 4;\n}"},
        {12002, "<result resultCode=\"0\"/>", 0, "{\n    resultCode = 0;\n}"},
        {12003, "<result resultCode=\"9401\"><desc>no</desc></result>", 9401, "{\n    resultCode = 9401;\n    desc = no;\n}"},
        {12003, "<result", -1, "{\n}"},
        {12006, "<result resultCode=\"0\"/>", -1, "{\n    resultCode = 0;\n}"},
        {12006,
         "<result resultCode=\"0\"><shareItemSet><contentList><contentInfo><ID>c1</ID></contentInfo></contentList>"
         "<count>1</count></shareItemSet></result>",
         0, "{\n    resultCode = 0;\n    contentList = (\n        {\n            ID = c1;\n        }\n    );\n    count = 1;\n}"},
        {12009,
         "<result resultCode=\"0\"><shareToMe><shareCatalogList/><shareContentList><shareToMeContentInfo>"
         "<contentID>c1</contentID><shareRight><canDownload>1</canDownload><canComment>0</canComment></shareRight>"
         "</shareToMeContentInfo></shareContentList><nodeCount>1</nodeCount></shareToMe></result>",
         0,
         "{\n    resultCode = 0;\n    shareContentList = (\n        {\n            contentID = c1;\n"
         "            shareRight = {\n                canDownload = 1;\n                canComment = 0;\n"
         "            };\n        }\n    );\n    nodeCount = 1;\n}"},
        {12010, "<result resultCode=\"0\"/>", -1, "{\n    resultCode = 0;\n}"},
        {12011,
         "<result resultCode=\"0\"><array><donatorInfo><donatorMSISDN>137</donatorMSISDN></donatorInfo></array></result>",
         0, "{\n    resultCode = 0;\n    array = (\n        {\n            donatorMSISDN = 137;\n        }\n    );\n}"},
        {12013, "<result resultCode=\"0\"><array><item>a</item><item></item><item>b</item></array></result>", 0,
         "{\n    resultCode = 0;\n    array = (\n        a,\n        b\n    );\n}"},
        {12015, "<result resultCode=\"0\"><array></array></result>", 0, "{\n    resultCode = 0;\n    array = (\n    );\n}"},
        {12014, "<result resultCode=\"0\"><array length=\"0\"/></result>", 0,
         "{\n    resultCode = 0;\n    array = (\n    );\n}"},
        {12014,
         "<result resultCode=\"0\"><array><shareObjectRight><id>x</id><id>c1</id><shareRights><shareRight>"
         "<doneeMSISDN>138</doneeMSISDN></shareRight></shareRights></shareObjectRight></array></result>",
         0,
         "{\n    resultCode = 0;\n    array = (\n        {\n            id = c1;\n            shareRights = (\n                {\n"
         "                    doneeMSISDN = 138;\n                }\n"
         "            );\n        }\n    );\n}"},
    };
    Share share;
    for (const auto& c : cases) {
        // A new dictionary per case, because keys left from the previous reply would appear in the
        // printed text.
        auto output = Dict::make();
        // The type and the XML are added to the failure message, as the loop gives no other hint
        // of which case broke.
        EXPECT_EQ(share.parseXml(c.xml, c.type, output), c.status) << c.type << c.xml;
        EXPECT_EQ(Value(output).description(), c.output) << c.type << c.xml;
    }
}

// Runs the same call twice, first without and then with the sample file, so that the file is the
// only difference between silence and printed output. Both calls return no request.
TEST(ShareTest, ParserTestReadsTheSampleResourceAndBuildsNoRequest) {
    TempDirectory folder;
    Share share;
    // Must be set before the first call, as this is the folder in which sample.xml is looked up.
    share.setResourceDirectory(folder.path().string());
    ::testing::internal::CaptureStderr();
    // The folder is still empty, and a missing file has to pass without a word on stderr.
    EXPECT_FALSE(share.createXmlRequest(Dict::make(), 12900));
    EXPECT_TRUE(::testing::internal::GetCapturedStderr().empty());
    // The stream is a temporary, destroyed at the end of this statement; that flushes and closes
    // the file before the next call reads it.
    std::ofstream(folder / "sample.xml") << ("<result resultCode=\"0\"><array><shareObjectRight><id>c1</id></shareObjectRight>"
                               "</array></result>");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(share.createXmlRequest(Dict::make(), 12900));
    // Fetching the text also ends the capture, so it is kept in a variable for the two searches.
    const std::string printed = ::testing::internal::GetCapturedStderr();

    // Matched letter for letter against the printed heading, so a change to that wording has to be
    // made here too.
    EXPECT_NE(printed.find("Result Dicitonary = <<<{"), std::string::npos);
    // The id exists nowhere but in the file, which proves that its content was parsed and not just
    // found.
    EXPECT_NE(printed.find("id = c1;"), std::string::npos);
}

}  // namespace
