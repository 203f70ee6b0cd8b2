/*
 * Checks the IMessage handler for its five types, 4000 to 4004, from request bodies through to
 * parsed replies. Type 4002 is the special one: its reply may be plain XML or a multipart body
 * whose second part is a base64 MMS message. The boundary for splitting it arrives by
 * notification, which the handler observes once a 4002 request has been created, so request,
 * notification and parsing must happen in that order unless the boundary is set by hand. Decoded
 * attachments join the message fields in the same dictionary.
 */
#include "CloudClient/int/business/IMessage.h"

#include <gtest/gtest.h>

#include "CloudClient/int/framework/ZNotification.h"
#include "CloudClient/int/pdu/PduPart.h"
#include "platform/foundation/Array.h"
#include "support/cloud/HandlerReplies.h"
#include "testserver/MmsPduWriter.h"
#include "testserver/TextCodec.h"

using namespace velora::cloud;
using velora::testserver::MmsPduWriter;
using velora::testserver::TextCodec;
using velora::testsupport::kXmlHead;

namespace {

// Holds the bare boundary; the two leading dashes of a delimiter line are added where replies are
// put together.
constexpr const char* kBoundary = "----=_Part_7";

// Puts the XML part first and the message part second, each with a blank line between headers and
// content, and finishes with the closing delimiter. The second part is labelled Binary although
// its content is base64 text, and that is the form the handler has to decode.
std::string multipartReply(const std::string& xml, const std::string& base64) {
    const std::string b = kBoundary;
    return "--" + b + "\r\nContent-Type: text/xml\r\n\r\n" + xml + "\r\n--" + b +
           "\r\nContent-Type: application/vnd.wap.mms-message\r\nContent-Transfer-Encoding:Binary\r\n\r\n" + base64 +
           "\r\n--" + b + "--\r\n";
}

// The notification name serves twice, as the name observers listen for and as the key of the
// boundary in the dictionary.
void publishBoundary(const std::string& boundary) {
    ZNotification::sharedInstance().notify(IMessage::kBoundaryNotification, nullptr,
                                           Dict::make({{IMessage::kBoundaryNotification, boundary}}));
}

// Returns "(none)" both when no request is built and when it has no body, so a failing comparison
// prints something readable and no empty value is dereferenced.
std::string body(IMessage& handler, const DictRef& dict, int type) {
    auto param = handler.createXmlRequest(dict, type);
    return param && param->strBody() ? *param->strBody() : "(none)";
}

std::string pduText(const MmsPduWriter::Message& message) { return TextCodec::base64(MmsPduWriter::retrieveConf(message)); }

// Shared by the plain and the multipart detail tests, so both routes are held to the same XML. The
// title contains an escaped "<" to show that entities are decoded.
const std::string kDetailXml =
    "<result resultCode=\"0\"><uniMsgDtlWithAtt><uniMsgDtl><uniMsg><msgID>m1</msgID><snd>139</snd>"
    "<ttl>a &lt; b</ttl><t>20130105083015</t><ctnLst length=\"1\"><msgCtn><name>m1</name><size>12</size>"
    "<type>1</type><url>http://x/m1</url></msgCtn></ctnLst><duration>3</duration></uniMsg>"
    "<rcvRpt length=\"1\"><msgRcvRpt><rcv>138</rcv><stat>1</stat></msgRcvRpt></rcvRpt></uniMsgDtl>"
    "</uniMsgDtlWithAtt></result>";

TEST(IMessageTest, AcceptsItsBlockAndBuildsOnlyItsFiveTypes) {
    IMessage handler;
    EXPECT_FALSE(handler.canHandleReq(3999));
    EXPECT_TRUE(handler.canHandleReq(4000));
    EXPECT_TRUE(handler.canHandleReq(4998));
    EXPECT_FALSE(handler.canHandleReq(4999));
    // An empty dictionary is enough to build each of the five, since missing values do not prevent
    // a request.
    for (int type : {4000, 4001, 4002, 4003, 4004}) EXPECT_TRUE(handler.createXmlRequest(Dict::make(), type)) << type;
    // 4998 is accepted by canHandleReq above and still has no builder or reader, so callers must
    // check the returned request.
    for (int type : {4005, 4500, 4998}) {
        EXPECT_FALSE(handler.createXmlRequest(Dict::make(), type)) << type;
        EXPECT_EQ(handler.parseXml("<result resultCode=\"0\"/>", type, std::make_shared<Dict>()), -1) << type;
    }
}

TEST(IMessageTest, RequestsGoToTheirInterfaces) {
    IMessage handler;
    const std::string server = *Config::getInstance().strOseServer();
    // The types are spread over three paths, and neighbours differ: 4002 uses the external
    // interface while 4003 and 4004 use the device one.
    const std::pair<int, std::string> paths[] = {{4000, "/extIntf/IMessage"}, {4001, "/devapp/ICatalog"},
                                                 {4002, "/extIntf/IMessage"}, {4003, "/devapp/IMessage"},
                                                 {4004, "/devapp/IMessage"}};
    for (const auto& [type, path] : paths) {
        auto param = handler.createXmlRequest(Dict::make(), type);
        EXPECT_EQ(param->strUrl(), server + path);
        EXPECT_EQ(param->type(), type);
    }
}

// Eleven values are supplied and the other eight elements, from snd to threadFlag, must still
// appear empty and in place. Integers and strings are written alike, so 0 and "0" look the same.
TEST(IMessageTest, ListRequestCarriesTheNineteenChildrenInOrder) {
    IMessage handler;
    auto dict = Dict::make({{"account", "138"}, {"ctlg", ""}, {"numFlg", 1}, {"mType", 5}, {"srt", 0},
                            {"lType", "0"}, {"dFlg", 0}, {"srtDr", 0}, {"rdFlg", 0}, {"bNum", 1}, {"eNum", 10}});
    EXPECT_EQ(body(handler, dict, 4003),
              std::string(kXmlHead) +
                  "<getUniMsg><account>138</account><ctlg></ctlg><numFlg>1</numFlg><mType>5</mType><srt>0</srt>"
                  "<lType>0</lType><dFlg>0</dFlg><srtDr>0</srtDr><rdFlg>0</rdFlg><bNum>1</bNum><eNum>10</eNum>"
                  "<snd></snd><rcv></rcv><bTime></bTime><eTime></eTime><impt></impt><t></t><channelList></channelList>"
                  "<threadFlag></threadFlag></getUniMsg>");
}

TEST(IMessageTest, ContactsDeleteAndDetailRequests) {
    IMessage handler;
    // Defaults differ within one body: the first three elements stay empty when missing, while the
    // operation, the range and the refresh flag fall back to 0.
    EXPECT_EQ(body(handler, Dict::make(), 4004),
              std::string(kXmlHead) +
                  "<getMsgContacts><MSISDN></MSISDN><catalogID></catalogID><logType></logType><operation>0</operation>"
                  "<startNum>0</startNum><endNum>0</endNum><reFreshFlag>0</reFreshFlag></getMsgContacts>");
    auto ids = Array::make({"m1", "m2"});
    // The length attribute is taken from the array, 2 for the two ids. The missing catalogue list
    // is still written, with length 0.
    EXPECT_EQ(body(handler, Dict::make({{"ownerMSISDN", "138"}, {"msgIDs", ids}}), 4001),
              std::string(kXmlHead) +
                  "<delCatalogMsg><ownerMSISDN>138</ownerMSISDN><catalogIDs length=\"0\"></catalogIDs>"
                  "<msgIDs length=\"2\"><ID>m1</ID><ID>m2</ID></msgIDs></delCatalogMsg>");
    EXPECT_EQ(body(handler, Dict::make({{"account", "138"}, {"msgID", "m1"}}), 4002),
              std::string(kXmlHead) + "<getUniMsgByID><account>138</account><msgID>m1</msgID></getUniMsgByID>");
}

// The body is nested three deep: messages, their contents, and the fields of each content. The
// checks look for fragments, each chosen to pin down one rule.
TEST(IMessageTest, AddRequestWritesEachMessageWithItsContentsAndEscapesValues) {
    IMessage handler;
    auto contents = Array::make({Dict::make({{"sn", "1"}, {"name", "a.jpg"}}), Dict::make({{"sn", "2"}, {"url", "u2"}})});
    auto messages = Array::make({Dict::make({{"msgID", "m1"}, {"cc", "c"}, {"ttl", "x < y & ]]>"}, {"ctnLst", contents}}),
                                 Dict::make({{"msgID", "m2"}, {"ctnLst", Array::make()}})});
    const std::string xml = body(handler, Dict::make({{"msg", messages}, {"usrType", "1"}}), 4000);

    // Text is escaped with entities here, not wrapped in CDATA, so even "]]>" needs only its last
    // character replaced.
    EXPECT_NE(xml.find("<ttl>x &lt; y &amp; ]]&gt;</ttl>"), std::string::npos) << xml;
    // A message carries cc in two places, once between flt and bcc and again between pID and impt.
    // Both are filled from the one dictionary value, so the two searches are not duplicates.
    EXPECT_NE(xml.find("<flt></flt><cc>c</cc><bcc></bcc>"), std::string::npos);
    EXPECT_NE(xml.find("<pID></pID><cc>c</cc><impt></impt>"), std::string::npos);
    EXPECT_NE(xml.find("<cNum></cNum><attachInfo></attachInfo><ctnLst length=\"2\"><msgCtn><sn>1</sn><name>a.jpg</name>"
                       "<size></size><type></type><url></url><cid></cid><ctn></ctn></msgCtn><msgCtn><sn>2</sn>"
                       "<name></name><size></size><type></type><url>u2</url>"),
              std::string::npos);
    // The search for a content list starts at the second message because the first one has such a
    // list. An empty array writes no ctnLst element at all, unlike the id lists of 4001, which are
    // kept with length 0.
    const auto second = xml.find("<uniMsg><msgID>m2</msgID>");
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(xml.find("<ctnLst", second), std::string::npos);
    // usrType belongs to the whole request and so comes once, after the last message.
    EXPECT_NE(xml.find("</uniMsg><usrType>1</usrType></addMsg>"), std::string::npos);
}

TEST(IMessageTest, ReplyFrameFailures) {
    IMessage handler;
    struct Case {
        std::string reply;
        int type;
        int status;
    };
    // A list reply needs both count and unrdMsgSum; either one alone gives -1 even though
    // resultCode is 0. A server code such as 1042 is passed through as the status.
    const Case cases[] = {
        {"not xml", 4001, -1},
        {"<result/>", 4003, -1},
        {"<result resultCode=\"x\"/>", 4004, -1},
        {"<result resultCode=\"0\"><uniMsgSet><count>3</count></uniMsgSet></result>", 4003, -1},
        {"<result resultCode=\"0\"><uniMsgSet><unrdMsgSum>3</unrdMsgSum></uniMsgSet></result>", 4003, -1},
        {"<result resultCode=\"1042\"><desc>first</desc><desc>second</desc></result>", 4000, 1042},
    };
    for (const auto& c : cases) {
        auto dict = std::make_shared<Dict>();
        EXPECT_EQ(handler.parseXml(c.reply, c.type, dict), c.status) << c.reply;
    }
    auto dict = std::make_shared<Dict>();
    // Relies on the 1042 reply being at index 5, so a row inserted before it would break this
    // check. The error code and the first description are kept for the caller.
    handler.parseXml(cases[5].reply, 4000, dict);
    EXPECT_EQ(dict->get("desc").string(), "first");
    EXPECT_EQ(dict->get("resultCode").string(), "1042");
}

TEST(IMessageTest, ListReplies) {
    IMessage handler;
    auto empty = std::make_shared<Dict>();
    EXPECT_EQ(handler.parseXml("<result resultCode=\"0\"><uniMsgSet><count>0</count><unrdMsgSum>0</unrdMsgSum>"
                               "<msgLst length=\"0\"/></uniMsgSet></result>",
                               4003, empty),
              0);
    // With no messages the msgLst key is absent, so an empty inbox is recognised by the missing
    // key and not by an empty array.
    EXPECT_EQ(empty->keys(), (std::vector<std::string>{"resultCode", "count", "unrdMsgSum"}));

    auto dict = std::make_shared<Dict>();
    EXPECT_EQ(handler.parseXml("<result resultCode=\"0\"><uniMsgSet><count>7</count><unrdMsgSum>2</unrdMsgSum>"
                               "<msgLst length=\"2\"><uniMsg><msgID>a</msgID><txt>x &amp; y</txt><ctnLst length=\"1\">"
                               "<msgCtn><name>n</name></msgCtn></ctnLst><duration>1</duration></uniMsg>"
                               "<uniMsg><msgID>b</msgID><ctnLst length=\"0\"/></uniMsg></msgLst></uniMsgSet></result>",
                               4003, dict),
              0);
    // The count is the server's total, 7, and is independent of the two messages delivered in this
    // reply.
    EXPECT_EQ(dict->get("count").string(), "7");
    auto messages = dict->get("msgLst").array();
    ASSERT_TRUE(messages);
    ASSERT_EQ(messages->size(), 2u);
    const Value first = messages->get(0);
    // Message fields sit directly in the entry, with no extra level under "dict", where the lookup
    // gives nil.
    EXPECT_EQ(first["dict"], Value());
    EXPECT_EQ(first.dict()->keys(), (std::vector<std::string>{"msgID", "txt", "ctnLst", "duration"}));
    EXPECT_EQ(first["txt"].string(), "x & y");
    EXPECT_EQ(first["ctnLst"][0]["name"].string(), "n");
    EXPECT_FALSE(messages->get(1).dict()->contains("ctnLst"));
}

TEST(IMessageTest, AddAndContactReplies) {
    IMessage handler;
    auto added = std::make_shared<Dict>();
    // Both addMsgRt elements are written into one flat dictionary. The later msgID overwrites the
    // earlier, giving b, while cSize from the first survives because the second has none.
    EXPECT_EQ(handler.parseXml("<result resultCode=\"0\"><addMsgRt><msgID>a</msgID><diskInfo><cSize>1</cSize><sz>2</sz>"
                               "</diskInfo></addMsgRt><addMsgRt><msgID>b</msgID></addMsgRt></result>",
                               4000, added),
              0);
    EXPECT_EQ(added->get("msgID").string(), "b");
    EXPECT_EQ(added->get("cSize").string(), "1");
    EXPECT_FALSE(added->contains("oSize"));

    auto contacts = std::make_shared<Dict>();
    EXPECT_EQ(handler.parseXml("<result resultCode=\"0\"><array length=\"1\"><msgContact><MSISDN>139</MSISDN>"
                               "<msgNum>4</msgNum></msgContact></array></result>",
                               4004, contacts),
              0);
    // The contacts are stored under the name of the entry element, msgContact, and not under
    // "array" as the reply calls its list.
    EXPECT_EQ(contacts->get("msgContact")[0]["msgNum"].string(), "4");
}

TEST(IMessageTest, PlainDetailReplyGivesTheMessageFields) {
    IMessage handler;
    // A boundary is set although the reply has no parts, which shows that a known boundary does
    // not force multipart parsing; the whole reply is then read as XML.
    handler.setStrBoundary(kBoundary);
    auto dict = std::make_shared<Dict>();
    EXPECT_EQ(handler.parseXml(kDetailXml, 4002, dict), 0);
    EXPECT_EQ(dict->get("ttl").string(), "a < b");
    EXPECT_EQ(dict->get("ctnLst")[0]["url"].string(), "http://x/m1");
    EXPECT_EQ(dict->get("duration").string(), "3");
    EXPECT_EQ(dict->get("rcvRpt")[0]["stat"].string(), "1");
    // The missing key is what tells a reply without attachments from one whose message was
    // decoded.
    EXPECT_FALSE(dict->contains(IMessage::kAttachmentKey));
}

TEST(IMessageTest, MultipartDetailReplyDecodesTheMessageWithThePublishedBoundary) {
    IMessage handler;
    // Creating the request makes the handler listen for the boundary. Doing it twice before a
    // single notification checks that a repeated request does not disturb that.
    handler.createXmlRequest(Dict::make(), 4002);
    handler.createXmlRequest(Dict::make(), 4002);
    publishBoundary(kBoundary);
    EXPECT_EQ(handler.strBoundary(), kBoundary);

    // Two parts of different types are used so that their order can be checked: the GIF must come
    // back at index 1 with its bytes unchanged.
    MmsPduWriter::Message message;
    message.parts = {{"text/plain", "a.txt", 106, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                      Bytes{'h', 'i'}, {}},
                     {"image/gif", "b.gif", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                      Bytes{'G', 'I', 'F'}, {}}};
    auto dict = std::make_shared<Dict>();
    EXPECT_EQ(handler.parseXml(multipartReply(kDetailXml, pduText(message)), 4002, dict), 0);
    EXPECT_EQ(dict->get("msgID").string(), "m1");
    auto parts = dict->get(IMessage::kAttachmentKey).array();
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 2u);
    // Attachments are held as PduPart objects inside the array, so they have to be cast back, and
    // the cast is asserted before the data is read.
    auto gif = parts->get(1).objectAs<PduPart>();
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->mPartData(), (Bytes{'G', 'I', 'F'}));
}

