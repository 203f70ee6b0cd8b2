/*
 * Runs the thumbnail screen: it builds the grid and its bars, feeds the grid from the photo data
 * source, and switches between browsing and selecting. Select mode is spread over the shared flag
 * in Common, the chosen indexes in tagArr_, and the buttons and toolbar; enterSelectMode puts up
 * the controls, and cancleSelect resets all of it and reloads. The bars sit on the navigation
 * controller's view when there is one, so their removal is handled apart from the screen's own
 * view. Thumbnails come back here through didSelectThumbAtIndex, setSelect and the long press
 * notification.
 */
#include "Classes/photos/browser/PbThumbsViewController.h"

#include <algorithm>

#include "Classes/photos/browser/PbPhotoScrollViewController.h"
#include "Classes/session/Common.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIScreen.h"

namespace velora::app {

namespace {

constexpr const char* kBackgroundImage = "background";
constexpr const char* kNoNetImage = "noNetDefaultBig";
constexpr const char* kBarImage = "musicbar.png";
constexpr const char* kButtonImage = "edit.png";
constexpr const char* kButtonPressedImage = "edit1.png";
constexpr const char* kTransferImage = "upload1_right.png";
constexpr const char* kTransferPressedImage = "upload_right.png";
constexpr const char* kDownloadImage = "butdown3.png";
constexpr const char* kDeleteImage = "butdelete3.png";

UIColor highlightGreen() { return UIColor::colorWithRed(0, 1, 0, 1); }

}  // namespace

PbThumbsViewController::PbThumbsViewController(std::optional<std::string> nibName)
    : UIViewController(std::move(nibName)) {}

PbThumbsViewController::~PbThumbsViewController() {
    // The observer's handler holds a raw `this`, so it must not outlive the screen. The bars may
    // sit on the navigation controller's view, which would go on showing them.
    NotificationCenter::defaultCenter().removeObserver(this);
    if (editToolBar_) editToolBar_->removeFromSuperview();
    if (navToolbar_) navToolbar_->removeFromSuperview();
}

// Needs a shared_ptr that already owns the screen, so it cannot be used from the constructor.
std::weak_ptr<PbThumbsViewController> PbThumbsViewController::weakSelf() {
    return std::static_pointer_cast<PbThumbsViewController>(shared_from_this());
}

// Without a navigation controller the bars go on the screen's own view. loadView therefore sets
// the root view before it builds any bar.
std::shared_ptr<UIView> PbThumbsViewController::barHost() {
    if (auto navigation = navigationController()) return navigation->view();
    return view();
}

// Makes a button with the common look, which callers may then override; a null title leaves it
// untitled. The action holds the screen weakly, so a button does not keep it alive, and locks it
// for the length of the call.
std::shared_ptr<UIButton> PbThumbsViewController::barButton(CGRect frame, const char* title,
                                                           void (PbThumbsViewController::*action)()) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(frame);
    button->setBackgroundColor(UIColor::clearColor());
    button->setBackgroundImage(UIImage::imageNamed(kButtonImage));
    button->setBackgroundImage(UIImage::imageNamed(kButtonPressedImage), UIControlStateHighlighted);
    if (title) button->setTitle(std::string(title));
    button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(kButtonFontSize));
    std::weak_ptr<PbThumbsViewController> self = weakSelf();
    button->addTarget(self, [self, action](UIControl&) {
        if (auto screen = self.lock()) ((*screen).*action)();
    });
    return button;
}

void PbThumbsViewController::loadView() {
    setWantsFullScreenLayout(true);
    auto root = std::make_shared<UIView>(UIScreen::mainScreen().bounds());
    setView(root);

    auto background = std::make_shared<UIImageView>(kBackgroundFrame);
    background->setImage(UIImage::imageNamed(kBackgroundImage));
    background->sizeToFit();
    background->setUserInteractionEnabled(true);
    root->addSubview(background);

    // Has the same frame as the grid and lies beneath it, hidden at first.
    noNetView_ = std::make_shared<UIImageView>(kGridFrame);
    noNetView_->setImage(UIImage::imageNamed(kNoNetImage));
    noNetView_->setHidden(true);
    root->addSubview(noNetView_);

    scrollView_ = std::make_shared<PbThumbsView>(kGridFrame);
    std::weak_ptr<PbThumbsViewController> self = weakSelf();
    scrollView_->setDataSource(self);
    scrollView_->setController(self);
    scrollView_->setScrollsToTop(true);
    scrollView_->setScrollEnabled(true);
    scrollView_->setAlwaysBounceVertical(true);
    scrollView_->setBackgroundColor(UIColor::clearColor());
    root->addSubview(scrollView_);

    refreshView_ = RefreshView::loadFromInterfaceFile();
    // The header may fail to load, so each later use of refreshView_ checks it. The screen is the
    // grid's delegate and passes the drag and scroll events on to the header.
    if (refreshView_) refreshView_->setupWithOwner(scrollView_, self);
    scrollView_->setDelegate(self);
    tagArr_.clear();
    buildNavToolbar();
}

