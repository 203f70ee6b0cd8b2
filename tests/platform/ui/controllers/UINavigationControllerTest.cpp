/*
 * Runs a navigation controller as the root of the driver's window and checks its stack, the order
 * of its callbacks, the frames of its screens and the contents of its bars. The recording
 * controllers and the recording delegate write into one shared log, so a test can compare their
 * calls as a single sequence. A test acts, takes the log, which also empties it, and compares;
 * animated changes also need the driver's clock moved on before their closing callbacks arrive.
 * Device version and the keyboard answer are shared beyond a single test, so the tests that change
 * them put them back.
 */
#include "platform/ui/controllers/UINavigationController.h"

#include <gtest/gtest.h>

#include "platform/foundation/Device.h"
#include "platform/foundation/Exception.h"
#include "platform/ui/testing/UIDriver.h"
#include "support/ui/RecordingViewController.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;
using velora::testsupport::RecordingViewController;

namespace {

using Log = std::vector<std::string>;

class RecordingNavigationDelegate : public UINavigationControllerDelegate {
public:
    // Takes the same log the view controllers write to; with separate logs the order between
    // delegate and screen callbacks would be lost.
    explicit RecordingNavigationDelegate(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    void navigationControllerWillShowViewController(UINavigationController&, UIViewController& controller,
                                                    bool) override {
        log_->push_back("delegate willShow " + controller.title());
    }
    void navigationControllerDidShowViewController(UINavigationController&, UIViewController& controller,
                                                   bool) override {
        log_->push_back("delegate didShow " + controller.title());
    }

private:
    std::shared_ptr<Log> log_;
};

class UINavigationControllerTest : public ::testing::Test {
protected:
    UIDriver driver;
    // Must stay declared before root and delegate: members are initialised in the order of
    // declaration, and make() hands this pointer on.
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<RecordingViewController> root = make("root");
    std::shared_ptr<UINavigationController> navigation = std::make_shared<UINavigationController>(root);
    std::shared_ptr<RecordingNavigationDelegate> delegate = std::make_shared<RecordingNavigationDelegate>(log);

    UINavigationControllerTest() {
        driver.keyWindow()->setRootViewController(navigation);
        navigation->setDelegate(delegate);
        // Showing the root has already logged its loading and appearing. Dropping that here lets
        // each test compare against its own events alone.
        log->clear();
    }

