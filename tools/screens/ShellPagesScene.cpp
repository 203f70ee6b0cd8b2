/*
 * Pictures the shell's pages by making each the window's root or presenting it over a plain root.
 * writeScreens() keeps the caller's root and pins the clock, and its three helpers then replace
 * the root freely. Time moves only through settle(), which each helper calls after a change and
 * before the picture. The root goes back once all of them are done, whether or not the pictures
 * could be written.
 */
#include "tools/screens/ShellPagesScene.h"

#include <chrono>

#include "Classes/shell/settings/AboutViewController.h"
#include "Classes/shell/BigImageViewController.h"
#include "Classes/shell/CloudAppViewController.h"
#include "Classes/shell/settings/FeedBackViewController.h"
#include "Classes/shell/NewUserGuideViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/controllers/UINavigationController.h"

namespace velora::screens {

namespace {

// The horizontal offset of the fourth page: three pages of 1024 lie before it, and 3 x 1024 =
// 3072.
constexpr CGFloat kFourthPage = 3072;
// The picture of the full-screen viewer: one of the resource folder's.
constexpr const char* kPicture = "guidePage2.png";

}  // namespace

bool ShellPagesScene::writeScreens(const Writer& write) {
    // Held as an owning pointer, because the window lets go of this controller as soon as a helper
    // sets another root.
    const auto root = window_.rootViewController();
    clock_.pin();
    bool written = writeGuide(write);
    written = writeSheets(write) && written;
    written = writeFullScreen(write) && written;
    clock_.unpin();
    window_.setRootViewController(root);
    return written;
}

// Steps the pinned clock in one go, then runs the loop for 20 ms so that animations and layout
// catch up with the new time.
void ShellPagesScene::settle(double seconds) {
    clock_.step(platform::seconds(seconds));
    RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(20));
}

bool ShellPagesScene::writeGuide(const Writer& write) {
    auto guide = std::make_shared<app::NewUserGuideViewController>(app::NewUserGuideViewController::kNibName);
    window_.setRootViewController(std::make_shared<UINavigationController>(guide));
    settle(0.5);
    guide->scrollView()->setContentOffset({kFourthPage, 0});
    // An offset set from code brings no deceleration with it, so the delegate call that follows a
    // swipe is made by hand. It is what starts the indicator's move.
    guide->scrollViewDidEndDecelerating(*guide->scrollView());
    // A tenth of a second beyond the indicator's duration, so the dot is at rest and not just
    // short of its place.
    settle(app::NewUserGuideViewController::kIndicatorDuration + 0.1);
    return write("guide-page-four.png", window_);
}

// Feedback and about as the settings push them, in their form sheet.
bool ShellPagesScene::writeSheets(const Writer& write) {
    auto host = std::make_shared<UIViewController>();
    host->view()->setBackgroundColor(UIColor::colorWithRed(0.86, 0.9, 0.95, 1));
    window_.setRootViewController(host);
    auto feedback = std::make_shared<app::FeedBackViewController>(app::FeedBackViewController::kNibName);
    feedback->setIsPushFromSetting(true);
    // The sheet starts with an empty controller that stands in for the settings, so feedback is
    // pushed on top of something, as it is from there.
    auto sheet = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
    sheet->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
    host->presentViewController(sheet, false);
    sheet->pushViewController(feedback, false);
    settle(0.5);
    feedback->textViewDidBeginEditing(*feedback->textView());
    feedback->textView()->setText(kSuggestion);
    // Setting the text from code does not count as typing, so the screen is told of the change to
    // bring its counter up to date.
    feedback->textViewDidChange(*feedback->textView());
    settle(0.1);
    bool written = write("feedback.png", window_);

    // About goes on top of feedback in the same navigation stack, which saves presenting a second
    // sheet.
    sheet->pushViewController(std::make_shared<app::AboutViewController>(app::AboutViewController::kNibName), false);
    settle(0.5);
    written = write("about.png", window_) && written;
    host->dismissViewControllerAnimated(false);
    return written;
}

bool ShellPagesScene::writeFullScreen(const Writer& write) {
    window_.setRootViewController(std::make_shared<app::CloudAppViewController>(app::CloudAppViewController::kNibName));
    settle(0.5);
    bool written = write("apps-page.png", window_);

    auto host = std::make_shared<UIViewController>();
    // A plain root takes the place of the apps page, and the viewer is presented over it.
    window_.setRootViewController(host);
    auto viewer = std::make_shared<app::BigImageViewController>();
    // The viewer is given a full path, built from the bundle's resource folder and the file name,
    // and gets it before it is presented.
    viewer->getImageName(ResourceBundle::mainBundle().resourcePath() + "/" + kPicture);
    host->presentModalViewController(std::make_shared<UINavigationController>(viewer), false);
    settle(0.5);
    written = write("big-picture.png", window_) && written;
    host->dismissViewControllerAnimated(false);
    return written;
}

}  // namespace velora::screens
