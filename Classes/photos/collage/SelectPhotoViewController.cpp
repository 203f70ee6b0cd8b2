/*
 * Loads an album's photos into a table, keeps the user's picks in a strip of tiles, and hands the
 * picked pictures on by notification. viewDidLoad wires the table, locks touches and starts
 * preparePhotos, which reads on a worker queue and comes back to the main thread to fill
 * apAssets_. The table methods then cut that list into rows. selectArr_ and imageArr_ are
 * parallel: index i in both means the same pick, so both must change together. Adding a picture
 * needs a loaded view, since the strip and counter are used without a null check.
 */
#include "Classes/photos/collage/SelectPhotoViewController.h"

#include <algorithm>

#include "Classes/photos/collage/PhotoTableCell.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"
#include "platform/ui/controls/NibConnections.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controllers/UIBarButtonItem.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/controllers/UINavigationBar.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/controllers/UINavigationItem.h"

namespace velora::app {

using stores::AssetRef;
using stores::AssetsGroup;

SelectPhotoViewController::SelectPhotoViewController() : UIViewController(std::string(kNibName)) {}

SelectPhotoViewController::~SelectPhotoViewController() {
    // The observer added in viewDidLoad captures a raw this, so it must be gone before the object
    // is.
    NotificationCenter::defaultCenter().removeObserver(this);
}

std::weak_ptr<SelectPhotoViewController> SelectPhotoViewController::weakSelf() {
    // shared_from_this needs a shared_ptr that already owns the screen, so this cannot be called
    // from the constructor.
    return std::static_pointer_cast<SelectPhotoViewController>(shared_from_this());
}

void SelectPhotoViewController::declareNibConnections(NibConnections& connections) {
    UIViewController::declareNibConnections(connections);
    connections.outlet("tableView_", tableView_);
    connections.outlet("messag", messag_);
}

void SelectPhotoViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    if (auto navigation = navigationController()) {
        navigation->navigationBar()->setTintColor(UIColor::colorWithRed(0, 0.6, 0.9, 1));
    }
    const auto self = weakSelf();
    // An aliasing shared_ptr: it points at the data source base but shares the reference count of
    // the whole screen.
    tableView_->setDataSource(std::shared_ptr<UITableViewDataSource>(shared_from_this(), this));
    tableView_->setDelegate(std::shared_ptr<UITableViewDelegate>(shared_from_this(), this));
    tableView_->setSeparatorColor(std::nullopt);
    tableView_->setAllowsSelection(false);
    apAssets_.clear();

    view()->setUserInteractionEnabled(false);
    NotificationCenter::defaultCenter().addObserver(this, kLoadPhotoFinishedNotification, nullptr,
                                                    [this](const Notification&) { loadAllPhotoes(); });
    preparePhotos();
    // The weak pointer lets the screen close within the half second; the delayed reload then does
    // nothing.
    RunLoop::main().performAfter(seconds(kSecondReloadDelay), [self] {
        if (auto screen = self.lock()) screen->tableView_->reloadData();
    });

    navigationItem().setRightBarButtonItem(std::make_shared<UIBarButtonItem>(
        kPuzzleTitle, UIBarButtonItemStyle::Plain, self, [self](UIBarButtonItem&) {
            if (auto screen = self.lock()) screen->beginToPhoto();
        }));

    scrollView_ = std::make_shared<UIScrollView>(kStripFrame);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setBackgroundColor(UIColor::clearColor());
    view()->addSubview(scrollView_);
    selectArr_.clear();
    imageArr_.clear();
    setContentSizeForViewInPopover(kPopoverSize);
}

