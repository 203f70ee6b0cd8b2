/*
 * Uploads a batch of usage records as one XML POST and reads the server's verdict on it. Type 7001
 * alone leads to a request or a parse; the rest of the accepted range yields a null request or -1.
 * Every record of the caller's array becomes an XML fragment of its own, which goes into the outer
 * document as character data. The reply is judged by a single attribute on its root.
 */
#include "CloudClient/int/business/IOprLog.h"

#include <utility>

#include "CloudClient/int/framework/ClientLog.h"
#include "CloudClient/int/framework/LogMask.h"
#include "CloudClient/int/framework/HttpParam.h"
#include "formats/xml/TreeXMLDocument.h"
#include "formats/xml/TreeXMLElement.h"
#include "formats/xml/ZXml.h"
#include "platform/foundation/Array.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

constexpr const char* kUrlFormat = "%@/devapp/ILog";
constexpr const char* kRootName = "recordOprLogEx";
constexpr const char* kLogName = "userBehaviorLog";
constexpr const char* kLengthAttribute = "length";
constexpr const char* kItemName = "item";
constexpr const char* kResultCodeAttribute = "resultCode";

// Pairs the caller's dictionary key with the element name that is sent. The two differ in places:
// RequestIOprLogEndTime goes out as "time" and RequestIOprLogAppType as "addType". The order here
// is the order of the elements in the request.
constexpr std::pair<const char*, const char*> kItemElements[] = {
    {"RequestIOprLogKey", "key"},
    {"RequestIOprLogStartTime", "oprStartTime"},
    {"RequestIOprLogEndTime", "time"},
    {"RequestIOprLogOwner", "owner"},
    {"RequestIOprLogUid", "uid"},
    {"RequestIOprLogOperated", "operated"},
    {"RequestIOprLogCaid", "caid"},
    {"RequestIOprLogCoid", "coid"},
    {"RequestIOprLogFid", "fid"},
    {"RequestIOprLogShare", "share"},
    {"RequestIOprLogReqChunnel", "reqChannel"},
    {"RequestIOprLogOther", "other"},
    {"RequestIOprLogContentType", "contentType"},
    {"RequestIOprLogResult", "result"},
    {"RequestIOprLogAppType", "addType"},
    {"RequestIOprLogClinetIP", "clinetIP"},
    {"RequestIOprLogUserAgent", "userAgent"},
    {"RequestIOprLogILoginType", "iLoginType"},
    {"RequestIOprLogBodySize", "bodySize"},
    {"RequestIOprLogOprCount", "oprCount"},
    {"RequestIOprLogDevType", "devType"},
    {"RequestIOprLogOs", "os"},
    {"RequestIOprLogDeltaSpace", "deltaSpace"},
    {"RequestIOprLogTagList", "tagList"},
    {"RequestIOprLogLoginfirsttime", "loginfirsttime"},
    {"RequestIOprLogDevModel", "devModel"},
    {"RequestIOprLogClientVer", "clientVer"},
    {"RequestIOprLogNetType", "netType"},
};

}  // namespace

bool IOprLog::canHandleReq(int type) { return type >= kFirstAcceptedType && type <= kLastAcceptedType; }

std::shared_ptr<HttpParam> IOprLog::createXmlRequest(const DictRef& dict, int type) {
    return type == CloudRequestRecordOprLogEx ? createLogExXmlRequest(dict) : nullptr;
}

int IOprLog::parseXml(const OptionalText& xml, int type, const DictRef& output) {
    return type == CloudRequestRecordOprLogEx ? parseLogExXml(xml, output) : -1;
}

std::shared_ptr<HttpParam> IOprLog::createLogExXmlRequest(const DictRef& dict) {
    auto param = std::make_shared<HttpParam>();
    param->setType(CloudRequestRecordOprLogEx);
    param->setStrMethod("POST");
    param->makeDefaultHead();
    const OptionalText server = Config::getInstance().strOseServer();
    param->setStrUrl(format(kUrlFormat, server ? Value(*server) : Value()));
    ZZLOG_INFO("url = %@", LogMask::url(*param->strUrl()));

    // A null dictionary or a missing array still gives a well-formed request, with length 0 and no
    // items.
    const ArrayRef items = dict ? dict->get(kItemArrayKey).array() : nullptr;
    ZXml xml;
    xml.addNodeHead(kRootName);
    xml.addNodeHeadWithAtti(kLogName);
    // The count is an attribute of the log element, so it has to be written before
    // completeNodeHeadWithAtti closes the start tag.
    xml.addAttr(kLengthAttribute, items ? items->size() : 0);
    xml.completeNodeHeadWithAtti();
    if (items) {
        // The fragment's own tags travel inside CDATA, so the outer document sees them as text and
        // not as child elements.
        for (const Value& item : *items) xml.addCDataNode(kItemName, addItem(item.dict()));
    }
    xml.addNodeEnd(kLogName);
    xml.addNodeEnd(kRootName);
    param->setStrBody(xml.getXml());
    ZZLOG_INFO("IOpr strBody = %@", LogMask::body(xml.getXml()));
    return param;
}

std::string IOprLog::addItem(const DictRef& item) {
    ZXml xml;
    // Walks the table, not the record, so keys the table does not list are left out and a null
    // record still yields the full set of elements.
    for (const auto& [key, element] : kItemElements) xml.addNode(element, item ? item->get(key) : Value());
    return xml.getXml();
}

int IOprLog::parseLogExXml(const OptionalText& xml, const DictRef& output) {
    auto document = xml ? TreeXMLDocument::initWithXMLString(*xml, 0, nullptr) : nullptr;
    auto root = document ? document->rootElement() : nullptr;
    if (!root) return -1;
    auto code = root->attributeForName(kResultCodeAttribute);
    auto text = code ? code->stringValue() : std::nullopt;
    if (!text) return -1;
    // The code is stored before it is judged, so the caller can read a refusal's code too. When -1
    // comes from an unreadable reply, the key is not set.
    output->set(kResultCodeKey, *text);
    return Value(*text).intValue() == 0 ? 0 : -1;
}

}  // namespace velora::cloud
