/*
 * Routes each request type to the service handlers by walking them in registration order. Building
 * a request may go past a handler that accepts the type but returns no record, while the parameter
 * check, both parse calls and the off-main-thread question stop at the first accepting handler.
 * With two handlers accepting one type, the second can therefore build a request whose reply the
 * first one parses.
 */
#include "CloudClient/int/framework/InternalManager.h"

#include "CloudClient/int/framework/ClientLog.h"
#include "CloudClient/int/framework/HttpParam.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

void InternalManager::registerRequestHandler(std::shared_ptr<ICloudProtocol> handler) {
    arrayRequestHandler_.push_back(std::move(handler));
}

bool InternalManager::canHandleReq(int /*type*/) {
    return true;
}

ICloudProtocol* InternalManager::firstHandlerFor(int type) const {
    for (const auto& handler : arrayRequestHandler_) {
        if (handler->canHandleReq(type)) return handler.get();
    }
    return nullptr;
}

int InternalManager::parameterCheck(const DictRef& dict, int type) {
    ICloudProtocol* handler = firstHandlerFor(type);
    return handler && handler->respondsToParameterCheck() ? handler->parameterCheck(dict, type) : 0;
}

std::shared_ptr<HttpParam> InternalManager::createXmlRequest(const DictRef& dict, int type) {
    for (const auto& handler : arrayRequestHandler_) {
        if (!handler->canHandleReq(type)) continue;
        // An accepting handler that returns no record leaves one log line and the search moves on;
        // a type that nobody accepts returns null without logging.
        if (auto param = handler->createXmlRequest(dict, type)) return param;
        ZZLOG_ERROR(kCreateFailedLog);
    }
    return nullptr;
}

int InternalManager::parseXml(const OptionalText& xml, int type, const DictRef& output) {
    ICloudProtocol* handler = firstHandlerFor(type);
    return handler ? handler->parseXml(xml, type, output) : -1;
}

int InternalManager::parseSpooledXml(const SpooledReply& xml, int type, const DictRef& output) {
    ICloudProtocol* handler = firstHandlerFor(type);
    return handler ? handler->parseSpooledXml(xml, type, output) : -1;
}

bool InternalManager::parsesOffMainThread(int type) {
    ICloudProtocol* handler = firstHandlerFor(type);
    return handler && handler->parsesOffMainThread(type);
}

}  // namespace velora::cloud
