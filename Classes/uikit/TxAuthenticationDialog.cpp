/*
 * Asks the user for credentials in a modal alert, one form at a time, and hands the answer to the
 * requests it fits. A request enters through presentAuthenticationDialogForRequest, which shows a
 * form or queues the request behind the current one. A button click runs the login or the cancel
 * path over the form's own request and the matching queued ones. Once the alert has gone, the
 * delegate method clears the shown form and posts the step that takes the next request from the
 * queue.
 */
#include "Classes/uikit/TxAuthenticationDialog.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"

namespace velora::app {

TxAuthenticationDialog::Shared& TxAuthenticationDialog::shared() {
    static auto* state = new Shared();  // class-wide, for the process
    return *state;
}

void TxAuthenticationDialog::presentAuthenticationDialogForRequest(const TxHTTPRequestRef& request) {
    Shared& state = shared();
    if (state.shown) {
        state.queue.push_back(request);
        return;
    }
    // The pointer is stored before show() runs: the alert gets a weak reference to the dialog, so
    // shown is what keeps it alive, and weak_from_this() needs a shared owner to exist.
    state.shown = std::make_shared<TxAuthenticationDialog>(request);
    state.shown->show();
}

std::shared_ptr<TxAuthenticationDialog> TxAuthenticationDialog::shownDialog() { return shared().shown; }

void TxAuthenticationDialog::dismiss() {
    auto shown = shared().shown;
    if (shown) shown->alertView_->dismissWithClickedButtonIndex(UIAlertView::kNoButton, true);
}

// The type is read from request_, not from the moved-from parameter, which relies on request_
// being declared before type_ in the class.
TxAuthenticationDialog::TxAuthenticationDialog(TxHTTPRequestRef request)
    : request_(std::move(request)),
      type_(request_->authenticationNeeded() == TxAuthNeededProxy ? kProxyCredentials : kServerCredentials) {}

bool TxAuthenticationDialog::usesNTLM() const {
    const std::string& scheme =
        type_ == kProxyCredentials ? request_->proxyAuthenticationScheme() : request_->authenticationScheme();
    return scheme == HTTPAuthentication::kNTLMScheme;
}

int TxAuthenticationDialog::numberOfSections() const { return usesNTLM() ? 2 : 1; }

std::string TxAuthenticationDialog::titleForHeaderInSection(int section) const {
    return section == 0 ? request_->authenticationRealm() : "";
}

// The footer speaks of the server's scheme and address, also on the proxy form.
std::string TxAuthenticationDialog::titleForFooterInSection(int section) const {
    // The last section is 1 under NTLM and 0 otherwise. The clear-text wording needs the Basic
    // scheme together with a URL that is absent or not https.
    if (section != numberOfSections() - 1) return "";
    auto url = request_->url();
    bool secureBasic = url && Text::lowercase(url->scheme()) == "https";
    bool basic = request_->authenticationScheme() == HTTPAuthentication::kBasicScheme;
    return !basic || secureBasic ? kSentSecurelyText : kSentInTheClearText;
}

std::string TxAuthenticationDialog::prompt() const {
    return type_ == kProxyCredentials ? kProxyPrompt : kServerPrompt;
}

void TxAuthenticationDialog::show() {
    auto url = request_->url();
    std::string title = type_ == kProxyCredentials ? request_->proxyHost() : (url ? url->host() : "");
    std::string message = prompt();
    // With a realm the message has three lines: prompt, realm, footer. An empty realm leaves no
    // blank line.
    for (const std::string& line : {titleForHeaderInSection(0), titleForFooterInSection(numberOfSections() - 1)}) {
        if (!line.empty()) message += "\n" + line;
    }
    alertView_ = std::make_shared<UIAlertView>(title, message, weak_from_this(), kCancelTitle,
                                               std::vector<std::string>{kLoginTitle});
    alertView_->setAlertViewStyle(UIAlertViewStyle::LoginAndPasswordInput);
    usernameField()->setPlaceholder(kUserPlaceholder);
    passwordField()->setPlaceholder(kPasswordPlaceholder);
    // The domain field is added after the style's own two, which gives it the index 2 that
    // domainField() reads.
    if (usesNTLM()) alertView_->addTextField(false)->setPlaceholder(kDomainPlaceholder);
    alertView_->show();
}

std::shared_ptr<UITextField> TxAuthenticationDialog::usernameField() const { return alertView_->textFieldAtIndex(0); }

std::shared_ptr<UITextField> TxAuthenticationDialog::passwordField() const { return alertView_->textFieldAtIndex(1); }

std::shared_ptr<UITextField> TxAuthenticationDialog::domainField() const {
    return usesNTLM() ? alertView_->textFieldAtIndex(2) : nullptr;
}

// A request without a URL matches nothing. The proxy form compares the target URLs too, so two
// requests for different hosts do not share an answer.
bool TxAuthenticationDialog::sharesAnswerWith(const TxHTTPRequest& other) const {
    auto mine = request_->url();
    auto theirs = other.url();
    if (other.authenticationNeeded() != request_->authenticationNeeded() || !mine || !theirs) return false;
    return mine->host() == theirs->host() && mine->port() == theirs->port() && mine->scheme() == theirs->scheme() &&
           other.authenticationRealm() == request_->authenticationRealm();
}

// The result is a separate list, so callers can erase from the queue while they loop over it. The
// form's own request skips the match test, so it is answered even without a URL, and it comes
// last.
std::vector<TxHTTPRequestRef> TxAuthenticationDialog::requestsRequiringTheseCredentials() const {
    std::vector<TxHTTPRequestRef> requests;
    for (const auto& queued : shared().queue) {
        if (sharesAnswerWith(*queued)) requests.push_back(queued);
    }
    requests.push_back(request_);
    return requests;
}

void TxAuthenticationDialog::removeFromQueue(const TxHTTPRequestRef& request) {
    auto& queue = shared().queue;
    queue.erase(std::remove(queue.begin(), queue.end(), request), queue.end());
}

void TxAuthenticationDialog::loginWithCredentialsFromDialog() {
    const std::string user = usernameField()->text();
    const std::string password = passwordField()->text();
    const std::string domain = usesNTLM() ? domainField()->text() : "";
    for (const auto& request : requestsRequiringTheseCredentials()) {
        if (type_ == kProxyCredentials) {
            request->setProxyUsername(user);
            request->setProxyPassword(password);
            if (usesNTLM()) request->setProxyDomain(domain);
        } else {
            request->setUsername(user);
            request->setPassword(password);
            if (usesNTLM()) request->setDomain(domain);
        }
        request->retryUsingSuppliedCredentials();
        removeFromQueue(request);
    }
}

void TxAuthenticationDialog::cancelAuthenticationFromDialog() {
    for (const auto& request : requestsRequiringTheseCredentials()) {
        request->cancelAuthentication();
        removeFromQueue(request);
    }
}

void TxAuthenticationDialog::alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) {
    if (buttonIndex == alertView.cancelButtonIndex()) cancelAuthenticationFromDialog();
    else loginWithCredentialsFromDialog();
}

// The form has gone: the next waiting request gets its own on the next turn.
void TxAuthenticationDialog::alertViewDidDismissWithButtonIndex(UIAlertView&, int) {
    // Clearing shown can drop the last other owner, so keep holds the object until this method
    // returns. The posted call is static and does not need this form.
    auto keep = shared_from_this();
    if (shared().shown == keep) shared().shown.reset();
    RunLoop::main().post([] { presentNextDialog(); });
}

void TxAuthenticationDialog::presentNextDialog() {
    auto& queue = shared().queue;
    if (queue.empty()) return;
    // The request leaves the queue before it is presented. If another form has come up since the
    // post, it is appended again at the back, not lost or held twice.
    TxHTTPRequestRef next = queue.front();
    queue.pop_front();
    presentAuthenticationDialogForRequest(next);
}

}  // namespace velora::app
