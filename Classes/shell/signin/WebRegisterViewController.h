#pragma once

#include <memory>
#include <string>

#include "Classes/uikit/ProgressHUD.h"
#include "platform/ui/controllers/UIViewController.h"
#include "platform/ui/web/UIWebView.h"
#include "platform/ui/web/UIWebViewDelegate.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A web page inside the application with a loading overlay while it loads.
// Only http and https pages are loaded, the first one and every later
// navigation; anything else (a "file:" address, say) is refused. Main thread.
class WebRegisterViewController : public UIViewController, public UIWebViewDelegate {
public:
    static constexpr const char* kLoadingText = "加载中...";
    static constexpr CGSize kHUDSize{817, 579};

    static std::shared_ptr<WebRegisterViewController> initWithTargetUrl(const std::string& targetUrl);

    void viewDidLoad() override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    std::shared_ptr<ProgressHUD> loadingView();

    bool webViewShouldStartLoadWithRequest(UIWebView& webView, const net::URLRequest& request,
                                           UIWebViewNavigationType type) override;
    void webViewDidStartLoad(UIWebView& webView) override;
    void webViewDidFinishLoad(UIWebView& webView) override;
    void webViewDidFailLoadWithError(UIWebView& webView, const ErrorRef& error) override;

    const std::string& targetUrl() const { return targetUrl_; }
    const std::shared_ptr<UIWebView>& myWebview() const { return myWebview_; }
    const std::shared_ptr<ProgressHUD>& HUD() const { return HUD_; }

private:
    std::shared_ptr<UIWebView> myWebview_;
    std::string targetUrl_;
    std::shared_ptr<ProgressHUD> HUD_;
};

}  // namespace velora::app
