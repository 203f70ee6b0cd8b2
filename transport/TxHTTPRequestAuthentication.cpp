/*
 * Answers server and proxy login challenges for a request, mostly through shared steps that a
 * proxy flag points at one side or the other. attemptToApplyCredentialsAndResume() checks the
 * challenge in prepareChallenge(), then retryWithKnownCredentials() repeats the credentials
 * already applied or goes looking for some, ending in startRequest(), a failure or a wait. What
 * must survive between rounds lives in credentials_, separately for server and proxy:
 * authentication object, scheme, realm, applied credentials and retry count. The session store is
 * shared between requests, so an answer given for one can go out with another before it is
 * challenged.
 */
#include "transport/TxHTTPRequest.h"

#include <mutex>

#include "platform/foundation/Format.h"
#include "platform/net/HTTPHeaderFields.h"
#include "platform/net/HTTPHeaderNames.h"
#include "transport/TxUserInterfaceHooks.h"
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
// Compared with retryCount, which the apply methods raise on each call. The first answer makes it
// 1, a second challenge finds 1 and answers again, making it 2, and a third challenge finds 2 and
// ends the request.
constexpr int kNTLMAttempts = 2;
constexpr const char* kBasicScheme = "Basic";

// Looking up and asking is one request at a time, so that a second request
// challenged by the same server finds what the first one obtained.
std::recursive_mutex& credentialPromptLock() {
    static std::recursive_mutex lock;
    return lock;
}

// Tells a rejected user name or password, where other credentials may help, from other reasons,
// which end the request. A null reason counts as not refused.
bool wasRefused(const ErrorRef& reason) {
    return reason && reason->domain() == HTTPAuthentication::kHTTPStreamErrorDomain &&
           (reason->code() == HTTPAuthentication::kBadUserName || reason->code() == HTTPAuthentication::kBadPassword);
}

}  // namespace

