#pragma once

#include "CloudClient/int/business/BaseService.h"
#include "CloudClient/int/framework/ICloudProtocol.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The service handler of the disk quota: type 6000 asks the cloud server for
// the total and free size of a user's disk. Accepts 6000 to 6998.
class Disk : public BaseService, public ICloudProtocol {
public:
    static constexpr int CloudRequestGetDiskInfo = 6000;
    static constexpr int kLastAcceptedType = 6998;
    static constexpr const char* kUrlSuffix = "/devapp/IUser";
    static constexpr const char* kRootName = "getDiskInfo";
    static constexpr const char* kMSISDNKey = "MSISDN";
    static constexpr const char* kDiskInfoName = "diskInfo";
    static constexpr const char* kFreeDiskSizeKey = "freeDiskSize";
    static constexpr const char* kDiskSizeKey = "diskSize";

    bool canHandleReq(int type) override;
    std::shared_ptr<HttpParam> createXmlRequest(const DictRef& dict, int type) override;
    int parseXml(const OptionalText& xml, int type, const DictRef& output) override;

    std::shared_ptr<HttpParam> createGetDiskInfoXmlRequest(const DictRef& dict);
    int parseGetDiskInfoXml(const OptionalText& xml, const DictRef& output);
    // Stores the text of the element's first child of that name, if any.
    void getXmlNode(const TreeXMLElementRef& element, const DictRef& output, const std::string& key);
};

}  // namespace velora::cloud
