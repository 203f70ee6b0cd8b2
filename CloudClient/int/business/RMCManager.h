#pragma once

#include "CloudClient/int/business/BaseService.h"
#include "CloudClient/int/framework/ICloudProtocol.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The service handler of the push-notification settings: type 11001 sends the
// device's notification parameters to the push-settings server (a server of
// its own, not the cloud server) and reads the result code. Accepts 11000 to
// 11999; stateless.
class RMCManager : public BaseService, public ICloudProtocol {
public:
    static constexpr int CloudRequestSetNotificationParam = 11001;
    static constexpr int kFirstAcceptedType = 11000;
    static constexpr int kLastAcceptedType = 11999;
    static constexpr const char* kPath = "salvoriaApp/devapp/IMSGSetting";

    bool canHandleReq(int type) override;
    bool respondsToParameterCheck() const override { return true; }
    int parameterCheck(const DictRef& dict, int type) override;
    std::shared_ptr<HttpParam> createXmlRequest(const DictRef& dict, int type) override;
    int parseXml(const OptionalText& xml, int type, const DictRef& output) override;

    std::shared_ptr<HttpParam> createSetNotificationParamXmlRequest(const DictRef& dict);
    int parseSetNotificationParamXml(const OptionalText& xml, const DictRef& output);
};

}  // namespace velora::cloud
