/*
 * Declares the controller that ties a cloud and a local music list to one player. Both lists and
 * the paging position live in lists_, which the table methods read by row. Cloud answers come back
 * through the content and catalog delegate methods rather than as return values. Row buttons pass
 * their row in a tag, and questions to the user pass through alerts whose tag and pending fields
 * carry the action over to the answer. Playback news flows the other way: playbackWatch_ calls
 * updateProgress and playbackStateChanged, which take no arguments and so depend on the state held
 * here.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/cloudtree/OuterChainShareManagementDelegate.h"
#include "Classes/media/MusicListRows.h"
#include "Classes/media/MusicList_delegate.h"
#include "Classes/media/MyMusicList.h"
#include "Classes/media/PlayLocalMusicList.h"
#include "Classes/media/PlaybackWatch.h"
#include "Classes/media/StreamProgress.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/content/CatalogDelegate.h"
#include "Classes/session/content/CatalogRequest.h"
#include "Classes/session/content/ContentDelegate.h"
#include "Classes/session/content/ContentModel.h"
#include "Classes/session/content/ContentRequest.h"
#include "Classes/uikit/CustomSegmentedControl.h"
#include "Classes/uikit/CustomSegmentedControlDelegate.h"
#include "Classes/uikit/ProgressHUD.h"
#include "Classes/uikit/SubstitutableDetailViewController.h"
#include "platform/foundation/Array.h"
#include "platform/media/AudioPlayerDelegate.h"
#include "platform/ui/alerts/UIAlertViewDelegate.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controllers/UIPopoverController.h"
#include "platform/ui/controls/UISlider.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/controllers/UIToolbar.h"
#include "platform/ui/controllers/UIViewController.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The music screen of the detail pane, from the interface file
// "MyMusicListView": the account's cloud music 20 at a time or the files of
// Documents/musicDir, a row that expands to its share (or add-to-play-list),
// transfer and delete actions, and the player of the whole application
// (MusicPlayerSlots) with its title, time, position slider, buttons, volume
// and the play-list panel. Confirmations remember the file, not the row, so
// a list that changed meanwhile never loses another file. Main thread.
class MyMusicListView : public UIViewController,
                        public UITableViewDataSource,
                        public UITableViewDelegate,
                        public SubstitutableDetailViewController,
                        public CustomSegmentedControlDelegate,
                        public CatalogDelegate,
                        public ContentDelegate,
                        public AudioPlayerDelegate,
                        public UIAlertViewDelegate,
                        public UIPopoverControllerDelegate,
                        public MusicList_delegate,
                        public OuterChainShareManagementDelegate {
public:
    static constexpr const char* kNibName = "MyMusicListView";
    // A reuse identifier is matched by its exact text, so the odd spelling has to stay the same
    // wherever the cell is registered or dequeued.
    static constexpr const char* kCellIdentifier = "MyMusicIdnetifier";
    // Taken from PlayLocalMusicList, so this screen and the play list cannot drift apart on the
    // folder's name.
    static constexpr const char* kMusicFolder = PlayLocalMusicList::kMusicFolder;
    static constexpr const char* kCloudTitle = "云端音乐";
    static constexpr const char* kLocalTitle = "本地音乐";
    static constexpr const char* kMoreText = "获取更多";
    static constexpr const char* kAllShownText = "已经全部显示";
    static constexpr const char* kRefreshingText = "正在刷新 ....";
    static constexpr const char* kAddedText = "添加成功";
    static constexpr const char* kAlreadyListedText = "列表已经存在";
    static constexpr const char* kOverwriteText = "本地已经存在是否覆盖？";
    static constexpr const char* kDeleteText = "确定要删除？";
    static constexpr const char* kLoadingMusicText = "正在加载....";
    static constexpr const char* kLoadFailedText = "加载失败....";
    static constexpr const char* kUnsupportedText = "不支持该音乐格式";
    static constexpr const char* kInitFailedText = "初始化失败";
    static constexpr const char* kPlayingPicture = "06_ipad.png";
    static constexpr const char* kPausedPicture = "04_ipad.png";
    static constexpr int kPageSize = MusicListRows::kPageSize;
    // Offset between a row and its buttons' tag: row 0 gives 1000 and row 3 gives 1003. It keeps
    // row tags clear of the small tags 1, 2 and 101 below, and of 0, the default tag of a view.
    static constexpr int kTagBase = 1000;
    static constexpr int kOverlayTag = 101;
    // The alert tags are the only thing that tells the two questions apart once an answer arrives,
    // so they must stay different.
    static constexpr int kOverwriteAlertTag = 1;
    static constexpr int kDeleteAlertTag = 2;
    static constexpr int kListReplyType = 3003;
    static constexpr int kDeleteRequestType = 2001;
    // Differs from the request number 2001, so a reply compared with kDeleteRequestType would not
    // match.
    static constexpr int kDeleteReplyType = 2005;
    static constexpr int kMusicDownloadType = 2;
    static constexpr CGFloat kRowHeight = 48;
    // An open row is 47 points taller than a closed one; 20 rows with one open take 19 * 48 + 95 =
    // 1007 points.
    static constexpr CGFloat kExpandedRowHeight = 95;
    static constexpr double kOverlaySeconds = 1.5;
    static constexpr double kExpandLockSeconds = 0.6;
    // Shorter than the 0.6 second lock, so when both start together the reload falls inside the
    // lock, with 0.28 seconds to spare. Raising it above the lock would let a touch in before the
    // rows are rebuilt.
    static constexpr double kExpandReloadSeconds = 0.32;
    static constexpr double kPlayLockSeconds = 1.5;
    static constexpr double kTickSeconds = PlaybackWatch::kTickSeconds;
    static constexpr CGRect kSliderFrame{{357, 542}, {386, 22}};
    // The right edge lies at -380 + 320 = -60, so the panel is wholly outside the left side of its
    // parent. A wider panel needs a smaller x to stay hidden.
    static constexpr CGRect kPanelHidden{{-380, 34}, {320, 680}};
    static constexpr CGRect kPanelShown{{0, 33}, {320, 680}};

    MyMusicListView();
    // The screen that plays a file just downloaded, by its path.
    static std::shared_ptr<MyMusicListView> initPlayUrl(const std::string& path);
    ~MyMusicListView() override;

    // As in UIKit, connections are made before viewDidLoad. The widget pointers are null until
    // then, so nothing earlier may use them.
    void declareNibConnections(NibConnections& connections) override;
    void viewDidLoad() override;
    // The appear and disappear calls can repeat for one loaded view, while viewDidLoad runs once
    // per load; work placed here must bear being run again.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    // Lists.
    void showLocaAndNetBtn();
    void getMusic();
    void loadMore();
    ArrayRef getLocalMusic();
    // A content request ends either here with its contents or in contentRequestEndedWithoutValue,
    // so any waiting state has to be settled on both paths.
    void setContentValue(const ArrayRef& contents, int status) override;
    void contentRequestEndedWithoutValue(int status) override;
    void touchDownAtSegmentIndex(unsigned index) override;
    std::shared_ptr<UIButton> buttonFor(CustomSegmentedControl& control, unsigned index) override;
    void fastUpload();

    int tableViewNumberOfRowsInSection(UITableView& tableView, int section) override;
    // The optional return lets the answer be absent, which is different from a height of 0.
    std::optional<CGFloat> tableViewHeightForRowAtIndexPath(UITableView& tableView,
                                                            const NSIndexPath& indexPath) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

    // Row expansion and the row actions (the sender's tag is row + 1000).
    void showAcitonSheet(UIControl& sender);
    // Takes the button's tag and not the row, so row 3 arrives as 1003 and kTagBase has to come
    // off before lists_ is indexed.
    void reloadTableView(int tag);
    void setTableTouch();
    void shareOutside(UIControl& sender);
    void addPalyMusicList(UIControl& sender);
    void downLoad(UIControl& sender);
    void deleMusic(UIControl& sender);
    // From here on the argument is the plain row. Handing over a tag such as 1003 would point far
    // beyond a short list.
    void downloadCloudFile(int row);
    // The copy for the upload comes from writeToLocal. Its name holds the second and the row, so
    // two tries on one row within the same second collide: the later one gets nothing and the old
    // copy is removed, which frees the name.
    void uploadFile(int row);
    // A copy of the row's file in Documents for the upload, named after the
    // file, the second and the row; nothing when that name is taken (the
    // old copy is removed) or the write fails.
    std::optional<std::string> writeToLocal(const Bytes& data, int row, const std::string& uploadMusicName);
    void deleteCloudFile(int row);
    void deleteSelfFile(int row);
    void setCatalogValue(const ArrayRef& values, int type) override;
    // The alert's tag selects overwrite (1) or delete (2); the item itself comes from the pending
    // fields, since the row may hold another file by now.
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) override;
    void pushToProgressView();
    void upDownBtnPressed();

    // Split view.
    void showRootPopoverButtonItem(const std::shared_ptr<UIBarButtonItem>& item) override;
    void invalidateRootPopoverButtonItem(const std::shared_ptr<UIBarButtonItem>& item) override;
    void popoverControllerDidDismissPopover(UIPopoverController& popover) override;

    // Playback.
    void createStreamer(int row);
    // The player belongs to the whole application, so ending the stream here silences it for other
    // screens too, not just for this view.
    void destroyStreamer();
    void playLocalMusic(int row);
    void playLocalMusicForDown(const std::string& path);
    void playOrPuseMusic();
    void beforeMusic();
    void nextMusic();
    void fastMusic();
    // Runs on each tick of playbackWatch_, every kTickSeconds, so it should stay cheap.
    void updateProgress();
    void playbackStateChanged();
    void audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully) override;
    void showCurrentPlay(bool hide);
    void showPlayBtnStatue();
    void stopPlay();
    // Static because the text depends on the given seconds alone; it can be called without a
    // screen.
    static std::string timeFormat(int seconds);

    // The play-list panel.
    void showMusicList();
    void hidListView() override;
    void playLocalList(int row) override;

    // The accessors return the member pointer by reference. A caller that needs the widget beyond
    // this screen's life must copy the shared_ptr, not keep the reference.
    const std::shared_ptr<UITableView>& table() const { return table_; }
    const std::shared_ptr<UIToolbar>& toolbar() const { return toolbar_; }
    const std::shared_ptr<UIImageView>& noResultImage() const { return noResultImage_; }
    const std::shared_ptr<UIImageView>& noNetImage() const { return noNetImage_; }
    const std::shared_ptr<UIButton>& showMUsicList() const { return showMUsicList_; }
    const std::shared_ptr<ProgressHUD>& progressHUD() const { return progressHUD_; }
    const std::shared_ptr<UIPopoverController>& upDownloadPopover() const { return upDownloadPopover_; }
    const std::shared_ptr<CustomSegmentedControl>& segmentedCtrlView() const { return segmentedCtrlView_; }
    const std::shared_ptr<PlayLocalMusicList>& playList() const { return playList_; }
    const ArrayRef& nameMusic() const { return lists_.cloud(); }
    const ArrayRef& fileList1() const { return lists_.local(); }
    const std::string& starPage() const { return lists_.startPage(); }
    const std::string& fileUrl() const { return lists_.folder(); }
    bool ishasMore() const { return lists_.hasMore(); }
    bool isShowBtn() const { return isShowBtn_; }
    int selectCellrow() const { return selectCellrow_; }
    bool isHUDShown() const { return hudShown_; }
    const std::shared_ptr<UISlider>& showTimeSlider() const { return showTimeSlider_; }
    const std::shared_ptr<UILabel>& musicName() const { return musicName_; }
    const std::shared_ptr<UILabel>& timeLabel() const { return timeLabel_; }
    const std::shared_ptr<UILabel>& loadLabel() const { return loadLabel_; }
    const std::shared_ptr<UIButton>& stopOrPlayBtn() const { return stopOrPlayBtn_; }
    const std::shared_ptr<UIButton>& beforeMusicBtn() const { return beforeMusicBtn_; }
    const std::shared_ptr<UIButton>& nextMusicBtn() const { return nextMusicBtn_; }
    const std::shared_ptr<UIView>& volumeSlider() const { return volumeSlider_; }
    // Gives the duration held by streamProgress_, not the elapsed position that the name might
    // suggest.
    float playTime() const { return streamProgress_.duration(); }

private:
    // List and action fields.
    MusicListRows lists_;
    // The item a pending question is about: a cloud content id or a local
    // file name, with the list it was asked in.
    std::string pendingDownloadID_;
    std::string pendingDeleteItem_;
    // Says how to read pendingDeleteItem_: file name when true, cloud content id when false. It is
    // stored with the question because the user may switch lists before answering.
    bool pendingDeleteIsLocal_ = false;
    // Kept apart from pendingDeleteItem_, so a new question can replace that value without losing
    // this id.
    std::string deletingContentID_;
    // Starts at 0, which is also the first row, so this value alone cannot express that no row is
    // chosen.
    int selectCellrow_ = 0;
    // An int beside a bool of almost the same name; the two convert silently into each other, so a
    // mix-up still compiles.
    int showBtn_ = 0;
    bool isShowBtn_ = false;
    // A plain pointer that starts null and holds no share in the object's lifetime, unlike the
    // shared pointers around it.
    AppContextManagement* app_ = nullptr;
    std::shared_ptr<CatalogRequest> catalogReq_;
    std::shared_ptr<ContentRequest> contentReqst_;
    std::shared_ptr<ProgressHUD> progressHUD_;
    bool hudShown_ = false;
    std::shared_ptr<CustomSegmentedControl> segmentedCtrlView_;
    std::shared_ptr<UIPopoverController> upDownloadPopover_;
    std::shared_ptr<UIToolbar> toolbar_;
    std::shared_ptr<UITableView> table_;
    std::shared_ptr<UITableView> musicListTab_;
    std::shared_ptr<UIImageView> noResultImage_;
    std::shared_ptr<UIImageView> noNetImage_;
    std::shared_ptr<UIButton> showMUsicList_;
    std::shared_ptr<UIBarButtonItem> rootPopoverItem_;

    // Player fields.
    std::shared_ptr<UISlider> showTimeSlider_;
    std::shared_ptr<UILabel> musicName_;
    std::shared_ptr<UILabel> musicMaker_;
    std::shared_ptr<UILabel> timeLabel_;
    std::shared_ptr<UILabel> loadLabel_;
    std::shared_ptr<UIButton> stopOrPlayBtn_;
    std::shared_ptr<UIButton> beforeMusicBtn_;
    std::shared_ptr<UIButton> nextMusicBtn_;
    std::shared_ptr<UIImageView> musicImae_;
    std::shared_ptr<UIImageView> playImag_;
    std::shared_ptr<UIImageView> musicBackImag_;
    std::shared_ptr<UIImageView> voliceIcon_;
    std::shared_ptr<UIView> volumeSlider_;
    StreamProgress streamProgress_;
    std::shared_ptr<PlayLocalMusicList> playList_;
    // Last, so that its ticks and notices end before the fields they read.
    PlaybackWatch playbackWatch_{[this] { updateProgress(); }, [this] { playbackStateChanged(); }};

    // Delayed work that holds this does not keep a closed screen alive, but it has to lock the
    // pointer and cope with null.
    std::weak_ptr<MyMusicListView> weakSelf();
    bool isLocalListShown() const;
    bool canReachCloud(bool alertWithoutNetwork) const;
    void requestPage(const std::string& start, const std::string& end);
    void showLocalList();
    void reloadTable();
    void showHUD();
    void hideHUD();
    // The tag travels with the alert and returns in alertViewClickedButtonAtIndex, so it decides
    // what a confirmation does.
    void showMessageBox(const std::string& message, int tag);
    void showOverlay(const std::string& message);
    void handleTimer();
    void configureCell(MyMusicList& cell, int row);
    void configureMoreCell(MyMusicList& cell);
    // Needs the item's key as well as the row, because row 2 of the cloud list and row 2 of the
    // local list are different music.
    void markPlayingRow(MyMusicList& cell, int row, const std::string& itemKey);
    void observeTransfers();
    // The action receives the view as its argument, so callers need not capture this in a function
    // that runs later.
    void after(double seconds, std::function<void(MyMusicListView&)> action);

    // Player helpers.
    void buildPlayer();
    void setUpVolumeView();
    // Needs both numbers to find the ends of a list: row 0 has nothing before it, and with count
    // 5, row 4 has nothing after it.
    void applyButtonRule(int count, int row);
    void setPlayPicture(bool playing);
    // Reports failure through its result, so a caller has to check it before showing the file as
    // playing.
    bool openLocalPlayer(const std::string& path);
    void playListRow(int row);
    // Takes an offset, while stepPlayList takes a row: -1 is meaningful here but names no row
    // there.
    void stepLocal(int step);
    void stepPlayList(int row);
};

}  // namespace velora::app
