#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "Classes/contacts/ContactsDetailView.h"
#include "Classes/contacts/sync/DownloadContactEngine.h"
#include "Classes/contacts/sync/OnLineContactsEngine.h"
#include "Classes/contacts/sync/OnLineContactsEngineDelegate.h"
#include "Classes/contacts/sync/SynContactEngine.h"
#include "Classes/contacts/sync/SyncDelegateForwarder.h"
#include "Classes/contacts/sync/SyncNetworkEngineDelegate.h"
#include "Classes/contacts/sync/UploadContactEngine.h"
#include "Classes/uikit/ContactsViewProgressBar.h"
#include "Classes/uikit/NewProgressBarDelegate.h"
#include "Classes/uikit/ProgressHUD.h"
#include "Classes/uikit/SubstitutableDetailViewController.h"
#include "platform/foundation/Array.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controllers/UIToolbar.h"
#include "platform/ui/controllers/UIViewController.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The contacts screen: three tiles that merge, upload or download the whole
// address book, the device and cloud counts, the date of each kind's last
// success, the button to the cloud book and the sync log beside them. One run
// at a time: while it runs the overlay shows and the window takes no touches.
//
// The engines call back from their own threads through a forwarder that holds
// the screen weakly and brings every call to the main thread; a run's end
// (success or the first failure) detaches it, so a run says nothing after
// its end. Going away clears the engines' delegates and cancels nothing, so a
// run under way finishes the device book. Make it with std::make_shared.
// Main thread.
class ContactsViewController : public UIViewController,
                               public NewProgressBarDelegate,
                               public SyncNetworkEngineDelegate,
                               public OnLineContactsEngineDelegate,
                               public SubstitutableDetailViewController {
public:
    enum RunTag : std::int32_t { kMergeRun = 101, kUploadRun = 102, kDownloadRun = 103 };
    enum TileTag : int { kMergeTile = 1, kUploadTile = 2, kDownloadTile = 3 };

    static constexpr const char* kUsageEvent = "30300001";
    static constexpr const char* kDatesKeyFormat = "%@Contact";
    static constexpr const char* kDateFormat = "yyyy-MM-dd HH:mm:ss";
    static constexpr const char* kLogTimeFormat = "yyyy年MM月dd日 HH:mm:ss";
    static constexpr const char* kEmptyBookMessage = "系统通讯录为空,为了保护数据,中止上传!";
    static constexpr const char* kGuestMessage = "非正常登录，不能操作该功能";
    static constexpr const char* kCountFailedMessage = "获取云端联系人失败!";
    static constexpr const char* kCountFailedText = "获取云端通讯录失败";
    static constexpr const char* kWaiting = "等待中...";
    static constexpr const char* kLogButtonTitle = "同步日志";
    static constexpr const char* kCloudButtonTitle = "我的云端通讯录 >>";

    ContactsViewController() = default;
    ~ContactsViewController() override;

    void loadView() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    void buttonPressAction(int typeTag) override;
    void synContactSucess(const std::string& result) override;
    void synContactFail(std::int32_t code, const std::string& errorMsg) override;
    void synProgress(float progress) override;
    void contactCountSucess(const std::string& count) override;
    void contactCountFail(std::int32_t code, const std::string& message) override;

    // The toolbar button: shows or hides the log.
    void beginToSync();
    // Pushes the cloud book.
    void getMyContacts();
    void getContactCount();

    // The pairs of "name:value" lines of an INFO text.
    static DictRef conversionDic(const std::string& info);

    const std::shared_ptr<ContactsViewProgressBar>& tile(int typeTag) const { return tiles_.at(typeTag - 1); }
    const std::shared_ptr<UILabel>& cloudCount() const { return cloudCount_; }
    const std::shared_ptr<UILabel>& myCount() const { return myCount_; }
    const std::shared_ptr<UIButton>& contactBtn() const { return contactBtn_; }
    const std::shared_ptr<ContactsDetailView>& detail() const { return detail_; }
    const std::shared_ptr<ProgressHUD>& progressHUD() const { return progressHUD_; }
    const std::shared_ptr<UIToolbar>& navToolbar() const { return navToolbar_; }
    const std::shared_ptr<SyncNetworkEngine>& curSync() const { return curSync_; }
    std::int32_t contactCount() const { return contactCount_; }
    std::int32_t btnTag() const { return btnTag_; }

private:
    std::shared_ptr<UIToolbar> navToolbar_;
    std::array<std::shared_ptr<ContactsViewProgressBar>, 3> tiles_;
    std::shared_ptr<UILabel> cloudCount_;
    std::shared_ptr<UILabel> myCount_;
    std::shared_ptr<UIButton> contactBtn_;
    std::shared_ptr<ContactsDetailView> detail_;
    std::shared_ptr<ProgressHUD> progressHUD_;
    std::int32_t contactCount_ = 0;
    ArrayRef contactArr_;
    std::shared_ptr<DownloadContactEngine> downloadAction_;
    std::shared_ptr<UploadContactEngine> uploadAction_;
    std::shared_ptr<SynContactEngine> syncontact_;
    std::shared_ptr<OnLineContactsEngine> online_;
    std::shared_ptr<SyncNetworkEngine> curSync_;
    std::shared_ptr<SyncDelegateForwarder> forwarder_;
    bool firstAppear_ = false;
    std::int32_t btnTag_ = 0;

    std::weak_ptr<ContactsViewController> weakSelf();
    UIView* navigationView() const;
    void creatToolbar();
    void showToolbar();
    void creatContactView();
    void creatProgressView();
    void creatContactDetail();
    void creatRequest();
    bool errorAlertView();
    void eventBeganTo();
    void runProgressAnimate(ContactsViewProgressBar& tile);
    // The overlay and the touches of the navigation view, the screen and the first window.
    void setWaiting(bool waiting);
    void setProgreesButtonEnabelNO() { setWaiting(true); }
    void setProgreesButtonEnabelYES();
    ContactsViewProgressBar& runTile() const;
    std::shared_ptr<SyncNetworkEngine> engineForRun();
    // Ends the run's callbacks: what the engine still reports goes nowhere.
    void endRun();
    void showDeviceCount();
    // The bookkeeping of a successful run: its tile, the log, the date and the counts.
    void finishRun(const std::string& status, int changed);
    std::string datesKey() const;
    static ArrayRef readDates(const Value& stored);
};

}  // namespace velora::app
