/*
 * Shows the authorize page in a panel and turns its outcome into one delegate call. show() loads
 * the page, sizes the panel, puts it in the window and starts the growth animation; from then on
 * the web view asks webViewShouldStartLoadWithRequest() about each address until one is the
 * redirect, which takeRedirect() reads for an error or a code. The close button leads to cancel()
 * instead. Each of these endings calls hide() first and the delegate second. previousOrientation_
 * links sizing, rotation and the orientation notification, so sizeToFitOrientation() has to run
 * before addToWindow().
 */
#include "Classes/sharing/sina/SinaMicroblogAuthorizeView.h"

#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <utility>

#include "Classes/SDK/MicroblogLog.h"
#include "Classes/SDK/RedirectAddressMatch.h"
#include "Classes/sharing/sina/SinaMicroblogAddresses.h"
#include "Classes/sharing/sina/SinaMicroblogRequest.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kAuthorizeUrlLog = "url = %@";
constexpr std::array kErrorInfoNames = {"error", "error_uri", "error_code", "error_description"};
constexpr CGRect kCloseButtonFrame{{2, 2}, {29, 29}};
constexpr CGFloat kWebViewInset = 11;
constexpr CGFloat kCloseTitleFontSize = 12;
constexpr CGFloat kPanelGrey = 0.3;
constexpr CGFloat kPanelOpacity = 0.8;
// Tiny but not zero, since a transform scaled by zero has no inverse.
constexpr CGFloat kPanelStartScale = 0.001;

// The scales the panel grows through after kPanelStartScale, with the time each takes.
struct GrowthStep {
    CGFloat scale;
    double duration;
};
constexpr std::array kGrowth = {GrowthStep{1.1, SinaMicroblogAuthorizeView::kGrowDuration},
                                GrowthStep{0.9, SinaMicroblogAuthorizeView::kSettleDuration},
                                GrowthStep{1.0, SinaMicroblogAuthorizeView::kSettleDuration}};

bool isLandscape(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::LandscapeLeft || orientation == UIInterfaceOrientation::LandscapeRight;
}

// Relies on Portrait having the lowest and LandscapeLeft the highest value of the interface
// orientations, with no gaps between them.
bool isInterfaceOrientation(std::int32_t value) {
    return value >= static_cast<std::int32_t>(UIInterfaceOrientation::Portrait) &&
           value <= static_cast<std::int32_t>(UIInterfaceOrientation::LandscapeLeft);
}

// Goes over the source once, so the ampersands it writes are not escaped again. Quotes stay as
// they are, which makes the result fit for text between tags but not for attribute values.
std::string escapedForHTML(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

std::string failureNotice(const Error& error) {
    const std::string notice = SinaMicroblogAuthorizeView::kLoadFailedNotice;
    return "<html><head><title>" + notice + "</title></head><body><h1 align=\"center\">" + notice +
           "</h1><p align=\"center\">" + escapedForHTML(error.localizedDescription()) + "</p></body></html>";
}

void strokeLine(GraphicsContext& context, CGPoint from, CGPoint to) {
    context.beginPath();
    context.moveToPoint(from.x, from.y);
    context.addLineToPoint(to.x, to.y);
    context.strokePath();
}

}  // namespace

// Construction takes two steps because shared_from_this() and weak_from_this() do not work inside
// a constructor; the wiring waits until the shared pointer exists.
std::shared_ptr<SinaMicroblogAuthorizeView> SinaMicroblogAuthorizeView::create(
    const DictRef& authParams, std::weak_ptr<SinaMicroblogAuthorizeViewDelegate> delegate) {
    std::shared_ptr<SinaMicroblogAuthorizeView> panel(new SinaMicroblogAuthorizeView(authParams, std::move(delegate)));
    panel->attachDelegates();
    return panel;
}

