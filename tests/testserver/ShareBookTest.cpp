/*
 * Plays both sides of a sharing service through XML requests: one subscriber shares a content and
 * a catalog, and others list, read, copy or drop them. The fixture's helpers build the requests,
 * and the book keeps the shares between them, so later requests in a test see what earlier ones
 * did. Replies are mostly searched for fragments, while shares() and copies() show the stored
 * state directly.
 */
#include <gtest/gtest.h>

#include "testserver/ShareBook.h"

using namespace velora::testserver;

namespace {

constexpr const char* kAlice = "13800000001";
constexpr const char* kBob = "13800000002";
constexpr const char* kCarol = "13800000003";

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

class ShareBookTest : public ::testing::Test {
protected:
    ShareBook book;

    // Also expects the book to claim the root element, so the requests sent through here test
    // answers() as well.
    std::string send(const std::string& body) {
        auto request = XmlRequest::parse(body);
        EXPECT_TRUE(request && book.answers(request->rootName())) << body;
        return book.reply(*request);
    }
    // Alice shares content c1 and catalog k1 with the donees.
    std::string share(const std::vector<std::string>& donees, const std::string& canDownload = "1") {
        // Each donee gets a right of its own, with the same download flag and with comments
        // forbidden.
        std::string rights;
        for (const auto& donee : donees) {
            rights += "<shareRight><doneeMSISDN>" + donee + "</doneeMSISDN><canDownload>" + canDownload +
                      "</canDownload><canComment>0</canComment></shareRight>";
        }
        // One content and one catalog go to each donee, so n donees make 2n shares; the counts
        // expected in the tests rest on this.
        return send(std::string("<addContentCatalogShare><donatorMSISDN>") + kAlice +
                    "</donatorMSISDN><contentIDList length=\"1\"><contentID>c1</contentID></contentIDList>"
                    "<catalogIDList length=\"1\"><catalogID>k1</catalogID></catalogIDList><shareRightList length=\"" +
                    std::to_string(donees.size()) + "\">" + rights + "</shareRightList></addContentCatalogShare>");
    }
    std::string sharedToBob() {
        return send(std::string("<getShareToMeByTime><ownerMSISDN>") + kBob + "</ownerMSISDN></getShareToMeByTime>");
    }
};

TEST_F(ShareBookTest, AShareFromOneSubscriberIsSeenUnreadByTheOther) {
    EXPECT_EQ(share({kBob}), "<result resultCode=\"0\"></result>");

    const std::string seen = sharedToBob();
    // Catalogs and contents come back in separate lists, each with its own length.
    EXPECT_TRUE(holds(seen, "<shareCatalogList length=\"1\"><shareToMeCatalogInfo><donatorMSISDN>13800000001"
                            "</donatorMSISDN><catalogID>k1</catalogID>"));
    EXPECT_TRUE(holds(seen, "<shareContentList length=\"1\"><shareToMeContentInfo>"));
    EXPECT_TRUE(holds(seen, "<readFlag>0</readFlag><shareRight><canDownload>1</canDownload>"
                            "<canComment>0</canComment></shareRight>"));
    // The node count adds both lists: 1 catalog and 1 content make 2.
    EXPECT_TRUE(holds(seen, "<nodeCount>2</nodeCount>"));
    EXPECT_TRUE(holds(send(std::string("<getUnreadShareSum><ownerMSISDN>") + kBob + "</ownerMSISDN></getUnreadShareSum>"),
                      "<int>2</int>"));
    // The donator's own shares do not count as shares to her.
    EXPECT_TRUE(holds(send(std::string("<getShareToMeByTime><ownerMSISDN>") + kAlice +
                           "</ownerMSISDN></getShareToMeByTime>"),
                      "<nodeCount>0</nodeCount>"));

    // The empty catalogID limits the change to content c1, so the catalog stays unread and the sum
    // falls from 2 to 1.
    send(std::string("<setShareStatus><doneeMSISDN>") + kBob + "</doneeMSISDN><donatorMSISDN>" + kAlice +
         "</donatorMSISDN><contentID>c1</contentID><catalogID/><readFlag>1</readFlag></setShareStatus>");
    EXPECT_TRUE(holds(send(std::string("<getUnreadShareSum><ownerMSISDN>") + kBob + "</ownerMSISDN></getUnreadShareSum>"),
                      "<int>1</int>"));
}

TEST_F(ShareBookTest, RefusesSharesWithoutObjectsOrWithTheDonatorAsDonee) {
    EXPECT_TRUE(holds(share({kAlice}), "resultCode=\"9401\""));
    // Names a donee but neither a content nor a catalog, which gets the same code as sharing with
    // oneself.
    EXPECT_TRUE(holds(send("<addContentCatalogShare><donatorMSISDN>1</donatorMSISDN><shareRightList length=\"1\">"
                           "<shareRight><doneeMSISDN>2</doneeMSISDN></shareRight></shareRightList>"
                           "</addContentCatalogShare>"),
                      "resultCode=\"9401\""));
    // A refused request must leave nothing behind, not even part of its shares.
    EXPECT_TRUE(book.shares().empty());
}

TEST_F(ShareBookTest, ListsSharesToOthersByDoneeAndKindAndPages) {
    share({kBob, kCarol});

    // Each donee is listed once, although each holds two shares.
    EXPECT_TRUE(holds(send(std::string("<getShareToOtherUserList><account>") + kAlice + "</account>"
                                                                                        "</getShareToOtherUserList>"),
                      "<array length=\"2\"><item>13800000002</item><item>13800000003</item></array>"));
    // Two filters work together: the kind leaves out the catalogs and the donee leaves out Bob, so
    // 1 of the 4 shares remains.
    const std::string toCarolContents = send(std::string("<getShareToOther><MSISDN>") + kAlice +
                                             "</MSISDN><onlyCtnOrCtlg>1</onlyCtnOrCtlg><doneeMSISDN>" + kCarol +
                                             "</doneeMSISDN></getShareToOther>");
    EXPECT_TRUE(holds(toCarolContents, "<contentList length=\"1\"><contentInfo><ID>c1</ID><shareType>1</shareType>"
                                       "<doneeMSISDN>13800000003</doneeMSISDN>"));
    EXPECT_TRUE(holds(toCarolContents, "<count>1</count>"));
    // Start and end are both included, so 2 to 3 gives two entries, while count still reports all
    // 4 shares and not the size of the page.
    const std::string secondPage = send(std::string("<getShareToOther><MSISDN>") + kAlice +
                                        "</MSISDN><startNumber>2</startNumber><endNumber>3</endNumber>"
                                        "</getShareToOther>");
    EXPECT_TRUE(holds(secondPage, "<contentList length=\"2\">"));
    EXPECT_TRUE(holds(secondPage, "<count>4</count>"));
}

TEST_F(ShareBookTest, ChangesRightsAndTellsWhoHasWhichObject) {
    share({kBob, kCarol});
    // The root, the list of new rights and the entry in that list all have the name modShare, so a
    // reader of this request has to go by nesting and not by name alone.
    EXPECT_EQ(send(std::string("<modShare><MSISDN>") + kAlice + "</MSISDN><shareList length=\"1\"><shareIdx>"
                   "<shareType>0</shareType><MSISDN>" + kBob + "</MSISDN><type>1</type><ID>c1</ID></shareIdx>"
                   "</shareList><modShare length=\"1\"><modShare><canDnld>0</canDnld><canCmnt>1</canCmnt></modShare>"
                   "</modShare></modShare>"),
              "<result resultCode=\"0\"></result>");

    // Two ids are asked for, but c9 was not shared, so it is left out of the reply without an
    // error and the array has length 1.
    const std::string info = send(std::string("<getMultiObjectShareInfoList><account>") + kAlice +
                                  "</account><array length=\"2\"><item>c1</item><item>c9</item></array>"
                                  "<array length=\"0\"></array></getMultiObjectShareInfoList>");
    EXPECT_TRUE(holds(info, "<array length=\"1\"><shareObjectRight><shareObjectType>1</shareObjectType><id>c1</id>"));
    // Bob's rights are now swapped to 0 and 1, and Carol still has an entry of her own after his.
    EXPECT_TRUE(holds(info, "<shareRights><shareRight><doneeMSISDN>13800000002</doneeMSISDN><canDownload>0"
                            "</canDownload><canComment>1</canComment></shareRight><shareRight><doneeMSISDN>"
                            "13800000003</doneeMSISDN>"));
    // Changing rights on an object that is not shared is an error, unlike asking about it.
    EXPECT_TRUE(holds(send(std::string("<modShare><MSISDN>") + kAlice + "</MSISDN><shareList length=\"1\">"
                           "<shareIdx><MSISDN>" + kBob + "</MSISDN><type>1</type><ID>c9</ID></shareIdx></shareList>"
                           "<modShare length=\"1\"><modShare><canDnld>1</canDnld></modShare></modShare></modShare>"),
                      "resultCode=\"9402\""));
}

TEST_F(ShareBookTest, CancelledAndDeletedSharesAreGoneForBothSides) {
    share({kBob, kCarol});

    // Names no object, so both of Carol's shares go and 2 of the 4 remain.
    EXPECT_EQ(send(std::string("<cancelShareToUser><donatorMSISDN>") + kAlice + "</donatorMSISDN>"
                   "<doneeMSISDN length=\"1\"><item>" + kCarol + "</item></doneeMSISDN></cancelShareToUser>"),
              "<result resultCode=\"0\"></result>");
    // Here the donee drops a share made to him: without k1, only his share of c1 is left.
    EXPECT_EQ(send(std::string("<deleteShare><doneeMSISDN>") + kBob + "</doneeMSISDN><catalogIDList length=\"1\">"
                   "<catalogID>k1</catalogID></catalogIDList></deleteShare>"),
              "<result resultCode=\"0\"></result>");
    ASSERT_EQ(book.shares().size(), 1u);
    EXPECT_EQ(book.shares()[0].objectID, "c1");

    EXPECT_EQ(send(std::string("<cancelShare><account>") + kAlice + "</account><contentIDList length=\"1\">"
                   "<item>c1</item></contentIDList></cancelShare>"),
              "<result resultCode=\"0\"></result>");
    // The same request again finds no share to cancel, so it is refused with 9402 and not
    // confirmed a second time.
    EXPECT_TRUE(holds(send(std::string("<cancelShare><account>") + kAlice + "</account><contentIDList length=\"1\">"
                           "<item>c1</item></contentIDList></cancelShare>"),
                      "resultCode=\"9402\""));
    EXPECT_TRUE(holds(sharedToBob(), "<nodeCount>0</nodeCount>"));
}

TEST_F(ShareBookTest, CopiesOnlyWhatTheDoneeMayDownload) {
    // The two calls differ in the download flag: Bob may download c1 and Carol may not.
    share({kBob});
    share({kCarol}, "0");
    // The common tail of the three requests; the number of the subscriber who copies is put in
    // front of it.
    const std::string copy = "</MSISDN><contentInfoList length=\"1\"><ID>c1</ID></contentInfoList>"
                             "<newCatalogID>mine</newCatalogID></copyShared>";

    EXPECT_TRUE(holds(send(std::string("<copyShared><MSISDN>") + kBob + copy), "<array length=\"1\"><item>copy-1"));
    // Carol has the share but not the right, which gives 9403. Alice is the donator and has no
    // share to her, which gives 9402.
    EXPECT_TRUE(holds(send(std::string("<copyShared><MSISDN>") + kCarol + copy), "resultCode=\"9403\""));
    EXPECT_TRUE(holds(send(std::string("<copyShared><MSISDN>") + kAlice + copy), "resultCode=\"9402\""));
    // The two refused requests have stored no copy.
    ASSERT_EQ(book.copies().size(), 1u);
    EXPECT_EQ(book.copies()[0].catalogID, "mine");
}

TEST_F(ShareBookTest, ListsDonatorsOfTheSharesToMe) {
    share({kBob});
    // The kind filter applies to the counts too: Bob holds two unread shares from Alice, but one
    // of them is counted.
    const std::string list = send(std::string("<getShareToMeUserList><ownerMSISDN>") + kBob +
                                  "</ownerMSISDN><onlyCtnOrCtlg>2</onlyCtnOrCtlg></getShareToMeUserList>");
    EXPECT_TRUE(holds(list, "<array length=\"1\"><donatorInfo><donatorMSISDN>13800000001</donatorMSISDN>"
                            "<shareCount>1</shareCount><unreadCount>1</unreadCount></donatorInfo></array>"));
    // Collaborations are counted apart from shares, so the sum is 0 although Bob has unread
    // shares.
    EXPECT_TRUE(holds(send(std::string("<getUnreadCollabSum><ownerMSISDN>") + kBob + "</ownerMSISDN>"
                                                                                      "</getUnreadCollabSum>"),
                      "<int>0</int>"));
}
