/*
 * Writes the XML requests of five message calls and reads their replies into dictionaries. Each
 * creator gives framedRequest a function that writes the children of the body's root; each parser
 * gives parseFramed a function that reads the root once the result code is 0. Fetching a message
 * by ID can also bring a multipart reply, XML followed by a Base64 part, which is split at a
 * boundary that arrives through a notification. That boundary is state kept in the object, so the
 * request has to be created on the same object that later parses the reply.
 */
#include "CloudClient/int/business/IMessage.h"

#include <span>

#include "CloudClient/int/framework/ClientLog.h"
#include "CloudClient/int/framework/LogMask.h"
#include "CloudClient/int/framework/ZNotification.h"
#include "CloudClient/int/pdu/PduParser.h"
#include "formats/codec/Base64Codec.h"
#include "formats/xml/TreeXMLElement.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

// A row of kFrames. Rows are found by type minus CloudRequestAddMsg, so their order has to follow
// the type numbers.
struct RequestFrame {
    const char* suffix;
    const char* root;
};

// Per type from 4000: the path after the server address and the body's root.
constexpr RequestFrame kFrames[] = {
    {"/extIntf/IMessage", "addMsg"},
    {"/devapp/ICatalog", "delCatalogMsg"},
    {"/extIntf/IMessage", "getUniMsgByID"},
    {"/devapp/IMessage", "getUniMsg"},
    {"/devapp/IMessage", "getMsgContacts"},
};

using Keys = std::initializer_list<const char*>;

// The fields of a message a 4000 request sends; "cc" goes out twice.
constexpr Keys kAddedMessageKeys = {"msgID", "oID",    "usr",    "rcv",   "snd",    "ttl",   "mType",  "drct",
                                    "c",     "t",      "sz",     "osz",   "flt",    "cc",    "bcc",    "ctlg",
                                    "txt",   "txtType", "mCls",  "mdType", "pID",   "cc",    "impt",   "dFlg",
                                    "rdFlg", "rpFlg",  "state",  "fwdFlg", "cmnt",  "cNum",  "attachInfo"};
// Used in both directions: for the contents written by an add request and for those read from list
// and detail replies. A key added here changes all three.
constexpr Keys kContentKeys = {"sn", "name", "size", "type", "url", "cid", "ctn"};
constexpr Keys kListRequestKeys = {"account", "ctlg", "numFlg", "mType", "srt", "lType", "dFlg",
                                   "srtDr",   "rdFlg", "bNum",  "eNum",  "snd", "rcv",   "bTime",
                                   "eTime",   "impt",  "t",     "channelList", "threadFlag"};
constexpr Keys kContactRequestKeys = {"MSISDN", "catalogID", "logType"};
constexpr Keys kContactRangeKeys = {"operation", "startNum", "endNum", "reFreshFlag"};
// The fields a list or detail reply gives of a message, before its contents.
constexpr Keys kMessageKeys = {"msgID", "oID",  "usr",   "rcv",   "snd",    "ttl",    "mType", "drct",
                               "lType", "t",    "sz",    "osz",   "flt",    "cc",     "bcc",   "ctlg",
                               "txt",   "txtType", "mCls", "mdType", "pID",  "impt",   "dFlg",  "rdFlg",
                               "rpFlg", "state", "fwdFlg", "cmnt", "cNum"};
// A list record gets these two before "ctnLst" and the kListedMessageEnd keys after it, while a
// detail reply sets all four after its contents.
constexpr Keys kListedMessageTail = {"attachInfo", "channel"};
constexpr Keys kListedMessageEnd = {"duration", "deDuplicateSrvFlag"};
constexpr Keys kDetailMessageEnd = {"attachInfo", "duration", "channel", "deDuplicateSrvFlag"};
constexpr Keys kDiskKeys = {"cSize", "oSize", "sz"};
constexpr Keys kReceiptKeys = {"rcv", "stat"};
constexpr Keys kContactKeys = {"MSISDN", "msgNum", "unReadMsgNum", "maxTime", "msgType", "msgCtnt"};
// Sent for a contact range field that the caller left out.
constexpr const char* kNoRange = "0";

// Characters between the end of the binary header and the Base64 text (its
// line end and the empty line), and between the text and the boundary (the
// line end and the two hyphens of the delimiter line).
constexpr std::size_t kBinaryLead = 4;
constexpr std::size_t kBoundaryLead = 4;

