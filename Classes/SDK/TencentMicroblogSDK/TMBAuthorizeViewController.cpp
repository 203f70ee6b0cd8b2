/*
 * Runs the web sign-in from the first page load to the report to the delegate. viewDidLoad builds
 * the web view and starts the request, and navigations then pass through
 * webViewShouldStartLoadWithRequest, which lets them load, refuses them or takes the grant. A
 * grant or a load error is only stored, in returnCode_ or err_. The delegate hears of it later,
 * when the dismissed screen reaches viewDidDisappear and reportResult chooses between the two.
 */
#include "Classes/SDK/TencentMicroblogSDK/TMBAuthorizeViewController.h"

#include "Classes/SDK/TencentMicroblogSDK/TMBRequest.h"
#include "Classes/SDK/TencentMicroblogSDK/TMBSignInNavigation.h"
#include "Classes/SDK/MicroblogSettings.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/controllers/UIBarButtonItem.h"
#include "Classes/Namespace.h"

namespace velora::app {

TMBAuthorizeViewController::TMBAuthorizeViewController(std::optional<std::string> nibName)
    : UIViewController(std::move(nibName)) {}

// webView_ is null when the view was never loaded. Otherwise the callbacks are cut here, because
// webView() hands out shared ownership and the web view may outlive this screen.
TMBAuthorizeViewController::~TMBAuthorizeViewController() {
    if (!webView_) return;
    webView_->stopLoading();
    webView_->setDelegate({});
}

// Needs a shared_ptr that already owns the screen, so it cannot be used from the constructor.
std::shared_ptr<TMBAuthorizeViewController> TMBAuthorizeViewController::self() {
    return std::static_pointer_cast<TMBAuthorizeViewController>(shared_from_this());
}

void TMBAuthorizeViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    navigationItem().setTitle(NSLocalizedStringFromTable(kTitleKey, kStringTable));
    // The cancel handler holds the screen weakly. The screen keeps the button through its
    // navigation item, so a strong capture would form a cycle.
    std::weak_ptr<TMBAuthorizeViewController> weakSelf = self();
    navigationItem().setLeftBarButtonItem(std::make_shared<UIBarButtonItem>(
        NSLocalizedStringFromTable(kCancelKey, kStringTable), UIBarButtonItemStyle::Bordered, weakSelf,
        [weakSelf](UIBarButtonItem&) {
            if (auto screen = weakSelf.lock()) screen->onButtonCancel();
        }));

    webView_ = std::make_shared<UIWebView>(view()->bounds());
    webView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    webView_->setDelegate(self());
    view()->addSubview(webView_);
    indicatorView_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Gray);
    indicatorView_->setCenter(kIndicatorCenter);
    view()->addSubview(indicatorView_);

    URLRequest request(Url::parse(requestURLString_).value_or(Url()));
    request.setCachePolicy(URLRequest::kReloadIgnoringLocalCacheData);
    request.setTimeoutInterval(kLoadTimeout);
    webView_->loadRequest(request);
}

void TMBAuthorizeViewController::viewDidDisappear(bool animated) {
    UIViewController::viewDidDisappear(animated);
    reportResult();
}

void TMBAuthorizeViewController::reportResult() {
    auto delegate = delegate_.lock();
    // A grant wins over an error: a page failure recorded before the grant came is not reported.
    if (returnCode_) {
        if (delegate) delegate->authorizeDidSucceedWithAccessToken(*this, *returnCode_);
        return;
    }
    // Reached for example when the user cancels with no load failure on record; the failure call
    // then still has an error to pass.
    if (!err_) {
        err_ = TMBRequest::errorWithCode(kClosedWithoutResult,
                                         Dict::make({{TMBRequest::kErrorCodeKey, kClosedWithoutResultCodeText}}));
    }
    if (delegate) delegate->authorizeDidFailuredWithError(*this, err_);
}

void TMBAuthorizeViewController::onButtonCancel() { dismissViewControllerAnimated(true); }

bool TMBAuthorizeViewController::webViewShouldStartLoadWithRequest(UIWebView& webView, const URLRequest& request,
                                                                   UIWebViewNavigationType) {
    const auto decision = TMBSignInNavigation::decide(request.url().absoluteString(), redirectURI_,
                                                      MicroblogSettings::shared().tencentHttpsHost());
    if (decision.action != TMBSignInNavigation::Action::TakeGrant) {
        return decision.action == TMBSignInNavigation::Action::Load;
    }
    returnCode_ = decision.grant;
    // The delegate is cleared before stopLoading() so that the interrupted load cannot come back
    // as a load error. No later callback will stop the indicator either, so that is done by hand
    // below.
    webView.setDelegate({});
    webView.stopLoading();
    indicatorView_->stopAnimating();
    dismissViewControllerAnimated(true);
    return false;
}

void TMBAuthorizeViewController::webViewDidStartLoad(UIWebView&) { indicatorView_->startAnimating(); }

void TMBAuthorizeViewController::webViewDidFinishLoad(UIWebView&) { indicatorView_->stopAnimating(); }

void TMBAuthorizeViewController::webViewDidFailLoadWithError(UIWebView&, const ErrorRef& error) {
    indicatorView_->stopAnimating();
    // A failure does not close the screen. The error waits for the dismissal, and a later failure
    // replaces it.
    err_ = error;
}

void TMBAuthorizeViewController::alertViewClickedButtonAtIndex(UIAlertView&, int) {
    dismissViewControllerAnimated(true);
}

}  // namespace velora::app