    std::shared_ptr<RecordingViewController> make(const std::string& name) {
        return std::make_shared<RecordingViewController>(name, log);
    }
    // Empties the log in place. The recorders keep pointing at the same object, so later events
    // still arrive here.
    Log takeLog() { return std::exchange(*log, {}); }
};

TEST_F(UINavigationControllerTest, PushAndPopWithoutAnimationCallBackInThePlatformsOrder) {
    auto second = make("second");
    navigation->pushViewController(second, false);
    // The delegate's two calls bracket the screens' own. The leaving screen comes before the
    // arriving one in both the will pair and the did pair, and loading happens before anything
    // else.
    EXPECT_EQ(takeLog(), (Log{"second load", "delegate willShow second", "root willDisappear", "second willAppear",
                              "root didDisappear", "second didAppear", "delegate didShow second"}));
    EXPECT_EQ(navigation->topViewController(), second);
    EXPECT_EQ(second->navigationController(), navigation);
    // The navigation view is 748 high; the bar takes 44 at the top and leaves 704.
    EXPECT_EQ(second->view()->frame(), (CGRect{{0, 44}, {1024, 704}})) << "below the bar";
    EXPECT_EQ(root->view()->superview(), nullptr);

    EXPECT_EQ(navigation->popViewControllerAnimated(false), second);
    EXPECT_EQ(takeLog(), (Log{"delegate willShow root", "second willDisappear", "root willAppear",
                              "second didDisappear", "root didAppear", "delegate didShow root"}));
    EXPECT_EQ(second->navigationController(), nullptr);
    // With one screen left, a pop answers null and changes nothing.
    EXPECT_EQ(navigation->popViewControllerAnimated(false), nullptr) << "the root stays";
}

TEST_F(UINavigationControllerTest, AnimatedPushEndsAfterTheTransitionOnTheClock) {
    auto second = make("second");
    navigation->pushViewController(second, true);
    // An animated push delivers just the will half at once; the did half waits for the clock.
    EXPECT_EQ(takeLog(), (Log{"second load", "delegate willShow second", "root willDisappear", "second willAppear"}));
    // One tick more than the duration, so that the clock has passed the end of the transition and
    // does not merely stand on it.
    driver.advance(UINavigationController::kTransitionDuration + UIDriver::kTick);
    EXPECT_EQ(takeLog(), (Log{"root didDisappear", "second didAppear", "delegate didShow second"}));
}

TEST_F(UINavigationControllerTest, PopDuringAnAnimatedPushNeverSaysDidAppearAfterWillDisappear) {
    auto second = make("second");
    navigation->pushViewController(second, true);
    // Comes before the clock has moved, so the push is still under way when its screen is popped.
    navigation->popViewControllerAnimated(true);
    driver.advance(1);
    const Log events = takeLog();
    // Searches from the back of the log, so rend() means that the event is not there at all.
    auto last = [&](const std::string& event) { return std::find(events.rbegin(), events.rend(), event); };
    EXPECT_EQ(std::find(events.begin(), events.end(), "second didAppear"), events.end());
    EXPECT_NE(last("root didAppear"), events.rend());
    // Besides the callbacks, the views must settle: root's view is back in the navigation view and
    // second's has no superview left.
    EXPECT_EQ(root->view()->superview(), navigation->view());
    EXPECT_EQ(second->view()->superview(), nullptr);
}

// A screen of the stack that presents another (a player over a loading
// screen) and is popped takes what it presents along.
TEST_F(UINavigationControllerTest, PoppingAScreenThatPresentsOneDismissesThatFirst) {
    auto second = make("second");
    auto shown = make("shown");
    navigation->pushViewController(second, false);
    second->presentModalViewController(shown, false);
    driver.advance(1);
    // Stops the test here if the presentation failed, since the checks below would then say
    // nothing about dismissal.
    ASSERT_EQ(second->presentedViewController(), shown);
    log->clear();

    EXPECT_EQ(navigation->popViewControllerAnimated(false), second);
    driver.advance(1);
    EXPECT_FALSE(navigation->presentedViewController());
    // Leaving the stack is not enough; the presented view must be out of the window as well,
    // though it hung on the popped screen and not on the navigation controller.
    EXPECT_FALSE(shown->view()->window());
    EXPECT_TRUE(root->view()->window());
    const Log events = takeLog();
    EXPECT_NE(std::find(events.begin(), events.end(), "shown didDisappear"), events.end());
    // The pop ends last: the presented screen's didDisappear comes somewhere before the delegate
    // hears that root is shown.
    EXPECT_EQ(events.back(), "delegate didShow root");
}

TEST_F(UINavigationControllerTest, PopToRootAndToAControllerAnswerThePoppedScreens) {
    auto second = make("second");
    auto third = make("third");
    auto fourth = make("fourth");
    for (const auto& controller : {second, third, fourth}) navigation->pushViewController(controller, false);
    log->clear();

    // The stack is root, second, third, fourth. Popping to second answers the removed screens from
    // the bottom up, so third stands before fourth although fourth was on top.
    EXPECT_EQ(navigation->popToViewController(second, false),
              (std::vector<std::shared_ptr<UIViewController>>{third, fourth}));
    EXPECT_EQ(takeLog(), (Log{"delegate willShow second", "fourth willDisappear", "second willAppear",
                              "fourth didDisappear", "second didAppear", "delegate didShow second"}))
        << "screens in between hear nothing";
    // A target that is not on the stack pops nothing and answers an empty list; it does not raise.
    // The next check relies on second still being there.
    EXPECT_TRUE(navigation->popToViewController(make("stranger"), false).empty());
    EXPECT_EQ(navigation->popToRootViewControllerAnimated(false),
              (std::vector<std::shared_ptr<UIViewController>>{second}));
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(UINavigationControllerTest, PushingTwiceOrPushingANavigationControllerRaises) {
    // root is already on the stack, and a controller may stand there once only.
    EXPECT_THROW(navigation->pushViewController(root, false), Exception);
    // A navigation controller may not be pushed onto another, even when it is new and empty.
    EXPECT_THROW(navigation->pushViewController(std::make_shared<UINavigationController>(), false), Exception);
}

TEST_F(UINavigationControllerTest, BackButtonTitledAfterTheScreenBelowPopsWhenTapped) {
    auto second = make("second");
    navigation->pushViewController(second, false);
    auto bar = navigation->navigationBar();
    // An assertion that ends the test, since the next line follows the pointer.
    ASSERT_NE(bar->backButton(), nullptr);
    EXPECT_EQ(bar->backButton()->currentTitle(), "root");
    EXPECT_EQ(bar->titleLabel()->text(), "second");

    driver.tapBackButton(*bar);
    // The tap starts an animated pop, so the clock has to pass the transition before the bar is
    // checked.
    driver.advance(UINavigationController::kTransitionDuration + UIDriver::kTick);
    EXPECT_EQ(navigation->topViewController(), root);
    // root has no screen beneath it, so there is nothing to go back to and no button.
    EXPECT_EQ(bar->backButton(), nullptr);
    EXPECT_EQ(bar->titleLabel()->text(), "root");
}

TEST_F(UINavigationControllerTest, BarButtonItemsShowAndAnswerTaps) {
    int saves = 0;
    auto save = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::Save, root, [&](UIBarButtonItem&) { ++saves; });
    auto back = std::make_shared<UIBarButtonItem>("返回", UIBarButtonItemStyle::Bordered, root,
                                                  [&](UIBarButtonItem&) { navigation->popViewControllerAnimated(false); });
    // Set on root before the push; it gets its turn in the bar once second has been popped.
    root->navigationItem().setRightBarButtonItem(save);
    auto second = make("second");
    second->navigationItem().setLeftBarButtonItem(back);
    navigation->pushViewController(second, false);

    EXPECT_EQ(navigation->navigationBar()->backButton(), nullptr) << "a left item replaces the back button";
    // Runs the item's action, which pops without animation. root and its Save item are therefore
    // in the bar for the next tap, with no need to move the clock.
    driver.tapBarItem(*back);
    EXPECT_EQ(navigation->topViewController(), root);
    driver.tapBarItem(*save);
    EXPECT_EQ(saves, 1);
    save->setEnabled(false);
    driver.tapBarItem(*save);
    EXPECT_EQ(saves, 1) << "a disabled item does nothing";
}

TEST_F(UINavigationControllerTest, ContentFillsTheViewUnderAHiddenOrTranslucentBarAsItChangesAndOverlaysStayOnTop) {
    auto overlay = std::make_shared<UIView>(CGRect{{0, 76}, {1024, 48}});
    // Added straight to the navigation view before the push, so the new screen's view has to be
    // slipped in beneath it.
    navigation->view()->addSubview(overlay);
    auto second = make("second");
    navigation->pushViewController(second, false);
    const auto& subviews = navigation->view()->subviews();
    // A lower position among the subviews is drawn further back, so the content must be found
    // before the overlay.
    EXPECT_LT(std::find(subviews.begin(), subviews.end(), second->view()),
              std::find(subviews.begin(), subviews.end(), overlay));

    // No layout call follows: the screen's frame must be right as soon as the setter returns.
    // Hidden gives the full 748, shown gives 748 - 44 = 704 from y 44.
    navigation->setNavigationBarHidden(true);
    EXPECT_EQ(second->view()->frame(), (CGRect{{0, 0}, {1024, 748}}));
    navigation->setNavigationBarHidden(false);
    EXPECT_EQ(second->view()->frame(), (CGRect{{0, 44}, {1024, 704}}));
    navigation->navigationBar()->setBarStyle(UIBarStyle::BlackTranslucent);
    EXPECT_EQ(second->view()->frame(), (CGRect{{0, 0}, {1024, 748}})) << "the bar turned translucent";
    navigation->navigationBar()->setBarStyle(UIBarStyle::Default);
    // Translucency can come from the bar style or from this flag. The style is back at its default
    // here, so the flag alone is tested.
    navigation->navigationBar()->setTranslucent(true);
    EXPECT_EQ(second->view()->frame(), (CGRect{{0, 0}, {1024, 748}}));
    navigation->navigationBar()->setTranslucent(false);
    EXPECT_EQ(second->view()->frame(), (CGRect{{0, 44}, {1024, 704}})) << "opaque again";
}

TEST_F(UINavigationControllerTest, BarsTakeBackgroundImagesFromSystemFiveOn) {
    EXPECT_TRUE(UINavigationBar::respondsToSetBackgroundImage());
    Device::current().setSystemVersion("4.3");
    EXPECT_FALSE(UINavigationBar::respondsToSetBackgroundImage());
    // The device is shared by the whole process; left at 4.3, it would change what later tests
    // see.
    Device::current().restoreDefaults();
}

TEST_F(UINavigationControllerTest, ToolbarShowsTheTopScreensItemsWithSpaces) {
    auto first = std::make_shared<UIBarButtonItem>("一", UIBarButtonItemStyle::Bordered, root, nullptr);
    auto fixed = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::FixedSpace, root, nullptr);
    fixed->setWidth(85);
    auto flexible = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::FlexibleSpace, root, nullptr);
    auto last = std::make_shared<UIBarButtonItem>("二", UIBarButtonItemStyle::Bordered, root, nullptr);
    // The fixed space stands ahead of the first button, and the flexible one between the two
    // buttons takes up whatever width is left.
    root->setToolbarItems({fixed, first, flexible, last});
    navigation->setToolbarHidden(false);