// Keys without a matching child stay unset, and a null element copies nothing.
void copyChildren(const TreeXMLElementRef& element, const DictRef& output, Keys keys) {
    for (const char* key : keys) IMessage::getXmlNode(element, output, key);
}

// One dictionary of the keys per `item` child of the element's first `list`
// child; nothing when there is no such item.
ArrayRef childRecords(const TreeXMLElementRef& element, const char* list, const char* item, Keys keys) {
    auto holder = element ? BaseService::firstChild(element, list) : nullptr;
    if (!holder) return nullptr;
    auto records = std::make_shared<Array>();
    for (const auto& child : holder->elementsForName(item)) {
        // Each item gets its record even if none of the keys is found in it, so the array has as
        // many entries as the reply has items.
        auto record = std::make_shared<Dict>();
        copyChildren(child, record, keys);
        records->push(record);
    }
    // Null instead of an empty array makes setList leave the key out, so readers of the dictionary
    // have to expect it to be absent.
    return records->empty() ? nullptr : records;
}

void setList(const DictRef& output, const char* key, const ArrayRef& list) {
    if (list) output->set(key, list);
}

void writeKeys(ServiceXmlWriter& body, const DictRef& dict, Keys keys) {
    // A missing key, or a null dictionary, reaches the writer as a nil value; how an absent field
    // looks in the body is thus up to ServiceXmlWriter.
    for (const char* key : keys) body.value(key, dict ? dict->get(key) : Value());
}

}  // namespace

IMessage::~IMessage() {
    // The registered function captures `this`, so it has to be removed before the object is gone.
    // The flag avoids removing an observer that was never registered.
    if (observingBoundary_) ZNotification::sharedInstance().removeObserver(this, kBoundaryNotification);
}

bool IMessage::canHandleReq(int type) { return type >= CloudRequestAddMsg && type <= kLastAcceptedType; }

// The default branch matters because canHandleReq checks a range, not the five cases: an accepted
// type without a case gets a null request here and -1 from parseXml.
std::shared_ptr<HttpParam> IMessage::createXmlRequest(const DictRef& dict, int type) {
    switch (type) {
    case CloudRequestAddMsg: return createAddMsgXmlRequest(dict);
    case CloudRequestDelCatalogMsg: return createDeleteMsgXmlRequest(dict);
    case CloudRequestGetUniMsgByID: return createGetMsgByIDXmlRequest(dict);
    case CloudRequestGetUniMsg: return createGetMsgXmlRequest(dict);
    case CloudRequestGetMsgContacts: return createGetMsgContactXmlRequest(dict);
    default: return nullptr;
    }
}

int IMessage::parseXml(const OptionalText& xml, int type, const DictRef& output) {
    switch (type) {
    case CloudRequestAddMsg: return parseAddMsgXml(xml, output);
    case CloudRequestDelCatalogMsg: return parseDeleteMsgXml(xml, output);
    // Goes to the variant that can split a multipart reply; it falls back to parseGetMsgByIDXml
    // for plain XML.
    case CloudRequestGetUniMsgByID: return parseGetMsgByIDXmlEx(xml, output);
    case CloudRequestGetUniMsg: return parseGetMsgXml(xml, output);
    case CloudRequestGetMsgContacts: return parseGetMsgContactXml(xml, output);
    default: return -1;
    }
}

void IMessage::setBoundary(const Notification& notification) {
    if (!notification.userInfo) return;
    // The boundary travels under the notification's own name as key. It replaces the one from the
    // reply before, whereas a notification without userInfo leaves that one in place.
    setStrBoundary(notification.userInfo->get(kBoundaryNotification).stringValue());
}

void IMessage::observeBoundary() {
    // Each request by ID calls this, so the flag keeps the object from being registered again and
    // again.
    if (observingBoundary_) return;
    observingBoundary_ = true;
    ZNotification::sharedInstance().registerObserver(
        this, [this](const Notification& notification) { setBoundary(notification); }, kBoundaryNotification);
}

void IMessage::getXmlNode(const TreeXMLElementRef& element, const DictRef& output, const std::string& key) {
    auto child = element ? firstChild(element, key) : nullptr;
    if (!child) return;
    // A child without text is stored as an empty string, which lets a caller tell an empty field
    // from an absent one, whose key is not set.
    output->set(key, child->stringValue().value_or(""));
}

