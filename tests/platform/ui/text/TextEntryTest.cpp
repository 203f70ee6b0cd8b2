/*
 * Tests text entry from the field to the drawn keyboard and on to the form sheet that makes room
 * for it. The fixture puts an empty host controller on the screen; tests either add a field to its
 * view or present a sheet from it. The keyboard is one shared object whose moves are animated, so
 * the tests advance the driver's clock by the animation's length before they look at frames or
 * visibility.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/text/KeyboardWindow.h"
#include "platform/ui/controllers/ModalPresentation.h"
#include "platform/ui/RectValue.h"
#include "platform/ui/ScreenSnapshot.h"
#include "platform/ui/text/UIKeyboard.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/text/UIPasteboard.h"
#include "platform/ui/text/UITextField.h"
#include "platform/ui/testing/UIDriver.h"
#include "support/graphics/ReferenceImage.h"

namespace velora::platform::ui {
namespace {

using testing::UIDriver;
using testsupport::ReferenceImage;

// Notes each replacement text it is asked about and answers with the value of allows, which a test
// can flip between two edits.
struct CountingDelegate : UITextFieldDelegate {
    bool allows = true;
    std::vector<std::string> asked;
    bool textFieldShouldChangeCharactersInRange(UITextField&, NSRange, const std::string& replacement) override {
        asked.push_back(replacement);
        return allows;
    }
};

// A form sheet with one field; the application's navigation controllers
// let the keyboard go as the platform's would not.
class SheetScreen : public UIViewController {
public:
    // Placed low on purpose: in a sheet that starts at y 74 the field lies around y 594, well
    // below the keyboard's top edge at 416, so the sheet has to move.
    std::shared_ptr<UITextField> field = std::make_shared<UITextField>(CGRect{{20, 520}, {300, 31}});
    void viewDidLoad() override {
        view()->setBackgroundColor(UIColor::whiteColor());
        field->setBorderStyle(UITextBorderStyle::RoundedRect);
        view()->addSubview(field);
    }
};

class DismissingNavigation : public UINavigationController {
public:
    using UINavigationController::UINavigationController;
    // Lets the keyboard go when a field in a form sheet gives up the focus, the opposite of the
    // default that the first half of the sheet test checks.
    bool disablesAutomaticKeyboardDismissal() const override { return false; }
};

struct KeyboardNotes {
    std::vector<std::pair<std::string, CGFloat>> heard;  // name, end height
    KeyboardNotes() {
        // The four notifications go into one list, so a test checks their order as well as their
        // number.
        for (const char* name : {UIKeyboard::kWillShowNotification, UIKeyboard::kDidShowNotification,
                                 UIKeyboard::kWillHideNotification, UIKeyboard::kDidHideNotification}) {
            NotificationCenter::defaultCenter().addObserver(this, name, nullptr, [this](const Notification& note) {
                const auto end = RectValue::from(note.userInfo->get(UIKeyboard::kFrameEndUserInfoKey));
                // A height of -1 marks a notification without a usable end frame; it can match
                // none of the expected heights.
                heard.emplace_back(note.name, end ? end->size.height : -1);
            });
        }
    }
    // The observers hold a raw pointer to this object, so they must be gone before it is.
    ~KeyboardNotes() { NotificationCenter::defaultCenter().removeObserver(this); }
};

class TextEntryTest : public ::testing::Test {
protected:
    UIDriver driver;
    std::shared_ptr<UIViewController> host = std::make_shared<UIViewController>();

    void SetUp() override {
        // Layout findings after a driver action are recorded as failures but do not stop the test.
        driver.checkLayoutAfterEachAction([](const std::string& findings) { ADD_FAILURE() << findings; });
        driver.keyWindow()->setRootViewController(host);
        driver.settle();
    }

    // Adds the field to a host that is already on the screen, so it can be tapped at once. The
    // delegate may be null.
    std::shared_ptr<UITextField> shownField(const std::shared_ptr<UITextFieldDelegate>& delegate) {
        auto field = std::make_shared<UITextField>(CGRect{{100, 100}, {300, 31}});
        field->setDelegate(delegate);
        host->view()->addSubview(field);
        return field;
    }
};

TEST_F(TextEntryTest, APasteIsOneChangeAndARefusingDelegateKeepsTheText) {
    auto delegate = std::make_shared<CountingDelegate>();
    auto field = shownField(delegate);
    int changes = 0;
    field->addTarget(field, [&](UIControl&) { ++changes; }, UIControlEventEditingChanged);
    UIPasteboard::generalPasteboard().setString("粘贴的文字");
    driver.typeInto(*field, "a");
    // Typing the "a" already asked the delegate and raised a change, so both records are cleared
    // to count the paste alone.
    delegate->asked.clear();
    changes = 0;
    driver.paste();
    EXPECT_EQ(field->text(), "a粘贴的文字");
    // Five characters are pasted, but the delegate is asked once, with the whole text.
    EXPECT_EQ(delegate->asked, std::vector<std::string>{"粘贴的文字"});
    EXPECT_EQ(changes, 1);

    delegate->allows = false;
    // A refused paste must leave the text alone and also raise no change event, so the count stays
    // at 1.
    driver.paste();
    EXPECT_EQ(field->text(), "a粘贴的文字");
    EXPECT_EQ(changes, 1);
}

TEST_F(TextEntryTest, TheDrawnKeyboardShowsTypesGrowsAndHides) {
    // Created before the tap, so that the first notification is heard too.
    KeyboardNotes notes;
    auto field = shownField(nullptr);
    driver.tap(*field);
    driver.advance(UIKeyboard::kAnimationDuration);
    const auto& window = UIKeyboard::shared().window();
    ASSERT_TRUE(window);
    // The keyboard sits at the bottom of the 768-high screen: 768 - 352 = 416. At the height of
    // 400 set further down, the top edge becomes 368.
    EXPECT_EQ(window->frame(), (CGRect{{0, 416}, {1024, 352}}));
    // The delete key takes back the "x", which leaves "hi" and the space.
    for (const char* key : {"h", "i", KeyboardWindow::kSpaceKey, "x", KeyboardWindow::kDeleteKey})
        driver.tapKey(key);
    EXPECT_EQ(field->text(), "hi ");
    ReferenceImage::expectMatches(*ScreenSnapshot::image(), ReferenceImage::beside("platform/ui", "keyboard-shown.png"), 3);

    UIKeyboard::shared().setHeight(400);
    driver.advance(UIKeyboard::kAnimationDuration);
    EXPECT_EQ(window->frame(), (CGRect{{0, 368}, {1024, 400}}));
    driver.tapKey(KeyboardWindow::kHideKey);
    driver.advance(UIKeyboard::kAnimationDuration);
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_TRUE(window->isHidden());
    using Heard = std::vector<std::pair<std::string, CGFloat>>;
    // Growing the visible keyboard announces a second pair of show notifications with the new
    // height and no hide in between. The hide pair still carries the last height, 400.
    EXPECT_EQ(notes.heard, (Heard{{UIKeyboard::kWillShowNotification, 352},
                                  {UIKeyboard::kDidShowNotification, 352},
                                  {UIKeyboard::kWillShowNotification, 400},
                                  {UIKeyboard::kDidShowNotification, 400},
                                  {UIKeyboard::kWillHideNotification, 400},
                                  {UIKeyboard::kDidHideNotification, 400}}));
}

TEST_F(TextEntryTest, AFormSheetMovesAboveTheKeyboardAndKeepsItUnlessItsControllerLetsGo) {
    auto screen = std::make_shared<SheetScreen>();
    screen->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
    host->presentModalViewController(screen, false);
    driver.settle();
    const auto sheet = screen->view()->superview();
    EXPECT_EQ(sheet->frame().origin.y, 74);
    driver.tap(*screen->field);
    driver.advance(UIKeyboard::kAnimationDuration);
    EXPECT_EQ(sheet->frame().origin.y, ModalPresentation::kSheetTopMargin);
    ReferenceImage::expectMatches(*ScreenSnapshot::image(), ReferenceImage::beside("platform/ui", "keyboard-form-sheet.png"), 3);
    // Only the focus is given up; the sheet stays, and so must the keyboard.
    screen->field->resignFirstResponder();
    driver.advance(UIKeyboard::kAnimationDuration);
    EXPECT_TRUE(UIKeyboard::shared().isVisible()) << "a form sheet keeps the keyboard by default";
    screen->dismissModalViewControllerAnimated(false);
    driver.advance(UIKeyboard::kAnimationDuration);
    EXPECT_FALSE(UIKeyboard::shared().isVisible()) << "but not once it has gone";

    auto inner = std::make_shared<SheetScreen>();
    // The navigation controller is what gets presented here, so its override decides about the
    // keyboard, not the screen inside it.
    auto navigation = std::make_shared<DismissingNavigation>(inner);
    navigation->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
    host->presentModalViewController(navigation, false);
    driver.settle();
    inner->field->becomeFirstResponder();
    inner->field->resignFirstResponder();
    driver.advance(UIKeyboard::kAnimationDuration);
    EXPECT_FALSE(UIKeyboard::shared().isVisible()) << "the navigation controller lets the keyboard go";
    // With the keyboard gone, the sheet must return to the y it had before, 74.
    EXPECT_EQ(navigation->view()->superview()->frame().origin.y, 74) << "the sheet came back down";
}

TEST_F(TextEntryTest, ADismissedFormSheetTakesItsEditingAndKeyboardAlong) {
    auto screen = std::make_shared<SheetScreen>();
    screen->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
    host->presentModalViewController(screen, false);
    driver.settle();
    driver.tap(*screen->field);
    driver.advance(UIKeyboard::kAnimationDuration);
    ASSERT_TRUE(UIKeyboard::shared().isVisible());
    // The field still has the focus at this point and nothing resigns it by hand, so the dismissal
    // itself has to end the editing and take the keyboard away.
    screen->dismissModalViewControllerAnimated(true);
    driver.advance(UIViewController::kModalTransitionDuration);
    EXPECT_FALSE(screen->field->isFirstResponder());
    EXPECT_FALSE(UIKeyboard::shared().isVisible());
}

}  // namespace
}  // namespace velora::platform::ui
