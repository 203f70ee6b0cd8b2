#pragma once

#include "CloudClient/int/framework/ICloudProtocol.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The service handler of the operation log: type 7001 uploads a batch of
// usage-statistics records to the cloud server in one request and reads the
// server's result code. Accepts 7000 to 7999; stateless.
class IOprLog : public ICloudProtocol {
public:
    static constexpr int CloudRequestRecordOprLogEx = 7001;
    static constexpr int kFirstAcceptedType = 7000;
    static constexpr int kLastAcceptedType = 7999;
    static constexpr const char* kItemArrayKey = "RequestIOprItemArray";
    static constexpr const char* kResultCodeKey = "ResponseIOprLogCode";

    bool canHandleReq(int type) override;
    std::shared_ptr<HttpParam> createXmlRequest(const DictRef& dict, int type) override;
    int parseXml(const OptionalText& xml, int type, const DictRef& output) override;

    std::shared_ptr<HttpParam> createLogExXmlRequest(const DictRef& dict);
    // One item's elements, in their fixed order, an absent value as an empty element.
    std::string addItem(const DictRef& item);
    // 0 for result code 0; -1 for any other code, a reply that does not
    // parse or a root without a code.
    int parseLogExXml(const OptionalText& xml, const DictRef& output);
};

}  // namespace velora::cloud