TEST(IMessageTest, MultipartDetailReplyOutcomes) {
    IMessage handler;
    handler.setStrBoundary(kBoundary);
    MmsPduWriter::Message noParts;
    MmsPduWriter::Message notification;
    Bytes notificationPdu = MmsPduWriter::retrieveConf(notification);
    // Changing this one byte leaves the base64 valid, so the expected failure comes from the
    // decoded message and not from the decoding step before it.
    notificationPdu[1] = 0x82;
    // An empty parts value means the attachment key is absent; 0 means it is present with an empty
    // array. The two must not be confused.
    struct Case {
        std::string reply;
        int status;
        std::optional<std::size_t> parts;
    };
    const std::string ok = "<result resultCode=\"0\"></result>";
    // With a message part present, a server error, bad base64 or an unsuitable message gives -1. A
    // message without parts succeeds with an empty array. If there is only the XML part, or the
    // second lacks the binary header, the reply still succeeds without attachments, but a missing
    // XML part fails.
    const Case cases[] = {
        {multipartReply("<result resultCode=\"1042\"><desc>t</desc></result>", pduText(noParts)), -1, std::nullopt},
        {multipartReply(ok, "not base64!"), -1, std::nullopt},
        {multipartReply(ok, TextCodec::base64(notificationPdu)), -1, std::nullopt},
        {multipartReply(ok, pduText(noParts)), 0, 0},
        {"--" + std::string(kBoundary) + "\r\n" + ok, 0, std::nullopt},
        {"--" + std::string(kBoundary) + "\r\n" + ok + "\r\n--" + kBoundary + "\r\nno binary header", 0, std::nullopt},
        {"--" + std::string(kBoundary) + "\r\nno xml part", -1, std::nullopt},
        {ok, 0, std::nullopt},
    };
    // The boundary was set once for all the rows, so parsing must not clear it, whether a reply
    // succeeds or fails.
    for (const auto& c : cases) {
        auto dict = std::make_shared<Dict>();
        EXPECT_EQ(handler.parseXml(c.reply, 4002, dict), c.status) << c.reply;
        auto parts = dict->get(IMessage::kAttachmentKey).array();
        EXPECT_EQ(parts ? std::optional(parts->size()) : std::nullopt, c.parts) << c.reply;
    }
    auto failed = std::make_shared<Dict>();
    handler.parseXml(cases[0].reply, 4002, failed);
    // The status of this reply is only -1, so the dictionary is where the server's real code,
    // 1042, can still be found.
    EXPECT_EQ(failed->get("resultCode").string(), "1042");
}

// Has no expectation of its own: it passes by finishing. The inner scope destroys the handler
// after it has begun to observe, and the notification that follows must not reach the dead object.
// Without removal on destruction it would call into freed stack memory.
TEST(IMessageTest, AHandlerThatIsGoneNoLongerObservesTheBoundary) {
    {
        IMessage handler;
        handler.createXmlRequest(Dict::make(), 4002);
    }
    publishBoundary("late");
}

}  // namespace