// Requests.

std::shared_ptr<HttpParam> IMessage::framedRequest(const DictRef& dict, int type, const BodyWriter& children) {
    ZZLOG_INFO(" Begin.");
    // There is no range check: callers must pass a type that has a row in kFrames.
    const RequestFrame& frame = kFrames[type - CloudRequestAddMsg];
    auto param = createHttpParamWithType(type, frame.suffix, dict);
    ServiceXmlWriter body;
    body.open(frame.root);
    children(body);
    body.close(frame.root);
    param->setStrBody(body.text());
    // Both log lines pass the body through LogMask; the request itself carries the unmasked text.
    ZZLOG_VERBOSE("Body = %@", LogMask::body(body.text()));
    ZZLOG_INFO("xml = %@", LogMask::body(body.text()));
    ZZLOG_INFO(" End.");
    return param;
}

std::shared_ptr<HttpParam> IMessage::createAddMsgXmlRequest(const DictRef& dict) {
    return framedRequest(dict, CloudRequestAddMsg, [&dict](ServiceXmlWriter& body) {
        // Without a "msg" array no uniMsg element is written, and the body holds just what follows
        // the loop.
        if (auto messages = dict ? dict->get("msg").array() : nullptr) {
            for (const auto& message : *messages) {
                body.open("uniMsg");
                writeKeys(body, message.dict(), kAddedMessageKeys);
                auto contents = message["ctnLst"].array();
                // An empty content list is left out together with its ctnLst element. Otherwise
                // the element is opened with the number of entries, which has to match what the
                // loop writes.
                if (contents && !contents->empty()) {
                    body.openList("ctnLst", contents->size());
                    for (const auto& content : *contents) {
                        body.open("msgCtn");
                        writeKeys(body, content.dict(), kContentKeys);
                        body.close("msgCtn");
                    }
                    body.close("ctnLst");
                }
                body.close("uniMsg");
            }
        }
        // Read from the request's dictionary, not from a message, and written once after the last
        // of them.
        writeKeys(body, dict, {"usrType"});
    });
}

std::shared_ptr<HttpParam> IMessage::createDeleteMsgXmlRequest(const DictRef& dict) {
    return framedRequest(dict, CloudRequestDelCatalogMsg, [&dict](ServiceXmlWriter& body) {
        writeKeys(body, dict, {"ownerMSISDN"});
        // Both lists use ID as the name of their items, so only the enclosing element tells
        // catalogs from messages.
        body.list("catalogIDs", dict ? dict->get("catalogIDs") : Value(), "ID");
        body.list("msgIDs", dict ? dict->get("msgIDs") : Value(), "ID");
    });
}

std::shared_ptr<HttpParam> IMessage::createGetMsgByIDXmlRequest(const DictRef& dict) {
    // Registered before the request is handed out, so that the boundary announced for its reply is
    // not missed. Without it parseGetMsgByIDXmlEx would treat a multipart reply as plain XML.
    observeBoundary();
    return framedRequest(dict, CloudRequestGetUniMsgByID,
                         [&dict](ServiceXmlWriter& body) { writeKeys(body, dict, {"account", "msgID"}); });
}

std::shared_ptr<HttpParam> IMessage::createGetMsgXmlRequest(const DictRef& dict) {
    return framedRequest(dict, CloudRequestGetUniMsg,
                         [&dict](ServiceXmlWriter& body) { writeKeys(body, dict, kListRequestKeys); });
}

std::shared_ptr<HttpParam> IMessage::createGetMsgContactXmlRequest(const DictRef& dict) {
    return framedRequest(dict, CloudRequestGetMsgContacts, [&dict](ServiceXmlWriter& body) {
        writeKeys(body, dict, kContactRequestKeys);
        for (const char* key : kContactRangeKeys) {
            const Value value = dict ? dict->get(key) : Value();
            // These four fields go out with "0" when missing, in contrast to the fields above,
            // which are passed on as nil.
            body.value(key, value.isNil() ? Value(kNoRange) : value);
        }
    });
}

// Replies.

