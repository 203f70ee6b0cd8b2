/*
 * Answers the message requests of one account from store_, as XML or as a multipart reply.
 * answer() checks the account, then any result code set in switches_, and dispatches by root name;
 * the handlers read or change the store and wrap their XML through result(). Tests can disturb
 * replies through faults_, which is guarded by faultsMutex_ and read as a copy. MMS bodies reach
 * the client either inside the detail reply or through mmsBody(), depending on the record's
 * servedByAddress.
 */
#include "testserver/MessageAnswers.h"

#include <map>

#include "testserver/TextCodec.h"
#include "testserver/XmlReply.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

// Each request's root and the child naming the account it is for.
const std::map<std::string, std::string, std::less<>> kAccountFields = {
    {"getUniMsg", "account"},
    {"getUniMsgByID", "account"},
    {"delCatalogMsg", "ownerMSISDN"},
    {"addMsg", ""},
    {"getMsgContacts", "MSISDN"},
};

std::string flag(bool set) { return set ? "1" : "0"; }

}  // namespace

bool MessageAnswers::knows(const std::string& rootName) const { return kAccountFields.contains(rootName); }

MessageAnswers::Reply MessageAnswers::answer(const XmlRequest& request, const std::string& account) {
    const std::string root = request.rootName();
    // at() throws for a root that is not in the table, so callers ask knows() first.
    const std::string& accountField = kAccountFields.at(root);
    // A root with an empty field name skips this check, and so does a request that leaves the
    // child out. One that names a different account is refused before the store is touched.
    if (!accountField.empty() && request.has(accountField) && request.text(accountField) != account) {
        return {XmlReply::failure(kOtherAccount, "not this account's messages"), kXmlType};
    }
    // This code is returned before any handler runs, so a refused delCatalogMsg deletes nothing.
    // The code in faults_ works differently: result() applies it after the handler has done its
    // work.
    if (auto code = switches_.resultCode(root)) return {XmlReply::failure(*code, "result code set by the test"), kXmlType};
    // Returned directly because this handler picks its own content type, which may be multipart.
    if (root == "getUniMsgByID") return getUniMsgByID(request, account);
    std::string body;
    if (root == "getUniMsg") {
        // The wait comes before the store is read, so a held list shows the messages as they are
        // when it is released.
        switches_.waitWhileListsHeld();
        body = getUniMsg(request, account);
    } else if (root == "delCatalogMsg") {
        body = delCatalogMsg(request, account);
    } else if (root == "addMsg") {
        body = addMsg(request, account);
    } else {
        // getMsgContacts is the one root of the table left at this point.
        body = getMsgContacts(account);
    }
    return {body, kXmlType};
}

// Yields nothing when the message is unknown or has no PDU. The cut is made after encoding, so it
// shortens the base64 text: 3 bytes encode to 4 characters, of which 2 remain.
std::optional<std::string> MessageAnswers::mmsBody(const std::string& account, const std::string& msgID) {
    auto record = store_.find(account, msgID);
    auto pdu = record ? pduOf(*record) : std::nullopt;
    if (!pdu) return std::nullopt;
    return cut(TextCodec::base64(*pdu), faults().cutBodies);
}

void MessageAnswers::cutDetailReplies(bool cutReplies) {
    std::lock_guard lock(faultsMutex_);
    faults_.cutDetails = cutReplies;
}

void MessageAnswers::cutMmsBodies(bool cutBodies) {
    std::lock_guard lock(faultsMutex_);
    faults_.cutBodies = cutBodies;
}

void MessageAnswers::answerPdu(std::optional<Bytes> pdu) {
    std::lock_guard lock(faultsMutex_);
    faults_.pdu = std::move(pdu);
}

void MessageAnswers::answerResultCode(std::optional<int> code) {
    std::lock_guard lock(faultsMutex_);
    faults_.resultCode = code;
}

// Returns a copy made under the lock, so callers can use it without holding the mutex while they
// build a reply.
MessageAnswers::Faults MessageAnswers::faults() const {
    std::lock_guard lock(faultsMutex_);
    return faults_;
}

// With a code set, the inner XML is dropped and a failure takes its place; store changes made by
// the calling handler stay.
std::string MessageAnswers::result(const std::string& innerXml) const {
    const auto code = faults().resultCode;
    if (code) return XmlReply::failure(*code, "result code set by the test");
    return XmlReply::result(XmlReply::kSuccess, innerXml);
}

std::string MessageAnswers::getUniMsg(const XmlRequest& request, const std::string& account) const {
    const auto page = store_.list(account, static_cast<int>(request.number("mType")), request.number("bNum"),
                                  request.number("eNum"));
    std::vector<std::string> records;
    for (const auto& record : page.records) records.push_back(recordXml(record, account));
    // Both sums come from the store's page and not from the number of records listed here.
    const std::string set = XmlReply::element("count", std::to_string(page.count)) +
                            XmlReply::element("unrdMsgSum", std::to_string(page.unread)) +
                            XmlReply::list("msgLst", records);
    return result(XmlReply::tagged("uniMsgSet", {}, set));
}

