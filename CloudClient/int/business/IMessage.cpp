#include "CloudClient/int/business/IMessage.h"

#include "CloudClient/int/framework/ClientLog.h"
#include "CloudClient/int/framework/LogMask.h"
#include "CloudClient/int/framework/ZNotification.h"
#include "formats/codec/Base64Codec.h"
#include "formats/xml/TreeXMLElement.h"
#include "formats/xml/ZXml.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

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

constexpr const char* kDetailChildren[] = {"account", "msgID"};

// Characters between the end of the binary header and the Base64 text (its
// line end and the empty line), and between the text and the boundary (the
// line end and the two hyphens of the delimiter line).
constexpr std::size_t kBinaryLead = 4;
constexpr std::size_t kBoundaryLead = 4;

}  // namespace

IMessage::~IMessage() {
    if (observingBoundary_) ZNotification::sharedInstance().removeObserver(this, kBoundaryNotification);
}

bool IMessage::canHandleReq(int type) {
    return type >= CloudRequestAddMsg && type <= kLastAcceptedType;
}

std::shared_ptr<HttpParam> IMessage::createXmlRequest(const DictRef& dict, int type) {
    if (type == CloudRequestGetUniMsgByID) return createGetMsgByIDXmlRequest(dict);
    if (type < CloudRequestAddMsg || type > CloudRequestGetMsgContacts) return nullptr;
    return createFramedRequest(dict, type, {});
}

int IMessage::parseXml(const OptionalText& xml, int type, const DictRef& output) {
    if (type == CloudRequestGetUniMsgByID) return parseGetMsgByIDXmlEx(xml, output);
    if (type < CloudRequestAddMsg || type > CloudRequestGetMsgContacts) return -1;
    return parseFrame(xml, output);
}

void IMessage::setBoundary(const Notification& notification) {
    if (!notification.userInfo) return;
    setStrBoundary(notification.userInfo->get(kBoundaryNotification).stringValue());
}

void IMessage::observeBoundary() {
    if (observingBoundary_) return;
    observingBoundary_ = true;
    ZNotification::sharedInstance().registerObserver(
        this, [this](const Notification& notification) { setBoundary(notification); }, kBoundaryNotification);
}

std::shared_ptr<HttpParam> IMessage::createGetMsgByIDXmlRequest(const DictRef& dict) {
    observeBoundary();
    return createFramedRequest(dict, CloudRequestGetUniMsgByID, kDetailChildren);
}

std::shared_ptr<HttpParam> IMessage::createFramedRequest(const DictRef& dict, int type,
                                                         std::span<const char* const> children) {
    ZZLOG_INFO(" Begin.");
    const RequestFrame& frame = kFrames[type - CloudRequestAddMsg];
    auto param = createHttpParamWithType(type, frame.suffix, dict);
    ZXml body;
    body.addNodeHead(kXmlHead);
    body.addNodeHead(frame.root);
    for (const char* child : children) body.addNode(child, dict->get(child));
    body.addNodeEnd(frame.root);
    param->setStrBody(body.getXml());
    ZZLOG_VERBOSE("Body = %@", LogMask::body(body.getXml()));
    ZZLOG_INFO("xml = %@", LogMask::body(body.getXml()));
    ZZLOG_INFO(" End.");
    return param;
}

int IMessage::parseFrame(const OptionalText& xml, const DictRef& output) {
    std::shared_ptr<TreeXMLDocument> document;
    if (parseDocument(xml, document) != 0) return -1;
    auto root = document->rootElement();
    const int status = readResultCode(root, output);
    if (status == 0) return status;
    if (auto desc = firstChild(root, kDescKey)) {
        if (auto text = desc->stringValue()) output->set(kDescKey, *text);
    }
    return status;
}

int IMessage::parseGetMsgByIDXmlEx(const OptionalText& xml, const DictRef& output) {
    ZZLOG_INFO(" Begin.");
    if (strBoundary_.empty() || !xml || xml->empty() || xml->find(strBoundary_) == std::string::npos) {
        return parseFrame(xml, output);
    }
    const auto start = xml->find(kResultStart);
    const auto end = xml->find(kResultEnd);
    if (start == std::string::npos || end == std::string::npos || end < start) {
        ZZLOG_ERROR("bad message format, can't find xml part");
        return -1;
    }
    const auto xmlEnd = end + std::string_view(kResultEnd).size();
    if (parseFrame(xml->substr(start, xmlEnd - start), output) != 0) {
        ZZLOG_ERROR("bad xml format");
        return -1;
    }
    return parseAttachment(xml->substr(xmlEnd), output);
}

// A part without usable data (no binary header, no closing boundary) leaves
// the reply without an attachment.
int IMessage::parseAttachment(const std::string& rest, const DictRef& output) {
    const auto header = rest.find(kBinaryHeader);
    if (rest.find(strBoundary_) == std::string::npos || header == std::string::npos) {
        ZZLOG_ERROR("Error: not found banary part.");
        return 0;
    }
    const auto textStart = header + std::string_view(kBinaryHeader).size() + kBinaryLead;
    const auto boundary = textStart <= rest.size() ? rest.find(strBoundary_, textStart) : std::string::npos;
    if (boundary == std::string::npos || boundary < textStart + kBoundaryLead) {
        ZZLOG_ERROR("Error: not found banary part.");
        return 0;
    }
    const std::string encoded = rest.substr(textStart, boundary - kBoundaryLead - textStart);
    auto decoded = Base64Codec::decodeData(
        std::span(reinterpret_cast<const std::uint8_t*>(encoded.data()), encoded.size()));
    if (!decoded) {
        ZZLOG_ERROR("Decode base64 error.");
        return -1;
    }
    output->set(kAttachmentKey, std::move(*decoded));
    return 0;
}

}  // namespace velora::cloud