int IMessage::parseFramed(const OptionalText& xml, const DictRef& output, const ReplyReader& read) {
    std::shared_ptr<TreeXMLDocument> document;
    if (parseDocument(xml, document) != 0) return -1;
    auto root = document->rootElement();
    const int status = readResultCode(root, output);
    // The reader function runs only on success, so it need not look at the result code. Its own
    // return value becomes the status, which lets readList still fail a reply whose code was 0.
    if (status == 0) return read(root);
    // On failure the server's description is added to the output, if it has a text, and the
    // server's code is returned unchanged.
    if (auto desc = firstChild(root, kDescKey)) {
        if (auto text = desc->stringValue()) output->set(kDescKey, *text);
    }
    return status;
}

// Takes the parsing as a function so that it can log the reply before and the filled dictionary
// after it. Both go through LogMask, and the status is passed on as it is.
int IMessage::parseLogged(const OptionalText& xml, const DictRef& output, const std::function<int()>& parse) {
    ZZLOG_INFO(" Begin.");
    ZZLOG_VERBOSE("response Xml = %@", LogMask::body(xml));
    const int status = parse();
    ZZLOG_VERBOSE("dictionary = %@", LogMask::value(output));
    ZZLOG_INFO(" End.");
    return status;
}

int IMessage::parseAddMsgXml(const OptionalText& xml, const DictRef& output) {
    return parseLogged(xml, output, [&] {
        return parseFramed(xml, output, [&output](const TreeXMLElementRef& root) {
            // All results write to the same flat output, so with several addMsgRt elements the
            // last one that has a given key wins. The disk sizes land beside "msgID", not in a
            // dictionary of their own.
            for (const auto& added : root->elementsForName("addMsgRt")) {
                getXmlNode(added, output, "msgID");
                if (auto disk = firstChild(added, "diskInfo")) copyChildren(disk, output, kDiskKeys);
            }
            return 0;
        });
    });
}

int IMessage::parseDeleteMsgXml(const OptionalText& xml, const DictRef& output) {
    // Such a reply carries nothing to read beyond its result code and description, both of which
    // parseFramed handles.
    return parseLogged(xml, output,
                       [&] { return parseFramed(xml, output, [](const TreeXMLElementRef&) { return 0; }); });
}

int IMessage::parseGetMsgXml(const OptionalText& xml, const DictRef& output) {
    return parseLogged(xml, output, [&] {
        return parseFramed(xml, output, [&output](const TreeXMLElementRef& root) { return readList(root, output); });
    });
}

// A list without its two counts cannot be paged: a failure.
int IMessage::readList(const TreeXMLElementRef& root, const DictRef& output) {
    auto set = firstChild(root, "uniMsgSet");
    // A reply without a message set is a success with no entries, unlike a set that lacks its
    // counts.
    if (!set) return 0;
    // Only the presence of the two elements is checked: an empty count passes and is stored as an
    // empty string.
    if (!firstChild(set, "count") || !firstChild(set, "unrdMsgSum")) return -1;
    copyChildren(set, output, {"count", "unrdMsgSum"});
    auto list = firstChild(set, "msgLst");
    auto messages = std::make_shared<Array>();
    // A missing msgLst counts as a list without messages. The counts are stored either way, and
    // "msgLst" is set only when there is at least one record.
    for (const auto& message : list ? list->elementsForName("uniMsg") : std::vector<TreeXMLElementRef>()) {
        auto record = std::make_shared<Dict>();
        copyChildren(message, record, kMessageKeys);
        copyChildren(message, record, kListedMessageTail);
        setList(record, "ctnLst", childRecords(message, "ctnLst", "msgCtn", kContentKeys));
        copyChildren(message, record, kListedMessageEnd);
        messages->push(record);
    }
    if (!messages->empty()) output->set("msgLst", messages);
    return 0;
}

int IMessage::parseGetMsgByIDXml(const OptionalText& xml, const DictRef& output) {
    return parseFramed(xml, output, [&output](const TreeXMLElementRef& root) {
        auto withAttachment = firstChild(root, "uniMsgDtlWithAtt");
        auto detail = withAttachment ? firstChild(withAttachment, "uniMsgDtl") : nullptr;
        auto message = detail ? firstChild(detail, "uniMsg") : nullptr;
        // A gap anywhere on the path uniMsgDtlWithAtt, uniMsgDtl, uniMsg ends here with status 0
        // and no message fields in the output.
        if (!message) return 0;
        // The one message goes straight into the output, where readList makes a record for each.
        copyChildren(message, output, kMessageKeys);
        setList(output, "ctnLst", childRecords(message, "ctnLst", "msgCtn", kContentKeys));
        copyChildren(message, output, kDetailMessageEnd);
        // The receipts lie beside uniMsg in the reply, not inside it, hence the reading from
        // `detail`.
        setList(output, "rcvRpt", childRecords(detail, "rcvRpt", "msgRcvRpt", kReceiptKeys));
        return 0;
    });
}

