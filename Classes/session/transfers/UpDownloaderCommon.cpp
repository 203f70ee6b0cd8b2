/*
 * Answers network questions from the current reachability status, and guards backup and deletion
 * with alerts. Each check returns its answer at once, while the alert it may raise is built and
 * shown on the main thread by showOnMain. The answer to the Wi-Fi alert comes back through a
 * shared delegate, which turns it into a notification.
 */
#include "Classes/session/transfers/UpDownloaderCommon.h"

#include <functional>
#include <memory>

#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "transport/Reachability.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kNoNetworkMessage = "当前网络不可用！";
constexpr const char* kTransferAlertButton = "确定";
constexpr const char* kHintTitle = "提示";
constexpr const char* kWifiOnlyMessage = "您勾选仅在Wifi条件下备份，现未处于Wifi环境，请到设置界面关闭该功能！";
constexpr const char* kGoToSettings = "立马设置";
constexpr const char* kSkipUpload = "不传了";
constexpr const char* kDownloadingDeleteMessage =
    "您删除的文件中存在正在下载的文件，请取消下载任务或下载完成后继续删除!";
// The settings title is passed as the cancel button, which comes first and so has index 0; the
// skip button follows with 1.
constexpr int kGoToSettingsIndex = 0;

// Routes the answer of alert 88 back to the class.
class WifiOnlyAlertAnswer : public UIAlertViewDelegate {
public:
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) override {
        UpDownloaderCommon::alertViewClickedButtonAtIndex(alertView, buttonIndex);
    }
};

// Alerts are given their delegate as a weak pointer, so this static keeps the one instance alive
// until an answer comes.
std::shared_ptr<UIAlertViewDelegate> wifiOnlyAlertAnswer() {
    static const auto answer = std::make_shared<WifiOnlyAlertAnswer>();
    return answer;
}

// Makes and shows the alert on the main thread (views belong there): now
// when called there, else on its next turn, without waiting.
void showOnMain(std::function<std::shared_ptr<UIAlertView>()> makeAlert) {
    // The alert is also made inside the block, not just shown there, so nothing of the view is
    // created on the calling thread.
    performOnMain([makeAlert = std::move(makeAlert)] { makeAlert()->show(); });
}

}  // namespace

const char* const UpDownloaderCommon::kReachabilityChangedNotification =
    velora::transport::kNetworkReachabilityChangedNotification;

// Asks anew on every call; nothing is cached, so two checks in a row may differ.
int UpDownloaderCommon::currentStatus() {
    return velora::transport::Reachability::reachabilityForInternetConnection()->currentReachabilityStatus();
}

bool UpDownloaderCommon::isHaveNetWork() {
    if (currentStatus() != velora::transport::ReachabilityStatusNone) return true;
    showOnMain([] {
        return std::make_shared<UIAlertView>("", kNoNetworkMessage, std::weak_ptr<UIAlertViewDelegate>(),
                                             std::optional<std::string>(kTransferAlertButton),
                                             std::vector<std::string>{});
    });
    return false;
}

bool UpDownloaderCommon::hasNetWork() {
    const int status = currentStatus();
    ConsoleLog::debug(format("hasNetWork ==%d", status));
    return status != velora::transport::ReachabilityStatusNone;
}

bool UpDownloaderCommon::networkAvailable() {
    return currentStatus() != velora::transport::ReachabilityStatusNone;
}

// With the setting on, Wi-Fi gives true, a cellular connection false with the alert, and no
// network true.
bool UpDownloaderCommon::allowUploadBackup() {
    const int status = currentStatus();
    if (status == velora::transport::ReachabilityStatusWiFi) return true;
    if (!UserDefaults::standardUserDefaults().boolForKey(kWifiBackupKey)) return true;
    // Without a network the Wi-Fi hint would be misplaced, so true here does not mean that a
    // connection exists; ask that separately.
    if (status == velora::transport::ReachabilityStatusNone) return true;
    showOnMain([] {
        auto alert = std::make_shared<UIAlertView>(kHintTitle, kWifiOnlyMessage, wifiOnlyAlertAnswer(),
                                                   std::optional<std::string>(kGoToSettings),
                                                   std::vector<std::string>{kSkipUpload});
        // The tag is what lets the answer handler recognise this alert.
        alert->setTag(kWifiOnlyAlertTag);
        return alert;
    });
    return false;
}

// Other alerts and the skip button fall through without effect.
void UpDownloaderCommon::alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) {
    if (alertView.tag() == kWifiOnlyAlertTag && buttonIndex == kGoToSettingsIndex) {
        NotificationCenter::defaultCenter().post(kDidNotHaveWifiNotification);
    }
}

// Picks the first unit whose limit lies above the count. 1536 is not below 1024 but is below
// 1048576, so it is divided by 1024 and gives "1.5KB".
std::string UpDownloaderCommon::sizePresent(std::int64_t bytes) {
    const double v = static_cast<double>(bytes);
    struct Unit {
        double below;
        double divisor;
        const char* name;
    };
    static constexpr Unit kUnits[] = {
        {1024.0, 1.0, "B"},
        {1048576.0, 1024.0, "KB"},
        {1099511627776.0, 1048576.0, "MB"},
        {1208925819614629174706176.0, 1099511627776.0, "GB"},
    };
    for (const Unit& unit : kUnits) {
        // The limit is compared before rounding, so 1048575 stays in kilobytes and reads
        // "1024.0KB". A negative count falls under the first limit and reads in bytes.
        if (v < unit.below) return format("%.1f%@", static_cast<float>(v / unit.divisor), unit.name);
    }
    return format("%.1f", 0.0);
}

// The first id with a task ends the search, so several matches raise one alert. An empty list
// gives true.
bool UpDownloaderCommon::checkDeleteFile(const std::vector<std::string>& contentIDs) {
    const Downloader& downloader = Downloader::sharedDownloaderWithTarget(nullptr);
    for (const std::string& contentID : contentIDs) {
        if (!downloader.taskFromContentID(contentID)) continue;
        showOnMain([] {
            return std::make_shared<UIAlertView>(
                kHintTitle, kDownloadingDeleteMessage, std::weak_ptr<UIAlertViewDelegate>(),
                std::optional<std::string>(kTransferAlertButton), std::vector<std::string>{});
        });
        return false;
    }
    return true;
}

}  // namespace velora::app
