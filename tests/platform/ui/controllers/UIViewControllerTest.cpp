/*
 * Exercises a view controller's life in a window: loading, appearing, presenting and dismissing
 * others, unloading on a memory warning and turning with the device. Most tests put a root on the
 * screen through showRoot, act, and compare the log that the recording screens share. Animated
 * presentations get their did callbacks and their completion from the driver's clock, the others
 * before the call returns. Two small subclasses add a behaviour to the recording screen, one
 * presenting while it is about to appear and one refusing to turn. Some tests change the device's
 * system version, so the fixture resets the device after each one.
 */
#include "platform/ui/controllers/UIViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/testing/UIDriver.h"
#include "support/ui/RecordingViewController.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;
using velora::testsupport::RecordingViewController;

namespace {

class UIViewControllerTest : public ::testing::Test {
protected:
    UIDriver driver;
    std::shared_ptr<RecordingViewController::Log> log = std::make_shared<RecordingViewController::Log>();

    // Done in the destructor so that the version is reset even when a failed assertion ends a test
    // early.
    ~UIViewControllerTest() override { Device::current().restoreDefaults(); }

    std::shared_ptr<RecordingViewController> make(const std::string& name) {
        return std::make_shared<RecordingViewController>(name, log);
    }
    std::shared_ptr<RecordingViewController> showRoot(const std::string& name) {
        auto root = make(name);
        driver.keyWindow()->setRootViewController(root);
        // Leaves out the root's own loading and appearing, so a test sees what follows from its
        // own actions.
        log->clear();
        return root;
    }
    // Swaps the contents and not the pointer, because the screens go on writing to the same log.
    std::vector<std::string> takeLog() { return std::exchange(*log, {}); }
};

using Log = std::vector<std::string>;

TEST_F(UIViewControllerTest, RootOfAWindowLoadsAndAppearsInTheApplicationFrame) {
    auto root = make("root");
    // Making a controller does not load its view; putting it into the window does.
    EXPECT_FALSE(root->isViewLoaded());
    driver.keyWindow()->setRootViewController(root);

    EXPECT_EQ(takeLog(), (Log{"root load", "root willAppear", "root didAppear"}));
    // The top 20 points of the 768 belong to the status bar, which leaves 748.
    EXPECT_EQ(root->view()->frame(), (CGRect{{0, 20}, {1024, 748}}));
    EXPECT_EQ(root->view()->superview(), driver.keyWindow());
}

TEST_F(UIViewControllerTest, FullScreenModalCoversAndUncoversItsPresenter) {
    auto root = showRoot("root");
    auto modal = make("modal");

    root->presentViewController(modal, false);
    // The arriving screen goes first in each half: both will calls, then both did calls.
    EXPECT_EQ(takeLog(), (Log{"modal load", "modal willAppear", "root willDisappear", "modal didAppear",
                              "root didDisappear"}));
    EXPECT_EQ(modal->presentingViewController(), root);
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_EQ(root->view()->superview(), nullptr) << "the covered view leaves the window";

    // Sent to the modal itself, which presents nothing; the request ends its own presentation.
    modal->dismissModalViewControllerAnimated(false);
    EXPECT_EQ(takeLog(), (Log{"modal willDisappear", "root willAppear", "modal didDisappear", "root didAppear"}));
    EXPECT_EQ(root->view()->superview(), driver.keyWindow());
    EXPECT_EQ(modal->view()->superview(), nullptr);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(UIViewControllerTest, AnimatedPresentationEndsOnTheClock) {
    auto root = showRoot("root");
    auto modal = make("modal");
    bool completed = false;

    root->presentViewController(modal, true, [&] { completed = true; });
    EXPECT_EQ(takeLog(), (Log{"modal load", "modal willAppear", "root willDisappear"}));
    // Halfway through neither the completion nor the did callbacks may have come. The second
    // advance goes well past the end.
    driver.advance(UIViewController::kModalTransitionDuration / 2);
    EXPECT_FALSE(completed);
    driver.advance(UIViewController::kModalTransitionDuration);
    EXPECT_TRUE(completed);
    EXPECT_EQ(takeLog(), (Log{"modal didAppear", "root didDisappear"}));
}

TEST_F(UIViewControllerTest, ModalOverModalDismissesBothAndOnlyFullScreenCovers) {
    auto root = showRoot("root");
    auto first = make("first");
    auto sheet = make("sheet");
    // The style has to be set before presenting, since it decides whether the screen below is
    // covered.
    sheet->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
    root->presentViewController(first, false);
    first->presentViewController(sheet, false);
    EXPECT_EQ(takeLog(), (Log{"first load", "first willAppear", "root willDisappear", "first didAppear",
                              "root didDisappear", "sheet load", "sheet willAppear", "sheet didAppear"}))
        << "a form sheet covers nothing";

    // Asked of the bottom presenter, this takes down the whole chain from the top: sheet first,
    // then first. Because the sheet covered nothing, first gets no willAppear in between.
    root->dismissModalViewControllerAnimated(false);
    EXPECT_EQ(takeLog(), (Log{"sheet willDisappear", "sheet didDisappear", "first willDisappear", "root willAppear",
                              "first didDisappear", "root didAppear"}));
    // What remains in the window is the root's view; nothing put up for the two presentations may
    // be left behind.
    EXPECT_EQ(driver.keyWindow()->subviews().size(), 1u);
}

TEST_F(UIViewControllerTest, FormSheetIsCentredAndItsViewFollowsTheSheet) {
    auto root = showRoot("root");
    auto sheet = make("sheet");
    sheet->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
    root->presentModalViewController(sheet, false);

    // The sheet's view does not sit in the window directly but in a container, and that is what
    // gets centred.
    std::shared_ptr<UIView> container = sheet->view()->superview();
    // Centred on the full screen: (1024 - 540) / 2 = 242 and (768 - 620) / 2 = 74.
    EXPECT_EQ(container->frame(), (CGRect{{242, 74}, {540, 620}}));
    container->setFrame({{380, 120}, {320, 460}});
    // The view fills its container from the origin, so it takes on the new size without being
    // touched itself.
    EXPECT_EQ(sheet->view()->frame(), (CGRect{{0, 0}, {320, 460}}));
    EXPECT_TRUE(sheet->disablesAutomaticKeyboardDismissal());
}

TEST_F(UIViewControllerTest, AFormSheetTakesTheSizeItsScreenAsksFor) {
    auto root = showRoot("root");
    auto narrow = make("narrow");
    // A wish for the screen's own content; it is read through the navigation controller that is
    // actually presented.
    narrow->setPreferredFormSheetSize(CGSize{320, 416});
    auto navigation = std::make_shared<UINavigationController>(narrow);
    navigation->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
    root->presentModalViewController(navigation, false);
    // The bar's 44 is added to the 416 asked for, giving 460. Centring then gives (1024 - 320) / 2
    // = 352 and (768 - 460) / 2 = 154.
    EXPECT_EQ(navigation->view()->superview()->frame(), (CGRect{{352, 154}, {320, 460}})) << "with the bar";
    EXPECT_EQ(narrow->view()->frame().size, (CGSize{320, 416}));
}

TEST_F(UIViewControllerTest, SecondPresentationFromTheSamePresenterIsRefused) {
    auto root = showRoot("root");
    auto first = make("first");
    root->presentViewController(first, false);
    // Refused without raising: the call returns and the first presentation stands.
    root->presentViewController(make("second"), false);
    EXPECT_EQ(root->presentedViewController(), first);
}

TEST_F(UIViewControllerTest, ParentOfAPresentedScreenFollowsTheSystemVersion) {
    auto root = showRoot("root");
    auto signIn = make("signIn");
    auto navigation = std::make_shared<UINavigationController>(signIn);
    root->presentViewController(navigation, false);

    EXPECT_EQ(signIn->presentingViewController(), root) << "asked through its container";
    EXPECT_EQ(signIn->parentViewController(), navigation);
    // Under the default version a presented controller has a presenter but no parent.
    EXPECT_EQ(navigation->parentViewController(), nullptr);
    // On this older system the presenter also answers as the parent. The controllers are not built
    // anew, so the version must be consulted at the time of the question.
    Device::current().setSystemVersion("4.3");
    EXPECT_EQ(navigation->parentViewController(), root);

    // The sign-in screen closes the presentation from inside it.
    navigation->parentViewController()->dismissModalViewControllerAnimated(false);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

// The home screen's pattern: a screen presents the sign-in screen while it
// is about to appear, and decides again when the sign-in screen closes.
class PresentingOnAppear : public RecordingViewController {
public:
    using RecordingViewController::RecordingViewController;
    // Presented at the next appearance and then forgotten.
    std::shared_ptr<UIViewController> toPresent;

    void viewWillAppear(bool animated) override {
        RecordingViewController::viewWillAppear(animated);
        // Emptied before presenting, so the second viewWillAppear, when the modal closes, finds
        // null and does not present again. The base call above has already logged this appearance.
        if (auto presented = std::exchange(toPresent, nullptr)) presentViewController(presented, false);
    }
};

TEST_F(UIViewControllerTest, ScreenPresentingWhileAppearingAppearsAgainWhenTheModalCloses) {
    auto home = std::make_shared<PresentingOnAppear>("home", log);
    auto signIn = make("signIn");
    home->toPresent = signIn;
    driver.keyWindow()->setRootViewController(home);
    // The modal arrives between home's will and did calls. Home's first appearance is then cut
    // short: it goes on to willDisappear and gets no didAppear.
    EXPECT_EQ(takeLog(), (Log{"home load", "home willAppear", "signIn load", "signIn willAppear",
                              "home willDisappear", "signIn didAppear", "home didDisappear"}))
        << "never did-appear after will-disappear";

    signIn->dismissModalViewControllerAnimated(false);
    // Now home appears in full, with both calls, as nothing is left to present.
    EXPECT_EQ(takeLog(), (Log{"signIn willDisappear", "home willAppear", "signIn didDisappear", "home didAppear"}));
}

TEST_F(UIViewControllerTest, MemoryWarningUnloadsHiddenViewsOnlyBeforeSystemSix) {
    auto shown = showRoot("shown");
    auto hidden = make("hidden");
    // Asking for the view loads it without putting it into a window, which is what makes this
    // screen a hidden one.
    hidden->view();
    log->clear();

    NotificationCenter::defaultCenter().post(UIApplication::kDidReceiveMemoryWarningNotification);
    EXPECT_TRUE(hidden->isViewLoaded()) << "6.1 keeps views";

    // The same notification is posted again under an older version, so the version alone accounts
    // for the different outcome.
    Device::current().setSystemVersion("5.1");
    NotificationCenter::defaultCenter().post(UIApplication::kDidReceiveMemoryWarningNotification);
    EXPECT_FALSE(hidden->isViewLoaded());
    EXPECT_TRUE(shown->isViewLoaded()) << "a view in a window stays";
    const Log events = takeLog();
    // Unloading also has to be reported to the screen, not just carried out.
    EXPECT_NE(std::find(events.begin(), events.end(), "hidden unload"), events.end());
    EXPECT_EQ(std::find(events.begin(), events.end(), "shown unload"), events.end());
}

TEST_F(UIViewControllerTest, DeviceTurnsTheRootBetweenLandscapesButNotToPortrait) {
    auto root = showRoot("root");
    EXPECT_EQ(root->interfaceOrientation(), UIInterfaceOrientation::LandscapeRight);

    UIDevice::currentDevice().setOrientation(UIDeviceOrientation::LandscapeRight);
    // The device's right is the interface's left, as the two turn against each other. The will
    // call carries the new orientation, 4, and the did call the old one, 3.
    EXPECT_EQ(takeLog(), (Log{"root willRotate 4", "root didRotate 3"}));
    EXPECT_EQ(root->interfaceOrientation(), UIInterfaceOrientation::LandscapeLeft);

    // Opens the application's mask fully, so the refusal that follows can come from the screen
    // alone.
    UIApplication::sharedApplication().setSupportedInterfaceOrientations(~0u);
    UIDevice::currentDevice().setOrientation(UIDeviceOrientation::Portrait);
    EXPECT_TRUE(takeLog().empty()) << "the screen answers no for portrait";
    EXPECT_EQ(root->interfaceOrientation(), UIInterfaceOrientation::LandscapeLeft);
}

// The image picker's pattern: a presented screen keeps the orientation it
// was opened in, whatever the screens under it would allow.
class Nonrotating : public RecordingViewController {
public:
    using RecordingViewController::RecordingViewController;
    // Says no to every turn, whichever orientation is asked for.
    bool shouldAutorotate() override { return false; }
};

TEST_F(UIViewControllerTest, APresentedScreenThatRefusesToTurnHoldsTheWholeScreen) {
    auto root = showRoot("root");
    root->presentViewController(std::make_shared<Nonrotating>("picker", log), false);
    log->clear();
    UIDevice::currentDevice().setOrientation(UIDeviceOrientation::LandscapeRight);
    // Neither screen hears of a rotation: the one on top answers for root as well.
    EXPECT_TRUE(takeLog().empty());
    EXPECT_EQ(root->interfaceOrientation(), UIInterfaceOrientation::LandscapeRight);

    root->dismissModalViewControllerAnimated(false);
    // The device still stands at LandscapeRight from the refused turn. Going to the left first
    // makes the next line a change that root can follow.
    UIDevice::currentDevice().setOrientation(UIDeviceOrientation::LandscapeLeft);
    UIDevice::currentDevice().setOrientation(UIDeviceOrientation::LandscapeRight);
    EXPECT_EQ(root->interfaceOrientation(), UIInterfaceOrientation::LandscapeLeft) << "turns again once it is gone";
}

}  // namespace