int IMessage::parseGetMsgContactXml(const OptionalText& xml, const DictRef& output) {
    return parseLogged(xml, output, [&] {
        return parseFramed(xml, output, [&output](const TreeXMLElementRef& root) {
            // The reply calls the list "array"; the output has it under the name of its items.
            setList(output, "msgContact", childRecords(root, "array", "msgContact", kContactKeys));
            return 0;
        });
    });
}

int IMessage::parseGetMsgByIDXmlEx(const OptionalText& xml, const DictRef& output) {
    return parseLogged(xml, output, [&] {
        // The test for an empty boundary is needed because searching for an empty string succeeds
        // at position 0, which would send each plain reply down the multipart path.
        if (strBoundary_.empty() || !xml || xml->empty() || xml->find(strBoundary_) == std::string::npos) {
            return parseGetMsgByIDXml(xml, output);
        }
        const auto start = xml->find(kResultStart);
        const auto end = xml->find(kResultEnd);
        // Both markers are searched from the beginning of the text. With the end ahead of the
        // start, the unsigned length computed below would wrap around.
        if (start == std::string::npos || end == std::string::npos || end < start) {
            ZZLOG_ERROR("bad message format, can't find xml part");
            return -1;
        }
        // Moves past the end marker, so that the piece cut out includes its closing tag and parses
        // as a document of its own.
        const auto xmlEnd = end + std::string_view(kResultEnd).size();
        if (parseGetMsgByIDXml(xml->substr(start, xmlEnd - start), output) != 0) {
            ZZLOG_ERROR("bad xml format");
            return -1;
        }
        // Gets only what follows the XML, so positions there count from that point. The message
        // fields are already in the output by now and stay there if the attachment fails.
        return parseAttachment(xml->substr(xmlEnd), output);
    });
}

// A part without usable data (no binary header, no closing boundary, too
// short) leaves the reply without MMS data.
int IMessage::parseAttachment(const std::string& rest, const DictRef& output) {
    const auto header = rest.find(kBinaryHeader);
    if (rest.find(strBoundary_) == std::string::npos || header == std::string::npos) {
        ZZLOG_ERROR("Error: not found banary part.");
        return 0;
    }
    // With a header of 30 characters at 50, the text starts at 50 + 30 + 4 = 84. If the boundary
    // then follows at 200, the text is 200 - 4 - 84 = 112 characters long, from 84 to 195.
    const auto textStart = header + std::string_view(kBinaryHeader).size() + kBinaryLead;
    // Searching from the start of the text passes over a delimiter line that stands before the
    // header and finds the closing one.
    const auto boundary = textStart <= rest.size() ? rest.find(strBoundary_, textStart) : std::string::npos;
    // A boundary closer than kBoundaryLead would make the length below wrap around. At exactly
    // that distance the text is empty and still goes to the decoder.
    if (boundary == std::string::npos || boundary < textStart + kBoundaryLead) {
        ZZLOG_ERROR("Error: not found banary part.");
        return 0;
    }
    const std::string_view encoded = std::string_view(rest).substr(textStart, boundary - kBoundaryLead - textStart);
    auto pdu = Base64Codec::decodeData(
        std::span(reinterpret_cast<const std::uint8_t*>(encoded.data()), encoded.size()));
    // From here on a failure gives -1: a part that is present but cannot be decoded fails the
    // reply, whereas a part that was not found above does not.
    if (!pdu) {
        ZZLOG_ERROR("Decode base64 error.");
        return -1;
    }
    PduParser parser;
    auto body = parser.parseData(*pdu);
    if (!body) {
        ZZLOG_ERROR("Decode PDU error.");
        return -1;
    }
    auto parts = std::make_shared<Array>();
    // The key is set even when the body has no parts, so an empty array means a decoded attachment
    // without content, and a missing key means that there was none.
    for (const auto& part : body->getAllParts()) parts->push(part);
    output->set(kAttachmentKey, parts);
    return 0;
}

}  // namespace velora::cloud
