/*
 * Builds and runs a full-screen, sideways-swiped photo pager over a data source, with delete,
 * download and link actions on the photo on screen. The photo count and the page slots are set
 * when the view loads, so paging and link requests need the view first. Every page change runs
 * through setCurrentIndex, which builds the pages around the new index and drops those two away;
 * swipes and the next and previous actions get there by way of the scroll callback. Delete and
 * link requests are answered later, so what was asked is kept in members until the reply. Timers,
 * buttons and delegates hold the pager weakly, while the delete observer holds it raw and is
 * removed on destruction.
 */
#include "Classes/photos/browser/PbPhotoScrollViewController.h"

#include <algorithm>
#include <cmath>

#include "Classes/cloudtree/OuterChainShareManagement.h"
#include "Classes/photos/browser/CiWebImageDataSource.h"
#include "Classes/photos/browser/PhotoBrowserBundleImage.h"
#include "Classes/session/Common.h"
#include "Classes/uikit/ProgressHUD.h"
#include "CloudClient/int/framework/Config.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PercentEscapes.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/alerts/UIActionSheet.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controllers/UINavigationBar.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/text/UIPasteboard.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/ViewAnimations.h"

namespace velora::app {

namespace {

// Positions of a photo record.
constexpr std::size_t kThumbURL = 1;
constexpr std::size_t kContentID = 2;
constexpr std::size_t kName = 4;
constexpr std::size_t kSuffix = 7;
// Characters with a meaning of their own inside a query string, handed to the escaper when the
// mail subject is built.
constexpr const char* kMailQueryDelimiters = "&=?#%+";

bool isPortrait(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::Portrait || orientation == UIInterfaceOrientation::PortraitUpsideDown;
}

}  // namespace

// The pager must be owned by a shared_ptr, because weakSelf relies on shared_from_this; an
// instance built any other way fails as soon as loadView runs. The manager is a plain pointer that
// the pager does not own and passes on to the pages it builds.
std::shared_ptr<PbPhotoScrollViewController> PbPhotoScrollViewController::initWithDataSource(
    std::shared_ptr<PbPhotoBrowserDataSource> source, int index, CiWebImageManager* manager) {
    return std::make_shared<PbPhotoScrollViewController>(std::move(source), index, manager);
}

PbPhotoScrollViewController::PbPhotoScrollViewController(std::shared_ptr<PbPhotoBrowserDataSource> source, int index,
                                                         CiWebImageManager* manager)
    : dataSource_(std::move(source)), startWithIndex_(index), imageManager_(manager) {
    setWantsFullScreenLayout(true);
    // Read once, before the pager is on screen; the rotation code later uses this value rather
    // than the live state.
    statusbarHidden_ = UIApplication::sharedApplication().isStatusBarHidden();
    setHidesBottomBarWhenPushed(true);
}

PbPhotoScrollViewController::~PbPhotoScrollViewController() {
    // The delete observer captures a raw this, so it must be gone before the object is.
    NotificationCenter::defaultCenter().removeObserver(this);
    cancelChromeDisplayTimer();
}

// Not usable in the constructor or destructor, where no shared_ptr owns the object. The result is
// weak so that the buttons and the scroll view, which the pager itself owns, do not keep it alive
// in a cycle.
std::weak_ptr<PbPhotoScrollViewController> PbPhotoScrollViewController::weakSelf() {
    return std::static_pointer_cast<PbPhotoScrollViewController>(shared_from_this());
}

// Wraps a member function without parameters as a button action. The action locks the weak
// reference at each tap, so a tap that arrives after the pager is gone does nothing.
std::shared_ptr<UIBarButtonItem> PbPhotoScrollViewController::imageButton(
    const UIImageRef& image, void (PbPhotoScrollViewController::*action)()) {
    std::weak_ptr<PbPhotoScrollViewController> self = weakSelf();
    return std::make_shared<UIBarButtonItem>(image, UIBarButtonItemStyle::Plain, self,
                                             [self, action](UIBarButtonItem&) {
                                                 if (auto pager = self.lock()) ((*pager).*action)();
                                             });
}

// --- Building

void PbPhotoScrollViewController::loadView() {
    const CGRect screen = UIScreen::mainScreen().bounds();
    auto root = std::make_shared<UIView>(screen);
    root->setBackgroundColor(UIColor::blackColor());
    setView(root);

    // The frame is wider than the screen, and paging steps by that full width, so the gap between
    // photos scrolls past as part of each page.
    scrollView_ = std::make_shared<UIScrollView>(frameForPagingScrollView());
    scrollView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    scrollView_->setDelegate(weakSelf());
    scrollView_->setBackgroundColor(UIColor::blackColor());
    scrollView_->setAutoresizesSubviews(true);
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    root->addSubview(scrollView_);
    buildToolbar();

    std::weak_ptr<PbPhotoScrollViewController> self = weakSelf();
    navigationItem().setLeftBarButtonItem(std::make_shared<UIBarButtonItem>(
        kBackTitle, UIBarButtonItemStyle::Bordered, self, [self](UIBarButtonItem&) {
            if (auto pager = self.lock()) pager->back();
        }));
}

void PbPhotoScrollViewController::buildToolbar() {
    nextButton_ = imageButton(PhotoBrowserBundleImage("nextIcon.png"), &PbPhotoScrollViewController::nextPhoto);
    previousButton_ =
        imageButton(PhotoBrowserBundleImage("previousIcon.png"), &PbPhotoScrollViewController::previousPhoto);
    deleteButton_ = imageButton(UIImage::imageNamed("ipad icon@2x01"), &PbPhotoScrollViewController::trashPhoto);
    downloadButton_ = imageButton(UIImage::imageNamed("ipad icon@2x03"), &PbPhotoScrollViewController::exportPhoto);
    linkButtons_ = {imageButton(UIImage::imageNamed("iconShare"), &PbPhotoScrollViewController::mailShare),
                    imageButton(UIImage::imageNamed("email"), &PbPhotoScrollViewController::msgShare),
                    imageButton(UIImage::imageNamed("iconCopy"), &PbPhotoScrollViewController::copyImageLink)};
    std::weak_ptr<PbPhotoScrollViewController> self = weakSelf();
    // Not made with imageButton, because outerChainShare takes the button itself as an argument
    // and imageButton only binds actions without one.
    shareButton_ = std::make_shared<UIBarButtonItem>(UIImage::imageNamed("ipad icon@2x02"),
                                                     UIBarButtonItemStyle::Plain, self, [self](UIBarButtonItem& item) {
                                                         auto pager = self.lock();
                                                         if (pager) pager->outerChainShare(pager->shareButton_);
                                                         (void)item;
                                                     });

    const CGRect screen = UIScreen::mainScreen().bounds();
    toolbar_ = std::make_shared<UIToolbar>(
        CGRect{{0, screen.size.height - kToolbarHeight}, {screen.size.width, kToolbarHeight}});
    toolbar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight |
                                  UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleRightMargin);
    toolbar_->setBarStyle(UIBarStyle::BlackTranslucent);
    // Each call makes a new spacer with no target and an empty action; spacers around and between
    // the three buttons spread them evenly over the bar.
    auto space = [] {
        return std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::FlexibleSpace, std::weak_ptr<void>(),
                                                 UIBarButtonItem::Action());
    };
    toolbar_->setItems({space(), downloadButton_, space(), shareButton_, space(), deleteButton_, space()});
    view()->addSubview(toolbar_);
}

void PbPhotoScrollViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // The count is read from the source only here; later it changes only in removeDeletedPage. It
    // must be known before the content size and the slots, which are both derived from it. Without
    // a source it stays 0, and loadPhoto then returns before it touches the source.
    photoCount_ = dataSource_ ? dataSource_->numberOfPhotos() : 0;
    setScrollViewContentSize();
    // One empty slot per photo, filled by loadPhoto. The number of slots and photoCount_ must stay
    // equal from here on; a negative count gives no slots.
    photoViews_.assign(static_cast<std::size_t>(std::max(photoCount_, 0)), nullptr);
    contentReq_ = std::make_shared<ContentRequest>();
    contentReq_->setDelegate(weakSelf());
}

void PbPhotoScrollViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    UIApplication& application = UIApplication::sharedApplication();
    // The style is saved on the first appearance only. Later appearances could find a style set by
    // the pager or by a screen shown over it, and viewWillDisappear would then restore the wrong
    // one.
    if (!viewDidAppearOnce_) {
        viewDidAppearOnce_ = true;
        statusBarStyle_ = application.statusBarStyle();
    }
    if (auto navigation = navigationController()) {
        navigation->navigationBar()->setTranslucent(true);
        navigation->navigationBar()->setBarStyle(UIBarStyle::BlackTranslucent);
    }
    application.setStatusBarStyle(UIStatusBarStyle::Default, true);
    setScrollViewContentSize();
    // The index is set before the scroll, so that the scroll callback finds the page already
    // current and has no work to do.
    setCurrentIndex(startWithIndex_);
    scrollToIndex(startWithIndex_);
    setTitleWithCurrentPhotoIndex();
    startChromeDisplayTimer();
}

