#include "Classes/SDK/TencentMicroblogSDK/TMBEngine.h"

#include <arpa/inet.h>

#include <algorithm>

#include "Classes/SDK/TencentMicroblogSDK/FileStreame.h"
#include "Classes/SDK/TencentMicroblogSDK/KeychainUtils.h"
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
constexpr const char* kExpireTimeFormat = "%lf";
constexpr const char* kRefreshRefusedMarker = "errorCode=";
constexpr const char* kRefreshGrantType = "refresh_token";
constexpr const char* kOAuthVersion = "2.a";
constexpr const char* kScope = "all";
constexpr const char* kLoopbackAddress = "127.0.0.1";
constexpr std::uint32_t kLoopbackNetwork = 127;

bool didLogOutFlag = false;

KeychainUtils::Argument present(const std::string& value) {
    if (value.empty()) return std::nullopt;
    return value;
}

std::string stringOrEmpty(const Value& value) { return value.isString() ? value.string() : std::string(); }

bool isLoopback(std::uint32_t addressValue) { return (ntohl(addressValue) >> 24) == kLoopbackNetwork; }

}  // namespace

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

void TMBEngine::readAuthorizeDataFromKeychain() {
    const std::string service = urlSchemeString() + kServiceNameSuffix;
    auto read = [&service](const char* user) {
        return KeychainUtils::getPasswordForUsername(user, service).value_or(std::string());
    };
    openId_ = read(kOpenIdItem);
    openKey_ = read(kOpenKeyItem);
    accessToken_ = read(kAccessTokenItem);
    expireTime_ = Value(read(kExpireTimeItem)).doubleValue();
    refreshToken_ = read(kRefreshTokenItem);
    name_ = read(kNameItem);
    if (!accessToken_.empty()) isRefreshTokenSuccess_ = true;
}

bool TMBEngine::saveAuthorizeDataToKeychain() {
    const std::string service = urlSchemeString() + kServiceNameSuffix;
    bool saved = true;
    auto store = [&](const char* user, const std::string& value) {
        saved = KeychainUtils::storeUsername(user, present(value), service, true) && saved;
    };
    store(kAccessTokenItem, accessToken_);
    store(kOpenIdItem, openId_);
    store(kOpenKeyItem, openKey_);
    store(kExpireTimeItem, format(kExpireTimeFormat, expireTime_));
    store(kRefreshTokenItem, refreshToken_);
    store(kNameItem, name_);
    return saved;
}

bool TMBEngine::deleteAuthorizeDataInKeychain() {
    accessToken_.clear();
    expireTime_ = 0;
    const std::string service = urlSchemeString() + kServiceNameSuffix;
    bool deleted = true;
    for (const char* user :
         {kAccessTokenItem, kExpireTimeItem, kRefreshTokenItem, kNameItem, kOpenIdItem, kOpenKeyItem}) {
        deleted = KeychainUtils::deleteItemForUsername(user, service) && deleted;
    }
    return deleted;
}

bool TMBEngine::isLoggedIn() const { return !name_.empty() && !accessToken_.empty() && !refreshToken_.empty(); }

bool TMBEngine::isAuthorizeExpired() {
    if (now() <= expireTime_) return false;
    deleteAuthorizeDataInKeychain();
    return true;
}

DictRef TMBEngine::createDicforAccesstoken(const std::string& result) {
    auto pairs = Dict::make();
    std::size_t start = 0;
    while (start <= result.size()) {
        const std::size_t end = std::min(result.find('&', start), result.size());
        const std::string_view piece = std::string_view(result).substr(start, end - start);
        const std::size_t equals = piece.find('=');
        if (equals != std::string_view::npos) {
            const std::string_view value = piece.substr(equals + 1);
            pairs->set(std::string(piece.substr(0, equals)), std::string(value.substr(0, value.find('='))));
        }
        start = end + 1;
    }
    return pairs;
}

void TMBEngine::saveAccessTokenInfo(const std::string& result) {
    const DictRef pairs = createDicforAccesstoken(result);
    if (pairs->contains("errorCode")) return;
    accessToken_ = stringOrEmpty(pairs->get("access_token"));
    expireTime_ = now() + pairs->get("expires_in").intValue();
    name_ = stringOrEmpty(pairs->get("name"));
    refreshToken_ = stringOrEmpty(pairs->get("refresh_token"));
    if (pairs->contains("openid")) openId_ = stringOrEmpty(pairs->get("openid"));
    if (pairs->contains("openkey")) openKey_ = stringOrEmpty(pairs->get("openkey"));
}

std::string TMBEngine::authorizeURLString() const {
    return TMBRequest::serializeURL(MicroblogSettings::shared().tencentHttpsHost() + kSignInPath,
                                    Dict::make({{"client_id", appKey_},
                                                {"response_type", "token"},
                                                {"redirect_uri", redirectURI_},
                                                {"appfrom", "ios"},
                                                {"htmlVersion", 1}}),
                                    kGet);
}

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

void TMBEngine::rememberCall(std::weak_ptr<void> delegate, TMBSuccessCallback onSuccess,
                             TMBFailureCallback onFailure) {
    temp_delegate_.setDelegate(std::move(delegate));
    onSuccessCallback_ = std::move(onSuccess);
    onFailureCallback_ = std::move(onFailure);
}

void TMBEngine::callLatestSuccess(const Value& result) const {
    const auto target = temp_delegate_.delegate();
    if (target && onSuccessCallback_) onSuccessCallback_(result);
}