// The parameters are copied deeply, so later changes by the caller affect neither the page address
// nor the redirect that is watched for. Null parameters become an empty dictionary.
SinaMicroblogAuthorizeView::SinaMicroblogAuthorizeView(const DictRef& authParams,
                                                       std::weak_ptr<SinaMicroblogAuthorizeViewDelegate> delegate)
    : webView_(std::make_shared<UIWebView>()),
      closeButton_(UIButton::buttonWithType(UIButtonType::Custom)),
      modalBackgroundView_(std::make_shared<UIView>()),
      indicatorView_(std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Gray)),
      delegate_(std::move(delegate)),
      authParams_(authParams ? authParams->deepCopy() : Dict::make()) {
    appRedirectURI_ = authParams_->get("redirect_uri").stringValue();
    // The view itself stays clear because drawRect() paints the translucent panel.
    setBackgroundColor(UIColor::clearColor());
    setAutoresizesSubviews(true);
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // A change of size calls drawRect() again; otherwise the old drawing, border included, would
    // be stretched.
    setContentMode(UIViewContentMode::Redraw);

    webView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(webView_);

    closeButton_->setImage(UIImage::imageNamed(kCloseImageName));
    closeButton_->setTitleColor(UIColor::colorWithRed(167.0 / 255, 184.0 / 255, 216.0 / 255, 1), UIControlStateNormal);
    closeButton_->setTitleColor(UIColor::whiteColor(), UIControlStateHighlighted);
    closeButton_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(kCloseTitleFontSize));
    closeButton_->setShowsTouchWhenHighlighted(true);
    // Flexible right and bottom margins keep the button in the upper left corner.
    closeButton_->setAutoresizingMask(UIViewAutoresizingFlexibleRightMargin | UIViewAutoresizingFlexibleBottomMargin);
    addSubview(closeButton_);

    // With all four margins flexible, the spinner stays centred when the panel changes size.
    indicatorView_->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin |
                                        UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin);
    addSubview(indicatorView_);
}

// Wiring that needs the panel's own shared pointer.
void SinaMicroblogAuthorizeView::attachDelegates() {
    webView_->setDelegate(std::static_pointer_cast<UIWebViewDelegate>(self()));
    // The panel owns the button, so a strong capture here would make the two keep each other
    // alive.
    closeButton_->addTarget(weak_from_this(), [panel = std::weak_ptr(self())](UIControl&) {
        if (auto shown = panel.lock()) shown->cancel();
    });
}

SinaMicroblogAuthorizeView::~SinaMicroblogAuthorizeView() {
    // The observer's block captures a bare `this`, so it must be gone before the panel is.
    NotificationCenter::defaultCenter().removeObserver(this);
    // Ends only what this panel began, as the device's begin and end calls have to balance.
    if (generatesOrientationNotifications_) UIDevice::currentDevice().endGeneratingDeviceOrientationNotifications();
}

// Needs a std::shared_ptr that already holds the panel; otherwise shared_from_this() throws.
std::shared_ptr<SinaMicroblogAuthorizeView> SinaMicroblogAuthorizeView::self() {
    return std::static_pointer_cast<SinaMicroblogAuthorizeView>(shared_from_this());
}

DictRef SinaMicroblogAuthorizeView::errorInfoFromURL(std::string_view url) {
    DictRef info = Dict::make();
    for (const char* name : kErrorInfoNames) {
        if (auto value = SinaMicroblogRequest::getParamValueFromUrl(url, name)) info->set(name, *value);
    }
    return info;
}

void SinaMicroblogAuthorizeView::show() {
    const std::string page =
        SinaMicroblogRequest::serializeURL(SinaMicroblogAddresses::authorizePage(), authParams_, "GET");
    webView_->loadRequest(URLRequest(Url::parse(page).value_or(Url())));
    // Comes first because the web view's frame below uses the resulting bounds and addToWindow()
    // uses the orientation recorded here.
    sizeToFitOrientation(false);
    closeButton_->sizeToFit();
    closeButton_->setFrame(kCloseButtonFrame);
    const CGSize size = bounds().size;
    // A panel of 320 by 480 gives a web view at (11, 11) of 298 by 459. The autoresizing mask then
    // keeps these margins when the panel turns.
    webView_->setFrame({{kWebViewInset, kWebViewInset}, {size.width - 2 * kWebViewInset, size.height - 2 * kWebViewInset + 1}});
    addToWindow();
    // Web view and spinner share a parent, so the centre needs no conversion.
    indicatorView_->setCenter(webView_->center());
    indicatorView_->startAnimating();
    // The flag keeps a second show() from beginning again, which the destructor's single end call
    // would not balance.
    if (!generatesOrientationNotifications_) UIDevice::currentDevice().beginGeneratingDeviceOrientationNotifications();
    generatesOrientationNotifications_ = true;
    NotificationCenter::defaultCenter().addObserver(this, UIDevice::kOrientationDidChangeNotification, nullptr,
                                                    [this](const Notification&) { deviceOrientationDidChange(); });
}