// Undoes the bar and status bar styling of viewWillAppear, and stops the timer so that the chrome
// is not hidden while the pager is off screen.
void PbPhotoScrollViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    if (auto navigation = navigationController()) {
        navigation->navigationBar()->setTranslucent(false);
        navigation->navigationBar()->setBarStyle(UIBarStyle::Default);
    }
    UIApplication::sharedApplication().setStatusBarStyle(statusBarStyle_, true);
    cancelChromeDisplayTimer();
}

void PbPhotoScrollViewController::back() { dismissModalViewControllerAnimated(true); }

// --- Paging

CGRect PbPhotoScrollViewController::frameForPagingScrollView() const {
    // Widens the screen frame by the gap on both sides. On a screen 1024 wide the frame starts at
    // -20 and is 1064 wide, so a photo inset by 20 within its page exactly covers the screen.
    CGRect frame = UIScreen::mainScreen().bounds();
    frame.origin.x -= kPageGap;
    frame.size.width += 2 * kPageGap;
    return frame;
}

// Takes the gap back off both sides of the page. With a paging width of 1064, page 2 starts at 2 *
// 1064 + 20 = 2148 and is 1024 wide; page 1 ends at 2108, which leaves 40 between the photos. The
// scroll view must exist.
CGRect PbPhotoScrollViewController::frameForPageAtIndex(int index) const {
    const CGFloat pagingWidth = scrollView_->bounds().size.width;
    return {{pagingWidth * index + kPageGap, scrollView_->bounds().origin.y}, {pagingWidth - 2 * kPageGap, kPageHeight}};
}

void PbPhotoScrollViewController::setScrollViewContentSize() {
    if (!scrollView_) return;
    const CGSize paging = scrollView_->bounds().size;
    // At least one page wide even without photos. Half the visible height keeps the content
    // shorter than the view, so there is nothing to scroll vertically.
    scrollView_->setContentSize({paging.width * std::max(photoCount_, 1), paging.height / 2});
}

// Moves the scroll view only. currentIndex_ follows when scrollViewDidScroll reports the new
// offset, or is set by the caller beforehand.
void PbPhotoScrollViewController::scrollToIndex(int index) {
    const CGSize paging = scrollView_->bounds().size;
    scrollView_->scrollRectToVisible({{paging.width * index, 0}, paging}, false);
}

