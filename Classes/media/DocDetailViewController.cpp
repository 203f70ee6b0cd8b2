/*
 * Shows one document in a web view, under a toolbar laid over the navigation controller's view.
 * The caller sets the address, the local flag and the title before the screen appears;
 * viewDidAppear() then calls readFile(), which sends either decoded text or a request to the web
 * view. The web view reports back through the delegate methods, which show and hide the loading
 * HUD and record success in isStartShow_. A failure is told through the screen's title.
 */
#include "Classes/media/DocDetailViewController.h"

#include <filesystem>

#include "Classes/media/DocumentSource.h"
#include "platform/foundation/TextEncoding.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr CGRect kToolbarPictureFrame{{0, 0}, {818, 48}};
constexpr const char* kTextType = "text/plain";

// The web view's error may wrap a second one. Only a wrapped error from the conversion domain gets
// a conversion title, with the timeout told apart by its code; no error, no wrapped error or
// another domain gives the general title.
std::string failureTitleOf(const ErrorRef& error) {
    const ErrorRef conversion = error ? error->underlyingError() : nullptr;
    if (!conversion || conversion->domain() != UIWebView::kConversionErrorDomain) {
        return DocDetailViewController::kFailedTitle;
    }
    return conversion->code() == UIWebView::kConversionTimedOutError ? DocDetailViewController::kConversionTimedOutTitle
                                                                      : DocDetailViewController::kConversionFailedTitle;
}

}  // namespace

DocDetailViewController::DocDetailViewController() : UIViewController(std::string(kNibName)) {}

// Loading is stopped and the delegate cleared because the web view is shared and may outlive the
// screen.
DocDetailViewController::~DocDetailViewController() {
    if (!webView_) return;
    webView_->stopLoading();
    webView_->setDelegate({});
}

void DocDetailViewController::declareNibConnections(NibConnections& connections) {
    UIViewController::declareNibConnections(connections);
    connections.outlet("_webView", webView_);
}

void DocDetailViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    if (webView_) webView_->setDelegate(std::static_pointer_cast<DocDetailViewController>(shared_from_this()));
    // Registered here, ahead of viewDidAppear(), so the first load already passes through the
    // cache.
    DocumentSource::registerCachingProtocol();
}

void DocDetailViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    creatToolbar();
}

void DocDetailViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // The screen's own view came in over the strip laid on before it.
    if (navToolbar_ && navToolbar_->superview()) navToolbar_->superview()->bringSubviewToFront(navToolbar_);
    // The flag turns true only when a load finishes, so coming back to a shown document does not
    // reload it, while one that never finished is tried again.
    if (!isStartShow_) readFile();
}

void DocDetailViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    hideHUD();
    // The toolbar belongs to the navigation controller's view, not to this screen's, so it would
    // stay over the next screen unless taken off here. viewWillAppear() builds a new one.
    if (navToolbar_) navToolbar_->removeFromSuperview();
    DocumentSource::unregisterCachingProtocol();
}

void DocDetailViewController::didReceiveMemoryWarning() {
    UIViewController::didReceiveMemoryWarning();
    if (webView_) webView_->stopLoading();
    // Dropping the web view makes readFile() return early, and the other uses of webView_ test for
    // null too.
    webView_.reset();
}

void DocDetailViewController::viewDidUnload() {
    UIViewController::viewDidUnload();
    if (webView_) webView_->stopLoading();
    webView_.reset();
}

bool DocDetailViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::LandscapeLeft || orientation == UIInterfaceOrientation::LandscapeRight;
}

void DocDetailViewController::readFile() {
    if (!docURL_ || !webView_) return;
    const std::string& document = *docURL_;
    // A name that is not a text name, and a text file that cannot be read, both leave this empty
    // and fall through to the request below.
    const auto text = DocumentSource::isText(documentName()) ? DocumentSource::readText(document, isLocalFile_)
                                                             : std::nullopt;
    if (text) {
        // As text, not markup: a text file's tags neither fetch nor lead anywhere.
        webView_->loadData(Bytes(text->begin(), text->end()), kTextType, TextEncoding::kUtf8, std::nullopt);
        return;
    }
    // No request means the address cannot be loaded. No delegate call will follow in that case, so
    // the failure is shown directly.
    if (auto request = DocumentSource::loadRequest(document, isLocalFile_)) {
        webView_->loadRequest(*request);
        return;
    }
    showFailure();
}