MessageAnswers::Reply MessageAnswers::getUniMsgByID(const XmlRequest& request, const std::string& account) const {
    const std::string msgID = request.text("msgID");
    auto record = store_.find(account, msgID);
    if (!record) return {XmlReply::failure(kNoSuchMessage, "no such message"), kXmlType};
    const std::string receipt = XmlReply::list(
        "rcvRpt", {XmlReply::record("msgRcvRpt", {{"rcv", record->rcv}, {"stat", "1"}})});
    const std::string xml = result(XmlReply::tagged(
        "uniMsgDtlWithAtt", {}, XmlReply::tagged("uniMsgDtl", {}, recordXml(*record, account) + receipt)));
    const Faults now = faults();
    // A record served by address gets a plain XML reply, and its first content entry carries the
    // address of the body instead. Otherwise a PDU, if there is one, travels as the second part of
    // a multipart reply.
    auto pdu = record->servedByAddress ? std::nullopt : pduOf(*record);
    if (!pdu) return {cut(xml, now.cutDetails), kXmlType};
    const std::string boundary = kBoundary;
    const std::string body = "--" + boundary + "\r\nContent-Type: text/xml\r\n\r\n" + xml + "\r\n--" + boundary +
                             "\r\nContent-Type: application/vnd.wap.mms-message\r\n"
                             "Content-Transfer-Encoding:Binary\r\n\r\n" +
                             TextCodec::base64(*pdu) + "\r\n--" + boundary + "--\r\n";
    // The cut covers the assembled multipart text, so a halved reply also loses its closing
    // boundary. The content type is left whole and names the same boundary as the body.
    return {cut(body, now.cutDetails), "multipart/related; type=\"text/xml\"; boundary=\"" + boundary + "\""};
}

std::string MessageAnswers::delCatalogMsg(const XmlRequest& request, const std::string& account) const {
    // The outcome of the removal is not looked at, so the reply is the same whether or not the IDs
    // existed.
    store_.remove(account, request.texts("msgIDs", "ID"));
    return result("");
}

std::string MessageAnswers::addMsg(const XmlRequest& request, const std::string& account) const {
    std::string added;
    for (const auto& message : request.children("uniMsg")) {
        MessageStore::Record record;
        record.msgID = message.text("msgID");
        record.mType = static_cast<int>(message.number("mType"));
        record.rcv = message.text("rcv");
        record.snd = message.text("snd");
        record.ttl = message.text("ttl");
        record.txt = message.text("txt");
        record.t = message.text("t");
        record.read = message.text("rdFlg") == "1";
        for (const auto& content : message.records("ctnLst", "msgCtn")) {
            // A name the content entry lacks reads as empty text, so incomplete entries are stored
            // too.
            auto field = [&content](const char* name) {
                auto found = content.find(name);
                return found == content.end() ? std::string() : found->second;
            };
            record.descriptors.push_back({field("name"), field("size"), field("type"), field("url")});
        }
        // Has to be computed before the record is moved into the store. The size is title plus
        // text in bytes: "Hi" and "there" give 7.
        const std::string size = std::to_string(record.ttl.size() + record.txt.size());
        const std::string id = store_.put(account, std::move(record));
        // The ID reported is the one put() returned, which is what the client must use from here
        // on. Results follow the order of the messages in the request.
        added += XmlReply::record("addMsgRt", {{"msgID", id}},
                                  XmlReply::record("diskInfo", {{"cSize", size}, {"oSize", size}, {"sz", size}}));
    }
    return result(added);
}

std::string MessageAnswers::getMsgContacts(const std::string& account) const {
    std::vector<std::string> contacts;
    for (const auto& summary : store_.correspondents(account)) {
        contacts.push_back(XmlReply::record("msgContact", {{"MSISDN", summary.msisdn},
                                                           {"msgNum", std::to_string(summary.messages)},
                                                           {"unReadMsgNum", std::to_string(summary.unread)},
                                                           {"maxTime", summary.latestTime},
                                                           {"msgType", std::to_string(summary.latestType)},
                                                           {"msgCtnt", summary.latestText}}));
    }
    return result(XmlReply::list("array", contacts));
}

std::string MessageAnswers::recordXml(const MessageStore::Record& record, const std::string& account) const {
    std::vector<std::string> contents;
    for (std::size_t i = 0; i < record.descriptors.size(); ++i) {
        const auto& descriptor = record.descriptors[i];
        // Only the first content entry can point at the served body; later ones keep their own
        // url. Entries are numbered from 1, so index 0 has sn 1.
        const bool byAddress = record.servedByAddress && i == 0;
        contents.push_back(XmlReply::record("msgCtn", {{"sn", std::to_string(i + 1)},
                                                       {"name", descriptor.name},
                                                       {"size", descriptor.size},
                                                       {"type", descriptor.type},
                                                       {"url", byAddress ? addresses_.mmsBody(record.msgID)
                                                                         : descriptor.url}}));
    }
    const std::string size = std::to_string(record.ttl.size() + record.txt.size());
    return XmlReply::record("uniMsg",
                            {{"msgID", record.msgID},
                             {"usr", account},
                             {"rcv", record.rcv},
                             {"snd", record.snd},
                             {"ttl", record.ttl},
                             {"mType", std::to_string(record.mType)},
                             {"t", record.t},
                             {"sz", size},
                             {"txt", record.txt},
                             {"rdFlg", flag(record.read)}},
                            contents.empty() ? std::string() : XmlReply::list("ctnLst", contents));
}

// A PDU set through answerPdu() replaces the stored one, but a record that has none stays without.
// Clearing it with nullopt brings the stored PDU back.
std::optional<Bytes> MessageAnswers::pduOf(const MessageStore::Record& record) const {
    if (!record.pdu) return std::nullopt;
    auto given = faults().pdu;
    return given ? given : record.pdu;
}

std::string MessageAnswers::cut(std::string text, bool halve) {
    // Integer division rounds down: 7 bytes become 3, and a single byte becomes empty text.
    if (halve) text.resize(text.size() / 2);
    return text;
}

}  // namespace velora::testserver
