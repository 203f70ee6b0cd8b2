/*
 * Declares a table screen that holds one page of message records at a time and learns how its
 * requests went through a single delegate call. MessageRequest fetches a page as a list followed
 * by one detail per record and reports once at the end, so a page arrives whole rather than row by
 * row. A deletion reports through the same call and is told apart by its request type. Paging,
 * multi-select and the attachment overlays share the state kept here, so a row number has meaning
 * only for the page currently held.
 */
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Classes/messages/AttachButton.h"
#include "Classes/messages/MessageRequest.h"
#include "Classes/messages/MessageRequestDelegate.h"
#include "Classes/messages/RecordsScreenParts.h"
#include "Classes/messages/UniMessage.h"
#include "Classes/uikit/ProgressHUD.h"
#include "Classes/uikit/SubstitutableDetailViewController.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/AudioPlayerDelegate.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/controllers/UIViewController.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The SMS and MMS records the service keeps for the user, eight a page:
// sender, time, text and an MMS's attachment buttons, which open the part
// in place (picture or GIF overlay, sound overlay, movie player, document
// viewer). Multi-select deletes records. A detail screen of the split view,
// landscape only; nothing in the application opens it yet. Main thread.
class MMSRecordsViewController : public UIViewController,
                                 public UITableViewDataSource,
                                 public UITableViewDelegate,
                                 public MessageRequestDelegate,
                                 public SubstitutableDetailViewController,
                                 public platform::media::AudioPlayerDelegate,
                                 public UIAlertViewDelegate {
public:
    // The size also sets the cost of a page: a full one takes one list request and then 8 detail
    // requests, because MessageRequest asks for each record separately.
    static constexpr int kPageSize = 8;
    static constexpr int kMostRows = 20;
    static constexpr CGFloat kTextWidth = 807;
    static constexpr int kGridColumns = 11;
    // The step covers a button and its gap: 60-wide buttons every 72 leave 12 between neighbours.
    // Eleven steps come to 792, inside the 807 of kTextWidth, while a twelfth column would need
    // 864.
    static constexpr CGFloat kGridStep = 72;
    static constexpr CGFloat kButtonSide = 60;
    static constexpr int kMarkTag = 119;
    static constexpr CGRect kPictureOverlayFrame{{0, 0}, {818, 416}};
    static constexpr CGPoint kPictureCentre{404, 208};
    static constexpr CGRect kSoundOverlayFrame{{0, 64}, {320, 416}};
    // Half of the sound overlay's 320 by 416, so the point is in the overlay's own coordinates and
    // leaves out the frame's offset of 64. Change it together with the frame.
    static constexpr CGPoint kSoundPictureCentre{160, 208};
    static constexpr const char* kTitle = "云端短彩信";
    static constexpr const char* kBarTitle = "短彩信";
    static constexpr const char* kEditTitle = "多 选";
    static constexpr const char* kDeleteTitle = "删 除";
    static constexpr const char* kCancelTitle = "取 消";
    static constexpr const char* kHintTitle = "提示";
    static constexpr const char* kOkTitle = "确定";
    static constexpr const char* kCancelAlertTitle = "取消";
    static constexpr const char* kConfirmDeleteText = "请确定删除操作!";
    static constexpr const char* kNothingSelectedText = "没有任何选择!";
    static constexpr const char* kUnknownKindText = "该附件类型未知或系统不支持!";
    static constexpr const char* kUnplayableSoundText = "不支持该音频文件播放!";
    static constexpr const char* kDocumentTitle = "信息";
    static constexpr const char* kEmptyPicture = "messageDefault";

    explicit MMSRecordsViewController(std::optional<std::string> nibName = std::nullopt);
    ~MMSRecordsViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    // Paging.
    void pageToolBarFrontBtnPressed();
    void pageToolBarNextBtnPressed();
    void checkBtnEnable();
    // Multi-select.
    void editBarButtonPressed();
    void cancelBtnPressed();
    void deleteBtnPressed();
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) override;

    int tableViewNumberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    std::optional<CGFloat> tableViewHeightForRowAtIndexPath(UITableView& tableView,
                                                            const NSIndexPath& indexPath) override;
    void tableViewWillDisplayCell(UITableView& tableView, UITableViewCell& cell, const NSIndexPath& indexPath) override;
    UITableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(UITableView& tableView,
                                                                       const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void tableViewDidDeselectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

    // From MessageRequest, messages is nullopt with a totalCount of 0 both when a list has no
    // entries and when a deletion is answered, so requestType has to be looked at before nullopt
    // is taken for an empty page. Otherwise the records come in the order of the list.
    void messageResponse(const std::optional<std::vector<UniMessageRef>>& messages, int totalCount, int requestType,
                         int status) override;

    // Attachments.
    void btnSelect(AttachButton& button);
    void stopPlay();
    void closeAttachmentIMG();
    void audioPlayerDidFinishPlaying(platform::media::AudioPlayer& player, bool successfully) override;
    void audioPlayerDecodeErrorDidOccur(platform::media::AudioPlayer& player, const ErrorRef& error) override;
    // The kind of a listed name, by its suffix.
    int kindOf(const std::string& fileName) const;

    // "yyyyMMddHHmmss" as "yyyy-MM-dd HH:mm:ss"; any other text unchanged.
    static std::string changeTimeType(const std::string& time);

    // These accessors return references to the members themselves, so a caller that must keep a
    // view, player or page across a later change copies the value.
    const std::shared_ptr<UITableView>& mainTableView() const { return mainTableView_; }
    const std::shared_ptr<UIImageView>& coverView() const { return coverView_; }
    const std::shared_ptr<UIImageView>& noNetPic() const { return noNetPic_; }
    const RecordsScreenParts::PageBar& pageBar() const { return pageBar_; }
    const std::shared_ptr<UIToolbar>& editToolBar() const { return editToolBar_; }
    const std::shared_ptr<UIButton>& editBtn() const { return editBtn_; }
    const std::shared_ptr<UIView>& blackView() const { return blackView_; }
    const std::shared_ptr<platform::media::AudioPlayer>& player() const { return player_; }
    const std::vector<UniMessageRef>& valueArray() const { return valueArray_; }
    int pageIndex() const { return pageIndex_; }
    int lastPage() const { return lastPage_; }
    // Nullopt and an empty set are different answers: no selection exists at all, or one exists
    // with nothing in it.
    const std::optional<std::set<int>>& delMsgRowIndex() const { return delMsgRowIndex_; }
    // There is no separate loading flag: the HUD pointer is the state, so it has to be reset, not
    // merely hidden, before loading counts as over.
    bool isLoading() const { return progressHUD_ != nullptr; }

private:
    std::shared_ptr<UITableView> mainTableView_;
    std::shared_ptr<ProgressHUD> progressHUD_;
    std::shared_ptr<UIImageView> coverView_;
    std::shared_ptr<UIImageView> noNetPic_;
    std::shared_ptr<UIToolbar> titleBar_;
    RecordsScreenParts::PageBar pageBar_;
    std::shared_ptr<UIToolbar> editToolBar_;
    std::shared_ptr<UIButton> editBtn_;
    // The records are shared references, so one that has been copied elsewhere stays alive after
    // the page is replaced.
    std::vector<UniMessageRef> valueArray_;
    // Owned by this screen alone. Destroying or replacing the request cancels a detail fetch still
    // waiting on its timer, and that page is then never reported.
    std::unique_ptr<MessageRequest> msgReq_;
    int pageIndex_ = 0;
    int lastPage_ = 0;
    // The set keeps rows unique and ascending: inserting 5, 2 and 5 again leaves 2 and 5. They are
    // positions, not message ids, so they go stale when the page changes and must be turned into
    // ids for MessageRequest::delMessage.
    std::optional<std::set<int>> delMsgRowIndex_;
    std::shared_ptr<UIView> blackView_;
    // Held as a member so that the player can outlast the call that starts it.
    std::shared_ptr<platform::media::AudioPlayer> player_;
    std::vector<std::string> imageSuffixs_;
    std::vector<std::string> musicSuffixs_;
    std::vector<std::string> videoSuffixs_;
    std::vector<std::string> docSuffixs_;

    // Meant for callbacks that may run after the screen is gone: locking the result then gives
    // null, where a captured this would dangle.
    std::weak_ptr<MMSRecordsViewController> weakSelf();
    void addShowToolbar();
    void addEditToolbar();
    // Not the public cancelBtnPressed, although the names differ by only two letters; check which
    // of the two a call means.
    void cancelBtnPress();
    bool mayAsk() const;
    void askPage(int page);
    void loadProgressHUD();
    void setProgressHUDHide();
    // Takes a plain vector, so the nullopt that messageResponse can receive has to be resolved
    // before this call.
    void showPage(const std::vector<UniMessageRef>& messages, int totalCount, int status);
    void deleted(int status);
    void writePageLabel();
    std::shared_ptr<UIView> attachmentGrid(const UniMessage& message, CGFloat top);
    // MessageFiles keeps a part's file name to one path component, so joining the folder and the
    // listed name by hand can give a different path from the one the part was saved under.
    std::shared_ptr<AttachButton> attachButton(const std::string& folder, const std::string& name, int index);
    UIImageRef buttonPicture(const std::string& path, const std::string& name, int kind) const;
    void showImage(const AttachButton& button);
    void playAudio(const AttachButton& button);
    void openMovie(const AttachButton& button);
    void openDocument(const AttachButton& button);
    void removeOverlay();
    static void alert(const char* message);
    // Static, so the height cannot depend on the state of a screen, and a row can be measured
    // before its cell exists.
    static CGFloat textHeight(const UniMessage& message);
    static std::string fileSuffix(const std::string& fileName);
    // The list is a parameter so that one lookup can serve the picture, sound, video and document
    // suffixes alike.
    static bool suffixInArray(const std::string& suffix, const std::vector<std::string>& suffixes);
};

}  // namespace velora::app
