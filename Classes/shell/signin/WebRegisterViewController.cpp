/*
 * Shows one web page in a UIWebView and lays a loading overlay over it while a load runs.
 * initWithTargetUrl just stores the address; viewDidLoad builds the web view and starts the first
 * request. From there the web view drives the controller through its delegate calls: a navigation
 * is checked by address first, then the start call shows the overlay and the finish or failure
 * call hides it.
 */
#include "Classes/shell/signin/WebRegisterViewController.h"

#include "Classes/shell/signin/LandscapeOrientation.h"
#include <cmath>

#include "Classes/shell/signin/AccountSheetBar.h"
#include "Classes/media/DocumentSource.h"
#include "platform/ui/controllers/UINavigationController.h"

namespace velora::app {

std::shared_ptr<WebRegisterViewController> WebRegisterViewController::initWithTargetUrl(const std::string& targetUrl) {
    auto controller = std::make_shared<WebRegisterViewController>();
    controller->targetUrl_ = targetUrl;
    return controller;
}

void WebRegisterViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    AccountSheetBar::tint(*this);
    myWebview_ = std::make_shared<UIWebView>(view()->bounds());
    myWebview_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // shared_from_this() needs a shared_ptr that already owns the controller, so this wiring
    // cannot move into a constructor.
    myWebview_->setDelegate(std::dynamic_pointer_cast<WebRegisterViewController>(shared_from_this()));
    view()->addSubview(myWebview_);
    // When no request comes back, nothing is loaded and the web view stays blank.
    if (const auto request = DocumentSource::loadRequest(targetUrl_, false)) myWebview_->loadRequest(*request);
}

void WebRegisterViewController::viewDidUnload() {
    UIViewController::viewDidUnload();
    myWebview_ = nullptr;
    HUD_ = nullptr;
}

bool WebRegisterViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return isLandscapeOrientation(orientation);
}

// Creates the overlay on first use, also when the first call is a hide, and reuses it until
// viewDidUnload drops it. Every call centres it again on the view's current frame: a 1024 by 768
// view at the origin gives (103.5, 94.5), rounded to (104, 95), which keeps it on whole points.
std::shared_ptr<ProgressHUD> WebRegisterViewController::loadingView() {
    if (!HUD_) {
        HUD_ = std::make_shared<ProgressHUD>(CGRect{{0, 0}, kHUDSize});
        HUD_->setLabelText(kLoadingText);
        HUD_->setBackgroundColor(UIColor::clearColor());
    }
    if (auto navigation = navigationController()) navigation->view()->addSubview(HUD_);
    const CGRect frame = view()->frame();
    HUD_->setFrame({{std::round(frame.origin.x + (frame.size.width - kHUDSize.width) / 2),
                     std::round(frame.origin.y + (frame.size.height - kHUDSize.height) / 2)},
                    kHUDSize});
    return HUD_;
}

bool WebRegisterViewController::webViewShouldStartLoadWithRequest(UIWebView&, const net::URLRequest& request,
                                                                  UIWebViewNavigationType) {
    return DocumentSource::isWebAddress(request.url().absoluteString());
}

void WebRegisterViewController::webViewDidStartLoad(UIWebView&) { loadingView()->show(true); }

void WebRegisterViewController::webViewDidFinishLoad(UIWebView&) {
    loadingView()->hide(true);
    myWebview_->setUserInteractionEnabled(true);
}

void WebRegisterViewController::webViewDidFailLoadWithError(UIWebView&, const ErrorRef&) { loadingView()->hide(true); }

}  // namespace velora::app
