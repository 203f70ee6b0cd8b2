#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Namespace.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/controllers/UIViewController.h"

namespace velora::app {

// The first-run guide: four full-screen pages of the nib kNibName that the
// user swipes through, a page indicator (a screen-sized picture moved
// kIndicatorStep points a page) that follows the finger, and on the fourth
// page a clear start button over the page's own label. Loading it ends the
// first run for good (the key is written through at once). The start button
// closes a guide opened from the settings (the session's isNewUser) and
// otherwise pushes the sign-in screen onto the guide's navigation controller.
// Main thread.
class NewUserGuideViewController : public UIViewController, public UIScrollViewDelegate {
public:
    static constexpr const char* kNibName = "NewUserGuideViewController";
    static constexpr const char* kFirstRunKey = "isFirstNewUserForVelora";
    static constexpr CGFloat kPageWidth = 1024;
    static constexpr CGSize kContentSize{4 * kPageWidth, 500};
    static constexpr CGFloat kIndicatorStep = 43;
    static constexpr CGSize kIndicatorSize{1024, 768};
    static constexpr const char* kIndicatorAnimation = "Curl";
    static constexpr double kIndicatorDuration = 0.15;
    // In content coordinates: at 728, 580 on the fourth page.
    static constexpr CGRect kStartButtonFrame{{3800, 580}, {230, 100}};

    explicit NewUserGuideViewController(std::optional<std::string> nibName) : UIViewController(std::move(nibName)) {}

    void viewDidLoad() override;
    void scrollViewDidScroll(UIScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(UIScrollView& scrollView) override;
    // The start button's action: ends the guide.
    void beginFeel();
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;
    void declareNibConnections(NibConnections& connections) override;

    const std::shared_ptr<UIScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<UIImageView>& imageNumImage() const { return imageNumImage_; }

private:
    std::shared_ptr<UIScrollView> scrollView_;
    std::shared_ptr<UIImageView> imageNumImage_;

    void addStartButton();
};

}  // namespace velora::app
