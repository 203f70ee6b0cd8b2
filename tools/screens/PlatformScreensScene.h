#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/controllers/UIViewController.h"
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
    // Writes the whole screen; `shown` is the screen presented on top.
    using Writer = std::function<bool(const std::string& fileName, UIView& shown)>;

    explicit PlatformScreensScene(std::shared_ptr<UIViewController> host);

    // False when a picture could not be written.
    bool writeAll(const Writer& write);

private:
    std::shared_ptr<UIViewController> host_;

    void present(const std::shared_ptr<UIViewController>& screen);
    bool writePicker(const Writer& write);
    bool writeComposers(const Writer& write);
};

}  // namespace velora::screens
