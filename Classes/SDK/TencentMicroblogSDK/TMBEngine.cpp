/*
 * Keeps one account signed in and sends its API requests. Sign-in results and replies to a token
 * refresh are taken into authorization_, and the sign-in paths also save it to the keychain. An
 * API call goes through initRequestWithMethodName, which checks the credentials, refreshes an
 * expired token and only then connects. Callbacks travel by two routes: sign-in outcomes and calls
 * that end before sending use the single latest-call slot filled by rememberCall, while sent
 * requests are answered through their own record in requests_.
 */
#include "Classes/SDK/TencentMicroblogSDK/TMBEngine.h"

#include <arpa/inet.h>

#include "Classes/SDK/TencentMicroblogSDK/FileStreame.h"
#include "Classes/SDK/TencentMicroblogSDK/TMBAddressTables.h"
#include "Classes/SDK/TencentMicroblogSDK/TMBAuthorizeViewController.h"
#include "Classes/SDK/MicroblogSettings.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/TextEncoding.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kGet = "GET";
constexpr const char* kRefreshGrantType = "refresh_token";
constexpr const char* kOAuthVersion = "2.a";
constexpr const char* kScope = "all";
constexpr const char* kLoopbackAddress = "127.0.0.1";
constexpr std::uint32_t kLoopbackNetwork = 127;

// Shared by all engines in the process, not kept per account: a sign-out on one engine makes API
// calls on another read the keychain again.
bool didLogOutFlag = false;

bool isLoopback(std::uint32_t addressValue) { return (ntohl(addressValue) >> 24) == kLoopbackNetwork; }

}  // namespace

// Loads the authorization stored under this app key, so an earlier sign-in carries over to a new
// engine.
TMBEngine::TMBEngine(std::string appKey, std::string appSecret, std::string redirectURI)
    : appKey_(std::move(appKey)), appSecret_(std::move(appSecret)), redirectURI_(std::move(redirectURI)) {
    readAuthorizeDataFromKeychain();
    isRefreshTokenSuccess_ = true;
}

TMBEngine::~TMBEngine() { cancelAllRequest(); }

bool TMBEngine::didLogOut() { return didLogOutFlag; }

double TMBEngine::now() { return Clock::current().wallNow().secondsSince1970; }

ErrorRef TMBEngine::engineError(int code) { return std::make_shared<Error>(kErrorDomain, code); }

std::string TMBEngine::urlSchemeString() const { return format("%@%@", kSchemePrefix, appKey_); }

// The service name follows appKey_: key "123" gives "TC_123_WeiBoServiceName". After setAppKey the
// engine reads and writes a different set of items.
std::string TMBEngine::keychainService() const { return urlSchemeString() + kServiceNameSuffix; }

void TMBEngine::readAuthorizeDataFromKeychain() {
    authorization_.read(keychainService());
    // A stored access token lifts the block that a refused refresh puts on API calls.
    if (!authorization_.accessToken().empty()) isRefreshTokenSuccess_ = true;
}

bool TMBEngine::saveAuthorizeDataToKeychain() { return authorization_.save(keychainService()); }

bool TMBEngine::deleteAuthorizeDataInKeychain() { return authorization_.erase(keychainService()); }

bool TMBEngine::isLoggedIn() const { return authorization_.isSignedIn(); }

bool TMBEngine::isAuthorizeExpired() {
    if (!authorization_.hasExpired(now())) return false;
    deleteAuthorizeDataInKeychain();
    return true;
}

DictRef TMBEngine::createDicforAccesstoken(const std::string& result) { return TMBAuthorization::pairsOf(result); }

void TMBEngine::saveAccessTokenInfo(const std::string& result) { authorization_.take(result, now()); }

// Response type "token" makes the service return the grant in the redirect's fragment, which is
// where the sign-in screen looks for it.
std::string TMBEngine::authorizeURLString() const {
    return TMBRequest::serializeURL(MicroblogSettings::shared().tencentHttpsHost() + kSignInPath,
                                    Dict::make({{"client_id", appKey_},
                                                {"response_type", "token"},
                                                {"redirect_uri", redirectURI_},
                                                {"appfrom", "ios"},
                                                {"htmlVersion", 1}}),
                                    kGet);
}

// Blocks until the reply arrives or the fetch fails. An empty refresh token is left out of the
// query rather than sent as an empty parameter.
std::optional<std::string> TMBEngine::refreshAccessToken(const std::string& clientId, const std::string& grantType,
                                                         const std::string& refreshToken) {
    auto params = Dict::make({{"client_id", clientId}, {"grant_type", grantType}});
    if (!refreshToken.empty()) params->set("refresh_token", refreshToken);
    const std::string address =
        TMBRequest::serializeURL(MicroblogSettings::shared().tencentHttpsHost() + kTokenPath, params, kGet);
    const auto reply = TMBRequest().connect(address);
    if (!reply) return std::nullopt;
    return TextEncoding::decode(*reply, TextEncoding::kUtf8);
}

