#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/controllers/UIPopoverController.h"
#include "platform/ui/UIView.h"
#include "tools/screens/ScreensLoopback.h"
#include "tools/screens/Namespace.h"

namespace velora::screens {

// The file manager's pickers on the loopback: a scripted disk listed into
// the cached folder tree, then the move picker one level down
// ("move-picker.png", a 320 x 500 popover) and the music upload picker with
// two ticks ("upload-music-picker.png", 320 x 480), each presented over
// `host` as its opener presents it. Main thread only.
class FileManagerScene {
public:
    using Writer = std::function<bool(const std::string& fileName, UIView& view)>;

    FileManagerScene(ScreensLoopback& loopback, UIView& host);

    // Writes both pictures; false when one could not be written.
    bool writePickers(const Writer& write);
    // Sends one file-manager request (its catalogID when there is one) and
    // runs the loop until the queue is idle, its reply in the folder tree.
    static void listIntoTree(const char* style, const std::string& catalogID);

private:
    ScreensLoopback& loopback_;
    UIView& host_;
    std::shared_ptr<UIPopoverController> popover_;
    std::shared_ptr<UINavigationController> navigation_;

    void buildDisk();
    void present(const std::shared_ptr<UIViewController>& root, CGSize size);
    bool writeMovePicker(const Writer& write);
    bool writeMusicPicker(const Writer& write);
};

}  // namespace velora::screens
