/*
 * Runs sign-in and request sending for the Sina service. logIn() reports a token that is still
 * valid, or clears the old state and shows the panel; the panel hands back a code, the code is
 * posted for a token, and the reply goes through applySignInResult() into authorization_, which
 * later requests read. request_ is the one code exchange and reports to this object, while
 * requests_ holds API calls that report to the caller's delegate. The client's own delegate is
 * locked at each use, so one that has gone is skipped.
 */
#include "Classes/sharing/sina/SinaMicroblog.h"

#include <algorithm>
#include <array>

#include "Classes/sharing/sina/SinaMicroblogAddresses.h"
#include "Classes/sharing/sina/SinaMicroblogAuthorizeView.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPCookieStorage.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kSsoSchemeFormat = "sinaweibosso.%@://";
constexpr const char* kAccessTokenMethod = "POST";
constexpr const char* kTokenExpiredDescription = "Token expired";
constexpr const char* kInvalidSsoParamsDescription = "Invalid sso params";
constexpr std::array kSsoResultNames = {"access_token", "expires_in", "remind_in", "uid", "refresh_token"};

}  // namespace

SinaMicroblog::SinaMicroblog(std::string appKey, std::string appSecret, std::string appRedirectURI,
                             std::weak_ptr<SinaMicroblogDelegate> delegate, std::optional<std::string> ssoCallbackScheme)
    : delegate_(std::move(delegate)),
      appKey_(std::move(appKey)),
      appSecret_(std::move(appSecret)),
      appRedirectURI_(std::move(appRedirectURI)),
      ssoCallbackScheme_(ssoCallbackScheme ? std::move(*ssoCallbackScheme) : format(kSsoSchemeFormat, appKey_)) {}

SinaMicroblog::~SinaMicroblog() {
    // API requests are only detached from the client; the code exchange alone is stopped, as its
    // reports have no receiver once the client is gone.
    for (const auto& request : requests_) request->setSinamicroblog({});
    if (request_) request_->disconnect();
}

void SinaMicroblog::logIn() {
    if (isAuthValid()) {
        if (auto delegate = delegate_.lock()) delegate->sinamicroblogDidLogIn(*this);
        return;
    }
    removeAuthData();
    // A panel sign-in is not a single sign-on, so handleOpenURL() and applicationDidBecomeActive()
    // must leave it alone.
    ssoLoggingIn_ = false;
    const DictRef params = Dict::make(
        {{"client_id", appKey_}, {"response_type", "code"}, {"redirect_uri", appRedirectURI_}, {"display", "mobile"}});
    // The panel gets a weak pointer, which is empty unless a std::shared_ptr already holds this
    // client; the code would then reach nobody.
    SinaMicroblogAuthorizeView::create(params, weak_from_this())->show();
}

void SinaMicroblog::logOut() {
    removeAuthData();
    if (auto delegate = delegate_.lock()) delegate->sinamicroblogDidLogOut(*this);
}

void SinaMicroblog::removeAuthData() {
    authorization_.clear();
    HTTPCookieStorage& cookies = HTTPCookieStorage::sharedHTTPCookieStorage();
    // The authorize page is on this same host, so cookies left here would go out with the next
    // sign-in page.
    if (const auto host = Url::parse(SinaMicroblogAddresses::apiHost())) {
        for (const auto& cookie : cookies.cookiesForURL(*host)) cookies.deleteCookie(cookie);
    }
}

bool SinaMicroblog::isLoggedIn() const { return authorization_.isLoggedIn(); }

bool SinaMicroblog::isAuthorizeExpired() const { return authorization_.isExpired(now()); }

bool SinaMicroblog::isAuthValid() const { return authorization_.isValid(now()); }

// Expiry is both set and checked against this one reading, in seconds since 1970.
double SinaMicroblog::now() { return Clock::current().wallNow().secondsSince1970; }

SinaMicroblogRequestRef SinaMicroblog::requestWithURL(const std::string& path, DictRef params,
                                                      const std::string& httpMethod,
                                                      std::weak_ptr<SinaMicroblogRequestDelegate> delegate) {
    if (!params) params = Dict::make();
    if (!isAuthValid()) {
        scheduleTokenExpiredNotice(std::move(delegate));
        return nullptr;
    }
    // The token is dereferenced without a check of its own, relying on isAuthValid() above.
    params->set("access_token", *accessToken());
    // The base ends in "/", so `path` must not start with one: "users/show.json" becomes
    // "/2/users/show.json" on the host.
    auto request =
        SinaMicroblogRequest::requestWithURL(SinaMicroblogAddresses::apiBase() + path, httpMethod, params, std::move(delegate));
    // The back pointer and the entry in requests_ are in place before connect(), so a request that
    // ends early still finds both.
    request->setSinamicroblog(weak_from_this());
    requests_.insert(request);
    request->connect();
    return request;
}

void SinaMicroblog::scheduleTokenExpiredNotice(std::weak_ptr<SinaMicroblogRequestDelegate> delegate) {
    // Both pointers are captured weakly, so a waiting notice keeps neither the client nor the
    // listener alive.
    RunLoop::main().post([client = weak_from_this(), delegate = std::move(delegate)] {
        const ErrorRef error = SinaMicroblogRequest::errorWithCode(kTokenExpiredCode, kTokenExpiredDescription);
        if (auto self = client.lock()) self->accessTokenInvalidOrExpired(error);
        if (auto listener = delegate.lock()) listener->requestDidFailWithError(nullptr, error);
    });
}