void PbPhotoScrollViewController::setTitleWithCurrentPhotoIndex() {
    // The localized string is itself the format. Its arguments are numbered, so a translation may
    // change their order; index 0 of 5 photos gives "1 of 5".
    const std::string key = ResourceBundle::mainBundle().localizedStringForKey(kTitleKey, "");
    setTitle(format(key, currentIndex_ + 1, photoCount_));
}

// Slides the window of built pages. Going from 3 to 4 keeps 3 and 4, builds 5 and drops 2.
// Neighbours beyond either end need no check here, since loadPhoto and unloadPhoto ignore an index
// out of range.
void PbPhotoScrollViewController::setCurrentIndex(int index) {
    currentIndex_ = index;
    loadPhoto(index);
    loadPhoto(index + 1);
    loadPhoto(index - 1);
    unloadPhoto(index + 2);
    unloadPhoto(index - 2);
    setTitleWithCurrentPhotoIndex();
}

// Gives no value when there is no source, the index is out of range or the record is too short. A
// source that keeps no texts has an empty list, so callers must supply a fallback.
std::optional<std::string> PbPhotoScrollViewController::recordText(int index, std::size_t position) const {
    if (!dataSource_) return std::nullopt;
    const auto& records = dataSource_->getImagesArray();
    if (index < 0 || static_cast<std::size_t>(index) >= records.size()) return std::nullopt;
    const auto& record = records[static_cast<std::size_t>(index)];
    return position < record.size() ? std::optional<std::string>(record[position]) : std::nullopt;
}

void PbPhotoScrollViewController::loadPhoto(int index) {
    if (index < 0 || index >= photoCount_ || static_cast<std::size_t>(index) >= photoViews_.size()) return;
    auto& entry = photoViews_[static_cast<std::size_t>(index)];
    // A page that is already built is reused, only with its zoom taken back, so a photo zoomed
    // earlier does not come into view still enlarged.
    if (entry) return entry->turnOffZoom();
    auto page = PbPhotoView::initWithFrame(frameForPageAtIndex(index), imageManager_);
    page->setScroller(weakSelf());
    page->setIndex(index);
    page->setSmallURL(recordText(index, kThumbURL).value_or(""));
    page->setBigThumbName(recordText(index, kName).value_or(""));
    page->setBackgroundColor(UIColor::clearColor());
    // A source that can fill a page itself gets the page and the placeholder; otherwise the
    // picture is asked for directly and set at once.
    if (dataSource_->respondsToImageAtIndexPhotoView()) {
        dataSource_->imageAtIndexPhotoViewWithDefalutImage(index, *page, defaultImage_);
    } else {
        page->setImage(dataSource_->imageAtIndex(index));
    }
    scrollView_->addSubview(page);
    entry = page;
}

void PbPhotoScrollViewController::unloadPhoto(int index) {
    if (index < 0 || index >= photoCount_) return;
    // Photos counted but no slots for them: the pager closes instead of indexing into an empty
    // list.
    if (photoViews_.empty()) return back();
    if (static_cast<std::size_t>(index) >= photoViews_.size()) return;
    auto& entry = photoViews_[static_cast<std::size_t>(index)];
    if (!entry) return;
    // The page must leave the scroll view first, which holds it as a subview; clearing the slot
    // alone would leave it on screen.
    entry->removeFromSuperview();
    entry.reset();
}

void PbPhotoScrollViewController::scrollViewDidScroll(UIScrollView& scrollView) {
    if (&scrollView != scrollView_.get()) return;
    const CGFloat pagingWidth = scrollView.bounds().size.width;
    if (pagingWidth <= 0) return;
    // Rounding down makes a forward swipe count only once the next page fills the view, while a
    // backward one counts at once. With a width of 1064, offset 1063 is page 0 and 1064 is page 1.
    // Pulling left of the first page gives -1, which a plain cast would turn into 0; the range
    // test below rejects it.
    const int index = static_cast<int>(std::floor(scrollView.contentOffset().x / pagingWidth));
    // Offsets arrive continuously during a swipe, so the pages are rebuilt only when the index
    // really changes.
    if (index != currentIndex_ && index >= 0 && index < photoCount_) setCurrentIndex(index);
}

