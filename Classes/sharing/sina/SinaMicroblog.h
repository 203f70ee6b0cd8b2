#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Classes/sharing/sina/SinaAuthorization.h"
#include "Classes/sharing/sina/SinaMicroblogAuthorizeViewDelegate.h"
#include "Classes/sharing/sina/SinaMicroblogDelegate.h"
#include "Classes/sharing/sina/SinaMicroblogRequest.h"
#include "Classes/sharing/sina/SinaMicroblogRequestDelegate.h"
#include "platform/foundation/Dict.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The client of the Sina open platform: OAuth 2.0 authorization-code
// sign-in in a panel over the key window (SinaMicroblogAuthorizeView), the
// code exchanged for a token, and API requests signed with that token
// (SinaMicroblogRequest). Token, user id and expiry live in memory only
// (SinaAuthorization); expiry is read against the run loop's clock. The
// client never refreshes a token: a token error goes to the delegate, which
// drops it.
//
// Lives in a std::shared_ptr (make it with std::make_shared), the caller
// holding it; it holds its requests until each ends and at most one code
// exchange, a newer code stopping the older. The delegate is not owned.
// Main thread only; reports come from the main run loop.
class SinaMicroblog : public SinaMicroblogAuthorizeViewDelegate,
                      public SinaMicroblogRequestDelegate,
                      public std::enable_shared_from_this<SinaMicroblog> {
public:
    static constexpr const char* kErrorDomain = SinaMicroblogRequest::kErrorDomain;
    static constexpr int kTokenExpiredCode = 21315;
    static constexpr int kInvalidSsoParamsCode = 202;
    static constexpr const char* kUserRefusedCode = "21330";
    static constexpr Date kDistantFuture = SinaAuthorization::kDistantFuture;

    // Without a scheme, "sinaweibosso.<app key>://".
    SinaMicroblog(std::string appKey, std::string appSecret, std::string appRedirectURI,
                  std::weak_ptr<SinaMicroblogDelegate> delegate, std::optional<std::string> ssoCallbackScheme = {});
    ~SinaMicroblog() override;
    SinaMicroblog(const SinaMicroblog&) = delete;
    SinaMicroblog& operator=(const SinaMicroblog&) = delete;

    // A valid token ends the sign-in at once; otherwise the stored sign-in
    // and the service's cookies are dropped and the panel shows.
    void logIn();
    void logOut();
    void removeAuthData();
    bool isLoggedIn() const;
    bool isAuthorizeExpired() const;
    bool isAuthValid() const;

    // Sends `params` (made when null; "access_token" is put into it) to
    // `path` below the API base and answers the started request. Without a
    // valid token it answers null and, after this call has returned, the
    // delegate hears of error 21315 and then so does the request delegate.
    SinaMicroblogRequestRef requestWithURL(const std::string& path, DictRef params, const std::string& httpMethod,
                                           std::weak_ptr<SinaMicroblogRequestDelegate> delegate);

    // The return from single sign-on through another application, which
    // this system never starts: answers true and acts only while such a
    // sign-in is under way.
    bool handleOpenURL(const std::string& url);
    void applicationDidBecomeActive();

    const std::optional<std::string>& userID() const { return authorization_.userID(); }
    void setUserID(std::optional<std::string> userID) { authorization_.setUserID(std::move(userID)); }
    const std::optional<std::string>& accessToken() const { return authorization_.accessToken(); }
    void setAccessToken(std::optional<std::string> token) { authorization_.setAccessToken(std::move(token)); }
    const std::optional<Date>& expirationDate() const { return authorization_.expirationDate(); }
    void setExpirationDate(std::optional<Date> date) { authorization_.setExpirationDate(date); }
    const std::optional<std::string>& refreshToken() const { return authorization_.refreshToken(); }
    void setRefreshToken(std::optional<std::string> token) { authorization_.setRefreshToken(std::move(token)); }
    const std::string& ssoCallbackScheme() const { return ssoCallbackScheme_; }
    void setSsoCallbackScheme(std::string scheme) { ssoCallbackScheme_ = std::move(scheme); }
    std::shared_ptr<SinaMicroblogDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SinaMicroblogDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::string& appKey() const { return appKey_; }
    void setAppKey(std::string key) { appKey_ = std::move(key); }
    const std::string& appSecret() const { return appSecret_; }
    void setAppSecret(std::string secret) { appSecret_ = std::move(secret); }
    const std::string& appRedirectURI() const { return appRedirectURI_; }
    void setAppRedirectURI(std::string uri) { appRedirectURI_ = std::move(uri); }

    // What an owned request tells its client.
    void requestDidEnd(SinaMicroblogRequest& request);
    void accessTokenInvalidOrExpired(const ErrorRef& error);

    void authorizeViewDidRecieveAuthorizationCode(SinaMicroblogAuthorizeView&, const std::string& code) override;
    void authorizeViewDidFailWithErrorInfo(SinaMicroblogAuthorizeView&, const DictRef& info) override;
    void authorizeViewDidCancel(SinaMicroblogAuthorizeView&) override;
    // Only the code exchange's reports count.
    void requestDidFailWithError(SinaMicroblogRequest* request, const ErrorRef& error) override;
    void requestDidFinishLoadingWithResult(SinaMicroblogRequest& request, const Value& result) override;

private:
    SinaAuthorization authorization_;
    std::weak_ptr<SinaMicroblogDelegate> delegate_;
    std::string appKey_;
    std::string appSecret_;
    std::string appRedirectURI_;
    std::string ssoCallbackScheme_;
    SinaMicroblogRequestRef request_;
    std::set<SinaMicroblogRequestRef> requests_;
    bool ssoLoggingIn_ = false;

    static double now();
    void applySignInResult(const Value& result);
    void applyFailure(const DictRef& info);
    void scheduleTokenExpiredNotice(std::weak_ptr<SinaMicroblogRequestDelegate> delegate);
    void sendLogInDidCancel();
    void sendLogInDidFail(const ErrorRef& error);
};

}  // namespace velora::app
