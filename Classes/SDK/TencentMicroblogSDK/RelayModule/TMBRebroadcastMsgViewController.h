#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Classes/SDK/TencentMicroblogSDK/RelayModule/AttachedPictureCtrlView.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/AttachedPictureCtrlViewDelegate.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/AttachedPictureView.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/AttachedPictureViewDelegate.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/UINoteView.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/WordsLeftView.h"
#include "Classes/SDK/TencentMicroblogSDK/TMBEngine.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/stores/Location.h"
#include "platform/stores/LocationManager.h"
#include "platform/stores/LocationManagerDelegate.h"
#include "platform/ui/alerts/UIActionSheetDelegate.h"
#include "platform/ui/controls/UIActivityIndicatorView.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/picker/UIImagePickerController.h"
#include "platform/ui/picker/UIImagePickerControllerDelegate.h"
#include "platform/ui/text/UITextView.h"
#include "platform/ui/controllers/UIViewController.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The Tencent client's compose screen: a post of at most 140 words with one
// optional picture and position, sent as a text or picture post through the
// engine after the screen has gone; the engine reports the outcome to the
// caller's target. While open it fetches the account's mutual friends,
// frequent contacts and recent topics into the per-account cache files.
//
// Drawn for a 320-point portrait screen under its own top bar. Cache merges
// of one file run in order on that file's serial queue. Make it with
// std::make_shared. Main thread.
class TMBRebroadcastMsgViewController : public UIViewController,
                                        public UITextViewDelegate,
                                        public UIActionSheetDelegate,
                                        public AttachedPictureViewDelegate,
                                        public AttachedPictureCtrlViewDelegate,
                                        public UIImagePickerControllerDelegate,
                                        public stores::LocationManagerDelegate {
public:
    // Keys of the parameter dictionary the engine hands in.
    static constexpr const char* kContentKey = "content";
    static constexpr const char* kImageKey = "image";
    static constexpr const char* kRequestDelegateKey = "requestDelegate";
    static constexpr const char* kPostStartKey = "postStartCallback";
    static constexpr const char* kSuccessKey = "successCallback";
    static constexpr const char* kFailureKey = "failureCallback";
    static constexpr const char* kReservedKey = "reserved";

    static constexpr std::int32_t kMostWords = 140;
    static constexpr std::size_t kMostUnitsKept = 340;
    static constexpr std::size_t kLargestJpeg = 512000;
    static constexpr const char* kAppFrom = "ios-sdk-2.0-publish";
    static constexpr const char* kEmptyPictureText = "#分享图片#";
    static constexpr const char* kTooLongTitle = "抱歉, 每条广播字数上限为140字!";
    static constexpr const char* kCutButton = "清除超出文字";
    static constexpr const char* kCancelButton = "取消";
    static constexpr const char* kCameraButton = "拍照";
    static constexpr const char* kAlbumButton = "打开相册";
    static constexpr double kNoNetworkNoteDelaySeconds = 1.5;
    static constexpr int kTextViewTag = 100;
    static constexpr int kTitleTag = 11;
    static constexpr int kNoteTag = 12;
    static constexpr int kSendTag = 531;
    static constexpr int kFriendButtonTag = 523;
    static constexpr int kTopicButtonTag = 524;
    static constexpr int kCameraButtonTag = 521;
    static constexpr int kPositionButtonTag = 530;
    static constexpr std::int32_t kMutualPageSize = 10;
    static constexpr std::int32_t kIntimateCount = 20;
    static constexpr std::int32_t kTopicPageSize = 15;
    // Paging stops here even when the service keeps offering more.
    static constexpr std::int32_t kMostPages = 100;
    static constexpr CGFloat kStartKeyboardHeight = 216;

    TMBRebroadcastMsgViewController(std::shared_ptr<TMBEngine> engine, DictRef parameter);
    ~TMBRebroadcastMsgViewController() override;

    // Words as the service counts them: an ASCII byte half a word, any other
    // character one, a link six.
    static std::int32_t calcStrWordCount(const std::string& text);
    // The longest leading part of the text within `limit` words.
    static std::optional<std::string> getSubString(const std::optional<std::string>& text, std::int32_t limit);
    // How much a picture whose JPEG has that many bytes is scaled down before
    // posting; none below kLargestJpeg.
    static std::optional<double> jpegScaleFor(std::size_t bytes);
    // The first kMostUnitsKept UTF-16 units of a text, a surrogate pair the cut would split left out.
    static std::string cutToKeptUnits(const std::string& text);
    // The process-wide last keyboard height the panels were fitted to.
    static CGFloat lastKeyboardHeight();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    void insertTextAtCurrentIndex(const std::string& text);
    void setTextViewIsFirstResponser(bool first);
    void topicViewsubTitle(const std::string& text);

    // Actions.
    void cancelCompose();
    void DoneCompose();
    void positionBtnClicked();
    void pickImageBtnClick();
    void friendSearchBtnClicked();
    void topicSearchBtnClicked();

    void textViewDidChange(UITextView& textView) override;
    void textViewDidBeginEditing(UITextView& textView) override;
    void actionSheetClickedButtonAtIndex(UIActionSheet& sheet, int index) override;
    void AttachedPictureViewClicked(AttachedPictureView& view) override;
    void picCtrlViewDelBtnClicked(AttachedPictureCtrlView& view) override;
    void locationManagerDidUpdateToLocation(stores::LocationManager& manager, const stores::Location& newLocation,
                                            const std::optional<stores::Location>& oldLocation) override;
    void locationManagerDidFailWithError(stores::LocationManager& manager, const ErrorRef& error) override;
    void imagePickerController(UIImagePickerController& picker, const DictRef& info) override;
    void imagePickerControllerDidCancel(UIImagePickerController& picker) override;

    // Replies of the list requests.
    void didRequestMutualList(const Value& result);
    void didRequestIntimateFriend(const Value& result);
    void didRequestTopic(const Value& result);
    static void failedRequest(const ErrorRef& error);

    const std::shared_ptr<UITextView>& textView() const { return textView_; }
    const std::shared_ptr<UIButton>& sendButton() const { return sendButton_; }
    const std::shared_ptr<UIButton>& positionButton() const { return positionButton_; }
    const std::shared_ptr<WordsLeftView>& viewWordNum() const { return viewWordNum_; }
    const std::shared_ptr<AttachedPictureView>& viewImage() const { return viewImage_; }
    const std::shared_ptr<AttachedPictureCtrlView>& ctrlimageView() const { return ctrlimageView_; }
    const std::shared_ptr<UINoteView>& noteView() const { return noteView_; }
    const std::shared_ptr<UIView>& viewUpBase() const { return viewUpBase_; }
    const std::shared_ptr<UIView>& viewMidBase() const { return viewMidBase_; }
    const std::shared_ptr<UIView>& viewDownBase() const { return viewDownBase_; }
    const std::shared_ptr<stores::LocationManager>& locationManager() const { return locationManager_; }
    NSRange curSelectedRange() const { return curSelectedRange_; }
    const UIImageRef& imageReadyPost() const { return imageReadyPost_; }
    const std::optional<stores::Location>& myLocation() const { return myLocation_; }
    // The JPEG the last picture post sent.
    const Bytes& dataImage() const { return dataImage_; }
    // Runs `done` on the main thread once every merge started so far has written its file.
    void afterPendingMerges(std::function<void()> done) const;

private:
    std::shared_ptr<TMBEngine> weiboEngine_;
    // The screen as its list requests name it, so that it can withdraw them
    // while it is being destroyed.
    std::weak_ptr<void> requestDelegate_;
    DictRef myDict_;
    std::shared_ptr<UITextView> textView_;
    std::shared_ptr<UIView> viewUpBase_;
    std::shared_ptr<UIView> viewMidBase_;
    std::shared_ptr<UIView> viewDownBase_;
    std::shared_ptr<UIView> imageViewPlaceBtn_;
    std::shared_ptr<WordsLeftView> viewWordNum_;
    std::shared_ptr<AttachedPictureView> viewImage_;
    std::shared_ptr<AttachedPictureCtrlView> ctrlimageView_;
    std::shared_ptr<UINoteView> noteView_;
    std::shared_ptr<UIButton> sendButton_;
    std::shared_ptr<UIButton> positionButton_;
    std::shared_ptr<UIActivityIndicatorView> loadingView_;
    std::shared_ptr<stores::LocationManager> locationManager_;
    std::weak_ptr<UIActionSheet> pictureSheet_;
    NSRange curSelectedRange_{};
    UIImageRef imageReadyPost_;
    bool bImageLocal_ = false;
    Bytes dataImage_;
    bool bShowPosition_ = true;
    std::optional<stores::Location> myLocation_;
    std::int32_t nMutualIndex_ = 0;
    std::int32_t nRecentHtIndex_ = 1;
    DispatchQueueRef mutualQueue_ = DispatchQueue::makeSerial("tencent.cache.mutual");
    DispatchQueueRef intimateQueue_ = DispatchQueue::makeSerial("tencent.cache.intimate");
    DispatchQueueRef topicQueue_ = DispatchQueue::makeSerial("tencent.cache.topic");

    template <class T>
    std::weak_ptr<T> self() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }
    void buildTopBar();
    void buildPanels();
    void buildToolStrip();
    std::shared_ptr<UIButton> toolButton(int tag, CGFloat x, const char* image, const char* highlighted);
    void showInitialPicture();
    void attachThumbnail();
    void updateWordsLeft();
    void updateSendButton();
    void keyboardHeightChanged(const DictRef& userInfo);
    void stopLoading();
    void openPicker(UIImagePickerController::SourceType source);
    void presentListPicker(const std::shared_ptr<UIViewController>& picker);
    void requestMutualPage(std::int32_t startIndex);
    void requestTopicPage(std::int32_t page);
    void requestLists();
    // The reply's data["info"] when "ret" is 0 and "data" a dictionary.
    static std::optional<Value> replyEntries(const Value& result);
    // Appends the entries not yet in the file, keyed by `key` (empty: the entry itself).
    void mergeIntoCache(const DispatchQueueRef& queue, std::optional<std::string> path, std::vector<Value> entries,
                        const std::string& key) const;
    Bytes jpegForPosting() const;
    void sendPost();
};

}  // namespace velora::app
