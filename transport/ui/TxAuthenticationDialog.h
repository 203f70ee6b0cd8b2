#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controllers/UINavigationBar.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/text/UITextField.h"
#include "transport/TxHTTPRequest.h"
#include "transport/ui/TxAutorotatingViewController.h"
#include "transport/ui/Namespace.h"

namespace velora::transport::ui {

// The form that asks the user for a user name, a password and, under NTLM,
// a domain, when a request is challenged by a server (401) or a proxy (407)
// and knows no credentials; the answer goes to every waiting request for the
// same place. At most one form shows at a time: requests that ask meanwhile
// wait in a queue and get a form of their own, on a later turn of the run
// loop, only if no earlier answer served them.
//
// The form is a navigation bar (the host, a prompt in portrait, Cancel and
// "Login") over a grouped table of text fields, presented modally (as a form
// sheet on a tablet) by an invisible controller on the application's first
// window. On a phone it also makes room for the keyboard and turns with the
// device itself. The transport offers it through TxUserInterfaceHooks, which
// TxUserInterface installs. Main thread only.
class TxAuthenticationDialog : public TxAutorotatingViewController,
                               public UITableViewDataSource,
                               public UITableViewDelegate {
public:
    enum Type { kServerCredentials = 0, kProxyCredentials = 1 };

    static constexpr const char* kProxyPrompt = "Login to this secure proxy server.";
    static constexpr const char* kServerPrompt = "Login to this secure server.";
    static constexpr const char* kLoginTitle = "Login";
    static constexpr const char* kUserPlaceholder = "User";
    static constexpr const char* kPasswordPlaceholder = "Password";
    static constexpr const char* kDomainPlaceholder = "Domain";
    static constexpr const char* kSentSecurelyText = "Password will be sent securely.";
    static constexpr const char* kSentInTheClearText = "Password will be sent in the clear.";
    static constexpr CGFloat kRealmHeaderHeight = 30;
    static constexpr CGFloat kTabletRealmHeaderHeight = 54;
    static constexpr CGFloat kFooterHeight = 30;
    static constexpr CGFloat kFieldInset = 10;
    static constexpr double kRotationDuration = 0.3;

    static void presentAuthenticationDialogForRequest(const TxHTTPRequestRef& request);
    // The form showing now, if any.
    static std::shared_ptr<TxAuthenticationDialog> shownDialog();
    // The shown form's presenter takes it away, animated.
    static void dismissShownDialog();

    // A form for the request, not shown yet.
    static std::shared_ptr<TxAuthenticationDialog> dialogForRequest(TxHTTPRequestRef request);
    ~TxAuthenticationDialog() override;

    const TxHTTPRequestRef& request() const { return request_; }
    Type type() const { return type_; }
    const std::shared_ptr<UITableView>& tableView() const { return tableView_; }
    std::shared_ptr<UINavigationBar> navigationBar() const;

    void show();
    // The prompt for the device's orientation and the bar's and table's frames.
    void showTitle();
    void dismiss();
    void loginWithCredentialsFromDialog();
    void cancelAuthenticationFromDialog();

    // The fields of the shown table; null before it shows, and the domain
    // field without the domain section.
    std::shared_ptr<UITextField> textFieldInRow(int row, int section) const;
    std::shared_ptr<UITextField> usernameField() const { return textFieldInRow(0, 0); }
    std::shared_ptr<UITextField> passwordField() const { return textFieldInRow(1, 0); }
    std::shared_ptr<UITextField> domainField() const { return textFieldInRow(0, 1); }

    // The invisible controller that presents the form, made on first use.
    std::shared_ptr<TxAutorotatingViewController> presentingController();

    int numberOfSectionsInTableView(UITableView& tableView) override;
    int tableViewNumberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(UITableView& tableView, int section) override;
    std::optional<std::string> tableViewTitleForFooterInSection(UITableView& tableView, int section) override;
    std::optional<CGFloat> tableViewHeightForHeaderInSection(UITableView& tableView, int section) override;
    std::optional<CGFloat> tableViewHeightForFooterInSection(UITableView& tableView, int section) override;

    void viewDidDisappear(bool animated) override;

protected:
    explicit TxAuthenticationDialog(TxHTTPRequestRef request);

private:
    struct Shared {
        std::shared_ptr<TxAuthenticationDialog> shown;
        std::deque<TxHTTPRequestRef> queue;
    };
    static Shared& shared();
    static void presentNextDialog();
    static bool isPhone();

    TxHTTPRequestRef request_;
    Type type_;
    std::shared_ptr<UITableView> tableView_;
    std::shared_ptr<TxAutorotatingViewController> presentingController_;
    bool didEnableRotationNotifications_ = false;

    void observeNotifications();
    std::shared_ptr<TxAuthenticationDialog> self();
    bool usesNTLM() const;
    int numberOfSections() const;
    std::string footerText() const;
    std::vector<TxHTTPRequestRef> requestsRequiringTheseCredentials() const;
    bool sharesAnswerWith(const TxHTTPRequest& other) const;
    static void removeFromQueue(const TxHTTPRequestRef& request);
    void keyboardWillShow(const Notification& notification);
    void orientationChanged();
};

}  // namespace velora::transport::ui
