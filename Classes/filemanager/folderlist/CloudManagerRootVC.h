/*
 * Declares the screen controller that stands between one folder list and the rest of the app. Taps
 * arrive through the CloudFileFoldManagerVDelegate methods, and the answers of popovers, mail
 * sheets and alerts come back through the other delegate interfaces, so a single action can span
 * several calls on the same object. State that must survive between those calls sits in the
 * members: the popover and its picker, the mail text, and the helpers for tapped downloads, music
 * icons and starred lists. Replies from the request queue come in separately, through the private
 * handlers handed to observe().
 */
#pragma once

#include <memory>
#include <string>

#include "Classes/cloudtree/CloudManagerRequest.h"
#include "Classes/filemanager/folderlist/CloudFileFoldManagerV.h"
#include "Classes/filemanager/folderlist/CloudFileFoldManagerVDelegate.h"
#include "Classes/filemanager/folderlist/MusicIconFlights.h"
#include "Classes/filemanager/folderlist/StarredLists.h"
#include "Classes/filemanager/folderlist/TappedFileDownload.h"
#include "Classes/filemanager/movepicker/CloudManagerRemFileFoldVC.h"
#include "Classes/filemanager/movepicker/CloudManagerRemFileFoldVCDelegate.h"
#include "platform/ui/compose/MFMailComposeViewController.h"
#include "platform/ui/alerts/UIAlertViewDelegate.h"
#include "platform/ui/controllers/UIPopoverController.h"
#include "platform/ui/controllers/UIViewController.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One level of the cloud file manager: the top level, a sub-folder or the
// starred files, each owning one folder list. It turns the list's wishes
// into navigation, popovers, mail and requests, and listens to the request
// queue's replies to redraw the list from the tree store. Only the level on
// screen listens (besides the first listing of a new level and the starred
// lists), so a covered level ignores replies and redraws when shown again.
//
// Make it with create(); main thread only.
class CloudManagerRootVC : public UIViewController,
                           public CloudFileFoldManagerVDelegate,
                           public CloudManagerRemFileFoldVCDelegate,
                           public UIPopoverControllerDelegate,
                           public MFMailComposeViewControllerDelegate,
                           public UIAlertViewDelegate {
public:
    static constexpr CGRect kFrame{{0, 0}, {818, 768}};
    static constexpr const char* kLoading = "加载中...";
    // Taken from the request class rather than spelled again, so that both sides keep comparing
    // and showing the same text.
    static constexpr const char* kOfflineBrowsing = CloudManagerRequest::kOfflineBrowsing;
    // All alerts of a level that name it as delegate answer through
    // alertViewClickedButtonAtIndex(), which tells them apart by tag alone. Each such alert
    // therefore needs a value of its own here.
    static constexpr int kUnknownFileAlertTag = 3;
    static constexpr int kMailSetupAlertTag = 4;

    // The only way in from outside, as the constructor is private. The level has to be owned by a
    // shared_ptr because self() hands out further owners of it.
    static std::shared_ptr<CloudManagerRootVC> create(bool isRootManagerVC, bool isSignFold, const std::string& foldPath);
    ~CloudManagerRootVC() override;

    void resetFoldPathStr(const std::string& path);
    void refreshUI();
    void regetFoldInfo();
    void reloadDropBox();
    void regetSignFold();

    // This and movePopover() return references to the members themselves. Copy the pointer to keep
    // the object beyond the level's life or past a change of the member.
    const std::shared_ptr<CloudFileFoldManagerV>& listView() const { return g_FilFoldManagerV_; }
    const std::shared_ptr<UIPopoverController>& movePopover() const { return g_MoveFilePopVC_; }
    int cancelSignRequest() const { return starredLists_.requestKind(); }
    int signFoldReplies() const { return starredLists_.replies(); }
    // Goes up when an icon takes off and is settled when its animation completes, so a value above
    // zero means that a tapped song has not reached the player yet.
    int musicIconsInFlight() const { return musicFlights_.inFlight(); }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    // The list methods receive the calling list. Among those that open a tapped file only the
    // music one uses it, to convert the row's rectangle into the coordinates of another view.
    void CloudFileFoldManagerVReloadData(CloudFileFoldManagerV& list, bool isReloadDropBox) override;
    void CloudFileFoldManagerVClickGotoNextFold(CloudFileFoldManagerV& list, const std::string& foldPath) override;
    void CloudFileFoldManagerVClickGotoSignFold(CloudFileFoldManagerV& list) override;
    void CloudFileFoldManagerVClickBackToPreVC(CloudFileFoldManagerV& list) override;
    void CloudFileFoldManagerVIsCancelSign(int kind) override;
    void CloudFileFoldManagerVMoveFileFold(CloudFileFoldManagerV& list, const std::vector<std::string>& files,
                                          const std::vector<std::string>& folds, unsigned directions,
                                          CGRect anchor) override;
    void CloudFileFoldManagerVGotoSendOutLineMail(CloudFileFoldManagerV& list, const std::string& text) override;
    void CloudFileFoldManagerVGotoSendOutLineWeoBo(CloudFileFoldManagerV& list, const std::string& text) override;
    void CloudFileFoldManagerVClickUnKnowCell(CloudFileFoldManagerV& list, const CloudFileModelRef& file) override;
    void CloudFileFoldManagerVShowBigImage(CloudFileFoldManagerV& list, const CloudFileModelRef& file) override;
    // Has to agree with the override below: the answer is true because this level implements
    // CloudFileFoldManagerVGotoPlayMusic().
    bool respondsToGotoPlayMusic() const override { return true; }
    void CloudFileFoldManagerVGotoPlayMusic(CloudFileFoldManagerV& list, const CloudFoldModelRef& folder, int playIndex,
                                           const std::shared_ptr<UIImageView>& musicView, CGRect fromRect) override;
    void CloudFileFoldManagerVClickMovieCell(CloudFileFoldManagerV& list, const CloudFileModelRef& file) override;
    void CloudFileFoldManagerVClickDocCell(CloudFileFoldManagerV& list, const CloudFileModelRef& file) override;

    void CloudManagerRemFileFoldVCDelegateClickRemoveHere(CloudManagerRemFileFoldVC& picker) override;
    void CloudManagerRemFileFoldVCDelegateClickCancel(CloudManagerRemFileFoldVC& picker) override;
    void popoverControllerDidDismissPopover(UIPopoverController& popover) override;
    void mailComposeControllerDidFinishWithResult(MFMailComposeViewController& controller, MFMailComposeResult result,
                                                  const ErrorRef& error) override;
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) override;

