#pragma once

#include <memory>
#include <optional>
#include <string>

#include "CloudClient/int/framework/ICloudProtocolUI.h"
#include "CloudClient/int/framework/ITransferProtocol.h"
#include "platform/foundation/Dict.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The application's only door into the client library. Every operation runs
// on the caller's thread and returns at once; replies come later through the
// registered handlers (see ICloudManager).
class IClient {
public:
    static IClient& sharedInstance();

    // Logging to the console, the system log and the rolling files.
    void InitConfig();
    void setLogLevel(unsigned mask);
    // Yes selects the release server set.
    void setLoginMode(bool release);
    // Nothing for no domain; the empty text for a domain without a token.
    std::optional<std::string> getTokenByDomain(const std::optional<std::string>& domain);

    int postRequest(const DictRef& dict, int type);
    void registerResponseHandler(const std::shared_ptr<ICloudProtocolUI>& handler, int type);
    void unregisterResponseHander(const std::shared_ptr<ICloudProtocolUI>& handler, int type);

    void registerFileUpLoadHandler(const std::shared_ptr<ITransferProtocol>& handler, const std::string& upTaskID);
    void postFileUpLoadRequest(const DictRef& dict);
    void postFileUpLoadRequestWithHandler(const DictRef& dict, const std::shared_ptr<ITransferProtocol>& handler);
    void pauseUpLoad(const std::string& upTaskID);
    void registerFileDownHandler(const std::shared_ptr<ITransferProtocol>& handler, const std::string& fileID);
    void postFileDownRequestWithHandler(const DictRef& dict, const std::shared_ptr<ITransferProtocol>& handler);
    void postFileDownRequest(const DictRef& dict);
    void pauseDownLoad(const std::string& fileID);
    void unregisterFileHander(const std::shared_ptr<ITransferProtocol>& handler, const std::string& fileID);

    // 32 upper-case hexadecimal digits; nothing when the file cannot be read.
    std::optional<std::string> md5FileEncode(const std::string& path);

private:
    IClient() = default;
};

}  // namespace velora::cloud
