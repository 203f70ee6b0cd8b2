#include "testserver/CatalogAnswers.h"

#include <gtest/gtest.h>

#include "support/loopback/LoopbackCloudFixture.h"

using namespace velora::testserver;
using namespace velora::testsupport;

namespace {

using CatalogAnswersTest = LoopbackCloudFixture;

std::string ids(const std::string& list, const std::vector<std::string>& values, const std::string& item = "ID") {
    std::string xml = "<" + list + " length=\"" + std::to_string(values.size()) + "\">";
    for (const auto& value : values) xml += "<" + item + ">" + value + "</" + item + ">";
    return xml + "</" + list + ">";
}

TEST_F(CatalogAnswersTest, WholeCatalogNestsEveryFolderUnderTheRoot) {
    const std::string deep = folder("deep", folder("mid"));
    auto reply = ask("<getWholeCatalog><ownerMSISDN>1</ownerMSISDN></getWholeCatalog>");
    EXPECT_EQ(resultCode(reply), "0");
    auto root = reply.child("catalogNode");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text("catalogID"), store().rootCatalogID());
    auto top = root->child("childNodeList")->children("catalogNode").at(0);
    auto mid = top.child("childNodeList")->children("catalogNode").back();
    EXPECT_EQ(mid.text("catalogName"), "mid");
    EXPECT_EQ(mid.child("childNodeList")->children("catalogNode").at(0).text("catalogID"), deep);
}

TEST_F(CatalogAnswersTest, FolderPageListsFoldersAndFilesWithTheirFields) {
    const std::string parent = folder("photos");
    folder("sub", parent);
    const std::string picture = file("a.jpg", "jpeg bytes", parent);
    auto reply = ask("<getDisk><MSISDN>1</MSISDN><catalogID>" + parent +
                     "</catalogID><startNumber>1</startNumber><endNumber>10</endNumber></getDisk>");
    auto result = reply.child("getDiskResult");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text("nodeCount"), "2");
    EXPECT_EQ(result->text("parentCatalogID"), parent);
    EXPECT_EQ(result->child("catalogList")->attribute("length"), "1");
    EXPECT_EQ(result->child("catalogList")->child("catalogInfo")->text("catalogName"), "sub");
    auto info = result->child("contentList")->child("contentInfo");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->text("contentID"), picture);
    EXPECT_EQ(info->text("contentSize"), "10");
    EXPECT_EQ(info->text("contentType"), "1");
    EXPECT_EQ(info->text("contentSuffix"), "jpg");
    EXPECT_EQ(info->text("thumbnailURL"), "http://cloud/salvoriaApp/thumbnail/" + picture + "?size=small");
    EXPECT_EQ(info->text("bigthumbnailURL"), "http://cloud/salvoriaApp/thumbnail/" + picture + "?size=big");
    EXPECT_EQ(info->text("presentURL"), "http://cloud/salvoriaApp/download/" + picture);
    EXPECT_EQ(info->text("digest"), store().content(picture)->digest);

    auto missing = ask("<getDisk><catalogID>none</catalogID></getDisk>");
    EXPECT_EQ(resultCode(missing), "9406");
    EXPECT_FALSE(missing.text("desc").empty());
}

TEST_F(CatalogAnswersTest, CreatedFolderKeepsAnEscapedName) {
    auto reply = ask("<creatCatalog><parentCatalogID>" + store().topCatalogID() +
                     "</parentCatalogID><newcatalogName><![CDATA[A & B's]]></newcatalogName></creatCatalog>");
    auto info = reply.child("catalogInfo");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->text("catalogName"), "A & B's");
    EXPECT_EQ(info->text("catalogLevel"), "2");
    EXPECT_EQ(store().catalog(info->text("catalogID"))->catalogName, "A & B's");
}

