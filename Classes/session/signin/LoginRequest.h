#pragma once

#include <memory>
#include <optional>
#include <string>

#include "CloudClient/int/framework/ICloudProtocolUI.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/signin/LoginRequestDelegate.h"
#include "platform/ui/alerts/UIAlertViewDelegate.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The sign-in chain: portal (1000), authentication server (1001), service
// token (1010), with the picture-code (1003), registration (1007) and
// open-account (1018) detours, the SMS one-time password (1015) and the
// quota (6000). A screen starts a sign-in; each reply posts the next step by
// itself, fills the session (AppContextManagement), shows the failure alerts
// (none while the session is offline) and tells the delegate (not owned) each
// outcome as (type, status).
//
// Main thread only. Make it with create(): the client library holds reply
// handlers weakly, so the creator keeps the request alive for as long as it
// wants replies; a step delayed by 0.3 s on the main run loop keeps the
// request until it runs. Each sign-in allows one registration detour and one
// open-account detour; a second refusal reaches the delegate. Nothing secret
// reaches a log.
class LoginRequest : public ICloudProtocolUI, public std::enable_shared_from_this<LoginRequest> {
public:
    static constexpr const char* kSignInEvent = "30300033";

    // Applies the client library's configuration for the configured server set.
    static std::shared_ptr<LoginRequest> create();

    void setLoginDelegate(std::weak_ptr<LoginRequestDelegate> delegate) { delegate_ = std::move(delegate); }

    void testLogin(const OptionalText& account, const OptionalText& password);
    void verifyPicCode(const OptionalText& code);
    void getMMSCode(const OptionalText& account);
    void messLoginAAS(const OptionalText& account, const OptionalText& megCode);
    void getUserDiskInfoByUserID(const OptionalText& account);

    // The steps, which the request posts by itself as replies come in.
    void loginTolvan();
    void loginAAS();
    void gettPictureVerify();
    void get742Token();
    void openAccount();
    void registerUserAccount();
    // Asks nothing: the chain has no separate reachability step.
    void testServerOnline() {}

    void showAlertView(const std::string& title, const std::string& message,
                       std::weak_ptr<UIAlertViewDelegate> delegate, const std::optional<std::string>& cancelButtonTitle,
                       const std::optional<std::string>& otherButtonTitle);

    void handleResponse(const DictRef& dict, int type, int status) override;

private:
    std::weak_ptr<LoginRequestDelegate> delegate_;
    OptionalText strAccount_;
    OptionalText strPassword_;
    OptionalText strUserPicID_;
    // The SMS way keeps no password, so it cannot take the registration detour.
    bool smsSignIn_ = false;
    bool registrationTried_ = false;
    bool openAccountTried_ = false;

    LoginRequest() = default;
    void configureClient();
    void beginSignIn(int loginWay, bool sms);
    void post(const DictRef& dict, int type);
    void after(void (LoginRequest::*step)());
    void tell(int type, int status);
    void alert(const std::string& message);

    void portalReplied(const DictRef& dict, int status);
    void authenticationReplied(const DictRef& dict, int status);
    void pictureReplied(const DictRef& dict);
    void registrationReplied(int status);
    void tokenReplied(const DictRef& dict, int status);
    void quotaReplied(const DictRef& dict, int status);
    void storeCatalogIds(const Value& authenticationUserId);
};

}  // namespace velora::app
