#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Namespace.h"
#include "Classes/photos/webimages/CiWebImageManager.h"
#include "Classes/photos/browser/PbPhotoBrowserDataSource.h"
#include "Classes/photos/browser/PbPhotoView.h"
#include "Classes/session/content/ContentDelegate.h"
#include "Classes/session/content/ContentRequest.h"
#include "Classes/uikit/ProgressHUDDelegate.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/compose/MFMailComposeViewController.h"
#include "platform/ui/compose/MFMessageComposeViewController.h"
#include "platform/ui/alerts/UIActionSheetDelegate.h"
#include "platform/ui/alerts/UIAlertViewDelegate.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/controllers/UIBarButtonItem.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/controllers/UIToolbar.h"
#include "platform/ui/controllers/UIViewController.h"

namespace velora::app {

class OuterChainShareManagement;

// The photo pager: the photos of a picture source full screen, one page per
// photo, swiped sideways, with the current page and its two neighbours
// built and the others not. The navigation bar and a bottom toolbar (the
// chrome) hide after kChromeSeconds, when a drag starts or on a single
// tap, and come back with a tap. The toolbar downloads the photo on
// screen, shares a link to it or deletes it; copy, mail and SMS link
// actions exist without toolbar buttons.
//
// A delete removes the page of the photo confirmed when the reply comes,
// even when the user has turned to another page meanwhile; pages built
// after it move one slot to the left, and the last photo gone closes the
// pager. Presented modally as the root of a navigation controller; make it
// with initWithDataSource. Main thread.
class PbPhotoScrollViewController : public UIViewController,
                                    public UIScrollViewDelegate,
                                    public UIActionSheetDelegate,
                                    public UIAlertViewDelegate,
                                    public MFMailComposeViewControllerDelegate,
                                    public MFMessageComposeViewControllerDelegate,
                                    public ProgressHUDDelegate,
                                    public ContentDelegate {
public:
    static constexpr CGFloat kPageGap = 20;
    static constexpr CGFloat kPageHeight = 768;
    static constexpr double kChromeSeconds = 5;
    static constexpr double kCopiedNoticeSeconds = 2;
    static constexpr CGFloat kToolbarHeight = 44;
    static constexpr CGFloat kLandscapeToolbarHeight = 34;
    static constexpr const char* kTitleKey = "%1$i of %2$i";
    static constexpr const char* kBackTitle = "返回";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kDeleteTitle = "删除图片";
    static constexpr const char* kCopiedText = "已经复制到剪贴板";
    static constexpr const char* kErrorTitle = "错误提示";
    static constexpr const char* kMailErrorText = "邮件分享错误，请检查邮件配置";
    static constexpr const char* kSmsErrorText = "短信分享错误，不支持短信分享";
    static constexpr const char* kOkTitle = "确定";
    static constexpr const char* kMailSubject = "分享图片";
    enum OutLineAction { kSmsLink = 0, kCopyLink = 1, kMailLink = 2 };

    // Over the shared loader unless one is given.
    static std::shared_ptr<PbPhotoScrollViewController> initWithDataSource(
        std::shared_ptr<PbPhotoBrowserDataSource> source, int index, CiWebImageManager* manager = nullptr);
    PbPhotoScrollViewController(std::shared_ptr<PbPhotoBrowserDataSource> source, int index,
                                CiWebImageManager* manager);
    ~PbPhotoScrollViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void back();

    // Paging.
    void setCurrentIndex(int index);
    void scrollToIndex(int index);
    void loadPhoto(int index);
    void unloadPhoto(int index);
    void setScrollViewContentSize();
    CGRect frameForPagingScrollView() const;
    CGRect frameForPageAtIndex(int index) const;
    void setTitleWithCurrentPhotoIndex();
    void nextPhoto();
    void previousPhoto();
    void scrollViewDidScroll(UIScrollView& scrollView) override;
    void scrollViewWillBeginDragging(UIScrollView& scrollView) override;

    // Chrome.
    void toggleChromeDisplay();
    void toggleChrome(bool hide);
    void hideChrome();
    void showChrome();
    void startChromeDisplayTimer();
    void cancelChromeDisplayTimer();
    bool isChromeHidden() const { return isChromeHidden_; }

    // Rotation.
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;
    void willAnimateRotationToInterfaceOrientation(UIInterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(UIInterfaceOrientation from) override;
    void layoutScrollViewSubviews();
    void updateToolbarWithOrientation(UIInterfaceOrientation orientation);

    // Actions.
    void trashPhoto();
    void actionSheetClickedButtonAtIndex(UIActionSheet& sheet, int buttonIndex) override;
    void deleteCurrentPhoto();
    void reloadPhotoView(const std::string& status);
    void exportPhoto();
    void outerChainShare(const std::shared_ptr<UIBarButtonItem>& button);
    void copyImageLink();
    void mailShare();
    void msgShare();
    void setOutLineValue(const Value& links, int status) override;
    void displayMailComposerSheet();
    void displaySMSComposerSheet();
    void mailComposeControllerDidFinishWithResult(MFMailComposeViewController& composer, MFMailComposeResult result,
                                                  const ErrorRef& error) override;
    void messageComposeViewControllerDidFinishWithResult(MFMessageComposeViewController& composer,
                                                         MessageComposeResult result) override;
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) override;
    void launchMailAppOnDevice();
    // The copied notice leaves the view once it has faded, so that copies
    // do not pile hidden notices up.
    void hudWasHidden(ProgressHUD& hud) override;

    int currentIndex() const { return currentIndex_; }
    int photoCount() const { return photoCount_; }
    // The built pages, by index; null where none is built.
    const std::vector<std::shared_ptr<PbPhotoView>>& photoViews() const { return photoViews_; }
    const std::shared_ptr<UIScrollView>& pagingScrollView() const { return scrollView_; }
    const std::shared_ptr<UIToolbar>& toolbar() const { return toolbar_; }
    const std::string& imageURL() const { return imageURL_; }
    int outLineAction() const { return outLineAction_; }
    bool isStatusbarHidden() const { return statusbarHidden_; }
    const UIImageRef& defaultImage() const { return defaultImage_; }
    void setDefaultImage(UIImageRef image) { defaultImage_ = std::move(image); }
    const std::shared_ptr<UIBarButtonItem>& shareButton() const { return shareButton_; }
    const std::shared_ptr<UIBarButtonItem>& downloadButton() const { return downloadButton_; }
    const std::shared_ptr<UIBarButtonItem>& deleteButton() const { return deleteButton_; }

private:
    std::shared_ptr<PbPhotoBrowserDataSource> dataSource_;
    std::shared_ptr<UIScrollView> scrollView_;
    std::shared_ptr<UIToolbar> toolbar_;
    int startWithIndex_;
    int currentIndex_ = 0;
    int photoCount_ = 0;
    std::vector<std::shared_ptr<PbPhotoView>> photoViews_;
    UIStatusBarStyle statusBarStyle_ = UIStatusBarStyle::Default;
    bool statusbarHidden_ = false;
    bool isChromeHidden_ = false;
    bool viewDidAppearOnce_ = false;
    TimerRef chromeHideTimer_;
    int outLineAction_ = kCopyLink;
    std::shared_ptr<ContentRequest> contentReq_;
    std::shared_ptr<UIBarButtonItem> nextButton_;
    std::shared_ptr<UIBarButtonItem> previousButton_;
    std::shared_ptr<UIBarButtonItem> downloadButton_;
    std::shared_ptr<UIBarButtonItem> shareButton_;
    std::shared_ptr<UIBarButtonItem> deleteButton_;
    std::vector<std::shared_ptr<UIBarButtonItem>> linkButtons_;
    OuterChainShareManagement* outerChainShareManagement_ = nullptr;
    std::string imageURL_;
    UIImageRef defaultImage_;
    CiWebImageManager* imageManager_;
    // The photo whose delete is confirmed and not yet answered.
    std::optional<int> pendingDeleteIndex_;

    std::weak_ptr<PbPhotoScrollViewController> weakSelf();
    std::shared_ptr<UIBarButtonItem> imageButton(const UIImageRef& image, void (PbPhotoScrollViewController::*action)());
    void buildToolbar();
    std::optional<std::string> recordText(int index, std::size_t position) const;
    void requestLink(OutLineAction action);
    void removeDeletedPage(int index);
    void placePage(PbPhotoView& page);
    std::vector<std::shared_ptr<UIView>> chromeViews();
};

}  // namespace velora::app