void TxHTTPRequest::retryUsingSuppliedCredentials() {
    // The posted closure holds its own reference, so the request outlives the caller until the
    // closure has run.
    auto request = self();
    threadForRequest().post([request] {
        Lock lock(request->cancelledLock_);
        // The answer is written onto the existing HTTP message. Without one there is nothing to
        // resume, so the request starts from the beginning in main().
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

void TxHTTPRequest::attemptToApplyCredentialsAndResume() {
    // An answer can arrive after the request has failed or been cancelled; it is then ignored.
    if (error() || isCancelled()) return;
    if (credentials_.authenticationNeeded == TxAuthNeededProxy) {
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
    HTTPAuthenticationRef& authentication = credentials_.side(proxy).authentication;
    // The object is kept from one round to the next and built only when missing, so a scheme that
    // takes several exchanges continues with the same object. Code that drops it relies on this
    // step to build a new one from challengeReply.
    if (!authentication) {
        const HTTPMessageRef& reply = credentials_.challengeReply;
        authentication = reply ? HTTPAuthentication::createFromResponse(*reply) : nullptr;
        if (!authentication) {
            cancelLoad();
            failWithError(TxHTTPRequestError::make(TxErrorApplyingCredentials, kNoAuthenticationObjectText));
            return false;
        }
        credentials_.side(proxy).scheme = authentication->method();
    }
    // Cleared each round so that no earlier realm is used in a session lookup. It stays empty for
    // schemes that want an account domain, and applyCredentials() then leaves the realm out of the
    // stored record. It must be set before the validity check, because the recovery path already
    // looks up the store with it.
    std::string& realm = credentials_.side(proxy).realm;
    realm.clear();
    if (!authentication->requiresAccountDomain()) realm = authentication->realm();
    ErrorRef reason;
    if (!authentication->validFor(*credentials_.challengeReply, &reason)) {
        authentication.reset();
        return recoverFromRefusedCredentials(proxy, reason);
    }
    // The exchange that brought the challenge is closed before the callers open the next one.
    cancelLoad();
    return true;
}

// Handles an authentication object that no longer accepts the reply. It always returns false: by
// then the request has been restarted, is waiting for an answer, or has ended.
bool TxHTTPRequest::recoverFromRefusedCredentials(bool proxy, const ErrorRef& reason) {
    if (wasRefused(reason)) {
        std::lock_guard prompt(credentialPromptLock());
        // A reference into credentials_, so the reset below clears the side's own field. The store
        // entry has to be removed first, while the credentials to look for are still known. With
        // the field empty, the next round searches for credentials instead of repeating the
        // refused ones.
        DictRef& refused = credentials_.side(proxy).appliedCredentials;
        if (proxy) TxSessionStore::removeProxyAuthenticationCredentialsFromSessionStore(refused);
        else TxSessionStore::removeAuthenticationCredentialsFromSessionStore(refused);
        refused.reset();
        // Taking the lock may have meant waiting for another request, so the state is checked
        // again before anything is sent.
        if (error() || isCancelled()) return false;
        if (credentials_.useSessionPersistence && credentials_.challengeReply) {
            auto& authentication = credentials_.side(proxy).authentication;
            // Another request may have stored different credentials meanwhile. Trying them needs a
            // new object, since the old one was just dropped and the apply methods return false
            // without one.
            authentication = HTTPAuthentication::createFromResponse(*credentials_.challengeReply);
            if (applyStoredSessionCredentials(proxy)) {
                startRequest();
                return false;
            }
            // Dropped again so that the round after the user's answer builds its object afresh in
            // prepareChallenge().
            authentication.reset();
        }
        if (waitForAnswer(proxy)) return false;
    }
    cancelLoad();
    failAuthentication();
    return false;
}

void TxHTTPRequest::retryWithKnownCredentials(bool proxy) {
    const DictRef& applied = credentials_.side(proxy).appliedCredentials;
    if (!applied) {
        answerChallengeWithoutCredentials(proxy);
        return;
    }
    const bool ntlm = credentials_.side(proxy).scheme == HTTPAuthentication::kNTLMScheme;
    // Copied before the apply call below raises the counter, so the NTLM branch further down
    // judges the count as it was on entry. With 1 on entry and a failing apply, the request ends
    // with the applying error, not the authentication one.
    const int attempts = credentials_.side(proxy).retryCount;
    // The attempt limit is tested first, so NTLM credentials past it are not applied again. Other
    // schemes have no count limit here; for them prepareChallenge() has to detect the refusal.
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
    const HTTPAuthenticationRef& authentication = credentials_.side(proxy).authentication;
    // A challenge that needs nothing we could give must still end the request.
    if (!authentication->requiresUserNameAndPassword()) {
        failAuthentication();
        return;
    }
    std::lock_guard prompt(credentialPromptLock());
    if (error() || isCancelled()) return;
    // Stored credentials that fail to apply are not fatal: the search goes on with the request's
    // other sources. Credentials found there that fail to apply do end the request.
    if (credentials_.useSessionPersistence && applyStoredSessionCredentials(proxy)) {
        startRequest();
        return;
    }
    auto main = mainRequest();
    const TxRequestCredentials* mainCredentials = main ? &main->credentials_ : nullptr;
    const TxProxyOptions& through = options_.proxy;
    DictRef found = proxy ? credentials_.findProxyCredentials(through.host, through.port, mainCredentials)
                          : credentials_.findServerCredentials(url_, mainCredentials);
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
    // The delegate, queue or closure comes first, and the dialog is tried only when none of them
    // can answer. False means nobody was asked, and the caller must end the request.
    if (!willAskDelegateForCredentials(proxy) && !showAuthenticationDialog(proxy)) return false;
    // Still open, so that cancel() ends the wait.
    complete_ = false;
    return true;
}

// Takes only the credentials from the record and applies them with this request's current
// authentication object, not the stored one. A record without credentials gives false through the
// null check in the apply method.
bool TxHTTPRequest::applyStoredSessionCredentials(bool proxy) {
    DictRef record = proxy ? findSessionProxyAuthenticationCredentials() : findSessionAuthenticationCredentials();
    if (!record) return false;
    DictRef credentials = record->get(TxSessionStore::kCredentialsKey).dict();
    return proxy ? applyProxyCredentials(credentials) : applyCredentials(credentials);
}

DictRef TxHTTPRequest::findSessionProxyAuthenticationCredentials() const {
    return TxSessionStore::findSessionProxyAuthenticationCredentials(options_.proxy.host, options_.proxy.port);
}

bool TxHTTPRequest::applyCredentials(const DictRef& credentials) {
    // Counted before the checks, so failed calls use up attempts too. If a stored entry fails and
    // the next source succeeds, the count is already 2, and a further NTLM challenge ends the
    // request.
    ++credentials_.server.retryCount;
    if (!credentials || !credentials_.server.authentication || !request_) return false;
    if (!credentials_.server.authentication->applyCredentials(*request_, *credentials)) {
        // Credentials that cannot be applied leave the session store, so later lookups do not
        // offer them again.
        TxSessionStore::removeAuthenticationCredentialsFromSessionStore(credentials);
        return false;
    }
    if (credentials_.useKeychainPersistence) credentials_.saveServerCredentials(credentials, *url_);
    // The record is written before the server has judged the credentials;
    // recoverFromRefusedCredentials() removes it if they are refused. It carries the
    // authentication object so that applyAuthorizationHeader() can answer in advance for later
    // requests.
    if (credentials_.useSessionPersistence) {
        auto record = Dict::make({{TxSessionStore::kAuthenticationKey, Value(credentials_.server.authentication)},
                                  {TxSessionStore::kCredentialsKey, Value(credentials)},
                                  {TxSessionStore::kURLKey, Value(url_->absoluteString())},
                                  {TxSessionStore::kSchemeKey, Value(credentials_.server.scheme)}});
        const std::string& realm = credentials_.server.realm;
        if (!realm.empty()) record->set(TxSessionStore::kRealmKey, Value(realm));
        TxSessionStore::storeAuthenticationCredentialsInSessionStore(record);
    }
    credentials_.server.appliedCredentials = credentials;
    return true;
}

// Follows the same steps as applyCredentials(), but the record is keyed by proxy host and port and
// holds no realm.
bool TxHTTPRequest::applyProxyCredentials(const DictRef& credentials) {
    ++credentials_.proxy.retryCount;
    if (!credentials || !credentials_.proxy.authentication || !request_) return false;
    if (!credentials_.proxy.authentication->applyCredentials(*request_, *credentials)) {
        TxSessionStore::removeProxyAuthenticationCredentialsFromSessionStore(credentials);
        return false;
    }
    if (credentials_.useKeychainPersistence) {
        credentials_.saveProxyCredentials(credentials, options_.proxy.host, options_.proxy.port);
    }
    if (credentials_.useSessionPersistence) {
        TxSessionStore::storeProxyAuthenticationCredentialsInSessionStore(
            Dict::make({{TxSessionStore::kAuthenticationKey, Value(credentials_.proxy.authentication)},
                        {TxSessionStore::kCredentialsKey, Value(credentials)},
                        {TxSessionStore::kHostKey, Value(options_.proxy.host)},
                        {TxSessionStore::kPortKey, Value(options_.proxy.port)},
                        {TxSessionStore::kSchemeKey, Value(credentials_.proxy.scheme)}}));
    }
    credentials_.proxy.appliedCredentials = credentials;
    return true;
}

// Decides whether anyone can answer and, if so, passes the question to the main thread. The queue
// stands in only when there is no delegate; a delegate that lacks the selector leads straight to
// the closure. Synchronous requests never ask.
bool TxHTTPRequest::willAskDelegateForCredentials(bool proxy) {
    if (isSynchronous_) return false;
    auto receiver = delegate();
    if (!receiver) receiver = queue();
    const char* selector = proxy ? TxHTTPRequestDelegate::kProxyAuthenticationNeeded
                                 : TxHTTPRequestDelegate::kAuthenticationNeeded;
    bool answers = (receiver && receiver->respondsToSelector(selector)) ||
                   credentials_.side(proxy).neededBlock;
    if (!answers) return false;
    performOnMainThread([this, proxy] { askDelegateForCredentials(proxy); });
    return true;
}

void TxHTTPRequest::askDelegateForCredentials(bool proxy) {
    // The receiver is looked up again because this runs later on the main thread, where the
    // delegate may have changed since the check.
    auto receiver = delegate();
    if (!receiver) receiver = queue();
    const char* selector = proxy ? TxHTTPRequestDelegate::kProxyAuthenticationNeeded
                                 : TxHTTPRequestDelegate::kAuthenticationNeeded;
    if (receiver && receiver->respondsToSelector(selector)) {
        receiver->perform(selector, *this);
        return;
    }
    const Block& block = credentials_.side(proxy).neededBlock;
    if (block) block();
}

bool TxHTTPRequest::showAuthenticationDialog(bool proxy) {
    const auto present = TxUserInterfaceHooks::installed().presentAuthenticationDialog;
    if (isSynchronous_ || !credentials_.side(proxy).shouldPresentDialog || !present) {
        return false;
    }
    // Held by the closure so that the request stays alive until the dialog is presented.
    auto request = self();
    performOnMain([present, request] { present(request); });
    return true;
}

void TxHTTPRequest::addBasicAuthenticationHeader(const std::string& username, const std::string& password) {
    // For example, user and pass are joined as user:pass, which gives the header value Basic
    // dXNlcjpwYXNz.
    std::string credentials = format("%@:%@", username, password);
    addRequestHeader(HTTPHeaderNames::kAuthorization,
                     "Basic " + base64forData(Bytes(credentials.begin(), credentials.end())));
    // Recording the scheme lets storeAcceptedBasicCredentials() recognise these credentials
    // afterwards.
    credentials_.server.scheme = kBasicScheme;
}

DictRef TxHTTPRequest::findSessionAuthenticationCredentials() const {
    if (!url_) return nullptr;
    const auto& server = credentials_.server;
    return TxSessionStore::findSessionAuthenticationCredentials(*url_, server.realm, server.username, server.password);
}

// Sends server credentials ahead of a challenge. An Authorization header already on the request
// wins, then the request's own user name and password if the scheme is already Basic, then the
// session store. It leaves appliedCredentials unset, so a challenge that still comes goes through
// the full search.
void TxHTTPRequest::applyAuthorizationHeader() {
    if (!credentials_.shouldPresentCredentialsBeforeChallenge ||
        HTTPHeaderFields::value(requestHeaders(), HTTPHeaderNames::kAuthorization)) {
        return;
    }
    if (credentials_.server.hasUserAndPassword() && credentials_.server.scheme == kBasicScheme) {
        addBasicAuthenticationHeader(credentials_.server.username, credentials_.server.password);
        return;
    }
    if (!credentials_.useSessionPersistence) return;
    DictRef stored = findSessionAuthenticationCredentials();
    if (!stored) return;
    DictRef credentials = stored->get(TxSessionStore::kCredentialsKey).dict();
    if (!credentials) return;
    // A record with an authentication object is answered by that object, and if this fails the
    // request goes out without credentials. Records from storeAcceptedBasicCredentials() have no
    // object and fall through to a plain Basic header.
    if (auto authentication = stored->get(TxSessionStore::kAuthenticationKey).objectAs<HTTPAuthentication>()) {
        if (authentication->applyCredentials(*request_, *credentials)) {
            credentials_.server.scheme = stored->get(TxSessionStore::kSchemeKey).stringValue();
        } else {
            TxSessionStore::removeAuthenticationCredentialsFromSessionStore(credentials);
        }
        return;
    }
    addBasicAuthenticationHeader(credentials->get(TxSessionStore::kUsernameKey).string(),
                                 credentials->get(TxSessionStore::kPasswordKey).string());
}

// Credentials sent before any challenge and not refused are kept for the session.
void TxHTTPRequest::storeAcceptedBasicCredentials() {
    const auto& server = credentials_.server;
    // A set authentication object means there was a challenge, in which case applyCredentials()
    // has done the storing.
    if (credentials_.authenticationNeeded != TxAuthNeededNone || server.authentication || server.scheme != kBasicScheme ||
        !server.hasUserAndPassword() || !credentials_.useSessionPersistence || !url_) {
        return;
    }
    auto credentials = Dict::make({{TxSessionStore::kUsernameKey, Value(server.username)},
                                   {TxSessionStore::kPasswordKey, Value(server.password)}});
    TxSessionStore::storeAuthenticationCredentialsInSessionStore(
        Dict::make({{TxSessionStore::kCredentialsKey, Value(credentials)},
                    {TxSessionStore::kURLKey, Value(url_->absoluteString())},
                    {TxSessionStore::kSchemeKey, Value(kBasicScheme)}}));
}

// Credentials known before any challenge go out with the first request:
// stored answers to earlier challenges of this server and of the proxy.
void TxHTTPRequest::applyStoredCredentialsBeforeChallenge() {
    if (!credentials_.useSessionPersistence) return;
    DictRef proxyRecord = findSessionProxyAuthenticationCredentials();
    if (!proxyRecord) return;
    auto authentication = proxyRecord->get(TxSessionStore::kAuthenticationKey).objectAs<HTTPAuthentication>();
    DictRef credentials = proxyRecord->get(TxSessionStore::kCredentialsKey).dict();
    if (!authentication || !credentials || !authentication->applyCredentials(*request_, *credentials)) {
        TxSessionStore::removeProxyAuthenticationCredentialsFromSessionStore(credentials);
    }
}

}  // namespace velora::transport