void PbPhotoScrollViewController::scrollViewWillBeginDragging(UIScrollView&) { hideChrome(); }

// Only scrolls; the index, title and neighbouring pages follow from the scroll callback.
// Restarting the timer gives the chrome its full time again.
void PbPhotoScrollViewController::nextPhoto() {
    scrollToIndex(currentIndex_ + 1);
    startChromeDisplayTimer();
}

void PbPhotoScrollViewController::previousPhoto() {
    scrollToIndex(currentIndex_ - 1);
    startChromeDisplayTimer();
}

// --- Chrome

void PbPhotoScrollViewController::startChromeDisplayTimer() {
    // Dropping the pending timer first keeps at most one alive, so each call restarts the full
    // delay instead of adding an earlier hide.
    cancelChromeDisplayTimer();
    std::weak_ptr<PbPhotoScrollViewController> self = weakSelf();
    chromeHideTimer_ = RunLoop::main().performAfter(seconds(kChromeSeconds), [self] {
        if (auto pager = self.lock()) pager->hideChrome();
    });
}

void PbPhotoScrollViewController::cancelChromeDisplayTimer() {
    if (chromeHideTimer_) chromeHideTimer_->invalidate();
    chromeHideTimer_.reset();
}

void PbPhotoScrollViewController::hideChrome() {
    cancelChromeDisplayTimer();
    toggleChrome(true);
}

void PbPhotoScrollViewController::showChrome() { toggleChrome(false); }

void PbPhotoScrollViewController::toggleChromeDisplay() { toggleChrome(!isChromeHidden_); }

// Either part may be absent: the navigation bar without a navigation controller, the toolbar
// before loadView has run.
std::vector<std::shared_ptr<UIView>> PbPhotoScrollViewController::chromeViews() {
    std::vector<std::shared_ptr<UIView>> views;
    if (auto navigation = navigationController()) views.push_back(navigation->navigationBar());
    if (toolbar_) views.push_back(toolbar_);
    return views;
}

// Fades by alpha and leaves the views in place, so the layout does not move. Showing starts the
// timer that ends in hideChrome; hiding starts none, so the two do not chase each other.
void PbPhotoScrollViewController::toggleChrome(bool hide) {
    isChromeHidden_ = hide;
    for (const auto& chrome : chromeViews()) chrome->setAlpha(hide ? 0 : 1);
    if (!hide) startChromeDisplayTimer();
}

// --- Rotation

bool PbPhotoScrollViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    // An open share menu is closed on every orientation query, also for an orientation that is
    // then refused. The pointer is null until the first share.
    if (outerChainShareManagement_ && outerChainShareManagement_->menu()) outerChainShareManagement_->hideActionSheet();
    return orientation == UIInterfaceOrientation::LandscapeLeft || orientation == UIInterfaceOrientation::LandscapeRight;
}

void PbPhotoScrollViewController::willAnimateRotationToInterfaceOrientation(UIInterfaceOrientation orientation,
                                                                           double) {
    layoutScrollViewSubviews();
    updateToolbarWithOrientation(orientation);
    // The bar is moved only while the chrome is hidden and if the status bar was visible when the
    // pager was made.
    if (!isChromeHidden_ || statusbarHidden_) return;
    if (auto navigation = navigationController()) {
        auto bar = navigation->navigationBar();
        CGRect frame = bar->frame();
        frame.origin.y = 20;
        bar->setFrame(frame);
    }
}

void PbPhotoScrollViewController::didRotateFromInterfaceOrientation(UIInterfaceOrientation) {
    startChromeDisplayTimer();
}

