/*
 * Drives one run from the command line to the PNG files: it installs the scene clock, starts the
 * loopback, hosts a plain controller in a window and lets each scene in turn hand its views back
 * to be written. Pictures of a view and of the whole screen both end in written(), which calls the
 * hook, saves the file, logs the path and opens the desktop window when that picture was asked
 * for. The scenes share the clock, the window and the host, so their order matters. A failed
 * picture makes the exit code 1 but does not stop the scenes after it.
 */
#include "tools/screens/ScreensProgram.h"

#include <iostream>
#include <string_view>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ScreenSnapshot.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/window/ScreenWindow.h"
#include "Classes/cloudtree/YBProgressShow.h"
#include "Classes/uikit/WidgetSheet.h"
#include "tools/screens/SceneClock.h"
#include "tools/screens/AccountScene.h"
#include "tools/screens/ApplicationScene.h"
#include "tools/screens/CollageScene.h"
#include "tools/screens/CredentialsScene.h"
#include "tools/screens/ContactsScene.h"
#include "tools/screens/FileManagerScene.h"
#include "tools/screens/DocumentScene.h"
#include "tools/screens/EBookScene.h"
#include "tools/screens/MusicScene.h"
#include "tools/screens/PhotoScene.h"
#include "tools/screens/PickerScene.h"
#include "tools/screens/FolderListScene.h"
#include "tools/screens/MessageRecordsScene.h"
#include "tools/screens/ScreensLoopback.h"
#include "tools/screens/PlatformScreensScene.h"
#include "tools/screens/SettingsScene.h"
#include "tools/screens/ShareScene.h"
#include "tools/screens/ShellPagesScene.h"
#include "tools/screens/SignInScene.h"
#include "tools/screens/StandingSpinner.h"
#include "tools/screens/TencentScene.h"
#include "tools/screens/TransferScene.h"
#include "tools/screens/ViewPng.h"

namespace velora::screens {

namespace {

constexpr CGSize kPopoverSize{320, 480};
// The opener's button that the popover points at.
constexpr CGRect kOpenerButton{{40, 20}, {60, 44}};
constexpr const char* kLoadingText = "加载中...";

// Puts the system's clock back however the scenes end.
struct SystemClockBack {
    ~SystemClockBack() { Clock::install(nullptr); }
};

}  // namespace

// Reads the arguments from left to right and gives up at the first one it does not know. A
// trailing "--out" without a folder counts as unknown, since the condition asks for a value after
// it.
std::optional<ScreensProgram::Options> ScreensProgram::parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--window") {
            options.window = true;
            // The picture's name is optional, so the next argument is taken only when it ends in
            // ".png". In "--window settings.png" it is consumed, while in "--window --out shots"
            // the "--out" stays for the next turn of the loop.
            if (i + 1 < argc && std::string_view(argv[i + 1]).ends_with(".png")) options.windowAt = argv[++i];
        } else if (argument == "--out" && i + 1 < argc) {
            options.outputFolder = argv[++i];
        } else {
            return std::nullopt;
        }
    }
    return options;
}

ScreensProgram::ScreensProgram(Options options) : options_(std::move(options)) {}

int ScreensProgram::run() {
    std::filesystem::create_directories(options_.outputFolder);
    clock_ = SceneClock::install();
    // Declared before the loopback and the scenes, and so destroyed after them: their destructors
    // still run on the scene's clock.
    const SystemClockBack clockBack;
    ScreensLoopback loopback;
    TransferScene scene(loopback, *clock_);
    openHost();
    scene.finishSomeTransfers();

    openTransferManager();
    // Taken before buildInProgress() fills the queues, as the list has to be empty here.
    bool written = write("transfer-empty.png");
    scene.buildInProgress();
    openTransferManager();
    scene.moveHeldDownloadOn();
    // The write stands on the left of && throughout, so it runs even when an earlier picture
    // failed. The other way round, one failure would skip each later picture.
    written = write("transfer-manager.png") && written;
    scene.networkBack();

    scene.buildFinished();
    openTransferManager();
    // Calls the button's handler directly to switch the fresh screen to its finished transfers
    // before the picture.
    screen_->transmissionCompleteBtnEvents();
    written = write("transfer-finished.png") && written;
    written = writeLoadingOverlay() && written;
    // The popover hangs over the host's view, which the following scenes use, so it is taken down
    // first.
    popover_->dismissPopoverAnimated(false);
    // Both writers capture this and are called while run() is still on the stack. This one
    // pictures the view it is given, whereas the lambdas around writeScreen picture the whole
    // screen and pass the view on to the hook only.
    const auto writeView = [this](const std::string& name, UIView& view) { return write(name, view); };
    written = FileManagerScene(loopback, *host_->view()).writePickers(writeView) && written;
    written = PlatformScreensScene(host_).writeAll([this](const std::string& name, UIView& shown) {
        return writeScreen(name, shown);
    }) && written;
    written = FolderListScene(loopback, *host_->view()).write(writeView) && written;
    written = ShareScene(*host_).writeScreens(writeView) && written;
    written = TencentScene(*host_, *clock_).writeScreens(writeView) && written;
    written = writeWidgetSheet() && written;
    written = PhotoScene(loopback, *window_, *clock_).writeScreens(writeView) && written;
    written = MusicScene(loopback, *window_).writeMusic(writeView) && written;
    written = CollageScene(*window_, *clock_).writeScreens(writeView) && written;
    written = ContactsScene(loopback, *window_, *clock_).writeScreens(writeView) && written;
    // Last of the scenes on the account: it clears the others' documents.
    written = DocumentScene(loopback, *window_).writeDocuments(writeView) && written;
    written = EBookScene(loopback, *window_).writeEBooks(writeView) && written;
    written = MessageRecordsScene(loopback, *window_).writeScreens(writeView) && written;
    // The scenes above were given the window itself and may have left another root in it. The host
    // must be back in the window before later scenes present from it.
    window_->setRootViewController(host_);
    written = PickerScene(*host_).writeScreens(writeView) && written;
    written = CredentialsScene(*window_).writeForm(writeView) && written;
    written = ShellPagesScene(*window_, *clock_).writeScreens(writeView) && written;
    written = AccountScene(*window_, *clock_).writeScreens(writeView) && written;
    written = SettingsScene(*window_, *host_, *clock_).writeSettings(writeView) && written;
    // The whole application in a window of its own, pictured as the screen
    // shows it (its 2G prompt stands beside the window).
    written = ApplicationScene(loopback, *clock_).writeScreens([this](const std::string& name, UIView& shown) {
        return writeScreen(name, shown);
    }) && written;
    written = SignInScene(*host_).writeScreens(writeView) && written;
    // Last, so that what a person does in the window changes no picture.
    if (options_.window && options_.windowAt.empty()) {
        openTransferManager();
        showInWindow();
    }
    scene.release();
    if (popover_) popover_->dismissPopoverAnimated(false);
    return written ? 0 : 1;
}

