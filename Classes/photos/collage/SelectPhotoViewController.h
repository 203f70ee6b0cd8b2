#pragma once

#include <memory>
#include <vector>

#include "Classes/Namespace.h"
#include "platform/stores/Asset.h"
#include "platform/stores/AssetsGroup.h"
#include "platform/ui/tables/NSIndexPath.h"
#include "platform/ui/alerts/UIAlertViewDelegate.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/controllers/UIViewController.h"

namespace velora::app {

// The collage chooser: the album's photos four per row above a strip of the
// chosen ones (at most five, each with a delete button) and a counter.
// "拼图" posts kSelectPhotoBeginPuzzleNotification, whose sender is the
// chooser's std::vector<UIImageRef> of two to five pictures, for whoever
// opens the collage editor.
//
// The album is read on a global queue through a group object of the
// screen's own (a group's filter is state that the album list changes as it
// draws); the list, the table reload, the title and
// kLoadPhotoFinishedNotification reach the main thread together, and the
// view takes no touches until then. Tile tags grow from the largest tag in
// the strip and are never reused. Make it with std::make_shared. Main thread.
class SelectPhotoViewController : public UIViewController,
                                  public UITableViewDataSource,
                                  public UITableViewDelegate,
                                  public UIAlertViewDelegate {
public:
    static constexpr const char* kNibName = "SelectPhotoViewController";
    static constexpr const char* kSelectPhotoBeginPuzzleNotification = "SelectPhotoBeginPuzzle";
    static constexpr const char* kLoadPhotoFinishedNotification = "LoadPhotoFinishedNotification";
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr const char* kTitle = "选择图片";
    static constexpr const char* kPuzzleTitle = "拼图";
    static constexpr const char* kTooManyText = "最多只能选择5张图片";
    static constexpr const char* kOkTitle = "确定";
    static constexpr const char* kHintTitle = "提示";
    static constexpr const char* kTooFewText = "请选择至少2张图片!";
    static constexpr const char* kConfirmTitle = "确认";
    static constexpr const char* kCounterFormat = "已选%d张,剩余%d张";
    static constexpr const char* kDeleteImage = "icondel.png";
    static constexpr int kTooFewAlertTag = 102;
    static constexpr std::size_t kMostChosen = 5;
    static constexpr std::size_t kFewestChosen = 2;
    static constexpr CGFloat kRowHeight = 79;
    static constexpr CGRect kStripFrame{{0, 355}, {320, 100}};
    static constexpr CGSize kPopoverSize{320, 376};
    static constexpr CGFloat kTileStep = 80;
    static constexpr CGFloat kTileSide = 80;
    static constexpr CGFloat kTileTop = 10;
    static constexpr CGRect kTilePictureFrame{{10, 10}, {60, 60}};
    static constexpr CGRect kDeleteButtonFrame{{-2, -2}, {27, 27}};
    static constexpr int kTileTagStep = 2001;
    static constexpr int kDeleteTagStep = 1001;
    static constexpr int kDeleteToTileTag = 1000;
    static constexpr double kSecondReloadDelay = 0.5;
    static constexpr double kStripAnimationDuration = 0.25;

    SelectPhotoViewController();
    ~SelectPhotoViewController() override;

    void setAssetGroup(stores::AssetsGroupRef group) { assetGroup_ = std::move(group); }
    const stores::AssetsGroupRef& assetGroup() const { return assetGroup_; }
    const std::vector<stores::AssetRef>& apAssets() const { return apAssets_; }
    const std::shared_ptr<UITableView>& tableView() const { return tableView_; }
    const std::shared_ptr<UILabel>& messag() const { return messag_; }
    const std::shared_ptr<UIScrollView>& scrollView() const { return scrollView_; }
    const std::vector<std::shared_ptr<UIImageView>>& selectArr() const { return selectArr_; }
    const std::vector<UIImageRef>& imageArr() const { return imageArr_; }

    void declareNibConnections(NibConnections& connections) override;
    void viewDidLoad() override;

    void addPicToScrollView(const UIImageRef& picture);
    void removewImage(UIControl& button);
    void reloadScrollData();
    void setMessagText();
    void beginToPhoto();
    void loadAllPhotoes();
    // The assets of the row, four at most.
    std::vector<stores::AssetRef> assetsForIndexPath(const NSIndexPath& indexPath) const;

    int tableViewNumberOfRowsInSection(UITableView& tableView, int section) override;
    std::optional<CGFloat> tableViewHeightForRowAtIndexPath(UITableView& tableView,
                                                            const NSIndexPath& indexPath) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;

private:
    stores::AssetsGroupRef assetGroup_;
    std::vector<stores::AssetRef> apAssets_;
    std::shared_ptr<UITableView> tableView_;
    std::shared_ptr<UIScrollView> scrollView_;
    std::vector<std::shared_ptr<UIImageView>> selectArr_;
    std::vector<UIImageRef> imageArr_;
    std::shared_ptr<UILabel> messag_;

    std::weak_ptr<SelectPhotoViewController> weakSelf();
    void preparePhotos();
    std::shared_ptr<UIImageView> makeTile(const UIImageRef& picture, std::size_t position, int largestTag);
    void showAlert(const char* title, const char* message, const char* button, int tag);
};

}  // namespace velora::app