// There is one slot, so a newer call replaces the callbacks of an older one. Anything reported
// through callLatestSuccess or callLatestFailure goes to whoever called last.
void TMBEngine::rememberCall(std::weak_ptr<void> delegate, TMBSuccessCallback onSuccess,
                             TMBFailureCallback onFailure) {
    temp_delegate_.setDelegate(std::move(delegate));
    onSuccessCallback_ = std::move(onSuccess);
    onFailureCallback_ = std::move(onFailure);
}

void TMBEngine::callLatestSuccess(const Value& result) const {
    const auto target = temp_delegate_.delegate();
    // The callback is skipped once the delegate is gone, even though the function itself is still
    // stored here.
    if (target && onSuccessCallback_) onSuccessCallback_(result);
}

void TMBEngine::callLatestFailure(const ErrorRef& error) const {
    const auto target = temp_delegate_.delegate();
    if (target && onFailureCallback_) onFailureCallback_(error);
}

void TMBEngine::logInWithDelegate(std::weak_ptr<void> delegate, TMBSuccessCallback onSuccess,
                                  TMBFailureCallback onFailure) {
    rememberCall(std::move(delegate), std::move(onSuccess), std::move(onFailure));
    // The fallback must be in place before the next steps: the page's address and the screen's
    // redirect check both read redirectURI_, and the grant is recognised only if they agree.
    if (redirectURI_.empty()) redirectURI_ = MicroblogSettings::shared().microblogSite();
    auto screen = std::make_shared<TMBAuthorizeViewController>();
    screen->setRequestURLString(authorizeURLString());
    screen->setRedirectURI(redirectURI_);
    screen->setDelegate(weak_from_this());
    auto navigation = std::make_shared<UINavigationController>(screen);
    if (auto root = rootViewController()) root->presentViewController(navigation, true);
}

void TMBEngine::authorizeDidSucceedWithAccessToken(TMBAuthorizeViewController&, const std::string& result) {
    didLogOutFlag = false;
    // The result is taken before the callback runs, so the caller already finds the new token in
    // the engine.
    applySignInResult(result);
    callLatestSuccess(Value());
}

void TMBEngine::applySignInResult(const std::string& result) {
    saveAccessTokenInfo(result);
    // The second attempt runs only if the first save failed and the delete succeeded. The result
    // is taken again in between, so the second save writes its values whatever the delete did to
    // the fields.
    if (!saveAuthorizeDataToKeychain() && deleteAuthorizeDataInKeychain()) {
        saveAccessTokenInfo(result);
        saveAuthorizeDataToKeychain();
    }
}

void TMBEngine::authorizeDidFailuredWithError(TMBAuthorizeViewController&, const ErrorRef& error) {
    didLogOutFlag = false;
    callLatestFailure(error);
}

void TMBEngine::logInWithAccessToken(const std::string& accessToken, const std::string& expiredTime,
                                     const std::string& openID, const std::string& refreshToken,
                                     std::weak_ptr<void> delegate, TMBSuccessCallback onSuccess,
                                     TMBFailureCallback onFailure) {
    rememberCall(std::move(delegate), std::move(onSuccess), std::move(onFailure));
    authorization_.setAccessToken(accessToken);
    // expiredTime is a lifetime in seconds, not a date: "7200" taken at 1000000 expires at
    // 1007200.
    authorization_.setExpireTime(now() + Value(expiredTime).intValue());
    authorization_.setOpenId(openID);
    authorization_.setRefreshToken(refreshToken);
    saveAuthorizeDataToKeychain();
    // The check comes after the save because it also deletes the stored items when the token has
    // already expired. That failure carries a null error, so the callback must accept one.
    if (isAuthorizeExpired()) {
        callLatestFailure(nullptr);
    } else {
        callLatestSuccess(Value());
    }
}

bool TMBEngine::logOut() {
    // The user's folder is found by account name, so it is looked up before the authorization is
    // deleted. Only the keychain result decides the return value and the flag.
    if (const auto folder = FileStreame::getUserDirectory(name())) FileStreame::deleteDirectory(*folder);
    const bool deleted = deleteAuthorizeDataInKeychain();
    didLogOutFlag = deleted;
    return deleted;
}

