#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/Namespace.h"
#include "Classes/photos/collage/CommonScrollView.h"
#include "Classes/photos/collage/MyScrollView.h"
#include "Classes/photos/collage/PuzzleLayoutTable.h"
#include "Classes/uikit/ProgressHUD.h"
#include "Classes/uikit/SubstitutableDetailViewController.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/controllers/UISplitViewController.h"
#include "platform/ui/controllers/UIToolbar.h"
#include "platform/ui/controllers/UIViewController.h"

namespace velora::app {

class AppContextManagement;
class Common;

// The collage editor: two to five photos, one zoomable tile (MyScrollView)
// each on a canvas under a frame picture, laid out by PuzzleLayoutTable; a
// bottom bar (CommonScrollView) switches layouts and frames, a long press
// drags a red frame from one tile onto another to swap their photos, and
// "保存/分享" opens the save and share panel.
//
// Swap: a press that takes no tile as it begins ignores the rest of its
// gesture; of several touched tiles the one under the finger is taken.
// The frame snaps onto any tile but the one it covers, and for
// kSnapSeconds after a snap finger movements are dropped. A swap exchanges
// frames only, so a layout change puts every photo back in its own place.
//
// getAllImage comes before the view loads; a count outside 2 to 5 leaves
// no canvas, no tiles and an empty bar. Make it with std::make_shared.
// Main thread.
class PuzzleViewController : public UIViewController,
                             public UIGestureRecognizerDelegate,
                             public UISplitViewControllerDelegate,
                             public SubstitutableDetailViewController {
public:
    static constexpr CGRect kWorkAreaFrame{{0, 80}, {817, 579}};
    static constexpr CGRect kBackgroundFrame{{0, 0}, {817, 640}};
    static constexpr CGRect kToolbarFrame{{0, 76}, {817, 48}};
    static constexpr CGRect kSaveButtonFrame{{722, 8}, {80, 30}};
    static constexpr CGRect kTitleFrame{{344, 5}, {100, 30}};
    static constexpr CGRect kBarFrame{{0, 577}, {817, 126}};
    static constexpr CGFloat kHitMargin = 4;
    static constexpr int kTileTagBase = 1000;
    static constexpr int kRedCaps = 7;
    static constexpr double kLongPressSeconds = 0.2;
    static constexpr double kSnapSeconds = 0.2;
    static constexpr double kSnapAnimationSeconds = 0.15;
    static constexpr double kChangeAnimationSeconds = 0.25;
    static constexpr const char* kBackgroundImage = "bgpinpu.png";
    static constexpr const char* kToolbarImage = "musicbar.png";
    static constexpr const char* kSaveButtonImage = "butSave.png";
    static constexpr const char* kSaveButtonTitle = "保存/分享";
    static constexpr const char* kTitle = "拼图";
    static constexpr const char* kSelectionImage = "borderRed.png";

    // The save and share panel.
    static constexpr CGRect kDimmerFrame{{0, 0}, {1024, 768}};
    static constexpr CGRect kPanelFrame{{452, 224}, {275, 308}};
    static constexpr CGRect kProgressFrame{{206, 90}, {818, 678}};
    static constexpr CGRect kCloseFrame{{240, 7}, {28, 28}};
    static constexpr CGRect kPanelTitleFrame{{90, 5}, {95, 30}};
    static constexpr int kCloseTag = 499;
    static constexpr int kChoiceTagBase = 501;
    static constexpr int kLabelTagBase = 601;
    static constexpr int kIconTagBase = 701;
    enum Choice { kSaveToCloud = 0, kShare = 1, kContinue = 2, kLeave = 3 };
    static constexpr const char* kDimmerImage = "filter.png";
    static constexpr const char* kPanelImage = "dialog.png";
    static constexpr const char* kCloseImage = "close.png";
    static constexpr const char* kChoiceBackground = "butbg1.png";
    static constexpr const char* kSavingIcon = "icon002";
    static constexpr const char* kLoadingText = "加载中...";
    static constexpr const char* kSavedText = "已保存到云端";
    static constexpr const char* kHintTitle = "提示";
    static constexpr const char* kOkTitle = "确定";
    static constexpr const char* kOfflineText = "离线上传任务添加成功!";
    static constexpr const char* kFailedText = "上传失败";
    static constexpr const char* kUploadDescription = "来自我的Velora";
    static constexpr int kUploadTypePhoto = 0;

    PuzzleViewController();
    ~PuzzleViewController() override;

    void getAllImage(const std::vector<UIImageRef>& pictures);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    void changeImageStyle(int tag);
    void resetFrame(const PuzzleLayoutTable::Layout& layout);
    void longPressGetImage(UIGestureRecognizer& recognizer);
    void userEnabel() { isAnimations_ = false; }
    void selectImageView(UIGestureRecognizer&) {}

    // The save and share panel.
    void saveAndshare();
    void addSaveView();
    void buttonClick(UIControl& button);
    void loginOut();
    void savePhotos();
    void uploadFilePng();
    void UPloadTaskFinished();
    void uploadFinished();
    void uploadFaile();
    void pushToShareView(const std::string& path);
    void creatPicFile();
    // The canvas as shown: the tiles with their zoom and position, the
    // frame on top.
    UIImageRef renderCollage() const;

    const std::shared_ptr<UIView>& bgView() const { return bgView_; }
    void setBgView(std::shared_ptr<UIView> view) { bgView_ = std::move(view); }
    const std::vector<UIImageRef>& imageArr() const { return imageArr_; }
    const std::vector<PuzzleLayoutTable::Layout>& picArr() const { return PicArr_; }
    const std::vector<std::vector<std::string>>& typeArr() const { return typeArr_; }
    const std::vector<std::string>& photoTypeArr() const { return photoTypeArr_; }
    const std::vector<std::shared_ptr<MyScrollView>>& viewArr() const { return viewArr_; }
    const std::shared_ptr<UIImageView>& photoView() const { return photoView_; }
    const std::shared_ptr<UIImageView>& photoView2() const { return photoView2_; }
    const std::shared_ptr<UIImageView>& selectView() const { return selectView_; }
    const std::shared_ptr<CommonScrollView>& bottomBar() const { return bottomBar_; }
    const std::shared_ptr<UIButton>& saveButton() const { return saveButton_; }
    const std::shared_ptr<UIImageView>& blackView() const { return blackView_; }
    const std::shared_ptr<UIImageView>& bgImage() const { return bgImage_; }
    const std::shared_ptr<ProgressHUD>& progressHUD() const { return progressHUD_; }
    bool showType() const { return showType_; }
    const std::string& imageName() const { return imageName_; }
    // The tile's hit rectangle in the editor's view.
    CGRect hitRectOf(const MyScrollView& tile) const;

private:
    std::shared_ptr<UIView> bgView_;
    std::shared_ptr<UIToolbar> navToolbar_;
    std::vector<PuzzleLayoutTable::Layout> PicArr_;
    std::vector<UIImageRef> imageArr_;
    std::vector<std::vector<std::string>> imageAllType_;
    std::vector<std::shared_ptr<MyScrollView>> viewArr_;
    std::vector<std::vector<std::string>> typeArr_;
    std::vector<std::string> photoTypeArr_;
    std::shared_ptr<UIImageView> photoView_;
    std::shared_ptr<UIImageView> photoView2_;
    std::shared_ptr<UIImageView> selectView_;
    CGPoint oldPoint_{};
    int firstSelecPic_ = 0;
    int nowSelectPic_ = 0;
    // A long press took a tile as it began.
    bool dragging_ = false;
    std::shared_ptr<UIImageView> blackView_;
    bool isAnimations_ = false;
    std::shared_ptr<ProgressHUD> progressHUD_;
    TimerRef time_;
    std::shared_ptr<UIImageView> bgImage_;
    bool showType_ = false;
    bool showAlert_ = false;
    bool showAlettF_ = false;
    // The album took the collage, so the queue may record it as uploaded.
    bool uploadSpecial_ = false;
    std::string imageName_;
    std::shared_ptr<CommonScrollView> bottomBar_;
    std::shared_ptr<UIButton> saveButton_;

    std::weak_ptr<PuzzleViewController> weakSelf();
    void creatToolbar();
    void buildCanvas();
    int pressedTile(CGPoint point) const;
    void beginSwap(CGPoint point);
    void moveSwap(CGPoint point);
    void endSwap();
    void snapTo(int tile);
    void saveToCloud(UIControl& button);
    void share();
    void stopObservingUploads();
    void enableTouchesAndHideProgress();
    UIViewController& presenter();
};

}  // namespace velora::app
