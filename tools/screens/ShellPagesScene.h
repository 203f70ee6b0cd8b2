#pragma once

#include <functional>
#include <string>

#include "platform/ui/UIWindow.h"
#include "tools/screens/Namespace.h"
#include "tools/screens/SceneClock.h"

namespace velora::screens {

// The shell's small pages in `window`, each as its opener shows it:
//   "guide-page-four.png"  the first-run guide come to rest on its fourth
//                          page, the indicator's dot on the fourth dot
//   "feedback.png"         feedback in the settings' form sheet, a Chinese
//                          suggestion typed and the counter following it
//   "about.png"            about in the same sheet
//   "apps-page.png"        the apps page with its four buttons
//   "big-picture.png"      the full-screen picture of a finished transfer
// The window's root is put back at the end. Main thread only.
class ShellPagesScene {
public:
    using Writer = std::function<bool(const std::string& fileName, UIView& view)>;
    static constexpr const char* kSuggestion = "希望照片备份可以选择相册，谢谢！";

    ShellPagesScene(UIWindow& window, SceneClock& clock) : window_(window), clock_(clock) {}

    // Writes every picture; false when one could not be written.
    bool writeScreens(const Writer& write);

private:
    UIWindow& window_;
    SceneClock& clock_;

    bool writeGuide(const Writer& write);
    bool writeSheets(const Writer& write);
    bool writeFullScreen(const Writer& write);
    void settle(double seconds);
};

}  // namespace velora::screens