// For a local file docURL_ must hold a value; readFile() checks that before calling. A local path
// ending in "/notes.txt" gives "notes.txt".
std::string DocDetailViewController::documentName() const {
    if (isLocalFile_) return std::filesystem::path(*docURL_).filename().string();
    // A cloud document's address need not carry its name; every caller
    // titles the viewer with it.
    return title();
}

// The HUD is made on first use and kept for later loads. It is added to the navigation
// controller's view on each call, which also brings it in if there was no navigation controller
// the time before.
std::shared_ptr<ProgressHUD> DocDetailViewController::loadingView() {
    if (!HUD_) {
        HUD_ = std::make_shared<ProgressHUD>(kHUDFrame);
        HUD_->setLabelText(kLoadingText);
        HUD_->setBackgroundColor(UIColor::clearColor());
    }
    if (auto navigation = navigationController()) navigation->view()->addSubview(HUD_);
    return HUD_;
}

void DocDetailViewController::creatToolbar() {
    auto navigation = navigationController();
    auto picture = std::make_shared<UIImageView>(kToolbarPictureFrame);
    picture->setImage(UIImage::imageNamed("musicbar.png"));
    picture->setClipsToBounds(true);
    picture->sizeToFit();

    navToolbar_ = std::make_shared<UIToolbar>(kToolbarFrame);
    navToolbar_->setBarStyle(UIBarStyle::Default);
    navToolbar_->setClipsToBounds(true);
    navToolbar_->insertSubviewAtIndex(picture, 1);
    if (navigation) navigation->view()->addSubview(navToolbar_);

    if (buttonType_ == 0) {
        auto back = UIButton::buttonWithType(UIButtonType::Custom);
        back->setFrame(kBackButtonFrame);
        back->setBackgroundColor(UIColor::clearColor());
        back->setBackgroundImage(UIImage::imageNamed("butBack2.png"));
        back->setTitle(std::string(kBackTitle));
        back->setTitleColor(UIColor::whiteColor());
        back->setTitleColor(UIColor::greenColor(), UIControlStateHighlighted);
        back->titleLabel()->setFont(UIFont::boldSystemFontOfSize(14));
        // The screen holds the toolbar, which holds the button, which holds this handler. A strong
        // pointer here would close that circle and keep the screen alive.
        std::weak_ptr<DocDetailViewController> self = std::static_pointer_cast<DocDetailViewController>(shared_from_this());
        back->addTarget(self, [self](UIControl&) {
            if (auto screen = self.lock()) screen->back();
        });
        navToolbar_->addSubview(back);
    }

    auto title = std::make_shared<UILabel>(kTitleFrame);
    title->setBackgroundColor(UIColor::clearColor());
    title->setTextAlignment(UITextAlignment::Center);
    title->setTextColor(UIColor::whiteColor());
    title->setText(kToolbarTitle);
    navToolbar_->addSubview(title);
}

void DocDetailViewController::back() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void DocDetailViewController::webViewDidStartLoad(UIWebView&) {
    loadingView()->show(true);
    hudShown_ = true;
}

void DocDetailViewController::webViewDidFinishLoad(UIWebView& webView) {
    hideHUD();
    webView.setUserInteractionEnabled(true);
    // From now on viewDidAppear() leaves the document alone.
    isStartShow_ = true;
}

void DocDetailViewController::webViewDidFailLoadWithError(UIWebView&, const ErrorRef& error) {
    showFailure(failureTitleOf(error));
}

// The title is the only place the failure text goes. Hiding the HUD here covers failures before
// the web view started as well as after.
void DocDetailViewController::showFailure(const std::string& title) {
    setTitle(title);
    hideHUD();
}

// HUD_ itself is kept so that loadingView() can reuse it. The call is harmless when no HUD was
// ever made.
void DocDetailViewController::hideHUD() {
    if (HUD_) HUD_->hide(true);
    hudShown_ = false;
}

}  // namespace velora::app