void SinaMicroblogAuthorizeView::sizeToFitOrientation(bool transform) {
    // A view's frame is meaningful only under the identity transform, so the rotation is taken
    // off, the frame set, and the new rotation applied last.
    if (transform) setTransform(CGAffineTransform::identity());
    // This view layer gives the frame in the window's landscape terms;
    // portrait terms swap its sides.
    const CGRect application = UIScreen::mainScreen().applicationFrame();
    const CGFloat portraitWidth = application.size.height;
    const CGFloat portraitHeight = application.size.width;
    const CGFloat scale = Device::current().userInterfaceIdiom() == Device::UserInterfaceIdiom::Pad ? kPadScale : 1.0;
    const UIInterfaceOrientation orientation = UIApplication::sharedApplication().statusBarOrientation();
    previousOrientation_ = static_cast<std::int32_t>(orientation);
    // On a pad with an application frame of 1024 by 768, across is floor(0.6 * 768) = 460 and
    // along is floor(0.6 * 1024) = 614: the panel is 614 by 460 in landscape and 460 by 614 in
    // portrait.
    const CGFloat across = std::floor(scale * portraitWidth);
    const CGFloat along = std::floor(scale * portraitHeight);
    setFrame(isLandscape(orientation) ? CGRect{{0, 0}, {along, across}} : CGRect{{0, 0}, {across, along}});
    // Replaces the zero origin of the frame just set; rounding up keeps the centre offset in whole
    // points.
    setCenter({application.origin.x + std::ceil(application.size.width / 2),
               application.origin.y + std::ceil(application.size.height / 2)});
    if (transform) setTransform(transformForOrientation(orientation));
}

CGAffineTransform SinaMicroblogAuthorizeView::transformForOrientation(UIInterfaceOrientation orientation) {
    switch (orientation) {
    case UIInterfaceOrientation::Portrait:
        return CGAffineTransform::makeRotation(-std::numbers::pi / 2);
    case UIInterfaceOrientation::PortraitUpsideDown:
        return CGAffineTransform::makeRotation(std::numbers::pi / 2);
    case UIInterfaceOrientation::LandscapeRight:
    case UIInterfaceOrientation::LandscapeLeft:
        break;
    }
    return CGAffineTransform::identity();
}

void SinaMicroblogAuthorizeView::addToWindow() {
    UIApplication& application = UIApplication::sharedApplication();
    std::shared_ptr<UIWindow> window = application.keyWindow();
    if (!window) {
        const auto windows = application.windows();
        if (windows.empty()) return;
        window = windows.front();
    }
    modalBackgroundView_->setFrame(window->frame());
    // The window holds the background and the background holds the panel, while the panel also
    // holds the background. hide() has to take both off to undo this ring.
    modalBackgroundView_->addSubview(shared_from_this());
    window->addSubview(modalBackgroundView_);
    const CGAffineTransform rotation =
        transformForOrientation(static_cast<UIInterfaceOrientation>(previousOrientation_));
    // Set outside an animation, so the panel is already tiny when the first growth step begins.
    setTransform(rotation.scaled(kPanelStartScale, kPanelStartScale));
    grow(rotation, 0);
}

void SinaMicroblogAuthorizeView::grow(CGAffineTransform rotation, std::size_t step) {
    // Each step's completion starts the next, and step 3, one past the last entry, ends the chain.
    if (step == kGrowth.size()) return;
    const GrowthStep growth = kGrowth[step];
    UIView::animateWithDuration(
        growth.duration, [this, rotation, growth] { setTransform(rotation.scaled(growth.scale, growth.scale)); },
        [panel = std::weak_ptr(self()), rotation, step](bool) {
            // The completion ignores whether its animation finished, so an interrupted step still
            // leads on to full size. It runs later, hence the weak pointer.
            if (auto shown = panel.lock()) shown->grow(rotation, step + 1);
        });
}

void SinaMicroblogAuthorizeView::drawRect(CGRect rect) {
    GraphicsContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const Color grey = Color::rgb(kPanelGrey, kPanelGrey, kPanelGrey);
    context->setFillColor(grey.withAlpha(kPanelOpacity));
    context->fillRect(rect);

    // Takes `rect` as the whole view. For 320 by 480 at the origin, x is 10, y is 11, right is 310
    // and bottom is 470, so the border runs close around the web view. The half-point offsets
    // centre each line of width 1 on a whole row or column of points.
    const CGFloat x = std::ceil(rect.origin.x + 10);
    const CGFloat y = std::ceil(rect.origin.y + 10) + 1;
    const CGFloat right = x + rect.size.width - 20;
    const CGFloat bottom = y + rect.size.height - 21;
    context->setStrokeColor(grey);
    context->setLineWidth(1);
    strokeLine(*context, {x, y - 0.5}, {right, y - 0.5});
    strokeLine(*context, {x, bottom - 0.5}, {right, bottom - 0.5});
    strokeLine(*context, {right - 0.5, y}, {right - 0.5, bottom});
    strokeLine(*context, {x + 0.5, y}, {x + 0.5, bottom});
}

