#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIAlertViewDelegate.h"
#include "platform/ui/UITextField.h"
#include "transport/TxHTTPRequest.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The form that asks the user for a user name, a password and, under NTLM,
// a domain, when a request is challenged by a server (401) or a proxy (407)
// and knows no credentials; the answer goes to every waiting request for the
// same place. At most one form shows at a time: requests that ask meanwhile
// wait in a queue and get a form of their own, on a later turn of the run
// loop, only if no earlier answer served them. Shown as a modal alert with
// the fields in rows (user name, password; domain in a section of its own).
// The transport offers it through its hooks (TxApplicationHooks), which the
// application installs. Main thread only.
class TxAuthenticationDialog : public UIAlertViewDelegate,
                               public std::enable_shared_from_this<TxAuthenticationDialog> {
public:
    enum Type { kServerCredentials = 0, kProxyCredentials = 1 };

    static constexpr const char* kProxyPrompt = "Login to this secure proxy server.";
    static constexpr const char* kServerPrompt = "Login to this secure server.";
    static constexpr const char* kLoginTitle = "Login";
    static constexpr const char* kCancelTitle = "Cancel";
    static constexpr const char* kUserPlaceholder = "User";
    static constexpr const char* kPasswordPlaceholder = "Password";
    static constexpr const char* kDomainPlaceholder = "Domain";
    static constexpr const char* kSentSecurelyText = "Password will be sent securely.";
    static constexpr const char* kSentInTheClearText = "Password will be sent in the clear.";

    static void presentAuthenticationDialogForRequest(const TxHTTPRequestRef& request);
    // The form showing now, if any.
    static std::shared_ptr<TxAuthenticationDialog> shownDialog();
    static void dismiss();

    explicit TxAuthenticationDialog(TxHTTPRequestRef request);

    const TxHTTPRequestRef& request() const { return request_; }
    Type type() const { return type_; }
    const std::shared_ptr<UIAlertView>& alertView() const { return alertView_; }

    // The table's layout: sections, their header and the last one's footer.
    int numberOfSections() const;
    std::string titleForHeaderInSection(int section) const;
    std::string titleForFooterInSection(int section) const;
    std::string prompt() const;
    std::shared_ptr<UITextField> usernameField() const;
    std::shared_ptr<UITextField> passwordField() const;
    // Null without the domain section.
    std::shared_ptr<UITextField> domainField() const;

    void loginWithCredentialsFromDialog();
    void cancelAuthenticationFromDialog();

    void alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) override;
    void alertViewDidDismissWithButtonIndex(UIAlertView& alertView, int buttonIndex) override;

private:
    struct Shared {
        std::shared_ptr<TxAuthenticationDialog> shown;
        std::deque<TxHTTPRequestRef> queue;
    };
    static Shared& shared();
    static void presentNextDialog();

    TxHTTPRequestRef request_;
    Type type_;
    std::shared_ptr<UIAlertView> alertView_;

    bool usesNTLM() const;
    void show();
    std::vector<TxHTTPRequestRef> requestsRequiringTheseCredentials() const;
    bool sharesAnswerWith(const TxHTTPRequest& other) const;
    void removeFromQueue(const TxHTTPRequestRef& request);
};

}  // namespace velora::app
