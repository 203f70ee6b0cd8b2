#pragma once

#include <mutex>

#include "CloudClient/int/business/BaseService.h"
#include "CloudClient/int/framework/ICloudProtocol.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The service handler of the private safe box: sign-in with the box's own
// password (sent only as its SHA-256 digest), sign-out, setting and sending
// the password, and the sign-in status, types 9000 to 9004; it keeps the
// session id of the last successful sign-in in memory. A refused sign-in and
// a reply that does not parse are failures (-1); the reply's "status" tells
// why. Accepts 9000 to 9999. Building and parsing run on the main thread; the
// session id may be read from any thread.
class SafeBoxMgr : public BaseService, public ICloudProtocol {
public:
    static constexpr int CloudRequestAppLogin = 9000;
    static constexpr int CloudRequestAppLogout = 9001;
    static constexpr int CloudRequestSetAppPwd = 9002;
    static constexpr int CloudRequestGetAppPwd = 9003;
    static constexpr int CloudRequestGetAppLoginStatus = 9004;
    static constexpr int kFirstAcceptedType = 9000;
    static constexpr int kLastAcceptedType = 9999;

    static constexpr const char* kUrlSuffix = "/devapp/ISafe";
    static constexpr const char* kAccountKey = "account";
    static constexpr const char* kPasswordKey = "password";
    static constexpr const char* kNewPasswordKey = "newPassword";
    static constexpr const char* kSessionHeader = "x-app-sessionid";
    static constexpr const char* kDescriptionKey = "description";
    static constexpr const char* kStatusKey = "status";
    static constexpr const char* kAppSessionIDKey = "appSessionID";
    static constexpr const char* kFailuresKey = "pwdValFailNum";
    static constexpr const char* kOtherError = "other error";

    // A process-wide instance of its own; the dispatcher's chain has another.
    static SafeBoxMgr& getInstance();

    bool canHandleReq(int type) override;
    bool respondsToParameterCheck() const override { return true; }
    int parameterCheck(const DictRef& dict, int type) override;
    std::shared_ptr<HttpParam> createXmlRequest(const DictRef& dict, int type) override;
    int parseXml(const OptionalText& xml, int type, const DictRef& output) override;

    // 0 when the request's "account" is Config's mobile number, else -1.
    int accountCheck(const DictRef& dict);

    std::shared_ptr<HttpParam> createLoginSafeBoxXmlRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createLoginOutSafeBoxXmlRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createSetPassSafeBoxXmlRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createSendPassSafeBoxXmlRequest(const DictRef& dict);
    std::shared_ptr<HttpParam> createIsLoginedSafeBoxXmlRequest(const DictRef& dict);

    int parseLoginSafeBoxXml(const OptionalText& xml, const DictRef& output);
    int parseLoginOutSafeBoxXml(const OptionalText& xml, const DictRef& output);
    int parseSetPassSafeBoxXml(const OptionalText& xml, const DictRef& output);
    int parseSendPassSafeBoxXml(const OptionalText& xml, const DictRef& output);
    int parseIsLoginedSafeBoxXml(const OptionalText& xml, const DictRef& output);

    OptionalText appSessionID() const;
    void setAppSessionID(OptionalText sessionID);

private:
    mutable std::mutex mutex_;
    OptionalText appSessionID_;

    // The record of the type with a body of the root holding the elements.
    std::shared_ptr<HttpParam> request(int type, const char* root, const DictRef& dict,
                                       const std::vector<std::pair<const char*, Value>>& elements);
    // The reply's root once its code is 0; otherwise stores the code and the
    // description and gives nothing.
    TreeXMLElementRef successfulRoot(const OptionalText& xml, const DictRef& output,
                                     std::shared_ptr<TreeXMLDocument>& document);
    // The sign-in information's "status" text, if any.
    static OptionalText statusText(const TreeXMLElementRef& root);
    static OptionalText loginInfoText(const TreeXMLElementRef& root, const char* name);
    static Value digest(const DictRef& dict, const char* key);
};

}  // namespace velora::cloud
