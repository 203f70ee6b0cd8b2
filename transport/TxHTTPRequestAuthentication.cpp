#include <mutex>

#include "platform/foundation/Format.h"
#include "transport/TxAuthenticationDialog.h"
#include "transport/TxHTTPRequest.h"
#include "transport/TxSessionStore.h"
#include "transport/Namespace.h"

namespace velora::transport {

// The credentials exchange after a 401 or 407 reply: the request finds
// credentials (its URL, its own fields, the process-wide stores), puts the
// answer on the same HTTP message and opens the exchange again; without any
// it asks its delegate or queue, or shows the credentials dialog, and waits.

namespace {

constexpr const char* kNoAuthenticationObjectText = "Failed to get authentication object from response headers";
constexpr const char* kApplyCredentialsText = "Failed to apply credentials to request";
constexpr const char* kApplyProxyCredentialsText = "Failed to apply proxy credentials to request";
constexpr int kNTLMAttempts = 2;

// Looking up and asking is one request at a time, so that a second request
// challenged by the same server finds what the first one obtained.
std::recursive_mutex& credentialPromptLock() {
    static std::recursive_mutex lock;
    return lock;
}

bool wasRefused(const ErrorRef& reason) {
    return reason && reason->domain() == HTTPAuthentication::kHTTPStreamErrorDomain &&
           (reason->code() == HTTPAuthentication::kBadUserName || reason->code() == HTTPAuthentication::kBadPassword);
}

}  // namespace

void TxHTTPRequest::retryUsingSuppliedCredentials() {
    auto request = self();
    threadForRequest().post([request] {
        Lock lock(request->cancelledLock_);
        if (request->request_) request->attemptToApplyCredentialsAndResume();
        else request->main();
    });
}

void TxHTTPRequest::cancelAuthentication() {
    auto request = self();
    threadForRequest().post([request] {
        Lock lock(request->cancelledLock_);
        request->failAuthentication();
    });
}

void TxHTTPRequest::failAuthentication() { failWithError(TxHTTPRequestError::authenticationFailedError()); }

void TxHTTPRequest::releaseAuthenticationObjects() {
    requestAuthentication_.reset();
    proxyAuthentication_.reset();
}

void TxHTTPRequest::attemptToApplyCredentialsAndResume() {
    if (error() || isCancelled()) return;
    if (authenticationNeeded_ == TxAuthNeededProxy) {
        attemptToApplyProxyCredentialsAndResume();
        return;
    }
    if (!prepareChallenge(false)) return;
    retryWithKnownCredentials(false);
}

void TxHTTPRequest::attemptToApplyProxyCredentialsAndResume() {
    if (error() || isCancelled()) return;
    if (!prepareChallenge(true)) return;
    retryWithKnownCredentials(true);
}

// Steps shared by the server and proxy procedures up to a valid challenge
// object; false when the request failed or now waits for an answer.
bool TxHTTPRequest::prepareChallenge(bool proxy) {
    HTTPAuthenticationRef& authentication = proxy ? proxyAuthentication_ : requestAuthentication_;
    if (!authentication) {
        authentication = challengeReply_ ? HTTPAuthentication::createFromResponse(*challengeReply_) : nullptr;
        if (!authentication) {
            cancelLoad();
            failWithError(TxHTTPRequestError::make(TxErrorApplyingCredentials, kNoAuthenticationObjectText));
            return false;
        }
        (proxy ? proxyAuthenticationScheme_ : authenticationScheme_) = authentication->method();
    }
    std::string& realm = proxy ? proxyAuthenticationRealm_ : authenticationRealm_;
    realm.clear();
    if (!authentication->requiresAccountDomain()) realm = authentication->realm();
    ErrorRef reason;
    if (!authentication->validFor(*challengeReply_, &reason)) {
        authentication.reset();
        return recoverFromRefusedCredentials(proxy, reason);
    }
    cancelLoad();
    return true;
}

bool TxHTTPRequest::recoverFromRefusedCredentials(bool proxy, const ErrorRef& reason) {
    if (wasRefused(reason)) {
        std::lock_guard prompt(credentialPromptLock());
        DictRef& refused = proxy ? proxyCredentials_ : requestCredentials_;
        if (proxy) TxSessionStore::removeProxyAuthenticationCredentialsFromSessionStore(refused);
        else TxSessionStore::removeAuthenticationCredentialsFromSessionStore(refused);
        refused.reset();
        if (error() || isCancelled()) return false;
        if (useSessionPersistence_ && challengeReply_) {
            (proxy ? proxyAuthentication_ : requestAuthentication_) = HTTPAuthentication::createFromResponse(*challengeReply_);
            if (applyStoredSessionCredentials(proxy)) {
                startRequest();
                return false;
            }
            (proxy ? proxyAuthentication_ : requestAuthentication_).reset();
        }
        if (waitForAnswer(proxy)) return false;
    }
    cancelLoad();
    failAuthentication();
    return false;
}

void TxHTTPRequest::retryWithKnownCredentials(bool proxy) {
    const DictRef& applied = proxy ? proxyCredentials_ : requestCredentials_;
    if (!applied) {
        answerChallengeWithoutCredentials(proxy);
        return;
    }
    const bool ntlm = (proxy ? proxyAuthenticationScheme_ : authenticationScheme_) == HTTPAuthentication::kNTLMScheme;
    const int attempts = proxy ? proxyAuthenticationRetryCount_ : authenticationRetryCount_;
    if ((!ntlm || attempts < kNTLMAttempts) && (proxy ? applyProxyCredentials(applied) : applyCredentials(applied))) {
        startRequest();
    } else if (ntlm && attempts == kNTLMAttempts) {
        failAuthentication();
    } else {
        failWithError(TxHTTPRequestError::make(TxErrorApplyingCredentials,
                                               proxy ? kApplyProxyCredentialsText : kApplyCredentialsText));
    }
}

void TxHTTPRequest::answerChallengeWithoutCredentials(bool proxy) {
    const HTTPAuthenticationRef& authentication = proxy ? proxyAuthentication_ : requestAuthentication_;
    // A challenge that needs nothing we could give must still end the request.
    if (!authentication->requiresUserNameAndPassword()) {
        failAuthentication();
        return;
    }
    std::lock_guard prompt(credentialPromptLock());
    if (error() || isCancelled()) return;
    if (useSessionPersistence_ && applyStoredSessionCredentials(proxy)) {
        startRequest();
        return;
    }
    DictRef found = proxy ? findProxyCredentials() : findCredentials();
    if (found) {
        if (proxy ? applyProxyCredentials(found) : applyCredentials(found)) {
            startRequest();
        } else {
            failWithError(TxHTTPRequestError::make(TxErrorApplyingCredentials,
                                                   proxy ? kApplyProxyCredentialsText : kApplyCredentialsText));
        }
        return;
    }
    if (!waitForAnswer(proxy)) failAuthentication();
}

// Asks the delegate, the queue, the closure or the user; the request then
// waits, with no time-out, for retryUsingSuppliedCredentials() or
// cancelAuthentication().
bool TxHTTPRequest::waitForAnswer(bool proxy) {
    lastActivityTime_.reset();
    if (!willAskDelegateForCredentials(proxy) && !showAuthenticationDialog(proxy)) return false;
    // Still open, so that cancel() ends the wait.
    complete_ = false;
    return true;
}

bool TxHTTPRequest::applyStoredSessionCredentials(bool proxy) {
    DictRef record = proxy ? findSessionProxyAuthenticationCredentials() : findSessionAuthenticationCredentials();
    if (!record) return false;
    DictRef credentials = record->get(TxSessionStore::kCredentialsKey).dict();
    return proxy ? applyProxyCredentials(credentials) : applyCredentials(credentials);
}

DictRef TxHTTPRequest::findSessionProxyAuthenticationCredentials() const {
    return TxSessionStore::findSessionProxyAuthenticationCredentials(proxyHost_, proxyPort_);
}

DictRef TxHTTPRequest::credentialsDictionary(std::string user, const std::string& password, bool needsDomain,
                                             const std::string& firstDomain, const std::string& secondDomain) const {
    if (user.empty() || password.empty()) return nullptr;
    auto credentials = Dict::make({{TxSessionStore::kUsernameKey, Value(user)},
                                   {TxSessionStore::kPasswordKey, Value(password)}});
    if (!needsDomain) return credentials;
    std::string domain = firstDomain;
    auto backslash = user.find('\\');
    if (domain.empty() && backslash != std::string::npos && user.find('\\', backslash + 1) == std::string::npos) {
        domain = user.substr(0, backslash);
        credentials->set(TxSessionStore::kUsernameKey, Value(user.substr(backslash + 1)));
    } else if (domain.empty()) {
        domain = secondDomain;
    }
    credentials->set(TxSessionStore::kAccountDomainKey, Value(domain));
    return credentials;
}

DictRef TxHTTPRequest::findCredentials() {
    std::string user = url_ ? url_->user() : "";
    std::string password = url_ ? url_->password() : "";
    if (user.empty() || password.empty()) {
        auto main = mainRequest();
        if (main && !main->username_.empty() && !main->password_.empty()) {
            user = main->username_;
            password = main->password_;
        } else if (!username_.empty() && !password_.empty()) {
            user = username_;
            password = password_;
        }
    }
    if ((user.empty() || password.empty()) && useKeychainPersistence_ && url_) {
        if (auto saved = savedCredentialsForHost(url_->host(), url_->port().value_or(0), url_->scheme(),
                                                 authenticationRealm_)) {
            user = saved->user();
            password = saved->password();
        }
    }
    bool needsDomain = requestAuthentication_ && requestAuthentication_->requiresAccountDomain();
    return credentialsDictionary(user, password, needsDomain, domain_, "");
}

DictRef TxHTTPRequest::findProxyCredentials() {
    std::string user;
    std::string password;
    auto main = mainRequest();
    if (main && !main->proxyUsername_.empty() && !main->proxyPassword_.empty()) {
        user = main->proxyUsername_;
        password = main->proxyPassword_;
    } else if (!proxyUsername_.empty() && !proxyPassword_.empty()) {
        user = proxyUsername_;
        password = proxyPassword_;
    }
    if ((user.empty() || password.empty()) && proxyAuthenticationScheme_ == HTTPAuthentication::kNTLMScheme) {
        user = username_;
        password = password_;
    }
    // Saved proxy credentials are read only when the request keeps credentials.
    if ((user.empty() || password.empty()) && useKeychainPersistence_) {
        if (auto saved = savedCredentialsForProxy(proxyHost_, proxyPort_, url_ ? url_->scheme() : "",
                                                  proxyAuthenticationRealm_)) {
            user = saved->user();
            password = saved->password();
        }
    }
    bool needsDomain = proxyAuthentication_ && proxyAuthentication_->requiresAccountDomain();
    return credentialsDictionary(user, password, needsDomain, proxyDomain_, domain_);
}

bool TxHTTPRequest::applyCredentials(const DictRef& credentials) {
    ++authenticationRetryCount_;
    if (!credentials || !requestAuthentication_ || !request_) return false;
    if (!requestAuthentication_->applyCredentials(*request_, *credentials)) {
        TxSessionStore::removeAuthenticationCredentialsFromSessionStore(credentials);
        return false;
    }
    if (useKeychainPersistence_) saveCredentialsToKeychain(credentials);
    if (useSessionPersistence_) {
        auto record = Dict::make({{TxSessionStore::kAuthenticationKey, Value(requestAuthentication_)},
                                  {TxSessionStore::kCredentialsKey, Value(credentials)},
                                  {TxSessionStore::kURLKey, Value(url_->absoluteString())},
                                  {TxSessionStore::kSchemeKey, Value(authenticationScheme_)}});
        if (!authenticationRealm_.empty()) record->set(TxSessionStore::kRealmKey, Value(authenticationRealm_));
        TxSessionStore::storeAuthenticationCredentialsInSessionStore(record);
    }
    requestCredentials_ = credentials;
    return true;
}

bool TxHTTPRequest::applyProxyCredentials(const DictRef& credentials) {
    ++proxyAuthenticationRetryCount_;
    if (!credentials || !proxyAuthentication_ || !request_) return false;
    if (!proxyAuthentication_->applyCredentials(*request_, *credentials)) {
        TxSessionStore::removeProxyAuthenticationCredentialsFromSessionStore(credentials);
        return false;
    }
    if (useKeychainPersistence_) saveProxyCredentialsToKeychain(credentials);
    if (useSessionPersistence_) {
        TxSessionStore::storeProxyAuthenticationCredentialsInSessionStore(
            Dict::make({{TxSessionStore::kAuthenticationKey, Value(proxyAuthentication_)},
                        {TxSessionStore::kCredentialsKey, Value(credentials)},
                        {TxSessionStore::kHostKey, Value(proxyHost_)},
                        {TxSessionStore::kPortKey, Value(proxyPort_)},
                        {TxSessionStore::kSchemeKey, Value(proxyAuthenticationScheme_)}}));
    }
    proxyCredentials_ = credentials;
    return true;
}

bool TxHTTPRequest::willAskDelegateForCredentials(bool proxy) {
    if (isSynchronous_) return false;
    auto receiver = delegate();
    if (!receiver) receiver = queue();
    const char* selector = proxy ? TxHTTPRequestDelegate::kProxyAuthenticationNeeded
                                 : TxHTTPRequestDelegate::kAuthenticationNeeded;
    bool answers = (receiver && receiver->respondsToSelector(selector)) ||
                   (proxy ? proxyAuthenticationNeededBlock_ : authenticationNeededBlock_);
    if (!answers) return false;
    performOnMainThread([this, proxy] { askDelegateForCredentials(proxy); });
    return true;
}

void TxHTTPRequest::askDelegateForCredentials(bool proxy) {
    auto receiver = delegate();
    if (!receiver) receiver = queue();
    const char* selector = proxy ? TxHTTPRequestDelegate::kProxyAuthenticationNeeded
                                 : TxHTTPRequestDelegate::kAuthenticationNeeded;
    if (receiver && receiver->respondsToSelector(selector)) {
        receiver->perform(selector, *this);
        return;
    }
    const Block& block = proxy ? proxyAuthenticationNeededBlock_ : authenticationNeededBlock_;
    if (block) block();
}

bool TxHTTPRequest::showAuthenticationDialog(bool proxy) {
    if (isSynchronous_ || !(proxy ? shouldPresentProxyAuthenticationDialog_ : shouldPresentAuthenticationDialog_)) {
        return false;
    }
    auto request = self();
    performOnMain([request] { TxAuthenticationDialog::presentAuthenticationDialogForRequest(request); });
    return true;
}

// Credentials known before any challenge go out with the first request:
// stored answers to earlier challenges of this server and of the proxy.
void TxHTTPRequest::applyStoredCredentialsBeforeChallenge() {
    if (!useSessionPersistence_) return;
    DictRef proxyRecord = findSessionProxyAuthenticationCredentials();
    if (!proxyRecord) return;
    auto authentication = proxyRecord->get(TxSessionStore::kAuthenticationKey).objectAs<HTTPAuthentication>();
    DictRef credentials = proxyRecord->get(TxSessionStore::kCredentialsKey).dict();
    if (!authentication || !credentials || !authentication->applyCredentials(*request_, *credentials)) {
        TxSessionStore::removeProxyAuthenticationCredentialsFromSessionStore(credentials);
    }
}

}  // namespace velora::transport
