/*
 * Checks both directions of Transfer: request dictionaries become XML posts for types 5000 to
 * 5006, and XML replies become dictionaries plus a status. Request tests call createXmlRequest and
 * compare body, address, method and headers. Reply tests hand XML text and the status it should
 * give to HandlerReplies, then look into the dictionary that comes out. The device ID lives in the
 * shared Config singleton, so a test that depends on it sets it first and leaves it unset
 * afterwards.
 */
#include "CloudClient/int/business/Transfer.h"

#include <gtest/gtest.h>

#include "platform/foundation/Array.h"
#include "support/cloud/HandlerReplies.h"

using namespace velora::cloud;
using namespace velora::platform;
using namespace velora::testsupport;

namespace {

// Each reply gets a new Transfer, so nothing that one parse leaves in the handler can reach the
// next.
DictRef parse(int type, const std::string& xml, int expectedStatus) {
    Transfer handler;
    return HandlerReplies::parse(handler, type, xml, expectedStatus);
}

TEST(TransferTest, AcceptsItsBlockButBuildsAndParsesOnlyItsTypes) {
    Transfer transfer;
    // The block that is claimed is wider than the types that are served: 5007 and 5999 are
    // accepted, while 4999 and 6000 lie outside.
    EXPECT_FALSE(transfer.canHandleReq(4999));
    EXPECT_TRUE(transfer.canHandleReq(5007));
    EXPECT_TRUE(transfer.canHandleReq(5999));
    EXPECT_FALSE(transfer.canHandleReq(6000));
    // Being accepted does not promise a request: a caller gets a null param for 5007 and has to
    // test for it. Parsing gives -1 even though the reply says resultCode 0, so an unserved type
    // cannot pass for a success.
    EXPECT_FALSE(transfer.createXmlRequest(Dict::make(), 5007));
    EXPECT_EQ(transfer.parseXml("<r resultCode=\"0\"/>", 5007, Dict::make()), -1);
}

TEST(TransferTest, RequestBodies) {
    // The body is kept without the XML head, which the loop puts in front before comparing.
    struct Case {
        int type;
        DictRef dict;
        std::string body;
    };
    // Sets each optional field, including an updateContentID that is present but empty, which
    // still has to produce an empty element. Some keys change on the way out: md5Digest is written
    // as digest and FileVersion as fileVersion. The two tags become two contentTAGList elements
    // with no length attribute around them.
    auto tagged = Dict::make({{"contentName", "a.jpg"}, {"contentSize", 100}, {"contentDesc", "d"},
                              {"contentTAGList", Array::make({"t1", "t2"})}, {"comlexFlag", 1},
                              {"comlexCID", "C"}, {"resCID", Array::make({"r1", "r2"})}, {"md5Digest", "MD5A"},
                              {"updateContentID", ""}, {"FileVersion", "v2"}});
    // Leaves the optional fields out, and they do not all act alike: contentDesc, contentTAGList,
    // comlexFlag and comlexCID are written empty, resCID is written with length 0, and
    // updateContentID and fileVersion are not written at all. The ampersand in the name has to
    // arrive escaped.
    auto plain = Dict::make({{"contentName", "b&c.txt"}, {"contentSize", 200}, {"md5Digest", "MD5B"}});
    // Element order counts, since whole bodies are compared as text. Keys and elements differ in
    // places: uploadTaskID is sent as taskID in 5002, and the offline list of 5006 is wrapped in
    // an element called array. In 5006 the state inside the entry and the one after the list are
    // separate values, 1 and 2 here.
    const Case cases[] = {
        {5000,
         Dict::make({{"ownerMSISDN", "138"}, {"fileCount", 2}, {"totalSize", 300},
                     {"uploadContentList", Array::make({tagged, plain})}, {"parentCatalogID", "P"}}),
         "<pcUploadFileRequest><ownerMSISDN>138</ownerMSISDN><fileCount>2</fileCount><totalSize>300</totalSize>"
         "<uploadContentList length=\"2\"><uploadContentInfo><contentName>a.jpg</contentName><contentSize>100"
         "</contentSize><contentDesc>d</contentDesc><contentTAGList>t1</contentTAGList><contentTAGList>t2"
         "</contentTAGList><comlexFlag>1</comlexFlag><comlexCID>C</comlexCID><resCID>r1</resCID><resCID>r2</resCID>"
         "<digest>MD5A</digest><updateContentID></updateContentID><fileVersion>v2</fileVersion></uploadContentInfo>"
         "<uploadContentInfo><contentName>b&amp;c.txt</contentName><contentSize>200</contentSize><contentDesc>"
         "</contentDesc><contentTAGList></contentTAGList><comlexFlag></comlexFlag><comlexCID></comlexCID>"
         "<resCID length=\"0\"></resCID><digest>MD5B</digest></uploadContentInfo></uploadContentList>"
         "<newCatalogName></newCatalogName><parentCatalogID>P</parentCatalogID></pcUploadFileRequest>"},
        {5001, Dict::make({{"account", "138"}, {"taskList", Array::make({Dict::make({{"taskID", "T1"}, {"contentID", "C1"}})})}}),
         "<syncUploadTaskInfo><account>138</account><taskList length=\"1\"><LiteTaskInfo><taskID>T1</taskID>"
         "<contentID>C1</contentID></LiteTaskInfo></taskList></syncUploadTaskInfo>"},
        {5002, Dict::make({{"account", "138"}, {"uploadTaskID", "T1"}}),
         "<delUploadTask><account>138</account><taskID>T1</taskID><fileName></fileName></delUploadTask>"},
        {5003, Dict::make({{"appName", "Apple Velora"}, {"MSISDN", "138"}, {"contentID", "C"}, {"operation", "0"}}),
         "<downloadRequest><appName>Apple Velora</appName><MSISDN>138</MSISDN><contentID>C</contentID><ownerMSISDN>"
         "</ownerMSISDN><entryShareCatalogID></entryShareCatalogID><operation>0</operation><fileVersion></fileVersion>"
         "</downloadRequest>"},
        {5004, Dict::make({{"MSISDN", "138"}, {"url", "http://x/a"}}),
         "<addOffLineTask><MSISDN>138</MSISDN><url>http://x/a</url></addOffLineTask>"},
        {5005, Dict::make({{"MSISDN", "138"}, {"status", 0}, {"startNumber", 1}, {"endNumber", 20}}),
         "<getOffLine><MSISDN>138</MSISDN><status>0</status><startNumber>1</startNumber><endNumber>20</endNumber>"
         "</getOffLine>"},
        {5006,
         Dict::make({{"MSISDN", "138"}, {"offline", Array::make({Dict::make({{"contentID", "C"}, {"state", "1"}})})},
                     {"state", "2"}}),
         "<updateOffLineTask><MSISDN>138</MSISDN><array length=\"1\"><offline><contentID>C</contentID><ctnName>"
         "</ctnName><dlUrl></dlUrl><urlHash></urlHash><state>1</state><totalSize></totalSize><revSize></revSize>"
         "<priority></priority><createTime></createTime><startTime></startTime><endTime></endTime><catalogID>"
         "</catalogID></offline></array><state>2</state></updateOffLineTask>"},
    };
    // A device ID left in the singleton would show up as a header on type 5000, so it is cleared
    // before the headers are counted.
    Config::getInstance().setStrDeviceID(std::nullopt);
    for (const auto& c : cases) {
        auto param = Transfer().createXmlRequest(c.dict, c.type);
        // Stops the test on a null param, which the lines below would dereference.
        ASSERT_TRUE(param) << c.type;
        EXPECT_EQ(param->strBody(), kXmlHead + c.body) << c.type;
        EXPECT_EQ(param->type(), c.type);
        EXPECT_EQ(param->strUrl(), *Config::getInstance().strOseServer() + "/devapp/IUploadAndDownload");
        // Type 5000 leaves the method unset, while the other six name POST themselves.
        EXPECT_EQ(param->strMethod(), c.type == 5000 ? std::nullopt : OptionalText("POST")) << c.type;
        EXPECT_EQ(param->timeout(), 0);
        EXPECT_EQ(param->dictHead()->size(), 5u);
    }
}

TEST(TransferTest, UploadTaskRequestCarriesTheDeviceID) {
    Config::getInstance().setStrDeviceID("device");
    // The header is filled in while the request is created. That is why the ID can be cleared on
    // the next line, before the header is checked.
    auto param = Transfer().createXmlRequest(Dict::make(), 5000);
    Config::getInstance().setStrDeviceID(std::nullopt);
    EXPECT_EQ(param->dictHead()->get("x-deviceID").stringValue(), "device");
    EXPECT_FALSE(Transfer().createXmlRequest(Dict::make(), 5001)->dictHead()->contains("x-deviceID"));
}

TEST(TransferTest, UploadTaskReply) {
    // The list holds four children, one of them an unrelated element, and the last newContent
    // carries nothing but its ID.
    auto output = parse(5000,
                        "<result resultCode=\"0\"><uploadResult><uploadTaskID>T9</uploadTaskID><redirectionUrl>http://u"
                        "</redirectionUrl><newContentIDList length=\"3\"><newContent><contentID>C1</contentID>"
                        "<contentName>a</contentName><isNeedUpload>0</isNeedUpload><fileEtag>E</fileEtag><fileVersion>"
                        "V</fileVersion></newContent><other/><newContent><contentID>C2</contentID><isNeedUpload>1"
                        "</isNeedUpload></newContent><newContent><contentID>C3</contentID></newContent>"
                        "</newContentIDList></uploadResult></result>",
                        0);
    EXPECT_EQ(output->get("uploadTaskID").stringValue(), "T9");
    EXPECT_EQ(output->get("redirectionUrl").stringValue(), "http://u");
    EXPECT_EQ(output->get("TransFerResultCode").stringValue(), "0");
    auto files = output->get("TransferResultArray").array();
    // The unrelated element is passed over without leaving a gap, so C3 sits at index 2.
    ASSERT_EQ(files->size(), 3u);
    // The upload flag is turned from text into a number, unlike the result code above, which stays
    // text. The keys are also respelled: fileEtag is found under FileTag.
    EXPECT_TRUE(files->at(0)["IsNeedUpload"].isNumber());
    EXPECT_EQ(files->at(0)["IsNeedUpload"].intValue(), 0);
    EXPECT_EQ(files->at(0)["FileTag"].stringValue(), "E");
    EXPECT_EQ(files->at(0)["FileVersion"].stringValue(), "V");
    EXPECT_EQ(files->at(1)["IsNeedUpload"].intValue(), 1);
    EXPECT_EQ(files->at(2)["contentID"].stringValue(), "C3");
    // A flag that the reply leaves out stays nil instead of becoming 0, so a caller can tell "not
    // stated" from an explicit 0.
    EXPECT_TRUE(files->at(2)["IsNeedUpload"].isNil());

    // Without an uploadResult the dictionary holds the result code alone, with no empty
    // TransferResultArray beside it.
    auto bare = parse(5000, "<result resultCode=\"0\"/>", 0);
    EXPECT_EQ(Value(bare).description(), "{\n    TransFerResultCode = 0;\n}");
}

TEST(TransferTest, TaskStateOfflineListAndDownloadAddressReplies) {
    auto tasks = parse(5001,
                       "<r resultCode=\"0\"><array><uploadTaskInfo><taskID>T</taskID><uploadURL>U</uploadURL>"
                       "<fileUploadInfos><fileUploadInfo><fName>a</fName><pgs>524288</pgs><contentID>C</contentID>"
                       "</fileUploadInfo></fileUploadInfos></uploadTaskInfo></array></r>",
                       0)
                     ->get("TransferResultArray");
    ASSERT_EQ(tasks.array()->size(), 1u);
    EXPECT_EQ(tasks[0]["uploadURL"].stringValue(), "U");
    // The nested fileUploadInfos list is found under UploadInfos, and pgs is kept as text.
    EXPECT_EQ(tasks[0]["UploadInfos"][0]["pgs"].stringValue(), "524288");
    // Unlike type 5000, a 5001 reply without a list still gives an array, an empty one.
    EXPECT_TRUE(parse(5001, "<r resultCode=\"0\"/>", 0)->get("TransferResultArray").array()->empty());

    // Element names are matched with their case: the two offLine entries are taken and the offline
    // one between them is skipped, although the 5006 request writes its own entries as offline.
    auto offline = parse(5005,
                         "<r resultCode=\"0\"><array><offLine><contentID>1</contentID><decodeUrl>d</decodeUrl>"
                         "</offLine><offline><contentID>skipped</contentID></offline><offLine><ctnName>n</ctnName>"
                         "</offLine></array></r>",
                         0)
                       ->get("TransferResultArray");
    ASSERT_EQ(offline.array()->size(), 2u);
    EXPECT_EQ(offline[0]["decodeUrl"].stringValue(), "d");
    EXPECT_EQ(offline[1]["ctnName"].stringValue(), "n");
    // A field missing from one entry is nil and does not take over the value of an entry before
    // it.
    EXPECT_TRUE(offline[1]["contentID"].isNil());

    EXPECT_EQ(parse(5003, "<r resultCode=\"0\"><String>http://d/1</String></r>", 0)->get("url").stringValue(),
              "http://d/1");
}

TEST(TransferTest, FailureReplies) {
    Transfer handler;
    // Each row gives type, reply, expected status and the printed dictionary. The error text
    // depends on the type: 5003 takes the desc attribute and ignores a desc child, falling back to
    // "unknown error", while 5002 does read the child. Types 5004 and 5000 fall back to "other
    // error". A reply with no result code, one that is not XML and an empty one all give -1 and an
    // empty dictionary.
    HandlerReplies::expectAll(handler, {
        {5003, "<r resultCode=\"9211\"><desc>child</desc></r>", 9211,
         "{\n    TransFerResultCode = 9211;\n    TransferResultError = \"unknown error\";\n}"},
        {5003, "<r resultCode=\"9211\" desc=\"attribute\"/>", 9211,
         "{\n    TransFerResultCode = 9211;\n    TransferResultError = attribute;\n}"},
        {5002, "<r resultCode=\"9211\"><desc>child</desc></r>", 9211,
         "{\n    TransFerResultCode = 9211;\n    TransferResultError = child;\n}"},
        {5004, "<r resultCode=\"1042\"/>", 1042,
         "{\n    TransFerResultCode = 1042;\n    TransferResultError = \"other error\";\n}"},
        // Not a number: a failure, never read as success.
        {5000, "<r resultCode=\"busy\"/>", -1,
         "{\n    TransFerResultCode = busy;\n    TransferResultError = \"other error\";\n}"},
        {5000, "<r/>", -1, "{\n}"},
        {5001, "OK", -1, "{\n}"},
        {5006, "", -1, "{\n}"},
    });
}

}  // namespace
