#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes/SDK/TencentMicroblogSDK/DelegateObject.h"
#include "Classes/SDK/TencentMicroblogSDK/MbRequestDelegate.h"
#include "Classes/SDK/TencentMicroblogSDK/TMBAuthorization.h"
#include "Classes/SDK/TencentMicroblogSDK/TMBAuthorizeViewControllerDelegate.h"
#include "Classes/SDK/TencentMicroblogSDK/TMBRequest.h"
#include "Classes/SDK/TencentMicroblogSDK/TMBRequestRecords.h"
#include "platform/foundation/Dict.h"
#include "platform/graphics/Image.h"
#include "platform/ui/controllers/UIViewController.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The Tencent microblog's OAuth 2.0 client. It keeps the account's
// authorization (TMBAuthorization: access token, open id, open key, expiry,
// refresh token and name) as six keychain items of the service
// urlSchemeString() + "_WeiBoServiceName", signs in with the implicit grant
// in TMBAuthorizeViewController, refreshes an expired token (synchronously,
// on the main thread, up to 180 s) and sends API requests with the common
// OAuth 2.0 parameters, handing each reply to the operations registered with
// its request (TMBRequestRecords).
//
// Expiry is judged on the run loop's clock (Clock::current()). Refresh and
// API calls send the settings' Tencent app key, whatever `appKey` is. An API
// call whose access token, open id or client address is empty fails with
// "TCSDKError" kMissingCredentials and sends nothing.
//
// Made with std::make_shared; main thread only. Destroying the engine stops
// its unfinished requests. The root view controller is not owned.
class TMBEngine : public MbRequestDelegate,
                  public TMBAuthorizeViewControllerDelegate,
                  public std::enable_shared_from_this<TMBEngine> {
public:
    static constexpr const char* kErrorDomain = TMBRequest::kErrorDomain;
    static constexpr int kMissingCredentials = 201;
    static constexpr int kRefreshUnanswered = 202;
    static constexpr const char* kServiceNameSuffix = "_WeiBoServiceName";
    static constexpr const char* kSchemePrefix = "TC_";
    static constexpr const char* kAccessTokenItem = TMBAuthorization::kAccessTokenItem;
    static constexpr const char* kOpenIdItem = TMBAuthorization::kOpenIdItem;
    static constexpr const char* kOpenKeyItem = TMBAuthorization::kOpenKeyItem;
    static constexpr const char* kExpireTimeItem = TMBAuthorization::kExpireTimeItem;
    static constexpr const char* kRefreshTokenItem = TMBAuthorization::kRefreshTokenItem;
    static constexpr const char* kNameItem = TMBAuthorization::kNameItem;
    static constexpr const char* kSignInPath = "/cgi-bin/oauth2/authorize/ios";
    static constexpr const char* kTokenPath = "/cgi-bin/oauth2/access_token";
    static constexpr const char* kApiPath = "/api/";
    static constexpr const char* kDefaultAppFrom = "ios-sdk-2.0";
    static constexpr const char* kNeedsNameOrOpenId = "用户名和fopenid至少选填一个";
    static constexpr const char* kNeedsNamesOrOpenIds = "names和fopenids至少选填一个";
    static constexpr const char* kAlertButton = "确定";

    TMBEngine(std::string appKey, std::string appSecret, std::string redirectURI);
    ~TMBEngine() override;
    TMBEngine(const TMBEngine&) = delete;
    TMBEngine& operator=(const TMBEngine&) = delete;

    // Set by a sign-out that deleted every item, cleared by the next result
    // of the sign-in screen; while set, API calls read the keychain first.
    static bool didLogOut();

    // Sign-in, sign-out and the stored authorization.
    void logInWithDelegate(std::weak_ptr<void> delegate, TMBSuccessCallback onSuccess, TMBFailureCallback onFailure);
    void logInWithAccessToken(const std::string& accessToken, const std::string& expiredTime,
                              const std::string& openID, const std::string& refreshToken,
                              std::weak_ptr<void> delegate, TMBSuccessCallback onSuccess,
                              TMBFailureCallback onFailure);
    bool logOut();
    bool isLoggedIn() const;
    // Deletes the stored authorization when it answers true.
    bool isAuthorizeExpired();
    bool saveAuthorizeDataToKeychain();
    void readAuthorizeDataFromKeychain();
    bool deleteAuthorizeDataInKeychain();
    std::string urlSchemeString() const;
    // The "name=value" pairs of a sign-in or refresh result, each value cut
    // at its own first "=", pieces without "=" skipped.
    static DictRef createDicforAccesstoken(const std::string& result);
    void saveAccessTokenInfo(const std::string& result);
    // The service's reply as UTF-8 text, or nothing when the fetch failed.
    std::optional<std::string> refreshAccessToken(const std::string& clientId, const std::string& grantType,
                                                  const std::string& refreshToken);
    // The sign-in page's address.
    std::string authorizeURLString() const;

    // Opens the compose screen over the root view controller, in a
    // navigation controller. Signed out, the sign-in screen comes first and
    // this call waits for it in a nested run loop; a sign-in that does not
    // end signed in stops here without any callback. `onPostStart` runs
    // just before the post is sent; the post's outcome goes to the other two.
    void UIBroadCastMsgWithContent(const std::string& content, const UIImageRef& image, const DictRef& parReserved,
                                   std::weak_ptr<void> delegate, std::function<void()> onPostStart,
                                   TMBSuccessCallback onPostSuccess, TMBFailureCallback onPostFailure);
    // The same for the repost screen, with a picture and a video by address.
    void UICreatRebroadWithContent(const std::string& content, const std::string& imageRefURL,
                                   const std::string& videoImageRefURL, const DictRef& parReserved,
                                   std::weak_ptr<void> delegate, std::function<void()> onPostStart,
                                   TMBSuccessCallback onSuccess, TMBFailureCallback onFailure);
    // The compose screens are drawn for a portrait phone: a sheet of this size.
    static constexpr CGSize kComposeSheetSize{320, 548};

    // The common path of the API operations. `httpHeaderFields` is ignored.
    void initRequestWithMethodName(const std::string& methodName, const std::string& httpMethod,
                                   const DictRef& params, TMBRequest::PostDataType postDataType,
                                   const DictRef& httpHeaderFields, std::weak_ptr<void> delegate,
                                   TMBSuccessCallback onSuccess, TMBFailureCallback onFailure);
    void managerRequestWithRequest(const TMBRequestRef& request, std::weak_ptr<void> delegate,
                                   TMBSuccessCallback onSuccess, TMBFailureCallback onFailure);
    void cancelAllRequest();
    // By the delegate's identity, so that a delegate being destroyed can
    // withdraw its own requests.
    void cancelSpecifiedDelegateAllRequest(const std::weak_ptr<void>& delegate);
    // Whether a request for that delegate is still under way.
    bool hasRequestsUnderWayFor(const std::weak_ptr<void>& delegate) const;
    // The second interface's address, else the first that is not loopback,
    // else "127.0.0.1".
    std::string deviceIPAdress() const;

    // API operations: empty texts leave optional parameters out.
    void postTextTweetWithFormat(const std::string& format, const std::string& content, const std::string& clientIP,
                                 const std::string& longitude, const std::string& latitude,
                                 const DictRef& parReserved, std::weak_ptr<void> delegate,
                                 TMBSuccessCallback onSuccess, TMBFailureCallback onFailure);
    // `pic` is a MicroblogPicture or bytes; nil leaves it out.
    void postPictureTweetWithFormat(const std::string& format, const std::string& content,
                                    const std::string& clientIP, const Value& pic, const std::string& compatibleFlag,
                                    const std::string& longitude, const std::string& latitude,
                                    const DictRef& parReserved, std::weak_ptr<void> delegate,
                                    TMBSuccessCallback onSuccess, TMBFailureCallback onFailure);
    void postPictureURLTweetWithFormat(const std::string& format, const std::string& content,
                                       const std::string& clientIP, const std::string& picURL,
                                       const std::string& compatibleFlag, const std::string& longitude,
                                       const std::string& latitude, const DictRef& parReserved,
                                       std::weak_ptr<void> delegate, TMBSuccessCallback onSuccess,
                                       TMBFailureCallback onFailure);
    void repeatMsgWithFormat(const std::string& format, const std::string& content, const std::string& clientip,
                             const std::string& longitude, const std::string& latitude, const std::string& picURL,
                             const std::string& videoURL, const std::string& musicURL,
                             const std::string& musicTitle, const std::string& musicAuthor,
                             const std::string& syncflag, const std::string& compatibleflag,
                             const DictRef& parReserved, std::weak_ptr<void> delegate, TMBSuccessCallback onSuccess,
                             TMBFailureCallback onFailure);
    void rebroadMbWithFamat(const std::string& format, const std::string& content, const std::string& conlitip,
                            const std::string& longitude, const std::string& latitude, const std::string& reid,
                            TMBRequest::PostDataType postDataType, std::weak_ptr<void> delegate,
                            TMBSuccessCallback onSuccess, TMBFailureCallback onFailure);
    void getViedoMsgWith(const std::string& format, const std::string& videoURL, std::weak_ptr<void> delegate,
                         TMBSuccessCallback onSuccess, TMBFailureCallback onFailure);
    void getHomeTimelinewithFormat(const std::string& format, int pageFlag, const std::string& pageTime, int reqNum,
                                   int type, int contentType, const DictRef& parReserved,
                                   std::weak_ptr<void> delegate, TMBSuccessCallback onSuccess,
                                   TMBFailureCallback onFailure);
    void getUserTimelineWithFormat(const std::string& format, int pageFlag, const std::string& pageTime, int reqNum,
                                   const std::string& lastid, const std::string& fopenID, const std::string& name,
                                   int type, int contentType, const DictRef& parReserved,
                                   std::weak_ptr<void> delegate, TMBSuccessCallback onSuccess,
                                   TMBFailureCallback onFailure);
    void gethtTimelineWithFormat(const std::string& format, int reqNum, const std::string& tweetID,
                                 const std::string& time, int pageFlag, int flag, const std::string& htText,
                                 const std::string& htID, int type, int contentType, const DictRef& parReserved,
                                 std::weak_ptr<void> delegate, TMBSuccessCallback onSuccess,
                                 TMBFailureCallback onFailure);
    void gethtRecentUsedWithFormat(const std::string& format, int reqNum, int page, int sortType,
                                   const DictRef& parReserved, std::weak_ptr<void> delegate,
                                   TMBSuccessCallback onSuccess, TMBFailureCallback onFailure);
    void getTransTweetWithFormat(const std::string& format, int flag, const std::string& rootID, int pageFlag,
                                 const std::string& pageTime, int reqNum, const std::string& tweetID,
                                 const DictRef& parReserved, std::weak_ptr<void> delegate,
                                 TMBSuccessCallback onSuccess, TMBFailureCallback onFailure);
    void gethtFavListWithFormat(const std::string& format, int reqNum, int pageFlag, const std::string& pageTime,
                                const std::string& lastID, const DictRef& parReserved, std::weak_ptr<void> delegate,
                                TMBSuccessCallback onSuccess, TMBFailureCallback onFailure);
    void getUserInfoWithFormat(const std::string& format, const DictRef& parReserved, std::weak_ptr<void> delegate,
                               TMBSuccessCallback onSuccess, TMBFailureCallback onFailure);
    void getOtherUserInfoWithFormat(const std::string& format, const std::string& name, const std::string& openID,
                                    const DictRef& parReserved, std::weak_ptr<void> delegate,
                                    TMBSuccessCallback onSuccess, TMBFailureCallback onFailure);
    void getInfosWithFormat(const std::string& format, const std::string& names, const std::string& fopenids,
                            const DictRef& parReserved, std::weak_ptr<void> delegate, TMBSuccessCallback onSuccess,
                            TMBFailureCallback onFailure);
    void getFriendIdolListWithFormat(const std::string& format, int reqNum, int startIndex, int install,
                                     const DictRef& parReserved, std::weak_ptr<void> delegate,
                                     TMBSuccessCallback onSuccess, TMBFailureCallback onFailure);
    void getFriendFansListWithFormat(const std::string& format, int reqNum, int startIndex, int mode, int install,
                                     int sex, const DictRef& parReserved, std::weak_ptr<void> delegate,
                                     TMBSuccessCallback onSuccess, TMBFailureCallback onFailure);
    void getFriendMutualListWithFormat(const std::string& format, const std::string& name,
                                       const std::string& fopenID, int reqNum, int startIndex, int install,
                                       const DictRef& parReserved, std::weak_ptr<void> delegate,
                                       TMBSuccessCallback onSuccess, TMBFailureCallback onFailure);
    void getFriendIntimateListWithFormat(const std::string& format, int reqNum, const DictRef& parReserved,
                                         std::weak_ptr<void> delegate, TMBSuccessCallback onSuccess,
                                         TMBFailureCallback onFailure);
    void checkFriendWithFormat(const std::string& format, const std::string& names, const std::string& fopenIDs,
                               int flag, const DictRef& parReserved, std::weak_ptr<void> delegate,
                               TMBSuccessCallback onSuccess, TMBFailureCallback onFailure);
    void addFriendsWithFormat(const std::string& format, const std::string& names, const std::string& openIDs,
                              const DictRef& parReserved, std::weak_ptr<void> delegate, TMBSuccessCallback onSuccess,
                              TMBFailureCallback onFailure);
    void getAroundNewsWithFormat(const std::string& format, const std::string& longitude,
                                 const std::string& latitude, const std::string& pageInfo, int pageSize,
                                 const DictRef& parReserved, std::weak_ptr<void> delegate,
                                 TMBSuccessCallback onSuccess, TMBFailureCallback onFailure);
    void getAroundPeopleWithFormat(const std::string& format, const std::string& longitude,
                                   const std::string& latitude, const std::string& pageInfo, int pageSize,
                                   int gender, const DictRef& parReserved, std::weak_ptr<void> delegate,
                                   TMBSuccessCallback onSuccess, TMBFailureCallback onFailure);
    // A GET of the microblog site with "lnglat" and "reqsrc", without the
    // common parameters.
    void getMapRegocWithLlnglat(const std::string& lnglat, const std::string& reqSrc, const DictRef& parReserved,
                                std::weak_ptr<void> delegate, TMBSuccessCallback onSuccess,
                                TMBFailureCallback onFailure);

    // MbRequestDelegate
    void requestDidFinishLoadingWithResult(TMBRequest& request, const Value& result) override;
    void requestDidFailWithError(TMBRequest& request, const ErrorRef& error) override;
    // TMBAuthorizeViewControllerDelegate
    void authorizeDidSucceedWithAccessToken(TMBAuthorizeViewController& controller,
                                           const std::string& result) override;
    void authorizeDidFailuredWithError(TMBAuthorizeViewController& controller, const ErrorRef& error) override;

    const std::string& appKey() const { return appKey_; }
    void setAppKey(std::string value) { appKey_ = std::move(value); }
    const std::string& appSecret() const { return appSecret_; }
    void setAppSecret(std::string value) { appSecret_ = std::move(value); }
    const std::string& accessToken() const { return authorization_.accessToken(); }
    void setAccessToken(std::string value) { authorization_.setAccessToken(std::move(value)); }
    const std::string& name() const { return authorization_.name(); }
    void setName(std::string value) { authorization_.setName(std::move(value)); }
    const std::string& openId() const { return authorization_.openId(); }
    void setOpenId(std::string value) { authorization_.setOpenId(std::move(value)); }
    const std::string& openKey() const { return authorization_.openKey(); }
    void setOpenKey(std::string value) { authorization_.setOpenKey(std::move(value)); }
    const std::string& refreshToken() const { return authorization_.refreshToken(); }
    void setRefreshToken(std::string value) { authorization_.setRefreshToken(std::move(value)); }
    double expireTime() const { return authorization_.expireTime(); }
    void setExpireTime(double value) { authorization_.setExpireTime(value); }
    const std::string& redirectURI() const { return redirectURI_; }
    void setRedirectURI(std::string value) { redirectURI_ = std::move(value); }
    const std::string& ip_iphone() const { return ip_iphone_; }
    void setIp_iphone(std::string value) { ip_iphone_ = std::move(value); }
    const std::string& publishContent() const { return publishContent_; }
    void setPublishContent(std::string value) { publishContent_ = std::move(value); }
    const std::optional<platform::graphics::Image>& publishImage() const { return publishImage_; }
    void setPublishImage(std::optional<platform::graphics::Image> value) { publishImage_ = std::move(value); }
    bool isRefreshTokenSuccess() const { return isRefreshTokenSuccess_; }
    void setIsRefreshTokenSuccess(bool value) { isRefreshTokenSuccess_ = value; }
    std::shared_ptr<UIViewController> rootViewController() const { return rootViewController_.lock(); }
    void setRootViewController(std::weak_ptr<UIViewController> value) { rootViewController_ = std::move(value); }

private:
    std::string appKey_;
    std::string appSecret_;
    TMBAuthorization authorization_;
    std::string redirectURI_;
    std::string ip_iphone_;
    std::string publishContent_;
    std::optional<platform::graphics::Image> publishImage_;
    bool isRefreshTokenSuccess_ = true;
    DelegateObject temp_delegate_;
    TMBSuccessCallback onSuccessCallback_;
    TMBFailureCallback onFailureCallback_;
    TMBRequestRecords requests_;
    std::weak_ptr<UIViewController> rootViewController_;

    // Presents the sign-in screen and runs the current run loop until it answers.
    void signInAndWait();
    // The compose screens' first step: the post's operations become the
    // latest call's, and a signed-out user signs in; false when still signed out.
    bool signInForCompose(TMBSuccessCallback onSuccess, TMBFailureCallback onFailure);
    void presentComposeScreen(const std::shared_ptr<UIViewController>& screen);
    std::string keychainService() const;
    // Takes a sign-in result and keeps it in the keychain, retrying once on a clean keychain.
    void applySignInResult(const std::string& result);
    void rememberCall(std::weak_ptr<void> delegate, TMBSuccessCallback onSuccess, TMBFailureCallback onFailure);
    void callLatestSuccess(const Value& result) const;
    void callLatestFailure(const ErrorRef& error) const;
    // Step of an API call: refreshes an expired token; false when the call
    // ends here (its failure already reported, or silently).
    bool refreshWhenExpired();
    static double now();
    static ErrorRef engineError(int code);
    static void showNeedsAlert(const char* message);
};

}  // namespace velora::app