void PbPhotoScrollViewController::placePage(PbPhotoView& page) {
    // Centre and scale are read before the frame changes, because they describe what the user sees
    // in the old bounds. The zoom limits then follow the new bounds, and only after that can the
    // old view be restored within them.
    const CGPoint centre = page.pointToCenterAfterRotation();
    const CGFloat scale = page.scaleToRestoreAfterRotation();
    page.setFrame(frameForPageAtIndex(page.index()));
    page.setMaxMinZoomScalesForCurrentBounds();
    page.restoreCenterPoint(centre, scale);
}

void PbPhotoScrollViewController::layoutScrollViewSubviews() {
    setScrollViewContentSize();
    for (const auto& page : photoViews_) {
        if (page) placePage(*page);
    }
}

void PbPhotoScrollViewController::updateToolbarWithOrientation(UIInterfaceOrientation orientation) {
    // The bar is lower in landscape and stays at the bottom edge: in a view 768 high it starts at
    // 768 - 34 = 734.
    const CGFloat height = isPortrait(orientation) ? kToolbarHeight : kLandscapeToolbarHeight;
    const CGSize size = view()->bounds().size;
    toolbar_->setFrame({{toolbar_->frame().origin.x, size.height - height}, {size.width, height}});
}

// --- Delete

void PbPhotoScrollViewController::trashPhoto() {
    auto sheet = std::make_shared<UIActionSheet>(std::nullopt, weakSelf(), std::string(kCancelTitle),
                                                 std::string(kDeleteTitle), std::vector<std::string>{});
    sheet->showInView(view());
}

void PbPhotoScrollViewController::actionSheetClickedButtonAtIndex(UIActionSheet&, int buttonIndex) {
    // Index 0 is the delete button, as the sheet has no other buttons before it; cancelling only
    // restarts the chrome timer.
    if (buttonIndex == 0) {
        deleteCurrentPhoto();
        Common::sharedManager().setBigPhotoDel(true);
    }
    startChromeDisplayTimer();
}

// One observer at most, for the photo confirmed last: two attempts that
// sent nothing must not remove two pages when a later delete succeeds.
void PbPhotoScrollViewController::deleteCurrentPhoto() {
    if (!dataSource_) return;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.removeObserver(this, CiWebImageDataSource::kDeletePhotoNotification);
    // The user may turn the page before the reply comes, so the index is kept apart from
    // currentIndex_.
    pendingDeleteIndex_ = currentIndex_;
    center.addObserver(this, CiWebImageDataSource::kDeletePhotoNotification, nullptr, [this](const Notification& note) {
        // The sender of this notification is read as a pointer to the status text, so whoever
        // posts it must pass exactly that.
        const auto* status = static_cast<const std::string*>(note.sender);
        reloadPhotoView(status ? *status : std::string());
    });
    // Comes last, so that the observer and the pending index are in place even if the source
    // answers within this call.
    dataSource_->deleteImageAtIndex(currentIndex_);
}

void PbPhotoScrollViewController::reloadPhotoView(const std::string& status) {
    // One reply ends the attempt whether it succeeded or not: the observer goes and the pending
    // index is taken out, so a further reply finds nothing to remove.
    NotificationCenter::defaultCenter().removeObserver(this, CiWebImageDataSource::kDeletePhotoNotification);
    const auto deleted = std::exchange(pendingDeleteIndex_, std::nullopt);
    // A status other than 0 means that the delete failed and the pages stay as they are.
    if (std::atoi(status.c_str()) != 0 || !deleted || *deleted >= photoCount_) return;
    removeDeletedPage(*deleted);
    if (photoCount_ == 0) {
        // Brings the faded bars back before the pager closes.
        showChrome();
        return back();
    }
    int index = currentIndex_;
    // Keeps the same photo on screen where possible. On page 4 with photo 2 deleted, that photo is
    // now at 3. With photo 2 deleted while on it, the index stays and shows the next photo. With
    // the last of 5 deleted while on it, index 4 equals the new count and drops to 3.
    if (*deleted < index || index >= photoCount_) --index;
    // The content must shrink to the new count before the pager scrolls to a page in it.
    setScrollViewContentSize();
    setCurrentIndex(index);
    scrollToIndex(index);
}