void SelectPhotoViewController::preparePhotos() {
    if (!assetGroup_) return;
    auto group = std::make_shared<AssetsGroup>(*assetGroup_);
    group->setAssetsFilter(AssetsGroup::Filter::AllPhotos);
    // The lambda holds its own reference to the group, so the group outlives the read even if the
    // screen does not.
    DispatchQueue::global()->async([self = weakSelf(), group] {
        std::vector<AssetRef> assets;
        group->enumerateAssets([&assets](const AssetRef& asset, std::size_t, bool&) {
            // Empty references are left out, because the row arithmetic counts every entry as a
            // photo.
            if (asset) assets.push_back(asset);
        });
        // Without mutable the captured list would be const, and the move into apAssets_ would
        // become a copy.
        RunLoop::main().post([self, assets = std::move(assets)]() mutable {
            auto screen = self.lock();
            if (!screen) return;
            // The list has to be in place before reloadData, since the row count and the cells are
            // taken from it.
            screen->apAssets_ = std::move(assets);
            NotificationCenter::defaultCenter().post(kLoadPhotoFinishedNotification);
            screen->tableView_->reloadData();
            screen->setTitle(kTitle);
        });
    });
}

void SelectPhotoViewController::loadAllPhotoes() {
    view()->setUserInteractionEnabled(true);
}

std::vector<AssetRef> SelectPhotoViewController::assetsForIndexPath(const NSIndexPath& indexPath) const {
    const auto first = static_cast<std::size_t>(indexPath.row()) * PhotoTableCell::kPerRow;
    // A row past the end gives an empty list; without this test the iterators below would run
    // beyond the vector.
    if (first >= apAssets_.size()) return {};
    // The last row may be short: with 10 assets, row 2 starts at 8 and ends at min(10, 12) = 10,
    // giving two.
    const auto last = std::min(apAssets_.size(), first + PhotoTableCell::kPerRow);
    return {apAssets_.begin() + static_cast<std::ptrdiff_t>(first),
            apAssets_.begin() + static_cast<std::ptrdiff_t>(last)};
}

int SelectPhotoViewController::tableViewNumberOfRowsInSection(UITableView&, int) {
    // Division rounded up: 8 assets give (8 + 3) / 4 = 2 rows, 9 give 3, and none give 0.
    return static_cast<int>((apAssets_.size() + PhotoTableCell::kPerRow - 1) / PhotoTableCell::kPerRow);
}

std::optional<CGFloat> SelectPhotoViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return kRowHeight;
}

