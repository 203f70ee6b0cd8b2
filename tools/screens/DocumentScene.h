#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Classes/media/DocViewController.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"
#include "tools/screens/ScreensLoopback.h"
#include "tools/screens/Namespace.h"

namespace velora::screens {

// The documents screen on the loopback: the cloud list with an open action
// strip and its "more" row ("documents.png"), and the viewer on a Chinese
// text file held in GB18030 ("document-viewer.png"). Main thread only.
class DocumentScene {
public:
    using Writer = std::function<bool(const std::string& fileName, UIView& view)>;

    DocumentScene(ScreensLoopback& loopback, UIWindow& window);

    // Writes the two pictures; false when one could not be written.
    bool writeDocuments(const Writer& write);

private:
    ScreensLoopback& loopback_;
    UIWindow& window_;
    std::shared_ptr<app::DocViewController> screen_;
    std::shared_ptr<UINavigationController> navigation_;

    void seed();
    bool writeList(const Writer& write);
    bool writeViewer(const Writer& write);
};

}  // namespace velora::screens