// The pages after the deleted one move one slot to the left, so that the
// next photo stands where the deleted one stood.
void PbPhotoScrollViewController::removeDeletedPage(int index) {
    // Must run before the erase and the decrement, because unloadPhoto checks the index against
    // the count and clears the slot it finds there.
    unloadPhoto(index);
    photoViews_.erase(photoViews_.begin() + index);
    --photoCount_;
    for (std::size_t i = static_cast<std::size_t>(index); i < photoViews_.size(); ++i) {
        if (!photoViews_[i]) continue;
        // A shifted page needs both its new index and its new frame, since placePage later derives
        // the frame from the index. With a paging width of 1064, the page from slot 3 moves to
        // slot 2, from x 3212 to 2148.
        photoViews_[i]->setIndex(static_cast<int>(i));
        photoViews_[i]->setFrame(frameForPageAtIndex(static_cast<int>(i)));
    }
    // Builds the photo that moved into the gap, or resets its zoom if it was a built neighbour. It
    // is asked for by its new index, so the source must already have dropped the deleted photo
    // from its own list. After deleting the last photo there is none to load.
    if (index < photoCount_) loadPhoto(index);
}

// --- Download and links

void PbPhotoScrollViewController::exportPhoto() {
    if (dataSource_) dataSource_->exportImageAtIndex(currentIndex_);
    startChromeDisplayTimer();
}

void PbPhotoScrollViewController::outerChainShare(const std::shared_ptr<UIBarButtonItem>& button) {
    // viewWillAppear goes to this index, so a return from a sharing screen lands on the photo that
    // was shared.
    startWithIndex_ = currentIndex_;
    auto dict = Dict::make({{"RequestPubType", "1"},
                            {"RequestContentIdArray", Array::make({recordText(currentIndex_, kContentID).value_or("")})},
                            {"RequestFileName", recordText(currentIndex_, kName).value_or("")},
                            {"RequestFileType", recordText(currentIndex_, kSuffix).value_or("")}});
    OuterChainShareManagement& manager = OuterChainShareManagement::shareOuterChainShareManagement();
    // Kept without ownership, so that a rotation can close the menu of this shared object.
    outerChainShareManagement_ = &manager;
    manager.setIsWeibo(true);
    manager.outerChainShareTwo(dict, shared_from_this(), button);
}

void PbPhotoScrollViewController::requestLink(OutLineAction action) {
    // The reply does not say what the link was wanted for, so the action is remembered here and
    // read in setOutLineValue; the latest request decides. contentReq_ exists only once
    // viewDidLoad has run.
    outLineAction_ = action;
    contentReq_->getOutLine(
        Dict::make({{"RequestContentIdArray", Array::make({recordText(currentIndex_, kContentID).value_or("")})}}));
}

void PbPhotoScrollViewController::copyImageLink() { requestLink(kCopyLink); }
void PbPhotoScrollViewController::mailShare() { requestLink(kMailLink); }
void PbPhotoScrollViewController::msgShare() { requestLink(kSmsLink); }

