/*
 * Builds and reads one exchange, type 11001, which sends notification settings as an XML body.
 * createXmlRequest hands the dictionary to a builder that writes its values as elements in a fixed
 * order; parseXml passes the reply to parseRootelement and returns its status. Nothing is kept
 * between the two calls.
 */
#include "CloudClient/int/business/RMCManager.h"

#include "CloudClient/int/business/ServiceLog.h"
#include "CloudClient/int/framework/ClientLog.h"
#include "CloudClient/int/framework/LogMask.h"
#include "formats/xml/ZXml.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

// Goes through addNodeHead like the root name, but has no matching addNodeEnd.
constexpr const char* kNotificationDeclaration = "?xml version='1.0' encoding='UTF-8' ?";
constexpr const char* kNotificationRootName = "setNotificationParam";
// Absent, these two are written as one self-closing element.
constexpr const char* kSelfClosingWhenAbsent[] = {"userID", "pushURI"};
// Each name is both the dictionary key and the element name, and the body follows this order.
constexpr const char* kElements[] = {"userID",        "clientType",         "deviceToken",
                                     "notifySwitch",  "timeForNotify",      "timeRangeForNotify",
                                     "softwareType",  "pushURI",            "appID"};

bool selfClosingWhenAbsent(std::string_view name) {
    for (const char* element : kSelfClosingWhenAbsent) {
        if (name == element) return true;
    }
    return false;
}

}  // namespace

bool RMCManager::canHandleReq(int type) { return type >= kFirstAcceptedType && type <= kLastAcceptedType; }

// Looks at nothing in the dictionary and returns 0 for a wrong type too; the mismatch is only
// logged.
int RMCManager::parameterCheck(const DictRef&, int type) {
    if (type != CloudRequestSetNotificationParam) ZZLOG_INFO(ServiceLog::kTypeErrorLog, __FILE__, __func__, type);
    return 0;
}

std::shared_ptr<HttpParam> RMCManager::createXmlRequest(const DictRef& dict, int type) {
    ZZLOG_INFO(ServiceLog::kBeginLog, __FILE__, __func__, LogMask::value(dict), type);
    std::shared_ptr<HttpParam> param;
    if (type == CloudRequestSetNotificationParam) {
        // The builder reads from the dictionary without a check, so a null one is replaced by an
        // empty one.
        param = createSetNotificationParamXmlRequest(dict ? dict : Dict::make());
    } else {
        // Type 11002, for instance, passes canHandleReq but ends here, and the caller gets a null
        // pointer.
        ZZLOG_INFO(ServiceLog::kTypeErrorLog, __FILE__, __func__, type);
    }
    ZZLOG_VERBOSE("%@", ServiceLog::request(dict, param));
    ZZLOG_INFO(ServiceLog::kEndLog, __FILE__, __func__, type);
    return param;
}

int RMCManager::parseXml(const OptionalText& xml, int type, const DictRef& output) {
    ZZLOG_INFO(ServiceLog::kParseBeginLog, __FILE__, __func__, type);
    int status = 0;
    if (type == CloudRequestSetNotificationParam) {
        status = parseSetNotificationParamXml(xml, output);
    } else {
        // The status stays 0 and the output is left as it was.
        ZZLOG_INFO(ServiceLog::kTypeErrorLog, __FILE__, __func__, type);
    }
    ZZLOG_VERBOSE("%@", ServiceLog::response(xml, output));
    ZZLOG_INFO(ServiceLog::kEndLog, __FILE__, __func__, type);
    return status;
}

std::shared_ptr<HttpParam> RMCManager::createSetNotificationParamXmlRequest(const DictRef& dict) {
    const OptionalText server = Config::getInstance().strRMCManagerServer();
    auto param = createHttpParamWithUrl(format("%@/%@", server ? Value(*server) : Value(), kPath),
                                        CloudRequestSetNotificationParam, dict);
    ZXml xml;
    xml.addNodeHead(kNotificationDeclaration);
    xml.addNodeHead(kNotificationRootName);
    for (const char* element : kElements) {
        const Value value = dict->get(element);
        // A missing userID becomes an empty node, while a missing deviceToken still goes to
        // addNode with its nil value.
        if (value.isNil() && selfClosingWhenAbsent(element)) {
            xml.addEmptyNode(element);
        } else {
            xml.addNode(element, value);
        }
    }
    xml.addNodeEnd(kNotificationRootName);
    param->setStrBody(xml.getXml());
    return param;
}

int RMCManager::parseSetNotificationParamXml(const OptionalText& xml, const DictRef& output) {
    // The document lives only for this call; what the caller needs must be in the output or the
    // status.
    std::shared_ptr<TreeXMLDocument> document;
    return parseRootelement(xml, document, output);
}

}  // namespace velora::cloud
