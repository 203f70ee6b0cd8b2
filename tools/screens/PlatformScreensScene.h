#pragma once

#include <filesystem>
#include <memory>

#include "platform/ui/UIViewController.h"
#include "tools/screens/Namespace.h"

namespace velora::screens {

// The platform's own screens as the application presents them over a host
// screen, written as whole screens: the picker's album list and the grid
// of an album of generated photos ("picker-albums.png", "picker-grid.png"),
// and the mail and message compose screens with a draft
// ("compose-mail.png", "compose-message.png"). The photos go into the
// photo library of the data folder in use. Main thread only.
class PlatformScreensScene {
public:
    PlatformScreensScene(std::shared_ptr<UIViewController> host, std::filesystem::path outputFolder);

    // False when a picture could not be written.
    bool writeAll();

private:
    std::shared_ptr<UIViewController> host_;
    std::filesystem::path outputFolder_;

    void present(const std::shared_ptr<UIViewController>& screen);
    bool writeScreen(const char* fileName);
    bool writePicker();
    bool writeComposers();
};

}  // namespace velora::screens
