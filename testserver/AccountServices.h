#pragma once

#include <string>

#include <httplib.h>

#include "testserver/CloudAccount.h"
#include "testserver/FeedbackDesk.h"
#include "testserver/PushSettingsStore.h"
#include "testserver/SafeBox.h"
#include "testserver/ShareBook.h"
#include "testserver/TestServer.h"
#include "testserver/UsageLogStore.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The loopback routes of the operation log, sharing, safe box, push settings
// and feedback, each over its own state. The cloud server's paths answer only
// requests signed with the account's current credentials; a test that plays
// two subscribers switches the account between them. Register after the
// cloud service: these exact paths win over its prefix routes.
class AccountServices {
public:
    static constexpr const char* kLogPath = "/salvoriaApp/devapp/ILog";
    static constexpr const char* kSharePath = "/salvoriaApp/devapp/IShare";
    static constexpr const char* kSafeBoxPath = "/salvoriaApp/devapp/ISafe";
    static constexpr const char* kPushSettingsPath = "/salvoriaApp/devapp/IMSGSetting";
    static constexpr const char* kFeedbackFormPath = "/marketPlat/feedback.action";
    static constexpr const char* kUploadSlotPath = "/marketPlat/outerFeedbackFileUpload.action";
    static constexpr const char* kFeedbackFilePrefix = "/marketPlat/feedbackFile/";
    static constexpr const char* kTokenHeader = "ssic";
    static constexpr int kNotSignedIn = 1042;

    AccountServices(TestServer& server, CloudAccount& account);

    UsageLogStore& usageLog() { return usageLog_; }
    ShareBook& shares() { return shares_; }
    SafeBox& safeBox() { return safeBox_; }
    PushSettingsStore& pushSettings() { return pushSettings_; }
    FeedbackDesk& feedback() { return feedback_; }

private:
    using XmlAnswer = std::function<std::string(const XmlRequest&, const httplib::Request&)>;

    TestServer& server_;
    CloudAccount& account_;
    UsageLogStore usageLog_;
    ShareBook shares_;
    SafeBox safeBox_;
    PushSettingsStore pushSettings_;
    FeedbackDesk feedback_;

    void routeXml(const char* path, bool signedOnly, XmlAnswer answer);
    void routeFeedback();
    bool signedByAccount(const httplib::Request& request) const;
    static FeedbackDesk::Fields queryOf(const httplib::Request& request);
};

}  // namespace velora::testserver
