#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Classes/sharing/sina/SinaMicroblogAuthorizeViewDelegate.h"
#include "platform/foundation/Dict.h"
#include "platform/ui/controls/UIActivityIndicatorView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIView.h"
#include "platform/ui/web/UIWebView.h"
#include "platform/ui/web/UIWebViewDelegate.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The Sina sign-in panel: the authorize page in a web view, a close button
// and a spinner, on a plain view that covers the key window (or the first
// window). It grows into place when shown and turns with the interface.
//
// The page may open any address but the redirect: an address whose scheme,
// host and path are those of the redirect URI, or of the OAuth directory
// followed by it (RedirectAddressMatch), is not loaded and ends the sign-in
// with its "error_code" or "code"; an address that merely begins with one
// of the two, or reaches one with user information, is not loaded and ends
// nothing. Addresses are logged with their secrets masked. A page that does
// not load gives way to kLoadFailedNotice and the reason; an error reply
// shows as the page it is.
//
// This view layer lays windows out in landscape for both landscape
// orientations, so the panel turns only for the portrait ones, by their
// angle from landscape.
//
// Lives in a std::shared_ptr (make it with create()); once shown the window
// holds it until hide() takes it off. The delegate is not owned. Main
// thread only.
class SinaMicroblogAuthorizeView : public UIView, public UIWebViewDelegate {
public:
    static constexpr const char* kCloseImageName = "SinaMicroblog.bundle/images/close.png";
    static constexpr CGFloat kPadScale = 0.6;
    static constexpr double kGrowDuration = 0.2;
    static constexpr double kSettleDuration = 0.15;
    static constexpr const char* kLoadFailedNotice = "无法打开新浪微博授权页面";

    // The sign-in parameters' "redirect_uri" is the address that ends the sign-in.
    static std::shared_ptr<SinaMicroblogAuthorizeView> create(const DictRef& authParams,
                                                              std::weak_ptr<SinaMicroblogAuthorizeViewDelegate> delegate);
    ~SinaMicroblogAuthorizeView() override;

    // "error", "error_uri", "error_code" and "error_description" of an
    // address, those present.
    static DictRef errorInfoFromURL(std::string_view url);

    void show();
    void hide();
    // hide(), then the cancel to the delegate.
    void cancel();

    UIWebView& webView() const { return *webView_; }
    UIButton& closeButton() const { return *closeButton_; }
    UIActivityIndicatorView& indicatorView() const { return *indicatorView_; }
    const std::string& appRedirectURI() const { return appRedirectURI_; }

    void drawRect(CGRect rect) override;
    bool webViewShouldStartLoadWithRequest(UIWebView&, const URLRequest& request, UIWebViewNavigationType) override;
    void webViewDidFinishLoad(UIWebView&) override;
    void webViewDidFailLoadWithError(UIWebView&, const ErrorRef&) override;

private:
    std::shared_ptr<UIWebView> webView_;
    std::shared_ptr<UIButton> closeButton_;
    std::shared_ptr<UIView> modalBackgroundView_;
    std::shared_ptr<UIActivityIndicatorView> indicatorView_;
    std::int32_t previousOrientation_ = 0;
    // This panel switched the device's orientation notifications on.
    bool generatesOrientationNotifications_ = false;
    std::weak_ptr<SinaMicroblogAuthorizeViewDelegate> delegate_;
    std::string appRedirectURI_;
    DictRef authParams_;

    SinaMicroblogAuthorizeView(const DictRef& authParams, std::weak_ptr<SinaMicroblogAuthorizeViewDelegate> delegate);
    void attachDelegates();
    void sizeToFitOrientation(bool transform);
    static CGAffineTransform transformForOrientation(UIInterfaceOrientation orientation);
    void addToWindow();
    // Grows from the rotation scaled by `scales[step]` to the next scale.
    void grow(CGAffineTransform rotation, std::size_t step);
    void deviceOrientationDidChange();
    void takeRedirect(const std::string& address);
    std::shared_ptr<SinaMicroblogAuthorizeView> self();
};

}  // namespace velora::app