bool SinaMicroblog::handleOpenURL(const std::string& url) {
    if (!ssoLoggingIn_ || !url.starts_with(ssoCallbackScheme_)) return true;
    // Cleared before any report, so that applicationDidBecomeActive() does not add a cancel to
    // this result.
    ssoLoggingIn_ = false;
    // Only the presence of these parameters counts, not their value, and the first one found
    // decides the outcome.
    if (SinaMicroblogRequest::getParamValueFromUrl(url, "sso_error_user_cancelled")) {
        sendLogInDidCancel();
    } else if (SinaMicroblogRequest::getParamValueFromUrl(url, "sso_error_invalid_params")) {
        sendLogInDidFail(SinaMicroblogRequest::errorWithCode(kInvalidSsoParamsCode, kInvalidSsoParamsDescription));
    } else if (SinaMicroblogRequest::getParamValueFromUrl(url, "error_code")) {
        applyFailure(SinaMicroblogAuthorizeView::errorInfoFromURL(url));
    } else {
        const DictRef result = Dict::make();
        for (const char* name : kSsoResultNames) {
            if (auto value = SinaMicroblogRequest::getParamValueFromUrl(url, name)) result->set(name, *value);
        }
        applySignInResult(Value(result));
    }
    return true;
}

void SinaMicroblog::applicationDidBecomeActive() {
    // If the flag is still set, no return address has been handled, and coming back counts as a
    // cancel. handleOpenURL() therefore has to run first when there is one.
    if (!ssoLoggingIn_) return;
    ssoLoggingIn_ = false;
    sendLogInDidCancel();
}

void SinaMicroblog::requestDidEnd(SinaMicroblogRequest& request) {
    const auto found = std::find_if(requests_.begin(), requests_.end(),
                                    [&](const SinaMicroblogRequestRef& held) { return held.get() == &request; });
    if (found == requests_.end()) return;
    (*found)->setSinamicroblog({});
    // This may drop the last reference, so `request` must not be touched afterwards.
    requests_.erase(found);
}

void SinaMicroblog::accessTokenInvalidOrExpired(const ErrorRef& error) {
    if (auto delegate = delegate_.lock()) delegate->sinamicroblogAccessTokenInvalidOrExpired(*this, error);
}

void SinaMicroblog::authorizeViewDidRecieveAuthorizationCode(SinaMicroblogAuthorizeView&, const std::string& code) {
    if (request_) request_->disconnect();
    const DictRef params = Dict::make({{"client_id", appKey_},
                                       {"client_secret", appSecret_},
                                       {"grant_type", "authorization_code"},
                                       {"redirect_uri", appRedirectURI_},
                                       {"code", code}});
    // OAuth 2.0 requires the redirect URI here to equal the one sent to the authorize page, so it
    // must not change between logIn() and this exchange.
    request_ = SinaMicroblogRequest::requestWithURL(SinaMicroblogAddresses::accessTokenEndpoint(), kAccessTokenMethod,
                                                    params, weak_from_this());
    request_->connect();
}

void SinaMicroblog::authorizeViewDidFailWithErrorInfo(SinaMicroblogAuthorizeView&, const DictRef& info) {
    applyFailure(info);
}

void SinaMicroblog::authorizeViewDidCancel(SinaMicroblogAuthorizeView&) { sendLogInDidCancel(); }

void SinaMicroblog::requestDidFailWithError(SinaMicroblogRequest* request, const ErrorRef& error) {
    // A late report from an exchange that a newer code replaced no longer matches request_ and is
    // dropped.
    if (!request || request != request_.get()) return;
    request_.reset();
    sendLogInDidFail(error);
}

// The token reply is not logged: it holds the token.
void SinaMicroblog::requestDidFinishLoadingWithResult(SinaMicroblogRequest& request, const Value& result) {
    if (&request != request_.get()) return;
    request_.reset();
    applySignInResult(result);
}

void SinaMicroblog::applySignInResult(const Value& result) {
    // The exchange and the single sign-on return both end here; the delegate hears of a sign-in
    // only when take() accepts the result.
    if (!authorization_.take(result, now())) return;
    if (auto delegate = delegate_.lock()) delegate->sinamicroblogDidLogIn(*this);
}

void SinaMicroblog::applyFailure(const DictRef& info) {
    const Value code = info->get("error_code");
    // Refusing on the page is reported like closing the panel. Any other code, say "100", becomes
    // a failure with code 100 that carries the whole dictionary.
    if (code.stringValue() == kUserRefusedCode) {
        sendLogInDidCancel();
        return;
    }
    sendLogInDidFail(SinaMicroblogRequest::errorWithCode(
        code.intValue(), SinaMicroblogRequest::textOf(info->get("error_description")), Value(info)));
}

void SinaMicroblog::sendLogInDidCancel() {
    if (auto delegate = delegate_.lock()) delegate->sinamicroblogLogInDidCancel(*this);
}

void SinaMicroblog::sendLogInDidFail(const ErrorRef& error) {
    if (auto delegate = delegate_.lock()) delegate->sinamicroblogLogInDidFailWithError(*this, error);
}

}  // namespace velora::app