TEST_F(CatalogAnswersTest, ChangesAnswerWithTheStoresResult) {
    const std::string a = folder("a");
    const std::string b = folder("b");
    const std::string f = file("f.txt", "f", a);
    const std::string photo = store().systemCatalogID("00019700101000000061");
    struct Case {
        std::string body;
        std::string code;
    } cases[] = {
        {"<moveContentCatalog>" + ids("contentInfoList", {f}) + ids("catalogInfoList", {}) + "<newCatalogID>" + b +
             "</newCatalogID></moveContentCatalog>",
         "0"},
        {"<moveContentCatalog>" + ids("contentInfoList", {}) + ids("catalogInfoList", {a}) +
             "<newCatalogID>none</newCatalogID></moveContentCatalog>",
         "9203"},
        {"<updateCatalogInfo><catalogID>" + a + "</catalogID><catalogName>renamed</catalogName></updateCatalogInfo>",
         "0"},
        {"<updateCatalogInfo><catalogID>" + photo + "</catalogID><catalogName>x</catalogName></updateCatalogInfo>",
         "9204"},
        {"<delCatalogContent>" + ids("catalogIDs", {photo}) + ids("contentIDs", {}) + "</delCatalogContent>", "9204"},
        {"<mgtVirDirInfo><mgtVirDirInfoReq><account>1</account><virCatalogID>66285634895795151661</virCatalogID>" +
             ids("catalogIDList", {a}, "catalogID") + "<opr>1</opr></mgtVirDirInfoReq></mgtVirDirInfo>",
         "9001"},
        {"<mgtVirDirInfo><mgtVirDirInfoReq><account>1</account><virCatalogID>1</virCatalogID>" +
             ids("catalogIDList", {a}, "catalogID") + "<opr>2</opr></mgtVirDirInfoReq></mgtVirDirInfo>",
         "9001"},
        {"<mgtVirDirInfo><mgtVirDirInfoReq><account>1</account><virCatalogID>66285634895795151661</virCatalogID>" +
             ids("catalogIDList", {a}, "catalogID") + "<opr>2</opr></mgtVirDirInfoReq></mgtVirDirInfo>",
         "0"},
        {"<noSuchRequest/>", "9000"},
        {"not xml", "9002"},
    };
    for (const auto& [body, code] : cases) EXPECT_EQ(resultCode(ask(body)), code) << body;
    EXPECT_EQ(store().content(f)->parentCatalogID, b);
    EXPECT_FALSE(store().catalog(a));
}

TEST_F(CatalogAnswersTest, CopyAnswersTheNewIds) {
    const std::string a = folder("a");
    const std::string f = file("f.txt", "f", a);
    auto reply = ask("<copyContentCatalog>" + ids("contentInfoList", {f}) + ids("catalogInfoList", {a}) +
                     "<newCatalogID>" + store().topCatalogID() + "</newCatalogID></copyContentCatalog>");
    auto copied = reply.texts("array", "ID");
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(store().content(copied[0])->contentName, "f.txt");
    EXPECT_EQ(store().catalog(copied[1])->catalogName, "a");
}

TEST_F(CatalogAnswersTest, SeveralFoldersAreCreatedAtOnce) {
    const std::string a = folder("a");
    auto reply = ask("<creatMultiCatalog><creatMultiCatalogReq><account>1</account><newCtlgLst length=\"1\"><newCtlg>"
                     "<prtCtlgID>" + a + "</prtCtlgID>" + ids("childCtlgNmLst", {"x", "y"}, "item") +
                     "</newCtlg></newCtlgLst></creatMultiCatalogReq></creatMultiCatalog>");
    auto nodes = reply.child("creatMultiCatalogRes")->child("ctlgNodeList")->children("catalogNode");
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[1].text("catalogName"), "y");
    EXPECT_EQ(store().catalog(nodes[1].text("catalogID"))->parentCatalogID, a);
}

TEST_F(CatalogAnswersTest, SyncAnswersTheChangesAfterTheTokenAndANewToken) {
    const std::string a = folder("a");
    auto first = ask("<syncDirFileInfo><syncDirFileInfoReq><account>1</account>" +
                     ids("catalogIDList", {a}, "catalogID") +
                     "<syncToken>0</syncToken></syncDirFileInfoReq></syncDirFileInfo>");
    const std::string token = first.child("syncDirFileInfoRsp")->text("syncToken");
    const std::string f = file("f.txt", "f", a);
    auto second = ask("<syncDirFileInfo><syncDirFileInfoReq><account>1</account><syncToken>" + token +
                      "</syncToken></syncDirFileInfoReq></syncDirFileInfo>");
    auto response = second.child("syncDirFileInfoRsp");
    EXPECT_EQ(response->text("completed"), "1");
    auto contents = response->child("contentInfoList")->children("contentInfo");
    ASSERT_EQ(contents.size(), 1u);
    EXPECT_EQ(contents[0].text("contentID"), f);
    EXPECT_GT(std::stoll(response->text("syncToken")), std::stoll(token));
}

}  // namespace
