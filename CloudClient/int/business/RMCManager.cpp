#include "CloudClient/int/business/RMCManager.h"

#include "CloudClient/int/framework/ClientLog.h"
#include "formats/ZXml.h"

namespace {

constexpr const char* kBeginLog = "FILE:[%s] FUNC:[%s] ---begin---:input dict = %@ type[%d].";
constexpr const char* kParseBeginLog = "FILE:[%s] FUNC:[%s] ---begin---:type[%d].";
constexpr const char* kEndLog = "FILE:[%s] FUNC:[%s] ---end---:type[%d].";
constexpr const char* kTypeErrorLog = "FILE:[%s] FUNC:[%s] ---end---:type[%d] is error.";
constexpr const char* kRequestLog = "Client Request:\r\ninput para = %@, \r\nhttpparam = %@\r\n\r\n";
constexpr const char* kNoRequestLog = "Client Request:\r\ninput para = %@, \r\nhttpparam is null\r\n\r\n";
constexpr const char* kResponseLog = "Server Response:\r\ninput para = %@,\r\n output para = %@\r\n\r\n";
constexpr const char* kDeclaration = "?xml version='1.0' encoding='UTF-8' ?";
constexpr const char* kRootName = "setNotificationParam";
// Absent, these two are written as one self-closing element.
constexpr const char* kSelfClosingWhenAbsent[] = {"userID", "pushURI"};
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

int RMCManager::parameterCheck(const DictRef&, int type) {
    if (type != CloudRequestSetNotificationParam) ZZLOG_INFO(kTypeErrorLog, __FILE__, __func__, type);
    return 0;
}

std::shared_ptr<HttpParam> RMCManager::createXmlRequest(const DictRef& dict, int type) {
    ZZLOG_INFO(kBeginLog, __FILE__, __func__, dict, type);
    std::shared_ptr<HttpParam> param;
    if (type == CloudRequestSetNotificationParam) {
        param = createSetNotificationParamXmlRequest(dict ? dict : Dict::make());
        ZZLOG_VERBOSE(kRequestLog, dict, param->description());
    } else {
        ZZLOG_INFO(kTypeErrorLog, __FILE__, __func__, type);
        ZZLOG_VERBOSE(kNoRequestLog, dict);
    }
    ZZLOG_INFO(kEndLog, __FILE__, __func__, type);
    return param;
}

int RMCManager::parseXml(const OptionalText& xml, int type, const DictRef& output) {
    ZZLOG_INFO(kParseBeginLog, __FILE__, __func__, type);
    int status = 0;
    if (type == CloudRequestSetNotificationParam) {
        status = parseSetNotificationParamXml(xml, output);
    } else {
        ZZLOG_INFO(kTypeErrorLog, __FILE__, __func__, type);
    }
    ZZLOG_VERBOSE(kResponseLog, xml ? Value(*xml) : Value(), output);
    ZZLOG_INFO(kEndLog, __FILE__, __func__, type);
    return status;
}

std::shared_ptr<HttpParam> RMCManager::createSetNotificationParamXmlRequest(const DictRef& dict) {
    const OptionalText server = Config::getInstance().strRMCManagerServer();
    auto param = createHttpParamWithUrl(format("%@/%@", server ? Value(*server) : Value(), kPath),
                                        CloudRequestSetNotificationParam, dict);
    ZXml xml;
    xml.addNodeHead(kDeclaration);
    xml.addNodeHead(kRootName);
    for (const char* element : kElements) {
        const Value value = dict->get(element);
        if (value.isNil() && selfClosingWhenAbsent(element)) {
            xml.addEmptyNode(element);
        } else {
            xml.addNode(element, value);
        }
    }
    xml.addNodeEnd(kRootName);
    param->setStrBody(xml.getXml());
    return param;
}

int RMCManager::parseSetNotificationParamXml(const OptionalText& xml, const DictRef& output) {
    std::shared_ptr<TreeXMLDocument> document;
    return parseRootelement(xml, document, output);
}
