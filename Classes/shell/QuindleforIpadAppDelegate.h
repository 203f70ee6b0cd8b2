#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Classes/Namespace.h"
#include "platform/ui/UIApplicationDelegate.h"
#include "platform/ui/UIApplication.h"
#include "transport/Reachability.h"

namespace velora::platform::ui {
class UINavigationController;
class UISplitViewController;
}  // namespace velora::platform::ui

namespace velora::app {

class CellularTransferPrompt;
class DownloadToLibrarySaver;
class LibraryChangeBackupScan;

// The application's delegate, made by the platform from its class name for
// the life of the process. The launch builds the one window with its split
// view (the master list beside the home screen) and starts the process's
// only reachability notifier; afterwards it answers the life cycle (the
// play list saved on resigning active; the folder tree, the transfer queues
// and the photo list saved on entering the background), the microblog
// sign-in's return URL and the push device token, and it watches the
// network (CellularTransferPrompt), finished downloads
// (DownloadToLibrarySaver) and the photo library (LibraryChangeBackupScan).
// Main thread.
class QuindleforIpadAppDelegate : public platform::ui::UIApplicationDelegate,
                                  public std::enable_shared_from_this<QuindleforIpadAppDelegate> {
public:
    static constexpr const char* kFirstNewUserKey = "isFirstNewUserForVelora";
    static constexpr const char* kLaunchStatisticsEvent = "30300032";
    static constexpr const char* kHomeScreenNibName = "PhotoView";
    static constexpr double kMasterColumnWidth = 207.0;
    static constexpr const char* kWeiboInspectionNotification = "WeiboInspectionNotice";
    static constexpr double kWeiboInspectionDelay = 1.5;

    QuindleforIpadAppDelegate();
    ~QuindleforIpadAppDelegate() override;

    bool applicationDidFinishLaunchingWithOptions(platform::ui::UIApplication& application,
                                                  const Dict& launchOptions) override;
    void applicationWillResignActive(platform::ui::UIApplication& application) override;
    void applicationDidEnterBackground(platform::ui::UIApplication& application) override;
    void applicationDidBecomeActive(platform::ui::UIApplication& application) override;
    // Any URL is taken; the share kit refuses what is not its pending return.
    bool applicationHandleOpenURL(platform::ui::UIApplication& application, const Url& url) override;
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(platform::ui::UIApplication& application,
                                                                      const Bytes& deviceToken) override;

    // 32 lower-case hexadecimal digits of the MD5 of the text up to its first NUL.
    static std::string md5(std::string_view text);
    // The crash signal handlers.
    static void installUnCaughtExceptionHandler();
    // The backup tasks restarted for a signed-in user with a backup switch on.
    void startFailedBackupTask();
    // The two landscape orientations only.
    bool shouldAutorotateToInterfaceOrientation(platform::ui::UIInterfaceOrientation orientation) const;

    std::shared_ptr<platform::ui::UIWindow> window() const override { return window_; }
    const std::shared_ptr<platform::ui::UINavigationController>& rootNavCtrl() const { return rootNavCtrl_; }
    const std::shared_ptr<platform::ui::UINavigationController>& detailNavCtrl() const { return detailNavCtrl_; }
    const std::shared_ptr<platform::ui::UISplitViewController>& splitViewController() const {
        return splitViewController_;
    }
    const std::shared_ptr<Reachability>& internetReach() const { return internetReach_; }
    const std::shared_ptr<CellularTransferPrompt>& cellularTransferPrompt() const { return cellularTransferPrompt_; }
    const std::shared_ptr<DownloadToLibrarySaver>& downloadToLibrarySaver() const { return downloadToLibrarySaver_; }
    const std::shared_ptr<LibraryChangeBackupScan>& libraryChangeBackupScan() const {
        return libraryChangeBackupScan_;
    }

private:
    std::shared_ptr<platform::ui::UIWindow> window_;
    std::shared_ptr<platform::ui::UINavigationController> rootNavCtrl_;
    std::shared_ptr<platform::ui::UINavigationController> detailNavCtrl_;
    std::shared_ptr<platform::ui::UISplitViewController> splitViewController_;
    std::shared_ptr<Reachability> internetReach_;
    const std::shared_ptr<CellularTransferPrompt> cellularTransferPrompt_;
    const std::shared_ptr<DownloadToLibrarySaver> downloadToLibrarySaver_;
    const std::shared_ptr<LibraryChangeBackupScan> libraryChangeBackupScan_;

    void buildSplitView();
    void markFirstLaunch();
    void watchReachability();
    void restoreCachedPhotoList();
    void restorePlayList();
    void useDeviceToken(const std::string& token);
    void probePhotoLibraryAccess();
    void watchPhotoLibrary();
};

}  // namespace velora::app