// A reply without a link changes nothing, as a refused one does.
void PbPhotoScrollViewController::setOutLineValue(const Value& links, int status) {
    if (status != 0) return;
    // The request named a single content id, so only the first entry is read. An empty list, an
    // entry that is not a dictionary or a missing link all end in a null value and the return
    // below.
    const auto list = links.array();
    const auto first = list && list->size() > 0 ? list->get(0).dict() : nullptr;
    const Value link = first ? first->get("ResponseContentLinkUrl") : Value();
    if (link.isNull()) return;
    // Stored in a member because the composers and launchMailAppOnDevice read it later, after this
    // call has returned.
    imageURL_ = format("%@", link);
    auto alert = [this](const char* message) {
        std::make_shared<UIAlertView>(kErrorTitle, message, weakSelf(), std::string(kOkTitle),
                                      std::vector<std::string>{})
            ->show();
    };
    switch (outLineAction_) {
        case kCopyLink: {
            UIPasteboard::generalPasteboard().setString(imageURL_);
            auto notice = ProgressHUD::initWithView(view());
            view()->addSubview(notice);
            notice->setMode(ProgressHUD::kModeText);
            // The delegate call once the notice has hidden is what takes it out of the view.
            notice->setDelegate(std::static_pointer_cast<ProgressHUDDelegate>(weakSelf().lock()));
            notice->setLabelText(kCopiedText);
            notice->show(true);
            notice->hideAfterDelay(true, kCopiedNoticeSeconds);
            break;
        }
        case kMailLink:
            // The composer may exist on a device that has no mail account set up, so both checks
            // are needed before it is shown.
            if (MFMailComposeViewController::isClassAvailable() && MFMailComposeViewController::canSendMail()) {
                displayMailComposerSheet();
            } else {
                alert(kMailErrorText);
            }
            break;
        case kSmsLink:
            if (MFMessageComposeViewController::isClassAvailable() && MFMessageComposeViewController::canSendText()) {
                displaySMSComposerSheet();
            } else {
                alert(kSmsErrorText);
            }
            break;
        default: break;
    }
}

void PbPhotoScrollViewController::displayMailComposerSheet() {
    auto composer = std::make_shared<MFMailComposeViewController>();
    composer->setMailComposeDelegate(weakSelf());
    composer->setSubject(kMailSubject);
    // The false marks the body as plain text, so the link is not read as HTML.
    composer->setMessageBody(imageURL_, false);
    presentModalViewController(composer, true);
}

void PbPhotoScrollViewController::displaySMSComposerSheet() {
    auto composer = std::make_shared<MFMessageComposeViewController>();
    composer->setMessageComposeDelegate(weakSelf());
    composer->setBody(imageURL_);
    presentModalViewController(composer, true);
}

void PbPhotoScrollViewController::mailComposeControllerDidFinishWithResult(MFMailComposeViewController&,
                                                                           MFMailComposeResult, const ErrorRef&) {
    // Sent, saved, cancelled and failed all end the same way: the composer does not close itself,
    // so it is closed here.
    dismissModalViewControllerAnimated(true);
}

void PbPhotoScrollViewController::messageComposeViewControllerDidFinishWithResult(MFMessageComposeViewController&,
                                                                                  MessageComposeResult) {
    dismissModalViewControllerAnimated(true);
}

void PbPhotoScrollViewController::alertViewClickedButtonAtIndex(UIAlertView&, int buttonIndex) {
    // The alert has a single button, so index 0 is its confirmation.
    if (buttonIndex == 0) launchMailAppOnDevice();
}

void PbPhotoScrollViewController::hudWasHidden(ProgressHUD& hud) { hud.removeFromSuperview(); }

// The link is escaped as a query value, so that its "&" or "#" cannot end
// the subject or add fields to the mail.
void PbPhotoScrollViewController::launchMailAppOnDevice() {
    // The address part already holds its own "?" and "&" and must stay unescaped; only the subject
    // goes through the escaper. The link travels in the subject, right after the title, and an "&"
    // in it becomes "%26".
    const std::string address = format("mailto:%s?cc=%s&subject=", Config::kPhotoLinkMailTo, Config::kPhotoLinkMailCc);
    const std::string subject = std::string(kMailSubject) + imageURL_;
    // If the result does not parse as a URL, nothing is opened.
    if (const auto url = Url::parse(address + PercentEscapes::escape(subject, {}, kMailQueryDelimiters))) {
        UIApplication::sharedApplication().openURL(*url);
    }
}

}  // namespace velora::app
