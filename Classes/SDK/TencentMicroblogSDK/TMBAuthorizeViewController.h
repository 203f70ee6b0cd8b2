#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/SDK/TencentMicroblogSDK/TMBAuthorizeViewControllerDelegate.h"
#include "platform/ui/controls/UIActivityIndicatorView.h"
#include "platform/ui/alerts/UIAlertViewDelegate.h"
#include "platform/ui/controllers/UIViewController.h"
#include "platform/ui/web/UIWebView.h"
#include "platform/ui/web/UIWebViewDelegate.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The Tencent sign-in screen: the service's sign-in page in a web view,
// shown inside a navigation controller with a cancel button. When the page
// redirects to the redirect URI with the grant in its fragment
// (TMBSignInNavigation), the screen keeps the fragment as `returnCode`,
// stops the page without loading that address and dismisses itself; pages
// off the Tencent host are refused. Once it has disappeared the delegate
// (not owned) hears the result, or an error: the page's load error, else
// "TCSDKError" 101 with "TCSDKErrorCodeKey" "203".
//
// `requestURLString`, `redirectURI` and the delegate are set before the
// screen is shown. Main thread only; portrait only.
class TMBAuthorizeViewController : public UIViewController, public UIWebViewDelegate, public UIAlertViewDelegate {
public:
    static constexpr const char* kStringTable = "Language";
    static constexpr const char* kTitleKey = "Auth";
    static constexpr const char* kCancelKey = "Cancel";
    static constexpr double kLoadTimeout = 60.0;
    static constexpr CGPoint kIndicatorCenter{160, 200};
    static constexpr int kClosedWithoutResult = 101;
    static constexpr const char* kClosedWithoutResultCodeText = "203";

    explicit TMBAuthorizeViewController(std::optional<std::string> nibName = std::nullopt);
    ~TMBAuthorizeViewController() override;

    const std::shared_ptr<UIWebView>& webView() const { return webView_; }
    const std::shared_ptr<UIActivityIndicatorView>& indicatorView() const { return indicatorView_; }
    const std::string& requestURLString() const { return requestURLString_; }
    void setRequestURLString(std::string address) { requestURLString_ = std::move(address); }
    const std::string& redirectURI() const { return redirectURI_; }
    void setRedirectURI(std::string redirectURI) { redirectURI_ = std::move(redirectURI); }
    const std::optional<std::string>& returnCode() const { return returnCode_; }
    const ErrorRef& err() const { return err_; }
    std::shared_ptr<TMBAuthorizeViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TMBAuthorizeViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    void onButtonCancel();

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;

    bool webViewShouldStartLoadWithRequest(UIWebView& webView, const URLRequest& request,
                                           UIWebViewNavigationType type) override;
    void webViewDidStartLoad(UIWebView& webView) override;
    void webViewDidFinishLoad(UIWebView& webView) override;
    void webViewDidFailLoadWithError(UIWebView& webView, const ErrorRef& error) override;
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) override;

private:
    std::shared_ptr<UIWebView> webView_;
    std::shared_ptr<UIActivityIndicatorView> indicatorView_;
    std::string requestURLString_;
    std::string redirectURI_;
    std::optional<std::string> returnCode_;
    ErrorRef err_;
    std::weak_ptr<TMBAuthorizeViewControllerDelegate> delegate_;

    std::shared_ptr<TMBAuthorizeViewController> self();
    void reportResult();
};

}  // namespace velora::app
