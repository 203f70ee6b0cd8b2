#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Namespace.h"
#include "Classes/photos/webimages/CiWebImageManager.h"
#include "Classes/photos/browser/PbPhotoBrowserDataSource.h"
#include "Classes/photos/browser/PbThumbsView.h"
#include "Classes/photos/browser/PbThumbsViewDataSource.h"
#include "Classes/uikit/RefreshView.h"
#include "Classes/uikit/RefreshViewDelegate.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/controllers/UIToolbar.h"
#include "platform/ui/controllers/UIViewController.h"

namespace velora::app {

// The base screen of the cloud photo and video grids: a top toolbar with the
// upload and multi-select buttons (laid on the navigation controller's
// view), the grid with pull-to-refresh, the no-network picture, select mode
// with its bottom edit toolbar, and the hand-over of a tapped thumbnail to
// the photo pager (classType 1, presented in a new navigation controller)
// or to the subclass's play (classType 3).
//
// Browse and select mode: the screen's appearance and "取 消" return to
// browse mode; "多 选" or a long press on a thumbnail enter select mode
// (the flag is Common::isEditing, which the thumbnails read). tagArr holds
// the selected indexes in the order they were chosen.
//
// The list requests, upload, downloads, deletes and playing are the
// subclasses': the hooks do nothing here, and helaoban (the upload button)
// must be given by each. Make subclasses with std::make_shared. Main thread.
class PbThumbsViewController : public UIViewController,
                               public PbThumbsViewDataSource,
                               public RefreshViewDelegate,
                               public UIScrollViewDelegate {
public:
    static constexpr int kOpensPager = 1;
    static constexpr int kPlays = 3;
    static constexpr const char* kUploadTitle = "上 传";
    static constexpr const char* kSelectTitle = "多 选";
    static constexpr const char* kCancelTitle = "取 消";
    static constexpr const char* kDownloadTitle = "下 载";
    static constexpr const char* kDeleteTitle = "删 除";
    static constexpr CGRect kBackgroundFrame{{0, 33}, {817, 670}};
    static constexpr CGRect kGridFrame{{0, 78}, {818, 670}};
    static constexpr CGRect kNavToolbarFrame{{0, 78}, {818, 48}};
    static constexpr CGRect kBarImageFrame{{-1, 0}, {818, 48}};
    static constexpr CGRect kUploadButtonFrame{{10, 8}, {72, 30}};
    static constexpr CGRect kTransferButtonFrame{{83, 8}, {35, 30}};
    static constexpr CGRect kSelectButtonFrame{{750, 8}, {57, 30}};
    static constexpr CGRect kEditToolbarFrame{{0, 704}, {821, 44}};
    static constexpr CGRect kDownloadButtonFrame{{255, 5}, {100, 30}};
    static constexpr CGRect kDeleteButtonFrame{{458, 5}, {100, 30}};
    static constexpr CGFloat kEditToolbarAlpha = 0.8;
    static constexpr CGFloat kButtonFontSize = 14;

    explicit PbThumbsViewController(std::optional<std::string> nibName = std::nullopt);
    ~PbThumbsViewController() override;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Done by the subclasses; nothing here.
    virtual void willLoadThumbs() {}
    virtual void didLoadThumbs() {}
    virtual void toolBarBtn1Action() {}
    virtual void toolBarBtn2Action() {}
    virtual void pushToProgressView() {}
    virtual void startLoading() {}
    virtual void stopLoading() {}
    virtual void play(int /*index*/) {}
    // The upload button's action.
    virtual void helaoban() = 0;

    void setDataSource(std::shared_ptr<PbPhotoBrowserDataSource> source);
    const std::shared_ptr<PbPhotoBrowserDataSource>& dataSource() const { return dataSource_; }
    void reloadThumbs();

    void edit();
    void cancleSelect();
    void longPressAction();
    void addEditToolbar();
    // Selects the index, or takes it back when it is selected.
    void setSelect(int index);
    void refresh();
    void refreshViewDidCallBack() override;
    void didSelectThumbAtIndex(int index);

    int thumbsViewNumberOfThumbs(PbThumbsView& thumbsView) override;
    std::shared_ptr<PbThumbView> thumbsViewThumbForIndex(PbThumbsView& thumbsView, int index) override;

    void scrollViewWillBeginDragging(UIScrollView& scrollView) override;
    void scrollViewDidScroll(UIScrollView& scrollView) override;
    void scrollViewDidEndDragging(UIScrollView& scrollView, bool decelerate) override;

    // The loader of the thumbnails and pages; the shared one unless set.
    CiWebImageManager* imageManager() const { return imageManager_; }
    void setImageManager(CiWebImageManager* manager) { imageManager_ = manager; }

    const std::vector<int>& tagArr() const { return tagArr_; }
    const std::shared_ptr<UIToolbar>& editToolBar() const { return editToolBar_; }
    const std::shared_ptr<UIToolbar>& navToolbar() const { return navToolbar_; }
    const std::shared_ptr<UIButton>& popBtn() const { return popBtn_; }
    const std::shared_ptr<UIButton>& popRigBtn() const { return popRigBtn_; }
    const std::shared_ptr<UIButton>& editBtn() const { return editBtn_; }
    const std::shared_ptr<UIButton>& selAllBtn() const { return selAllBtn_; }
    const std::shared_ptr<PbThumbsView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<RefreshView>& refreshView() const { return refreshView_; }
    const std::shared_ptr<UIImageView>& noNetView() const { return noNetView_; }
    int classType() const { return classType_; }
    int enterBigPhoto() const { return enterBigPhoto_; }

protected:
    std::vector<int> tagArr_;
    std::shared_ptr<UIToolbar> editToolBar_;
    std::shared_ptr<UIToolbar> navToolbar_;
    std::shared_ptr<UIButton> popBtn_;
    std::shared_ptr<UIButton> popRigBtn_;
    std::shared_ptr<UIButton> editBtn_;
    std::shared_ptr<UIButton> selAllBtn_;
    int classType_ = 0;
    std::shared_ptr<RefreshView> refreshView_;
    std::shared_ptr<UIImageView> noNetView_;
    int enterBigPhoto_ = 0;
    std::shared_ptr<PbPhotoBrowserDataSource> dataSource_;
    std::shared_ptr<PbThumbsView> scrollView_;
    CiWebImageManager* imageManager_ = nullptr;

    // The view that holds the bars: the navigation controller's, or the
    // screen's own while it stands in none.
    std::shared_ptr<UIView> barHost();
    // A bold-titled custom button over the two edit images.
    std::shared_ptr<UIButton> barButton(CGRect frame, const char* title, void (PbThumbsViewController::*action)());

private:
    void buildNavToolbar();
    void putSelectButton();
    void putCancelButton();
    void enterSelectMode();
    void observeLongPress();
    std::weak_ptr<PbThumbsViewController> weakSelf();
};

}  // namespace velora::app