private:
    CloudManagerRootVC(bool isRootManagerVC, bool isSignFold, const std::string& foldPath);
    // A shared owner of this level, for callbacks that run after the current call has returned,
    // such as the end of a music flight. Where a weak delegate is expected, as in the download
    // question, it does not prolong the level's life.
    std::shared_ptr<CloudManagerRootVC> self();
    // Can be null, so callers test the result before they walk its files.
    CloudFoldModelRef shownFolder() const;
    // Observes `name` while this level wants it; `handler` runs on this level.
    void observe(const std::string& name, void (CloudManagerRootVC::*handler)());
    void observeListings();
    void observeWhileShown();
    // Returns nothing, which lets a handler report a problem and leave in one statement, as in
    // "return message(...)".
    void message(const std::string& text, bool touchesPass);
    // The handlers from here on fit the member pointer that observe() takes: no parameters and no
    // result. A handler gets nothing from the notification itself and has to read what changed
    // from the level's members or from shared state.
    void listingSucceeded();
    void listingFailed();
    void pageSucceeded();
    void pageFailed();
    void signFoldReplied();
    void signFileSucceeded();
    void renameFileSucceeded();
    void delFileSucceeded();
    void backupFinished();
    void reachabilityChanged();
    void dropBoxSucceeded();
    void dropBoxFailed();
    void stopObservingDropBox();
    void releaseMovePicker();

    bool isRootManagerVC_;
    bool isSignFold_;
    std::string initialPath_;
    std::shared_ptr<CloudFileFoldManagerV> g_FilFoldManagerV_;
    std::shared_ptr<UIPopoverController> g_MoveFilePopVC_;
    std::shared_ptr<CloudManagerRemFileFoldVC> g_nextRemFileFoldVC_;
    // Remembers the unknown file between ask(), which runs when the question is shown, and
    // downloadAsked(), which takes no argument and runs when the button is pressed.
    TappedFileDownload tappedDownload_;
    // Every takeOff() needs one land(), otherwise musicIconsInFlight() stays too high.
    MusicIconFlights musicFlights_;
    StarredLists starredLists_;
    // Owned, unlike the platform's: the composer reads it after this call.
    std::string mailContents_;
    std::string microblogText_;
};

}  // namespace velora::app
