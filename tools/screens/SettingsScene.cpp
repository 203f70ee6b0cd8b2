/*
 * Pictures the settings sheet by overwriting global state for a moment: the session's disk figures
 * and online flag, the bar's animation flag and one user default. These are set before the
 * controller is created, so that it finds them when it loads. The sheet is then presented,
 * settled, written and dismissed on a pinned clock, and the state is put back before the result is
 * returned.
 */
#include "tools/screens/SettingsScene.h"

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/BackupSettings.h"
#include "Classes/shell/settings/SettingViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "tools/screens/ScreensLoopback.h"

namespace velora::screens {

namespace {

using app::AppContextManagement;

// Past the sheet's slide.
constexpr int kSettleSteps = 50;

}  // namespace

// Moves the clock 50 times by 20 ms, one second in all, with about 5 ms of real loop time after
// each step. Small steps let work that one step triggers run before the next.
void SettingsScene::settle() {
    for (int step = 0; step < kSettleSteps; ++step) {
        clock_.step(std::chrono::milliseconds(20));
        ScreensLoopback::runFor(5);
    }
}

bool SettingsScene::writeSettings(const Writer& write) {
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    const auto formerDisk = session.diskSize();
    const auto formerFree = session.freeDiskSize();
    const auto formerOnline = session.online();
    // 4096 in total less 1024 free leaves 3072 used, so the bar stands at three quarters.
    session.setDiskSize(std::string("4096"));
    session.setFreeDiskSize(std::string("1024"));
    session.setOnline("1");
    // The share at once rather than the sweep towards it.
    const bool formerSweep = settingSpaceAnimateFlag;
    settingSpaceAnimateFlag = false;
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setBool(true, app::BackupSettings::kAutomaticSynchronizationKey);

    auto sheet = std::make_shared<UINavigationController>(
        std::make_shared<app::SettingViewController>(app::SettingViewController::kNibName));
    sheet->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
    clock_.pin();
    host_.presentViewController(sheet, false);
    settle();
    const bool written = write("settings.png", window_);
    host_.dismissViewControllerAnimated(false);
    // The dismissal settles while the clock is still pinned, so the sheet is gone before time
    // moves again.
    settle();
    clock_.unpin();

    // The key is removed, not set to false, so later readers find it unset.
    defaults.removeObjectForKey(app::BackupSettings::kAutomaticSynchronizationKey);
    session.setDiskSize(formerDisk);
    session.setFreeDiskSize(formerFree);
    session.setOnline(formerOnline);
    settingSpaceAnimateFlag = formerSweep;
    return written;
}

}  // namespace velora::screens
