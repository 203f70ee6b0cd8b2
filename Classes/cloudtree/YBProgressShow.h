#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/UIView.h"
#include "Classes/uikit/ProgressHUD.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The one progress overlay that every busy state and short notice of the
// file manager goes through. Created on first use over the main screen's
// bounds, and lives for the process; there is no other instance. A new text
// replaces whatever shows; a timed hide is never cancelled, so a later busy
// state goes when an earlier notice's delay runs out. The overlay stays in
// its last host after it hides. Main thread only.
class YBProgressShow {
public:
    // Every timed notice of the program stays this long.
    static constexpr double kNoticeSeconds = 1.0;

    static YBProgressShow& defaultProgress();

    // Sets text and mode, lets touches through to the views below when
    // `enableTouch` (the overlay swallows them otherwise), puts the overlay
    // over the root view of the application's window and shows it.
    void showText(const std::string& text, std::int32_t mode, bool enableTouch);
    // The same, then hides it after `delay` seconds.
    void showTextHideAfterDelayTime(const std::string& text, std::int32_t mode, bool enableTouch, float delay);
    // Moves the overlay into `view` and shows it.
    void showInView(const std::shared_ptr<UIView>& view);
    void hide();

    const std::shared_ptr<ProgressHUD>& progressHUD() const { return progressHUD_; }
    void setProgressHUD(std::shared_ptr<ProgressHUD> hud) { progressHUD_ = std::move(hud); }

    YBProgressShow(const YBProgressShow&) = delete;
    YBProgressShow& operator=(const YBProgressShow&) = delete;

private:
    YBProgressShow();

    std::shared_ptr<ProgressHUD> progressHUD_;

    static std::shared_ptr<UIView> applicationRootView();
};

}  // namespace velora::app