void ScreensProgram::openHost() {
    window_ = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
    host_ = std::make_shared<UIViewController>();
    host_->view()->setBackgroundColor(UIColor::colorWithRed(0.86, 0.9, 0.95, 1));
    window_->setRootViewController(host_);
    window_->makeKeyAndVisible();
}

// Replaces the screen, its navigation controller and the popover together, so a picture shows a
// screen built from the queues as they are now. An earlier popover is dismissed while popover_
// still refers to it.
void ScreensProgram::openTransferManager() {
    if (popover_) popover_->dismissPopoverAnimated(false);
    screen_ = UpDownloaderViewController::create();
    navigation_ = std::make_shared<UINavigationController>(screen_);
    popover_ = std::make_shared<UIPopoverController>(navigation_);
    popover_->setPopoverContentSize(kPopoverSize);
    popover_->presentPopoverFromRect(kOpenerButton, *host_->view(), UIPopoverArrowDirectionUp, false);
    // The condition is never true, so the loop runs for the full 50 ms and gives the new screen
    // time for its pending work.
    RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(50));
}

// Pictures the navigation controller's view, not the popover around it, and needs
// openTransferManager() to have run.
bool ScreensProgram::write(const std::string& fileName) { return write(fileName, *navigation_->view()); }

bool ScreensProgram::write(const std::string& fileName, UIView& view) {
    return written(fileName, view, [&view](const std::string& path) { return ViewPng::writePNG(view, path); });
}

bool ScreensProgram::writeScreen(const std::string& fileName, UIView& shown) {
    return written(fileName, shown, [](const std::string& path) { return ScreenSnapshot::writePNG(path); });
}

bool ScreensProgram::written(const std::string& fileName, UIView& shown,
                             const std::function<bool(const std::string& path)>& writePNG) {
    // The hook runs before the attempt to write, so it also hears of pictures that then fail.
    if (options_.beforeWrite) options_.beforeWrite(fileName, shown);
    const auto path = options_.outputFolder / fileName;
    const bool wrote = writePNG(path.string());
    if (wrote) {
        std::cout << path.string() << std::endl;
    } else {
        std::cerr << "velora-screens: could not write " << path.string() << std::endl;
    }
    // Before the scene moves on, so that the window shows what the picture does.
    if (options_.window && fileName == options_.windowAt) showInWindow();
    return wrote;
}

// The shared overlay, busy, over the transfer manager, once it has faded
// in: on the standing clock its spinner stands where that takes it.
bool ScreensProgram::writeLoadingOverlay() {
    // The clock is pinned before the overlay appears, so its fade and its spinner advance only by
    // the step below. Without that the picture would depend on how fast the machine is.
    clock_->pin();
    auto& overlay = YBProgressShow::defaultProgress();
    overlay.showInView(navigation_->view());
    overlay.progressHUD()->setMode(ProgressHUD::kModeIndeterminate);
    // The shared overlay may have shown, its spinner turning, for a slow reply earlier.
    StandingSpinner::restartIn(*overlay.progressHUD());
    overlay.progressHUD()->setLabelText(kLoadingText);
    // Exactly one animation duration takes the fade to its end; the short run of the loop
    // afterwards lets the views take up the new time.
    clock_->step(seconds(ProgressHUD::kAnimationDuration));
    RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(50));
    const bool written = write("overlay-loading.png");
    // The overlay is a shared object, so it is hidden again before later scenes show their own
    // screens.
    overlay.hide();
    clock_->unpin();
    return written;
}

// Its spinners and bars caught as they start, the clock standing.
bool ScreensProgram::writeWidgetSheet() {
    clock_->pin();
    const auto sheet = WidgetSheet::create();
    // The sheet sits in the window while it is pictured, and comes out again so that it does not
    // cover the scenes that follow.
    window_->addSubview(sheet);
    const bool written = write("widgets.png", *sheet);
    sheet->removeFromSuperview();
    clock_->unpin();
    return written;
}

// Blocks in the main loop until the desktop window's callback stops it. Without a display it
// prints a message and returns, and the exit code stays as the pictures left it.
void ScreensProgram::showInWindow() {
    auto desktop = window::ScreenWindow::open();
    if (!desktop) {
        std::cerr << "velora-screens: no display for --window" << std::endl;
        return;
    }
    // A person's scrolls and fades need time that moves.
    const bool pinned = clock_->isPinned();
    if (pinned) clock_->unpin();
    desktop->attach([] { RunLoop::main().stop(); });
    RunLoop::main().run();
    if (pinned) clock_->pin();
}

}  // namespace velora::screens
