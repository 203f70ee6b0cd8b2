// The message-record exchanges of the client library against the loopback
// service's seeded records, over real sockets.
#include <gtest/gtest.h>

#include "CloudClient/int/business/IMessage.h"
#include "CloudClient/int/pdu/PduInternalManager.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/TextEncoding.h"
#include "platform/net/URLConnection.h"
#include "support/cloud/ClientLoopbackFixture.h"
#include "testserver/MessageSeeds.h"

using namespace velora::testsupport;

namespace {

// Fixture whose helpers turn the message requests into one-line calls. Each request helper builds
// a dictionary, sends it through the fixture's post and returns a Reply holding the client's
// status and the parsed dictionary; the static helpers then pull out of that dictionary the parts
// a test compares.
class MessagesLoopbackTest : public ClientLoopbackFixture {
protected:
    std::string account() { return cloud->account().mobileNumber(); }

    // Positions are counted from one and both ends are included, so list(5, 1, 3) asks for three
    // records and list(5, 4, 6) for the three after them. With the seeded data mType 5 returns the
    // seed-mms and seed-sms records together, and mType 2 the seed-im ones.
    Reply list(int mType, int first, int last) {
        return post(Dict::make({{"account", account()}, {"ctlg", ""}, {"numFlg", 1}, {"mType", mType}, {"srt", 0},
                                {"lType", "0"}, {"dFlg", 0}, {"srtDr", 0}, {"rdFlg", 0}, {"bNum", first},
                                {"eNum", last}}),
                    IMessage::CloudRequestGetUniMsg);
    }

    Reply detail(const std::string& msgID) {
        return post(Dict::make({{"account", account()}, {"msgID", msgID}}), IMessage::CloudRequestGetUniMsgByID);
    }

    // Keeps the order of the reply, which is what the paging tests compare. A reply without msgLst
    // gives an empty vector, so a test that cares whether the key itself is absent has to ask the
    // dictionary.
    static std::vector<std::string> ids(const Reply& reply) {
        std::vector<std::string> found;
        if (auto messages = reply.dict->get("msgLst").array()) {
            for (const auto& message : *messages) found.push_back(message["msgID"].string());
        }
        return found;
    }

    // Elements of the attachment array are PduPart objects rather than text, hence the objectAs
    // call. A part without a name adds an empty string, which keeps the positions and the number
    // of names in step with the parts.
    static std::vector<std::string> partNames(const Reply& reply) {
        std::vector<std::string> names;
        if (auto parts = reply.dict->get(IMessage::kAttachmentKey).array()) {
            for (const auto& part : *parts) {
                auto name = part.objectAs<PduPart>()->getName().value_or(Bytes());
                names.emplace_back(name.begin(), name.end());
            }
        }
        return names;
    }