    auto toolbar = navigation->toolbar();
    // The toolbar takes the lowest 44 of the 748 points, which puts its top at 704.
    EXPECT_EQ(toolbar->frame(), (CGRect{{0, 704}, {1024, 44}}));
    // From the left come the margin, the fixed space of 85, one item spacing and then the button.
    EXPECT_EQ(first->view()->frame().origin.x, UIToolbar::kEdgeMargin + 85 + UIToolbar::kItemSpacing);
    // The flexible space pushes the last button right up to the opposite margin.
    EXPECT_EQ(CGRectGetMaxX(last->view()->frame()), 1024 - UIToolbar::kEdgeMargin);
    // Both bars now cut into the content: 748 - 44 - 44 = 660.
    EXPECT_EQ(root->view()->frame(), (CGRect{{0, 44}, {1024, 660}}));
}

// The program's answer (its category on the platform) stands for every
// navigation controller, presented in a form sheet or not, until withdrawn.
TEST_F(UINavigationControllerTest, TheProgramsKeyboardDismissalAnswerReplacesTheBaseOne) {
    auto sheet = std::make_shared<UINavigationController>(make("form"));
    sheet->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
    // With no answer set, the presentation style decides: a form sheet says yes and the plain
    // controller in the next line says no.
    EXPECT_TRUE(sheet->disablesAutomaticKeyboardDismissal());
    EXPECT_FALSE(navigation->disablesAutomaticKeyboardDismissal());
    UINavigationController::setKeyboardDismissalAnswer(false);
    EXPECT_FALSE(sheet->disablesAutomaticKeyboardDismissal());
    UINavigationController::setKeyboardDismissalAnswer(true);
    EXPECT_TRUE(navigation->disablesAutomaticKeyboardDismissal());
    EXPECT_FALSE(root->disablesAutomaticKeyboardDismissal()) << "other controllers keep theirs";
    // Withdraws the static answer, which would otherwise reach other tests; the sheet then goes
    // back to its own yes.
    UINavigationController::setKeyboardDismissalAnswer(std::nullopt);
    EXPECT_TRUE(sheet->disablesAutomaticKeyboardDismissal());
}

}  // namespace