std::shared_ptr<UITableViewCell> SelectPhotoViewController::tableViewCellForRowAtIndexPath(
    UITableView& tableView, const NSIndexPath& indexPath) {
    // The cast is null both when no cell waits for reuse and when it is of another type; either
    // way a new one is made.
    auto cell = std::dynamic_pointer_cast<PhotoTableCell>(tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (cell) cell->setAssets(assetsForIndexPath(indexPath));
    else cell = std::make_shared<PhotoTableCell>(assetsForIndexPath(indexPath), kCellIdentifier);
    cell->getViewController(weakSelf());
    return cell;
}

// Appends one picture, or shows an alert and changes nothing when five are chosen. Duplicates are
// not checked, so the same picture added twice takes two tiles.
void SelectPhotoViewController::addPicToScrollView(const UIImageRef& picture) {
    const std::size_t n = selectArr_.size();
    if (n >= kMostChosen) {
        showAlert("", kTooManyText, kOkTitle, 0);
        return;
    }
    // Starting at -1 gives the first tile tag -1 + 2001 = 2000. Going above the largest tag,
    // rather than using the count, keeps tags distinct after a removal in the middle.
    int largest = -1;
    for (const auto& tile : selectArr_) largest = std::max(largest, tile->tag());
    auto tile = makeTile(picture, n, largest);
    scrollView_->addSubview(tile);
    selectArr_.push_back(std::move(tile));
    imageArr_.push_back(picture);
    scrollView_->setContentSize({85 * static_cast<CGFloat>(n + 1), 50});
    setMessagText();
}

std::shared_ptr<UIImageView> SelectPhotoViewController::makeTile(const UIImageRef& picture, std::size_t position,
                                                                 int largestTag) {
    auto tile = std::make_shared<UIImageView>(
        CGRect{{kTileStep * static_cast<CGFloat>(position), kTileTop}, {kTileSide, kTileSide}});
    tile->setBackgroundColor(UIColor::clearColor());
    tile->setUserInteractionEnabled(true);
    // Tile and delete button tags always differ by 1000: the first pair is 2000 and 1000, the next
    // 4001 and 3001. removewImage relies on that gap, so the three tag constants must change
    // together.
    tile->setTag(largestTag + kTileTagStep);

    auto shown = std::make_shared<UIImageView>(kTilePictureFrame);
    shown->setImage(picture);
    shown->setContentMode(UIViewContentMode::ScaleAspectFill);
    shown->setClipsToBounds(true);
    shown->setUserInteractionEnabled(false);
    tile->addSubview(shown);

    auto remove = UIButton::buttonWithType(UIButtonType::Custom);
    remove->setFrame(kDeleteButtonFrame);
    remove->setImage(UIImage::imageNamed(kDeleteImage));
    remove->setTag(largestTag + kDeleteTagStep);
    const auto self = weakSelf();
    // The screen owns the tile and the tile its button, so a strong capture here could keep the
    // screen alive through its own button.
    remove->addTarget(self, [self](UIControl& sender) {
        if (auto screen = self.lock()) screen->removewImage(sender);
    });
    tile->addSubview(remove);
    return tile;
}

void SelectPhotoViewController::removewImage(UIControl& button) {
    // The tag is read first because erasing the tile may free the button that sent the event; do
    // not touch it after the erase.
    const int tileTag = button.tag() + kDeleteToTileTag;
    const auto found = std::find_if(selectArr_.begin(), selectArr_.end(),
                                    [tileTag](const auto& tile) { return tile->tag() == tileTag; });
    if (found != selectArr_.end()) {
        // The index is taken before the erase, which invalidates the iterator, and then removes
        // the matching picture from imageArr_.
        const auto position = found - selectArr_.begin();
        (*found)->removeFromSuperview();
        selectArr_.erase(found);
        imageArr_.erase(imageArr_.begin() + position);
    }
    reloadScrollData();
    setMessagText();
}

// Closes the gap by placing each tile at 80 times its index: with the second of four removed, the
// third slides from x 160 to 80. Tags stay as they are, so the delete buttons still find their
// tiles.
void SelectPhotoViewController::reloadScrollData() {
    UIView::beginAnimations("Curl");
    UIView::setAnimationCurve(UIViewAnimationCurve::EaseInOut);
    UIView::setAnimationDuration(kStripAnimationDuration);
    for (std::size_t i = 0; i < selectArr_.size(); ++i) {
        selectArr_[i]->setFrame({{kTileStep * static_cast<CGFloat>(i), kTileTop}, {kTileSide, kTileSide}});
    }
    UIView::commitAnimations();
    scrollView_->setContentSize({85 * static_cast<CGFloat>(selectArr_.size()), 60});
}

void SelectPhotoViewController::setMessagText() {
    const int chosen = static_cast<int>(selectArr_.size());
    // The two numbers add up to five: three chosen shows 3 and 2.
    messag_->setText(format(kCounterFormat, chosen, static_cast<int>(kMostChosen) - chosen));
}

void SelectPhotoViewController::beginToPhoto() {
    if (imageArr_.size() < kFewestChosen || imageArr_.size() > kMostChosen) {
        showAlert(kHintTitle, kTooFewText, kConfirmTitle, kTooFewAlertTag);
        return;
    }
    // The sender is the address of the member itself, not a copy, so an observer that needs the
    // pictures later must copy them during the post.
    NotificationCenter::defaultCenter().post(kSelectPhotoBeginPuzzleNotification, &imageArr_);
}

void SelectPhotoViewController::showAlert(const char* title, const char* message, const char* button, int tag) {
    auto alert = std::make_shared<UIAlertView>(title, message, weakSelf(), button, std::vector<std::string>{});
    alert->setTag(tag);
    alert->show();
}

}  // namespace velora::app
