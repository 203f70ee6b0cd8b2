/*
 * Checks the XML answers the cloud gives about files: their information, thumbnails, listings,
 * share links and copies into a folder. ask() submits a request text and returns the parsed reply,
 * whose elements are then read by name. Where a request changes something, the test looks into the
 * store as well, so that both the answer and its effect are covered. Requests refer to files and
 * folders by the IDs that the fixture's helpers return.
 */
#include "testserver/ContentAnswers.h"

#include <gtest/gtest.h>

#include "support/loopback/LoopbackCloudFixture.h"

using namespace velora::testserver;
using namespace velora::testsupport;

namespace {

using ContentAnswersTest = LoopbackCloudFixture;

TEST_F(ContentAnswersTest, FileInformationIsReadAndChanged) {
    const std::string id = file("old.txt", "text", folder("a"));
    auto info = ask("<getContentInfo><ContentID>" + id + "</ContentID></getContentInfo>").child("contentInfo");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->text("contentName"), "old.txt");
    EXPECT_EQ(info->text("contentType"), "5");
    // A text file has no thumbnail, and the element reads as empty.
    EXPECT_EQ(info->text("thumbnailURL"), "");

    // Changes name and tags in one request. The description is sent as an empty element.
    auto changed = ask("<updateContentInfo><MSISDN>1</MSISDN><ContentID>" + id +
                       "</ContentID><RequestContentUpd_Name><![CDATA[new.pdf]]></RequestContentUpd_Name>"
                       "<RequestContentUpd_Desc><![CDATA[]]></RequestContentUpd_Desc>"
                       "<RequestContentUpd_TagList length=\"1\"><tag><![CDATA[重要]]></tag>"
                       "</RequestContentUpd_TagList></updateContentInfo>");
    EXPECT_EQ(resultCode(changed), "0");
    EXPECT_EQ(store().content(id)->contentName, "new.pdf");
    EXPECT_EQ(store().content(id)->tags, std::vector<std::string>{"重要"});
    // An unknown file is reported by a result code in the reply.
    EXPECT_EQ(resultCode(ask("<getContentInfo><ContentID>none</ContentID></getContentInfo>")), "9211");
}

TEST_F(ContentAnswersTest, ThumbnailAddressesPerPictureAndSize) {
    const std::string a = folder("a");
    const std::string picture = file("p.png", "png", a);
    const std::string song = file("s.mp3", "mp3", a);
    // The first array lists the files and the second the sizes, both under the same element name,
    // so their order in the request tells them apart.
    auto reply = ask("<getMutiCtnThbnlURLs><MSISDN>1</MSISDN><array length=\"2\"><contentid>" + picture +
                     "</contentid><contentid>" + song + "</contentid></array><array length=\"2\"><picSize>80"
                     "</picSize><picSize>160</picSize></array></getMutiCtnThbnlURLs>");
    // There is one entry per requested file, in the order asked. The picture gets one address per
    // size, 80 and then 160.
    auto entries = reply.child("array")->children("thbnlURL");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text("contentID"), picture);
    EXPECT_EQ(entries[0].texts("url", "item"), (std::vector<std::string>{"http://cloud/salvoriaApp/thumbnail/" + picture +
                                                                      "?size=80",
                                                                  "http://cloud/salvoriaApp/thumbnail/" + picture +
                                                                      "?size=160"}));
    // The song keeps its entry but has no addresses, which the length of 0 states explicitly.
    EXPECT_EQ(entries[1].child("url")->attribute("length"), "0");
}

TEST_F(ContentAnswersTest, ListingsByTypeTagAndSuffixArePaged) {
    const std::string a = folder("a");
    file("1.jpg", "1", a);
    file("2.jpg", "2", a);
    file("3.mp3", "3", a);
    const std::string starred = file("4.doc", "4", folder("b"));
    store().updateContent(starred, std::nullopt, std::nullopt, std::vector<std::string>{"重要"});
    // Each case pairs a request with the total the reply should state and the number of files it
    // should contain. They differ in the first case: two jpg files match, but the range 1 to 1
    // returns one.
    struct Case {
        std::string body;
        std::string nodeCount;
        std::size_t listed;
    } cases[] = {
        {"<getContentInfosByType><contentType>1</contentType><startNumber>1</startNumber><endNumber>1</endNumber>"
         "</getContentInfosByType>",
         "2", 1},
        {"<getContentInfosByType><contentType>0</contentType><startNumber>1</startNumber><endNumber>20</endNumber>"
         "<tag>重要</tag></getContentInfosByType>",
         "1", 1},
        {"<getContentInfosByType><contentType>10</contentType><startNumber>1</startNumber><endNumber>20</endNumber>"
         "</getContentInfosByType>",
         "1", 1},
        {"<getAllContentInfosBySuffix><contentSuffix><![CDATA[jpg,mp3]]></contentSuffix><startNumber>1</startNumber>"
         "<endNumber>20</endNumber><catalogID>" + a + "</catalogID></getAllContentInfosBySuffix>",
         "3", 3},
        {"<getAllContentInfosBySuffix><contentSuffix>doc</contentSuffix><startNumber>1</startNumber>"
         "<endNumber>20</endNumber><catalogID>" + a + "</catalogID></getAllContentInfosBySuffix>",
         "0", 0},
    };
    // The request is added to each failure message, because the cases share these checks.
    for (const auto& [body, nodeCount, listed] : cases) {
        auto result = ask(body).child("getDiskResult");
        ASSERT_TRUE(result) << body;
        EXPECT_EQ(result->text("nodeCount"), nodeCount) << body;
        EXPECT_EQ(result->child("contentList")->children("contentInfo").size(), listed) << body;
        // The length attribute describes the files actually present in this page and not the total
        // in nodeCount.
        EXPECT_EQ(result->child("contentList")->attribute("length"), std::to_string(listed)) << body;
    }
}

