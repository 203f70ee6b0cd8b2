#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/controllers/UIPopoverController.h"
#include "platform/ui/UIWindow.h"
#include "Classes/transfermanager/UpDownloaderViewController.h"
#include "tools/screens/SceneClock.h"
#include "tools/screens/Namespace.h"

namespace velora::screens {

// velora-screens: starts the loopback service, puts the transfer queues into
// known states and writes what the screens then show as PNG files:
// "transfer-empty.png", "transfer-manager.png", "transfer-finished.png"
// and "overlay-loading.png" (each the transfer manager's 320 x 480
// popover), the file manager's pickers and folder list (FileManagerScene,
// FolderListScene), the platform's picker and compose screens
// (PlatformScreensScene), the share screens (ShareScene), "widgets.png" (a
// sheet of the widget kit), the photo and video screens (PhotoScene) and the
// music screens (MusicScene), each the same on every run. With --window the
// transfer manager is then shown in a desktop window until it is closed;
// with --window PICTURE.png the screen of that picture is shown instead, as
// the picture is written, and the scenes go on once the window is closed.
class ScreensProgram {
public:
    struct Options {
        std::filesystem::path outputFolder = "build/screens";
        bool window = false;
        // The picture whose screen the window shows; none: the transfer manager's.
        std::string windowAt;
        // Told of each picture, its file name and the view it shows, just
        // before it is written: what a test checks of each scene.
        std::function<void(const std::string& fileName, UIView& view)> beforeWrite;
    };
    static constexpr const char* kUsage = "usage: velora-screens [--out FOLDER] [--window [PICTURE.png]]";

    // Nothing for arguments it does not know.
    static std::optional<Options> parse(int argc, char** argv);

    explicit ScreensProgram(Options options);
    int run();

private:
    Options options_;
    std::shared_ptr<SceneClock> clock_;
    std::shared_ptr<UIWindow> window_;
    std::shared_ptr<UIViewController> host_;
    std::shared_ptr<UIPopoverController> popover_;
    std::shared_ptr<UINavigationController> navigation_;
    std::shared_ptr<UpDownloaderViewController> screen_;

    void openHost();
    // A fresh transfer manager in its navigation controller, in the popover.
    void openTransferManager();
    // The popover's content.
    bool write(const std::string& fileName);
    bool write(const std::string& fileName, UIView& view);
    // The whole screen, `shown` being the screen on top that it shows.
    bool writeScreen(const std::string& fileName, UIView& shown);
    bool written(const std::string& fileName, UIView& shown,
                 const std::function<bool(const std::string& path)>& writePNG);
    bool writeLoadingOverlay();
    bool writeWidgetSheet();
    void showInWindow();
};

}  // namespace velora::screens