void PbThumbsViewController::buildNavToolbar() {
    navToolbar_ = std::make_shared<UIToolbar>(kNavToolbarFrame);
    // The bars keep their widths when the split view narrows the host to
    // the detail pane: the buttons stand where the pane shows them.
    navToolbar_->setAutoresizingMask(UIViewAutoresizingNone);
    navToolbar_->setBarStyle(UIBarStyle::Default);
    auto barImage = std::make_shared<UIImageView>(kBarImageFrame);
    barImage->setImage(UIImage::imageNamed(kBarImage));
    barImage->sizeToFit();
    navToolbar_->insertSubviewAtIndex(barImage, 1);
    barHost()->addSubview(navToolbar_);

    popBtn_ = barButton(kUploadButtonFrame, kUploadTitle, &PbThumbsViewController::helaoban);
    navToolbar_->addSubview(popBtn_);

    popRigBtn_ = barButton(kTransferButtonFrame, nullptr, &PbThumbsViewController::pushToProgressView);
    popRigBtn_->setBackgroundImage(UIImage::imageNamed(kTransferImage));
    popRigBtn_->setBackgroundImage(UIImage::imageNamed(kTransferPressedImage), UIControlStateHighlighted);
}

void PbThumbsViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // The bars live on the navigation controller's view, which may have
    // been found only now.
    if (navToolbar_ && navToolbar_->superview().get() != barHost().get()) barHost()->addSubview(navToolbar_);
    // Each appearance starts in browse mode: cancleSelect drops any selection, puts the select
    // button back and reloads the grid.
    Common::sharedManager().setIsEditing(false);
    cancleSelect();
    observeLongPress();
}

void PbThumbsViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    // The flag is shared beyond this screen, so leaving it set would put thumbnails elsewhere in
    // select mode. The toolbar is taken off its host here, and its pointer is dropped by
    // cancleSelect at the next appearance.
    Common::sharedManager().setIsEditing(false);
    if (editToolBar_) editToolBar_->removeFromSuperview();
    NotificationCenter::defaultCenter().removeObserver(this, PbThumbView::kLongPressNotification);
}

void PbThumbsViewController::observeLongPress() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Removing first keeps a single registration even if the screen appears twice without
    // disappearing. With two, one press would run the handler twice.
    center.removeObserver(this, PbThumbView::kLongPressNotification);
    center.addObserver(this, PbThumbView::kLongPressNotification, nullptr,
                       [this](const Notification&) { longPressAction(); });
}

// Keeps the source alive and shows it at once. Before loadView there is no grid, so only the two
// load hooks run.
void PbThumbsViewController::setDataSource(std::shared_ptr<PbPhotoBrowserDataSource> source) {
    dataSource_ = std::move(source);
    reloadThumbs();
}

void PbThumbsViewController::reloadThumbs() {
    willLoadThumbs();
    if (scrollView_) scrollView_->reloadData();
    didLoadThumbs();
}

// --- Select mode

void PbThumbsViewController::putSelectButton() {
    // Makes a new button each time, so the caller has to remove the old one first, as cancleSelect
    // does.
    editBtn_ = barButton(kSelectButtonFrame, kSelectTitle, &PbThumbsViewController::edit);
    if (navToolbar_) navToolbar_->addSubview(editBtn_);
}

void PbThumbsViewController::putCancelButton() {
    // The select button and a long press both lead here, so an earlier cancel button is removed
    // rather than covered by a second one in the same place.
    if (selAllBtn_) selAllBtn_->removeFromSuperview();
    selAllBtn_ = barButton(kSelectButtonFrame, kCancelTitle, &PbThumbsViewController::cancleSelect);
    if (navToolbar_) navToolbar_->addSubview(selAllBtn_);
}

// Leaves the flag in Common to its callers' side: edit flips it, while after a long press the
// thumbnail itself sets it.
void PbThumbsViewController::enterSelectMode() {
    if (editBtn_) editBtn_->removeFromSuperview();
    putCancelButton();
    addEditToolbar();
    if (popBtn_) popBtn_->setHidden(true);
}

void PbThumbsViewController::edit() {
    if (editBtn_) editBtn_->setTitle(std::string());
    enterSelectMode();
    Common& common = Common::sharedManager();
    // The select button is there only while browsing, so the flip turns select mode on.
    common.setIsEditing(!common.isEditing());
}

// The thumbnail that was pressed turns select mode on and selects itself.
void PbThumbsViewController::longPressAction() { enterSelectMode(); }

void PbThumbsViewController::cancleSelect() {
    if (selAllBtn_) selAllBtn_->removeFromSuperview();
    selAllBtn_.reset();
    if (editToolBar_) editToolBar_->removeFromSuperview();
    editToolBar_.reset();
    if (editBtn_) editBtn_->removeFromSuperview();
    putSelectButton();
    Common::sharedManager().setIsEditing(false);
    // Has to be emptied before the reload, because thumbsViewThumbForIndex marks the cells whose
    // index is still in it.
    tagArr_.clear();
    reloadThumbs();
    if (popBtn_) popBtn_->setHidden(false);
}