// A token that is still valid returns true without network traffic. Otherwise no reply at all
// reports kRefreshUnanswered and leaves isRefreshTokenSuccess_ as it was, while a refusal by the
// service clears it, which stops later API calls until something sets it again.
bool TMBEngine::refreshWhenExpired() {
    if (!isAuthorizeExpired()) return true;
    const auto reply = refreshAccessToken(MicroblogSettings::kTencentAppKey, kRefreshGrantType, refreshToken());
    if (!reply) {
        callLatestFailure(engineError(kRefreshUnanswered));
        return false;
    }
    if (const ErrorRef refusal = TMBAuthorization::refusalIn(*reply)) {
        isRefreshTokenSuccess_ = false;
        callLatestFailure(refusal);
        return false;
    }
    isRefreshTokenSuccess_ = true;
    saveAccessTokenInfo(*reply);
    return true;
}

void TMBEngine::initRequestWithMethodName(const std::string& methodName, const std::string& httpMethod,
                                          const DictRef& params, TMBRequest::PostDataType postDataType,
                                          const DictRef&, std::weak_ptr<void> delegate,
                                          TMBSuccessCallback onSuccess, TMBFailureCallback onFailure) {
    // The arguments are copied, not moved, because the same delegate and callbacks are registered
    // with the request at the end.
    rememberCall(delegate, onSuccess, onFailure);
    if (refreshToken().empty()) return callLatestFailure(engineError(kMissingCredentials));
    if (didLogOutFlag) readAuthorizeDataFromKeychain();
    if (!refreshWhenExpired() || !isRefreshTokenSuccess_) return;
    const std::string address = MicroblogSettings::shared().tencentHttpsHost() + kApiPath + methodName + "?";
    // The address is looked up once and then reused for later calls, unless setIp_iphone changes
    // it.
    if (ip_iphone_.empty()) ip_iphone_ = format("%@", deviceIPAdress());
    // Works on a deep copy so that adding "appfrom" leaves the caller's dictionary untouched. A
    // caller's own "appfrom" is kept, and null params become an empty dictionary.
    const DictRef sent = params ? params->deepCopy() : Dict::make();
    if (!sent->contains("appfrom")) sent->set("appfrom", kDefaultAppFrom);
    if (accessToken().empty() || openId().empty() || ip_iphone_.empty()) {
        return callLatestFailure(engineError(kMissingCredentials));
    }
    const auto request = TMBRequest::requestWithURLAccessToken(
        address, accessToken(), MicroblogSettings::kTencentAppKey, openId(), ip_iphone_, kOAuthVersion, kScope,
        postDataType, httpMethod, sent, nullptr, weak_from_this());
    request->connect();
    // From here the reply is matched to this request's own callbacks, so a later call that takes
    // over the latest-call slot does not divert it.
    managerRequestWithRequest(request, std::move(delegate), std::move(onSuccess), std::move(onFailure));
}

void TMBEngine::managerRequestWithRequest(const TMBRequestRef& request, std::weak_ptr<void> delegate,
                                          TMBSuccessCallback onSuccess, TMBFailureCallback onFailure) {
    requests_.add(request, std::move(delegate), std::move(onSuccess), std::move(onFailure));
}

void TMBEngine::requestDidFinishLoadingWithResult(TMBRequest& request, const Value& result) {
    requests_.succeed(request, result);
}

void TMBEngine::requestDidFailWithError(TMBRequest& request, const ErrorRef& error) { requests_.fail(request, error); }

void TMBEngine::cancelAllRequest() { requests_.cancelAll(); }

void TMBEngine::cancelSpecifiedDelegateAllRequest(const std::weak_ptr<void>& delegate) {
    requests_.cancelFor(delegate);
}

bool TMBEngine::hasRequestsUnderWayFor(const std::weak_ptr<void>& delegate) const {
    return requests_.hasUnderWayFor(delegate);
}

std::string TMBEngine::deviceIPAdress() const {
    TMBResetAddressTables();
    TMBCollectIPAddresses();
    TMBCollectHardwareAddresses();
    const TMBAddressTables& tables = TMBAddressTables::shared();
    if (tables.count >= 2) return format("%s", tables.ipNames[1]);
    for (std::size_t i = 0; i < tables.count; ++i) {
        if (!isLoopback(tables.ipAddresses[i])) return tables.ipNames[i];
    }
    return kLoopbackAddress;
}

// No delegate is passed, so nothing in the engine hears when the alert is closed.
void TMBEngine::showNeedsAlert(const char* message) {
    std::make_shared<UIAlertView>("", message, std::weak_ptr<UIAlertViewDelegate>(), kAlertButton,
                                  std::vector<std::string>())
        ->show();
}

}  // namespace velora::app
