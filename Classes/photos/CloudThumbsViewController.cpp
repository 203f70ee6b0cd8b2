/*
 * Gives the cloud grids their common frame and the handling around a list request. A subclass
 * calls buildCloudScreen once the toolbar and grid exist; it makes the two adapters with this
 * screen as their delegate, so nothing can be sent before it. The subclass passes its list reply
 * to acceptListReply, which restores touches and the select button before it judges the result.
 * Numbers in tagArr_ index downloadArr_, so that array must stay in step with what the grid shows.
 * A delete goes from confirmDelete through the alert's callback to the subclass's deleteSelected,
 * which can build on selectedContents and sendDelete.
 */
#include "Classes/photos/CloudThumbsViewController.h"

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/session/transfers/Uploader.h"
#include "Classes/transfermanager/UpDownloaderViewController.h"
#include "Classes/uikit/FirstWindow.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIWindow.h"

namespace velora::app {

CloudThumbsViewController::CloudThumbsViewController(std::optional<std::string> nibName)
    : PbThumbsViewController(std::move(nibName)) {}

// Both adapters are null until buildCloudScreen has run, so a screen whose view was never built
// has nothing to unregister.
CloudThumbsViewController::~CloudThumbsViewController() {
    if (contentReqst_) {
        contentReqst_->unregisterResponseHanderWithType(kListReplyType);
        contentReqst_->unregisterResponseHanderWithType(kPhotoListReplyType);
    }
    if (catalogRequest_) catalogRequest_->unregisterResponseHanderWithType(kDeleteReplyType);
}

// shared_from_this needs a shared_ptr that already owns the screen, so this can't be called from a
// constructor or destructor.
std::weak_ptr<CloudThumbsViewController> CloudThumbsViewController::weakCloudSelf() {
    return std::static_pointer_cast<CloudThumbsViewController>(shared_from_this());
}

bool CloudThumbsViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::LandscapeLeft || orientation == UIInterfaceOrientation::LandscapeRight;
}

void CloudThumbsViewController::buildCloudScreen(const char* title) {
    auto label = std::make_shared<UILabel>(CGRect{{344, 5}, {100, 30}});
    label->setBackgroundColor(UIColor::clearColor());
    label->setTextAlignment(UITextAlignment::Center);
    label->setTextColor(UIColor::whiteColor());
    label->setText(title);
    navToolbar_->addSubview(label);

    // In the grid, where it stands over the screen's kDefaultViewFrame: a
    // pull on the empty grid's picture refreshes the grid.
    defaultView_ = std::make_shared<UIImageView>(
        CGRectOffset(kDefaultViewFrame, -scrollView_->frame().origin.x, -scrollView_->frame().origin.y));
    defaultView_->setImage(UIImage::imageNamed("fileDefault1"));
    defaultView_->setBackgroundColor(UIColor::clearColor());
    // In UIKit an image view ignores touches by default, and its subviews then get none; without
    // this the upload button below would be dead.
    defaultView_->setUserInteractionEnabled(true);
    defaultView_->setHidden(true);
    scrollView_->addSubview(defaultView_);
    auto upload = UIButton::buttonWithType(UIButtonType::Custom);
    upload->setFrame(kDefaultUploadFrame);
    // The button hangs in this screen's own view tree, so a strong capture would form a cycle and
    // keep the screen alive.
    std::weak_ptr<CloudThumbsViewController> self = weakCloudSelf();
    upload->addTarget(self, [self](UIControl&) {
        if (auto screen = self.lock()) screen->helaoban();
    });
    defaultView_->addSubview(upload);

    catalogRequest_ = std::make_shared<CatalogRequest>();
    catalogRequest_->setDelegate(self);
    contentReqst_ = std::make_shared<ContentRequest>();
    contentReqst_->setDelegate(self);
}

// Null and an empty list mean different things to the caller: null says the request was refused
// and the old content should stay, an empty array is a good answer with nothing in it.
ArrayRef CloudThumbsViewController::acceptListReply(const ArrayRef& contents, int status) {
    // Done before the status is looked at, so that a refusal also gives the touches and the select
    // button back.
    FirstWindow::takeTouches(true);
    setProgressHUDHide();
    if (status != 0) {
        // A refusal doesn't tell whether the cloud is empty, so the empty-state picture must not
        // show.
        defaultView_->setHidden(true);
        showAlert(kListFailedText);
        return nullptr;
    }
    const ArrayRef list = contents ? contents : Array::make();
    defaultView_->setHidden(list->size() != 0);
    return list;
}

void CloudThumbsViewController::showNoNetwork() {
    hideHUDKeepingEditOff();
    noNetView_->setHidden(false);
    setDataSource(CiWebImageDataSource::initWithArr(nullptr, CiWebImageDataSource::kPhotoType, imageManager_));
    stopLoading();
}

// No list arrives on this path, so acceptListReply won't run; the touches and overlay are restored
// here and the grid keeps its content.
void CloudThumbsViewController::contentRequestEndedWithoutValue(int) {
    FirstWindow::takeTouches(true);
    setProgressHUDHide();
}

void CloudThumbsViewController::loadProgressHUD() {
    if (editBtn_) editBtn_->setEnabled(false);
    // At most one overlay is up: a second call while progressHUD_ is set just disables the select
    // button again.
    if (progressHUD_) return;
    progressHUD_ = ProgressHUD::showLoading(view(), kLoadingText);
}

