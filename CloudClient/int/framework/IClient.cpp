/*
 * Passes the application's calls on to the objects that do the work: requests, registrations and
 * transfers go to ICloudManager, login mode and tokens to Config, log settings to the log
 * functions and file digests to Utility. It keeps no state of its own, so the rules on threads,
 * order and duplicates are those of the object called. The first call that needs ICloudManager
 * also creates and starts it.
 */
#include "CloudClient/int/framework/IClient.h"

#include "CloudClient/int/framework/ClientLog.h"
#include "CloudClient/int/framework/Config.h"
#include "CloudClient/int/framework/ICloudManager.h"
#include "formats/codec/Utility.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The instance is never deleted, so a reference stays usable even while static objects are
// destroyed at exit.
IClient& IClient::sharedInstance() {
    static IClient* instance = new IClient;
    return *instance;
}

void IClient::InitConfig() {
    zzLogInit(true, true, true);
}

void IClient::setLogLevel(unsigned mask) {
    zzSetLogLevel(static_cast<int>(mask));
}

void IClient::setLoginMode(bool release) {
    Config::getInstance().setBRelease(release);
}

std::optional<std::string> IClient::getTokenByDomain(const std::optional<std::string>& domain) {
    if (!domain) return std::nullopt;
    DictRef tokens = Config::getInstance().dictToken();
    Value token = tokens ? tokens->get(*domain) : Value();
    // A missing token table and a domain absent from it both give the empty text; only a missing
    // domain gives nothing.
    return token ? token.stringValue() : std::string();
}

int IClient::postRequest(const DictRef& dict, int type) {
    return ICloudManager::getInstance().postRequest(dict, type);
}

void IClient::registerResponseHandler(const std::shared_ptr<ICloudProtocolUI>& handler, int type) {
    ICloudManager::getInstance().registerResponseHandler(handler, type);
}

void IClient::unregisterResponseHander(const std::shared_ptr<ICloudProtocolUI>& handler, int type) {
    ICloudManager::getInstance().unregisterResponseHander(handler, type);
}

void IClient::registerFileUpLoadHandler(const std::shared_ptr<ITransferProtocol>& handler,
                                        const std::string& upTaskID) {
    ICloudManager::getInstance().registerFileUpLoadHandler(handler, upTaskID);
}

void IClient::postFileUpLoadRequest(const DictRef& dict) {
    ICloudManager::getInstance().postFileUpLoadRequest(dict);
}

void IClient::postFileUpLoadRequestWithHandler(const DictRef& dict,
                                               const std::shared_ptr<ITransferProtocol>& handler) {
    ICloudManager::getInstance().postFileUpLoadRequestWithHandler(dict, handler);
}

// Unlike the posts, this can block: the manager waits until the chunk reads already queued are
// done.
void IClient::pauseUpLoad(const std::string& upTaskID) {
    ICloudManager::getInstance().pauseUpLoad(upTaskID);
}

void IClient::registerFileDownHandler(const std::shared_ptr<ITransferProtocol>& handler, const std::string& fileID) {
    ICloudManager::getInstance().registerFileDownHandler(handler, fileID);
}

void IClient::postFileDownRequestWithHandler(const DictRef& dict, const std::shared_ptr<ITransferProtocol>& handler) {
    ICloudManager::getInstance().postFileDownRequestWithHandler(dict, handler);
}

void IClient::postFileDownRequest(const DictRef& dict) {
    ICloudManager::getInstance().postFileDownRequest(dict);
}

void IClient::pauseDownLoad(const std::string& fileID) {
    ICloudManager::getInstance().pauseDownLoad(fileID);
}

// Serves uploads and downloads alike. The manager takes the same two arguments in the opposite
// order.
void IClient::unregisterFileHander(const std::shared_ptr<ITransferProtocol>& handler, const std::string& fileID) {
    ICloudManager::getInstance().unregisterFileHander(fileID, handler);
}

// The result is returned directly, so the caller waits for the whole digest; use a worker thread
// for large files and request the stop from another one.
std::optional<std::string> IClient::md5FileEncode(const std::string& path, std::stop_token stop) {
    return Utility::md5FileEncode(path, std::move(stop));
}

}  // namespace velora::cloud