void TMBEngine::callLatestFailure(const ErrorRef& error) const {
    const auto target = temp_delegate_.delegate();
    if (target && onFailureCallback_) onFailureCallback_(error);
}

void TMBEngine::logInWithDelegate(std::weak_ptr<void> delegate, TMBSuccessCallback onSuccess,
                                  TMBFailureCallback onFailure) {
    rememberCall(std::move(delegate), std::move(onSuccess), std::move(onFailure));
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
    applySignInResult(result);
    callLatestSuccess(Value());
}

void TMBEngine::applySignInResult(const std::string& result) {
    saveAccessTokenInfo(result);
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
    accessToken_ = accessToken;
    expireTime_ = now() + Value(expiredTime).intValue();
    openId_ = openID;
    refreshToken_ = refreshToken;
    saveAuthorizeDataToKeychain();
    if (isAuthorizeExpired()) {
        callLatestFailure(nullptr);
    } else {
        callLatestSuccess(Value());
    }
}

bool TMBEngine::logOut() {
    if (const auto folder = FileStreame::getUserDirectory(name_)) FileStreame::deleteDirectory(*folder);
    const bool deleted = deleteAuthorizeDataInKeychain();
    didLogOutFlag = deleted;
    return deleted;
}

bool TMBEngine::refreshWhenExpired() {
    if (!isAuthorizeExpired()) return true;
    const auto reply = refreshAccessToken(MicroblogSettings::kTencentAppKey, kRefreshGrantType, refreshToken_);
    if (!reply) {
        callLatestFailure(engineError(kRefreshUnanswered));
        return false;
    }
    if (reply->find(kRefreshRefusedMarker) != std::string::npos) {
        isRefreshTokenSuccess_ = false;
        const DictRef refusal = createDicforAccesstoken(*reply);
        callLatestFailure(
            std::make_shared<Error>(stringOrEmpty(refusal->get("domain")), refusal->get("errorCode").intValue()));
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
    rememberCall(delegate, onSuccess, onFailure);
    if (refreshToken_.empty()) return callLatestFailure(engineError(kMissingCredentials));
    if (didLogOutFlag) readAuthorizeDataFromKeychain();
    if (!refreshWhenExpired() || !isRefreshTokenSuccess_) return;
    const std::string address = MicroblogSettings::shared().tencentHttpsHost() + kApiPath + methodName + "?";
    if (ip_iphone_.empty()) ip_iphone_ = format("%@", deviceIPAdress());
    const DictRef sent = params ? params->deepCopy() : Dict::make();
    if (!sent->contains("appfrom")) sent->set("appfrom", kDefaultAppFrom);
    if (accessToken_.empty() || openId_.empty() || ip_iphone_.empty()) {
        return callLatestFailure(engineError(kMissingCredentials));
    }
    const auto request = TMBRequest::requestWithURLAccessToken(
        address, accessToken_, MicroblogSettings::kTencentAppKey, openId_, ip_iphone_, kOAuthVersion, kScope,
        postDataType, httpMethod, sent, nullptr, weak_from_this());
    request->connect();
    managerRequestWithRequest(request, std::move(delegate), std::move(onSuccess), std::move(onFailure));
}

void TMBEngine::managerRequestWithRequest(const TMBRequestRef& request, std::weak_ptr<void> delegate,
                                          TMBSuccessCallback onSuccess, TMBFailureCallback onFailure) {
    std::erase_if(httpRequests_, [](const RequestRecord& record) { return record.request->complete(); });
    httpRequests_.push_back({request, DelegateObject(std::move(delegate)), std::move(onSuccess), std::move(onFailure)});
}

template <class Callback, class Argument>
void TMBEngine::callRecordOf(const TMBRequest& request, Callback RequestRecord::*operation, const Argument& argument) {
    for (const auto& record : httpRequests_) {
        if (record.request.get() != &request) continue;
        const auto target = record.delegate.delegate();
        // A copy: the operation may register further requests.
        const Callback callback = record.*operation;
        if (target && callback) callback(argument);
        return;
    }
}

void TMBEngine::requestDidFinishLoadingWithResult(TMBRequest& request, const Value& result) {
    callRecordOf(request, &RequestRecord::successCallBack, result);
}

void TMBEngine::requestDidFailWithError(TMBRequest& request, const ErrorRef& error) {
    callRecordOf(request, &RequestRecord::failureCallback, error);
}

void TMBEngine::cancelAllRequest() {
    for (auto& record : httpRequests_) {
        if (!record.request->complete()) record.request->disconnect();
    }
}

void TMBEngine::cancelSpecifiedDelegateAllRequest(const std::weak_ptr<void>& delegate) {
    for (auto& record : httpRequests_) {
        if (record.delegate.holds(delegate) && !record.request->complete()) record.request->disconnect();
    }
}

bool TMBEngine::hasRequestsUnderWayFor(const std::weak_ptr<void>& delegate) const {
    return std::ranges::any_of(httpRequests_, [&delegate](const RequestRecord& record) {
        return record.delegate.holds(delegate) && record.request->isConnected();
    });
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

void TMBEngine::showNeedsAlert(const char* message) {
    std::make_shared<UIAlertView>("", message, std::weak_ptr<UIAlertViewDelegate>(), kAlertButton,
                                  std::vector<std::string>())
        ->show();
}

}  // namespace velora::app