    // The service names no character set: the client reads its UTF-8 as Latin-1.
    static std::string reread(const Value& text) { return TextEncoding::latin1TextAsUtf8(text.string()).value_or("?"); }
};

// Seven seeded records match mType 5: positions 1 to 3 are the mms ones, 4 to 6 are sms-4 down to
// sms-2, and position 7 is left for sms-1.
TEST_F(MessagesLoopbackTest, ListsComePageByPageNewestFirst) {
    Reply first = list(5, 1, 3);
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(ids(first), (std::vector<std::string>{"seed-mms-3", "seed-mms-2", "seed-mms-1"}));
    // The count covers every matching record, not the page: 7 here although three were returned.
    // Numbers arrive as text, so they are compared as strings.
    EXPECT_EQ(first.dict->get("count").string(), "7");
    EXPECT_EQ(first.dict->get("unrdMsgSum").string(), "5");
    EXPECT_EQ(reread(first.dict->get("msgLst")[2]["ttl"]), "彩信");

    Reply second = list(5, 4, 6);
    EXPECT_EQ(ids(second), (std::vector<std::string>{"seed-sms-4", "seed-sms-3", "seed-sms-2"}));
    // These titles are ASCII, which reads the same as Latin-1 and as UTF-8, so they need no
    // reread. Each "]]>" would end a CDATA section early if it were written unescaped inside one.
    EXPECT_EQ(second.dict->get("msgLst")[0]["ttl"].string(), "markup ]]> & more ]]>");
    EXPECT_EQ(second.dict->get("msgLst")[1]["ttl"].string(), "if a < b && b > c then <done>");

    // Position 8 lies past the seventh and last record. That counts as a success with the msgLst
    // key missing, not as an error or an empty array.
    Reply beyond = list(5, 8, 20);
    EXPECT_EQ(beyond.status, 0);
    EXPECT_FALSE(beyond.dict->contains("msgLst"));

    Reply instant = list(2, 1, 10);
    EXPECT_EQ(ids(instant), (std::vector<std::string>{"seed-im-3", "seed-im-2", "seed-im-1"}));
    EXPECT_EQ(reread(instant.dict->get("msgLst")[2]["txt"]), "在吗？");
}

TEST_F(MessagesLoopbackTest, AMultipartDetailCarriesTheDecodedParts) {
    Reply reply = detail("seed-mms-1");
    EXPECT_EQ(reply.status, 0);
    EXPECT_EQ(reply.dict->get("msgID").string(), "seed-mms-1");
    EXPECT_EQ(reply.dict->get("ctnLst")[0]["name"].string(), "seed-mms-1");
    EXPECT_EQ(partNames(reply), (std::vector<std::string>{"layout.smil", "photo.jpg", "note.txt", "voice.amr"}));

    // A second message with other parts shows that the names follow the message asked for.
    Reply alternative = detail("seed-mms-2");
    EXPECT_EQ(partNames(alternative), (std::vector<std::string>{"smile.gif", "greeting.txt"}));
}

// Here the detail carries no attachments but an address in ctnLst, so the test does the remaining
// steps itself: it parses the address, downloads the body and decodes that into parts.
TEST_F(MessagesLoopbackTest, APlainDetailNamesTheAddressOfItsBody) {
    Reply reply = detail(MessageSeeds::kMmsByAddressID);
    EXPECT_EQ(reply.status, 0);
    EXPECT_FALSE(reply.dict->contains(IMessage::kAttachmentKey));
    const std::string address = reply.dict->get("ctnLst")[0]["url"].string();
    auto url = Url::parse(address);
    // The three ASSERT checks stop the test before the following lines dereference an empty
    // result, and the size check does the same for at(1).
    ASSERT_TRUE(url) << address;
    auto body = URLConnection::sendSynchronousRequest(URLRequest(*url));
    ASSERT_TRUE(body);
    auto parts = PduInternalManager::parsePduData(*body);
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 3u);
    // Index 1 is the second of the three parts; comparing its bytes proves the download and the
    // decoding changed nothing.
    EXPECT_EQ(parts->at(1)->mPartData(), MessageSeeds::jpeg());

    Reply sms = detail("seed-sms-1");
    EXPECT_EQ(reread(sms.dict->get("ttl")), "明天下午三点开会，请准时参加。");
    EXPECT_FALSE(sms.dict->contains("ctnLst"));
}

// One sms and one mms record go in a single request, so the total drops from 7 to 5. The range 1
// to 10 is wider than what remains, which makes the list show all survivors in their old order.
TEST_F(MessagesLoopbackTest, ADeleteShortensTheNextList) {
    Reply removed = post(Dict::make({{"ownerMSISDN", account()}, {"msgIDs", Array::make({"seed-sms-4", "seed-mms-2"})}}),
                         IMessage::CloudRequestDelCatalogMsg);
    EXPECT_EQ(removed.status, 0);
    Reply after = list(5, 1, 10);
    EXPECT_EQ(after.dict->get("count").string(), "5");
    EXPECT_EQ(ids(after), (std::vector<std::string>{"seed-mms-3", "seed-mms-1", "seed-sms-3", "seed-sms-2",
                                                    "seed-sms-1"}));
}