void SinaMicroblogAuthorizeView::deviceOrientationDidChange() {
    const auto orientation = static_cast<std::int32_t>(UIApplication::sharedApplication().statusBarOrientation());
    // The device can move without the interface turning, for example when laid flat, so the status
    // bar's orientation is compared with the one last used for sizing.
    if (orientation == previousOrientation_ || !isInterfaceOrientation(orientation)) return;
    UIView::animateWithDuration(UIApplication::sharedApplication().statusBarOrientationAnimationDuration(), 0,
                                UIViewAnimationOptionCurveEaseInOut, [this] { sizeToFitOrientation(true); });
}

void SinaMicroblogAuthorizeView::hide() {
    // Stops turns from resizing a panel that is on its way out.
    NotificationCenter::defaultCenter().removeObserver(this, UIDevice::kOrientationDidChangeNotification);
    webView_->stopLoading();
    // Removal waits for the run loop because hide() is reached from inside callbacks of the button
    // and the web view, whose views should not leave the tree meanwhile. The block holds panel and
    // background until then.
    RunLoop::main().post([panel = self(), background = modalBackgroundView_] {
        panel->removeFromSuperview();
        background->removeFromSuperview();
    });
}

void SinaMicroblogAuthorizeView::cancel() {
    // Keeps the panel alive through the delegate call, which receives it by reference.
    const auto keep = self();
    hide();
    if (auto delegate = delegate_.lock()) delegate->authorizeViewDidCancel(*this);
}

bool SinaMicroblogAuthorizeView::webViewShouldStartLoadWithRequest(UIWebView&, const URLRequest& request,
                                                                   UIWebViewNavigationType) {
    const std::string address = request.url().absoluteString();
    MicroblogLog::write(format(kAuthorizeUrlLog, MicroblogLog::maskedAddress(address)));
    // A redirect URI without a scheme is resolved by the web view as a relative address, which
    // lands below the OAuth directory the page came from; both forms are therefore watched for.
    const std::string directoryForm = SinaMicroblogAddresses::oauthDirectory() + appRedirectURI_;
    const auto direct = RedirectAddressMatch::compare(address, appRedirectURI_);
    const auto throughDirectory = RedirectAddressMatch::compare(address, directoryForm);
    // A plain text prefix also catches addresses that begin like the redirect but do not compare
    // as the same.
    const bool beginsLikeRedirect = address.starts_with(appRedirectURI_) || address.starts_with(directoryForm);
    if (direct == RedirectAddressMatch::Result::Same || throughDirectory == RedirectAddressMatch::Result::Same) {
        // Loading is refused because the address already carries the outcome in its parameters.
        takeRedirect(address);
        return false;
    }
    // A page loads only if both comparisons say Different and the prefix test fails; any other
    // comparison result blocks it without ending the sign-in.
    return !beginsLikeRedirect && direct == RedirectAddressMatch::Result::Different &&
           throughDirectory == RedirectAddressMatch::Result::Different;
}

void SinaMicroblogAuthorizeView::takeRedirect(const std::string& address) {
    // The error is looked for first, so an address with both parameters counts as a failure. One
    // with neither leaves the panel open.
    if (SinaMicroblogRequest::getParamValueFromUrl(address, "error_code")) {
        const DictRef info = errorInfoFromURL(address);
        const auto keep = self();
        hide();
        if (auto delegate = delegate_.lock()) delegate->authorizeViewDidFailWithErrorInfo(*this, info);
    } else if (auto code = SinaMicroblogRequest::getParamValueFromUrl(address, "code")) {
        const auto keep = self();
        hide();
        if (auto delegate = delegate_.lock()) delegate->authorizeViewDidRecieveAuthorizationCode(*this, *code);
    }
}

void SinaMicroblogAuthorizeView::webViewDidFinishLoad(UIWebView&) {
    indicatorView_->stopAnimating();
    webView_->scrollView().setScrollEnabled(false);
}

// A refused redirect is the panel's own doing; any other failure would
// leave the panel blank, so it says why.
void SinaMicroblogAuthorizeView::webViewDidFailLoadWithError(UIWebView& webView, const ErrorRef& error) {
    // Stops ahead of the check below, so the spinner also ends for failures that show no notice.
    indicatorView_->stopAnimating();
    if (!error || (error->domain() == UIWebView::kWebKitErrorDomain &&
                   error->code() == UIWebView::kFrameLoadInterruptedError)) {
        return;
    }
    webView.loadHTMLString(failureNotice(*error), std::nullopt);
}

}  // namespace velora::app
