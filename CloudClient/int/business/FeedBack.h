#pragma once

#include <string>
#include <utility>
#include <vector>

#include "CloudClient/int/framework/ICloudProtocol.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The service handler of feedback: saving a feedback text at the support site
// (10001), submitting the feedback form (10002) and asking for a crash-log
// upload slot (10003). Query values are percent-encoded one by one, so no
// value can split the query; the token goes in the "ssic" header, never into
// an address that logs and proxies keep. Accepts 10000 to 10999; stateless.
class FeedBack : public ICloudProtocol {
public:
    static constexpr int CloudRequestFeedBackSave = 10001;
    static constexpr int CloudRequestFeedBack = 10002;
    static constexpr int CloudRequestFeedBackFileUpload = 10003;
    static constexpr int kFirstAcceptedType = 10000;
    static constexpr int kLastAcceptedType = 10999;

    static constexpr const char* kSupportSiteUrl = "http://support.velora.example";
    static constexpr const char* kSavePath = "/support/saveclientfeedback";
    static constexpr const char* kUploadPath = "marketPlat/outerFeedbackFileUpload.action";
    static constexpr const char* kTokenHeader = "ssic";

    static constexpr const char* kTokenKey = "RequestFeedBackToken";
    static constexpr const char* kTolvanIDKey = "RequestFeedBackTolvanID";
    static constexpr const char* kProductVersionKey = "RequestFeedBackProductVersion";
    static constexpr const char* kActionTypeKey = "RequestFeedBackActionType";
    static constexpr const char* kTitleKey = "RequestFeedBackTitle";
    static constexpr const char* kContentKey = "RequestFeedBackContent";
    static constexpr const char* kUploadTokenKey = "token";

    static constexpr const char* kCodeKey = "RespondFeedBackCode";
    static constexpr const char* kDescriptionKey = "RespondFeedBackDescription";
    static constexpr const char* kTooShortCode = "2110";
    static constexpr const char* kTooShortDescription = "产品建议内容至少要10个字";
    static constexpr const char* kSavedCode = "1";

    bool canHandleReq(int type) override;
    std::shared_ptr<HttpParam> createXmlRequest(const DictRef& dict, int type) override;
    int parseXml(const OptionalText& xml, int type, const DictRef& output) override;

    std::shared_ptr<HttpParam> createFeedBackSaveXmlRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createFeedBackRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createFeedBackFileUploadRequest(const DictRef& dict);

    // 0 when the support site saved the feedback, -1 otherwise.
    int parseFeedBackSaveXml(const OptionalText& json, const DictRef& output);
    // The server's code: 0 when it took the request, its code when it refused
    // it, -1 when the reply does not parse or carries no numeric code.
    int parseFeedBack(const OptionalText& xml, const DictRef& output);
    int parseFeedBackFileUpload(const OptionalText& xml, const DictRef& output);

private:
    using QueryFields = std::vector<std::pair<const char*, const char*>>;

    // POST with the default headers and the token header when there is a token.
    static std::shared_ptr<HttpParam> queryRequest(int type, const std::string& url, const QueryFields& fields,
                                                   const DictRef& dict, const char* tokenKey);
    static std::string query(const QueryFields& fields, const DictRef& dict);
    static int statusOfCode(const DictRef& output, const char* codeKey);
};

}  // namespace velora::cloud