void PbThumbsViewController::addEditToolbar() {
    // Entering select mode again keeps the toolbar already built; cancleSelect resets the pointer
    // so that the next entry builds a new one.
    if (editToolBar_) return;
    editToolBar_ = std::make_shared<UIToolbar>(kEditToolbarFrame);
    editToolBar_->setAutoresizingMask(UIViewAutoresizingNone);
    editToolBar_->setTintColor(UIColor::blackColor());
    editToolBar_->setBarStyle(UIBarStyle::Black);
    editToolBar_->setAlpha(kEditToolbarAlpha);
    barHost()->addSubview(editToolBar_);

    auto download = barButton(kDownloadButtonFrame, kDownloadTitle, &PbThumbsViewController::toolBarBtn1Action);
    download->setBackgroundImage(UIImage::imageNamed(kDownloadImage));
    // Takes away the pressed picture set by barButton; the green title shows the press instead.
    download->setBackgroundImage(nullptr, UIControlStateHighlighted);
    download->setTitleColor(highlightGreen(), UIControlStateHighlighted);
    editToolBar_->addSubview(download);

    auto remove = barButton(kDeleteButtonFrame, kDeleteTitle, &PbThumbsViewController::toolBarBtn2Action);
    remove->setBackgroundImage(UIImage::imageNamed(kDeleteImage));
    remove->setBackgroundImage(nullptr, UIControlStateHighlighted);
    remove->setTitleColor(UIColor::blackColor());
    remove->setTitleColor(highlightGreen(), UIControlStateHighlighted);
    editToolBar_->addSubview(remove);
}

// Toggles the index, so that no index is held twice and the rest keep the order of selection: 3,
// 5, 3 leaves only 5.
void PbThumbsViewController::setSelect(int index) {
    const auto found = std::find(tagArr_.begin(), tagArr_.end(), index);
    if (found != tagArr_.end()) {
        tagArr_.erase(found);
    } else {
        tagArr_.push_back(index);
    }
}

// --- Refresh and opening

void PbThumbsViewController::refresh() { startLoading(); }

void PbThumbsViewController::refreshViewDidCallBack() { refresh(); }

void PbThumbsViewController::didSelectThumbAtIndex(int index) {
    // One type plays the item and another opens the pager, which needs a data source; other types
    // ignore the tap.
    if (classType_ == kPlays) return play(index);
    if (classType_ != kOpensPager || !dataSource_) return;
    auto pager = PbPhotoScrollViewController::initWithDataSource(dataSource_, index, imageManager_);
    auto navigation = std::make_shared<UINavigationController>(pager);
    presentModalViewController(navigation, true);
    enterBigPhoto_ = 1;
}

// --- The grid's source

int PbThumbsViewController::thumbsViewNumberOfThumbs(PbThumbsView&) {
    return dataSource_ ? dataSource_->numberOfPhotos() : 0;
}

std::shared_ptr<PbThumbView> PbThumbsViewController::thumbsViewThumbForIndex(PbThumbsView& thumbsView, int index) {
    auto thumb = thumbsView.dequeueReusableThumbView();
    if (thumb) {
        // A reused view may still show the mark of the cell it served before. Its controller was
        // set when it was made and stays.
        thumb->myImageView()->setHidden(true);
    } else {
        thumb = std::make_shared<PbThumbView>(CGRect{}, imageManager_);
        thumb->setController(weakSelf());
    }
    // Without a source the view is handed back as it is, with no new picture.
    if (!dataSource_) return thumb;
    // A source can either fill the view itself, for instance by starting a download into it, or
    // just return a picture.
    if (dataSource_->respondsToThumbImageAtIndexThumbView()) {
        dataSource_->thumbImageAtIndexThumbView(index, *thumb);
        // A selected cell that scrolled away may come back on another view, so its mark is
        // restored from tagArr_.
        if (std::find(tagArr_.begin(), tagArr_.end(), index) != tagArr_.end()) thumb->myImageView()->setHidden(false);
    } else {
        thumb->setThumbImage(dataSource_->thumbImageAtIndex(index));
    }
    return thumb;
}

void PbThumbsViewController::scrollViewWillBeginDragging(UIScrollView& scrollView) {
    if (refreshView_) refreshView_->scrollViewWillBeginDragging(scrollView);
}

void PbThumbsViewController::scrollViewDidScroll(UIScrollView& scrollView) {
    if (refreshView_) refreshView_->scrollViewDidScroll(scrollView);
}

void PbThumbsViewController::scrollViewDidEndDragging(UIScrollView& scrollView, bool decelerate) {
    if (refreshView_) refreshView_->scrollViewDidEndDragging(scrollView, decelerate);
}

}  // namespace velora::app
