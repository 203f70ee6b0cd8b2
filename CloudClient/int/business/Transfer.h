#pragma once

#include <functional>
#include <memory>
#include <string>

#include "CloudClient/int/framework/HttpParam.h"
#include "CloudClient/int/framework/ICloudProtocol.h"
#include "formats/xml/QuickXML.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The service handler of uploads and downloads, types 5000 to 5006 (accepts
// 5000 to 5999): upload tasks, their state and deletion, the download address
// of a file and the offline downloads. Every request goes by POST to the
// cloud server's "/devapp/IUploadAndDownload" (5000 leaves the method to the
// transport, which posts a body). Replies are read with QuickXML from any
// root; a root without a numeric "resultCode" is a failure (-1). Stateless.
class Transfer : public ICloudProtocol {
public:
    static constexpr int CloudRequestPcUploadFileRequest = 5000;
    static constexpr int CloudRequestSyncUploadTaskInfo = 5001;
    static constexpr int CloudRequestDelUploadTask = 5002;
    static constexpr int CloudRequestDownloadRequest = 5003;
    static constexpr int CloudRequestAddOffLineTask = 5004;
    static constexpr int CloudRequestGetOffLine = 5005;
    static constexpr int CloudRequestUpdateOffLineTask = 5006;
    static constexpr int kLastAcceptedType = 5999;
    static constexpr const char* kUrlFormat = "%@/devapp/IUploadAndDownload";
    static constexpr const char* kResultCodeKey = "TransFerResultCode";
    static constexpr const char* kResultErrorKey = "TransferResultError";
    static constexpr const char* kResultArrayKey = "TransferResultArray";
    static constexpr const char* kOtherError = "other error";
    static constexpr const char* kUnknownError = "unknown error";

    bool canHandleReq(int type) override;
    std::shared_ptr<HttpParam> createXmlRequest(const DictRef& dict, int type) override;
    int parseXml(const OptionalText& xml, int type, const DictRef& output) override;

    std::shared_ptr<HttpParam> createUpLoadFileXml(const DictRef& dict);
    std::shared_ptr<HttpParam> createGetUpLoadTaskXml(const DictRef& dict);
    std::shared_ptr<HttpParam> createDelUpLoadTaskXml(const DictRef& dict);
    std::shared_ptr<HttpParam> createDownLoadFileXml(const DictRef& dict);
    std::shared_ptr<HttpParam> createAddOfflineTaskXml(const DictRef& dict);
    std::shared_ptr<HttpParam> createGetOfflineTaskXml(const DictRef& dict);
    std::shared_ptr<HttpParam> createUpDateOffLineTaskXml(const DictRef& dict);

    int parseUpLoadFileXml(const OptionalText& xml, const DictRef& output);
    int parseGetUpLoadTaskXml(const OptionalText& xml, const DictRef& output);
    int parseDelUpLoadTaskXml(const OptionalText& xml, const DictRef& output);
    int parseDownLoadFileXml(const OptionalText& xml, const DictRef& output);
    int parseAddOfflineTaskXml(const OptionalText& xml, const DictRef& output);
    int parseGetOfflineTaskXml(const OptionalText& xml, const DictRef& output);
    int parseUpDateOffLineTaskXml(const OptionalText& xml, const DictRef& output);

private:
    using Builder = std::shared_ptr<HttpParam> (Transfer::*)(const DictRef&);
    using Parser = int (Transfer::*)(const OptionalText&, const DictRef&);

    // The builder and parser of a type of the table; none for another type.
    static Builder builderFor(int type);
    static Parser parserFor(int type);
    using SuccessReader = std::function<void(const QuickXMLElement* root, const DictRef& output)>;
    enum class DescSource { ChildElement, RootAttribute };

    static std::shared_ptr<HttpParam> record(int type, const std::string& body);
    // The common reading: the log line, the root, the result code, the
    // failure keys; the type's own reading on success.
    static int parseReply(const OptionalText& xml, const DictRef& output, const char* logFormat, DescSource desc,
                          const SuccessReader& readSuccess);
};

}  // namespace velora::cloud