TEST_F(ContentAnswersTest, ListingsByTypeAndSuffixTakeTheSortKeys) {
    // Names, sizes and upload order are chosen to disagree: the files arrive as b, c, a, so a
    // listing that ignored the sort keys would not give the expected strings.
    const std::string a = folder("a");
    file("b.jpg", "22", a);
    file("c.jpg", "1", a);
    file("a.jpg", "333", a);
    // Shortens a listing to the first letters of its file names, so that the order can be compared
    // as one string.
    const auto names = [&](const std::string& body) {
        std::string listed;
        for (const auto& info : ask(body).child("getDiskResult")->child("contentList")->children("contentInfo"))
            listed += info.text("contentName").substr(0, 1);
        return listed;
    };
    // A start of -1 is accepted and, with the end of 200, returns all three files. The result runs
    // backwards by name.
    EXPECT_EQ(names("<getContentInfosByType><contentType>1</contentType><contentSortType>0</contentSortType>"
                    "<sortDirection>0</sortDirection><startNumber>-1</startNumber><endNumber>200</endNumber>"
                    "</getContentInfosByType>"),
              "cba");
    // The full order is c, b, a, with sizes of 1, 2 and 3 bytes. Sorting comes before paging, so
    // the range 2 to 3 leaves b and a.
    EXPECT_EQ(names("<getAllContentInfosBySuffix><contentSuffix>jpg</contentSuffix><contentSortType>1</contentSortType>"
                    "<startNumber>2</startNumber><endNumber>3</endNumber><catalogID>" + a +
                    "</catalogID></getAllContentInfosBySuffix>"),
              "ba");
}

TEST_F(ContentAnswersTest, ShareLinksNameTheirObjects) {
    const std::string a = folder("a");
    const std::string f = file("f.txt", "f", a);
    // Files and folders are sent in separate lists, and the reply joins them into one set with the
    // file first.
    auto reply = ask("<getOutLink><getOutLinkReq><account><![CDATA[1]]></account><coIDLst length=\"1\"><item>"
                     "<![CDATA[" + f + "]]></item></coIDLst><caIDLst length=\"1\"><item><![CDATA[" + a +
                     "]]></item></caIDLst><pubType><![CDATA[1]]></pubType></getOutLinkReq></getOutLink>");
    auto links = reply.child("getOutLinkRes")->child("getOutLinkResSet")->children("getOutLinkResOne");
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].text("objID"), f);
    EXPECT_EQ(links[1].text("objID"), a);
    // The address ends in the link's ID, and the store leads from that ID back to the shared file.
    EXPECT_EQ(links[0].text("linkUrl"), "http://cloud/salvoriaApp/share/" + links[0].text("linkID"));
    EXPECT_EQ(store().sharedObject(links[0].text("linkID")), f);
}

TEST_F(ContentAnswersTest, DownloadToDiskCopiesTheFilesIntoTheFolder) {
    const std::string f = file("f.txt", "f", folder("a"));
    const std::string target = folder("b");
    // Names the source files by ID and gives the target folder separately. The reply lists the IDs
    // of the new copies.
    auto reply = ask("<downloadToDisk><MSISDN>1</MSISDN><ctnIDs length=\"1\"><id>" + f + "</id></ctnIDs><ctlgID>" +
                     target + "</ctlgID><entryID></entryID></downloadToDisk>");
    auto copied = reply.texts("array", "ID");
    ASSERT_EQ(copied.size(), 1u);
    // Looks up the copy by its returned ID, which proves that the ID is valid and that the copy
    // lies in the target folder.
    EXPECT_EQ(store().content(copied[0])->parentCatalogID, target);
}

}  // namespace