TEST_F(MessagesLoopbackTest, AnAddedTextWithMarkupComesBackIntact) {
    // Combines a complete element, an ampersand, quotes, a CDATA end and a CDATA start, so a slip
    // in escaping on the way out or in would alter the text.
    const std::string hostile = "<uniMsg>x</uniMsg> & \"q\" ]]> <![CDATA[";
    // The time in 2099 makes this the newest record, which is why a list of just position 1 must
    // return it.
    auto message = Dict::make({{"msgID", "added-1"}, {"snd", MessageSeeds::kPeer}, {"rcv", account()},
                               {"ttl", hostile}, {"txt", hostile}, {"mType", 5}, {"t", "20991231235959"}});
    Reply added = post(Dict::make({{"msg", Array::make({message})}, {"usrType", "1"}}), IMessage::CloudRequestAddMsg);
    EXPECT_EQ(added.status, 0);
    EXPECT_EQ(added.dict->get("msgID").string(), "added-1");

    Reply listed = list(5, 1, 1);
    EXPECT_EQ(ids(listed), std::vector<std::string>{"added-1"});
    EXPECT_EQ(listed.dict->get("msgLst")[0]["ttl"].string(), hostile);
    // Seven seeded records plus the added one.
    EXPECT_EQ(listed.dict->get("count").string(), "8");
    Reply shown = detail("added-1");
    EXPECT_EQ(shown.dict->get("txt").string(), hostile);
}

TEST_F(MessagesLoopbackTest, CorrespondentsAreSummed) {
    Reply reply = post(Dict::make({{"MSISDN", account()}}), IMessage::CloudRequestGetMsgContacts);
    EXPECT_EQ(reply.status, 0);
    auto contacts = reply.dict->get("msgContact").array();
    ASSERT_TRUE(contacts);
    // The size must hold before get(1) is reached. The two totals, 3 and 7, add up to ten, as many
    // as the mType 2 and mType 5 lists hold together.
    ASSERT_EQ(contacts->size(), 2u);
    EXPECT_EQ(contacts->get(0)["MSISDN"].string(), MessageSeeds::kSecondPeer);
    EXPECT_EQ(contacts->get(0)["msgNum"].string(), "3");
    EXPECT_EQ(contacts->get(1)["msgNum"].string(), "7");
}

// The answers object is shared by all requests of the test, so the first three faults are each
// switched off before the next is set. The credential change comes last because nothing here
// undoes it and later requests would be refused.
TEST_F(MessagesLoopbackTest, RefusalsAndFaults) {
    EXPECT_EQ(post(Dict::make({{"account", "13300000000"}, {"msgID", "seed-sms-1"}}), 4002).status,
              MessageAnswers::kOtherAccount);

    MessageAnswers& answers = cloud->messageAnswers();
    // One service code surfaces in two ways: the detail reports -1 and keeps 1042 in its
    // dictionary, while the list returns 1042 as the status itself.
    answers.answerResultCode(1042);
    Reply failed = detail("seed-mms-1");
    EXPECT_EQ(failed.status, -1);
    EXPECT_EQ(failed.dict->get("resultCode").string(), "1042");
    EXPECT_EQ(list(5, 1, 3).status, 1042);
    answers.answerResultCode(std::nullopt);

    // The same cut ends differently by kind: the mms detail still reports 0 but has lost its
    // attachments, whereas the sms detail fails with -1.
    answers.cutDetailReplies(true);
    Reply cut = detail("seed-mms-1");
    EXPECT_EQ(cut.status, 0);
    EXPECT_FALSE(cut.dict->contains(IMessage::kAttachmentKey));
    EXPECT_EQ(detail("seed-sms-1").status, -1);
    answers.cutDetailReplies(false);

    answers.answerPdu(Bytes{0x8C, 0x84, 0x8D});
    EXPECT_EQ(detail("seed-mms-1").status, -1);
    answers.answerPdu(std::nullopt);

    // This cut applies to the body behind the address, so the detail still delivers a usable url
    // and the download succeeds; the loss shows when the bytes are decoded.
    answers.cutMmsBodies(true);
    auto url = Url::parse(detail(MessageSeeds::kMmsByAddressID).dict->get("ctnLst")[0]["url"].string());
    auto half = URLConnection::sendSynchronousRequest(URLRequest(*url));
    ASSERT_TRUE(half);
    auto parts = PduInternalManager::parsePduData(*half);
    // Either outcome is accepted, no result or an empty list, as long as no part is made from half
    // a body.
    EXPECT_TRUE(!parts || parts->empty());

    // Replaces the token on the service's side alone; the client goes on sending its earlier one
    // and is turned away.
    cloud->account().setCredentials(account(), "another-token");
    EXPECT_EQ(list(5, 1, 3).status, CloudService::kNotSignedIn);
}

}  // namespace