// The select button comes back even when no overlay is up. Dropping the pointer lets the next
// loadProgressHUD build a new one.
void CloudThumbsViewController::setProgressHUDHide() {
    if (editBtn_) editBtn_->setEnabled(true);
    if (!progressHUD_) return;
    progressHUD_->removeFromSuperview();
    progressHUD_.reset();
}

void CloudThumbsViewController::hideHUDKeepingEditOff() {
    if (progressHUD_) progressHUD_->hide(true);
}

void CloudThumbsViewController::showAlert(const char* message) {
    // The empty delegate means that closing this alert calls nothing back on the screen.
    std::make_shared<UIAlertView>(kHintTitle, message, std::weak_ptr<UIAlertViewDelegate>(),
                                  std::optional<std::string>(kOkTitle), std::vector<std::string>{})
        ->show();
}

void CloudThumbsViewController::confirmDelete() {
    auto alert = std::make_shared<UIAlertView>(kHintTitle, kConfirmDeleteText, weakCloudSelf(),
                                               std::optional<std::string>(kCancelTitle),
                                               std::vector<std::string>{kOkTitle});
    // The tag lets alertViewClickedButtonAtIndex tell this question from other alerts. Cancel is
    // button 0 and the confirming button is 1.
    alert->setTag(kDeleteAlertTag);
    alert->show();
}

void CloudThumbsViewController::alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) {
    if (alertView.tag() == kDeleteAlertTag && buttonIndex == 1) deleteSelected();
}

std::vector<std::shared_ptr<ContentModel>> CloudThumbsViewController::selectedContents() const {
    std::vector<std::shared_ptr<ContentModel>> contents;
    for (int index : tagArr_) {
        // Numbers outside the list are passed over, so the result can be shorter than the
        // selection. With five contents, a selection of 4, 0, 9 yields contents 4 and 0.
        if (!downloadArr_ || index < 0 || static_cast<std::size_t>(index) >= downloadArr_->size()) continue;
        if (auto content = downloadArr_->get(static_cast<std::size_t>(index)).objectAs<ContentModel>()) {
            contents.push_back(content);
        }
    }
    return contents;
}

bool CloudThumbsViewController::sendDelete(const std::vector<std::string>& contentIDs) {
    // On false nothing has been sent, and the caller can leave its selection as it is.
    if (!UpDownloaderCommon::checkDeleteFile(contentIDs)) return false;
    auto idList = Array::make();
    for (const auto& id : contentIDs) idList->push(Value(id));
    const auto owner = AppContextManagement::shareAppContextManagement().userID();
    // True means no more than that the request went out; its outcome comes later through
    // setCatalogValue.
    catalogRequest_->removeCatalog(Dict::make({{"account", owner ? Value(*owner) : Value()},
                                               {"contentIDList", idList},
                                               {"catalogIDList", Array::make()},
                                               {"opr", "2"},
                                               {"virCatalogID", CiWebImageDataSource::kVirtualDeleteCatalogID}}));
    return true;
}

std::shared_ptr<UIPopoverController> CloudThumbsViewController::makeTransferPopover() {
    auto popover = std::make_shared<UIPopoverController>(
        std::make_shared<UINavigationController>(UpDownloaderViewController::create()));
    popover->setDelegate(weakCloudSelf());
    popover->setPopoverContentSize(kPopoverSize);
    return popover;
}

void CloudThumbsViewController::presentTransferPopover(const std::shared_ptr<UIPopoverController>& popover) {
    setTitle(kTransferTitle);
    auto host = navigationController();
    // UIKit refuses to present a popover from a view outside a window, hence the test. The anchor
    // is in the navigation controller's view, not in this one.
    if (view()->window() && host) popover->presentPopoverFromRect(kTransferAnchor, *host->view(), UIPopoverArrowDirectionLeft, true);
}

void CloudThumbsViewController::presentPickerPopover() {
    auto host = navigationController();
    // isViewLoaded comes first because in UIKit asking for view() would itself load the view.
    if (isViewLoaded() && view()->window() && host && popover_) {
        popover_->presentPopoverFromRect(kPickerAnchor, *host->view(), UIPopoverArrowDirectionUp, true);
    }
}

void CloudThumbsViewController::reloadWhenUploaded(std::int32_t type, std::function<void()> reload) {
    // The observer is registered under this, so a subclass that calls this must remove it before
    // the screen is gone, as `reload` may capture the screen.
    NotificationCenter::defaultCenter().addObserver(
        this, Uploader::kUploadSingleFinishedNotification, nullptr,
        [type, reload = std::move(reload)](const Notification& note) {
            // The sender carries the transfer type as a Value; a notification without a sender is
            // ignored.
            const auto* uploaded = static_cast<const Value*>(note.sender);
            if (uploaded && uploaded->intValue() == type) reload();
        });
}

void CloudThumbsViewController::willLoadThumbs() {
    // Made on the first reload and reused after that; stopping hides it, so it needn't be removed.
    if (!activityIndicatorView_) {
        activityIndicatorView_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Gray);
        activityIndicatorView_->setCenter(view()->center());
        activityIndicatorView_->setHidesWhenStopped(true);
        view()->addSubview(activityIndicatorView_);
    }
    activityIndicatorView_->startAnimating();
}

void CloudThumbsViewController::didLoadThumbs() {
    if (activityIndicatorView_) activityIndicatorView_->stopAnimating();
}

}  // namespace velora::app
