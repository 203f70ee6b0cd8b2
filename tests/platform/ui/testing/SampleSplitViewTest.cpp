/*
 * Plays through a split-view application in one long test: a master list whose rows open a
 * documents list, a transfers popover and a settings form sheet. The screens know nothing of each
 * other; a list passes the tapped row to its onSelect closure, and the test's closures decide what
 * to open. The steps build on one another, since the documents screen opened first must still
 * count as shown at the end. Transitions run on the driver's clock, so the test advances it by a
 * transition's duration before checking where that transition led.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ScreenSnapshot.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/controllers/UIPopoverController.h"
#include "platform/ui/controllers/UISplitViewController.h"
#include "platform/ui/controllers/UITableViewController.h"
#include "platform/ui/text/UITextField.h"
#include "platform/ui/testing/UIDriver.h"
#include "support/graphics/ReferenceImage.h"

using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;
using velora::testsupport::ReferenceImage;

namespace {

// Screens written the way the application's are: a master list on the left
// that opens the detail side, a popover and a form sheet.

class TextListScreen : public UITableViewController {
public:
    std::vector<std::string> rows;
    // May be left empty, in which case a tap only deselects the row. The test fills it in after
    // construction because its closures refer to objects created later.
    std::function<void(int row)> onSelect;

    TextListScreen(std::string title, std::vector<std::string> texts) : rows(std::move(texts)) {
        setTitle(std::move(title));
    }
    int tableViewNumberOfRowsInSection(UITableView&, int) override { return static_cast<int>(rows.size()); }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& table,
                                                                    const NSIndexPath& path) override {
        // A reused cell may still carry another row's text, so the text is set on each call, not
        // only for a new cell.
        auto cell = table.dequeueReusableCellWithIdentifier("cell");
        if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "cell");
        cell->textLabel()->setText(rows[static_cast<std::size_t>(path.row())]);
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& path) override {
        // Deselects before calling out, because the closure may replace the detail side or cover
        // the list.
        table.deselectRowAtIndexPath(path, true);
        if (onSelect) onSelect(path.row());
    }
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override {
        return orientation == UIInterfaceOrientation::LandscapeLeft ||
               orientation == UIInterfaceOrientation::LandscapeRight;
    }
};

// Finished transfers: a swipe deletes one.
class TransfersScreen : public TextListScreen {
public:
    using TextListScreen::TextListScreen;
    // Tells the table that the commit method below is implemented; C++ offers no way to ask an
    // object whether it overrides a method.
    bool respondsToCommitEditingStyle() const override { return true; }
    void tableViewCommitEditingStyle(UITableView& table, UITableViewCellEditingStyle,
                                     const NSIndexPath& path) override {
        // The row leaves the data before the table is told, so that the row count the table asks
        // for already matches the deletion: 3 rows become 2.
        rows.erase(rows.begin() + path.row());
        table.deleteRowsAtIndexPaths({path}, UITableViewRowAnimation::Fade);
    }
};

// Counts its appearances. It serves both as the first detail screen and, under a file's name, as
// the screen a document opens.
class HomeScreen : public UIViewController {
public:
    int showings = 0;
    HomeScreen() { setTitle("首页"); }
    void viewWillAppear(bool) override { ++showings; }
};

class SettingsForm : public UIViewController, public UITextFieldDelegate {
public:
    std::shared_ptr<UITextField> nickname = std::make_shared<UITextField>(CGRect{{20, 20}, {300, 40}});
    std::string saved;

    SettingsForm() { setTitle("设置"); }
    void viewDidLoad() override {
        nickname->setPlaceholder("昵称");
        view()->addSubview(nickname);
        // Possible here but not in the constructor: by the time the view loads, a shared_ptr
        // already owns the controller.
        auto self = shared_from_this();
        navigationItem().setRightBarButtonItem(std::make_shared<UIBarButtonItem>(
            UIBarButtonSystemItem::Done, self, [this](UIBarButtonItem&) {
                // Takes the text over before the dismissal starts, while the form is still on the
                // screen.
                saved = nickname->text();
                dismissModalViewControllerAnimated(true);
            }));
    }
};

class TransfersPopoverDelegate : public UIPopoverControllerDelegate {
public:
    int closed = 0;
    void popoverControllerDidDismissPopover(UIPopoverController&) override { ++closed; }
};

TEST(SampleSplitViewTest, MasterListOpensDetailScreensAPopoverAndAFormSheet) {
    UIDriver driver;
    auto home = std::make_shared<HomeScreen>();
    auto master = std::make_shared<TextListScreen>("云存储", std::vector<std::string>{"文档", "传输管理", "设置"});
    auto split = std::make_shared<UISplitViewController>();
    // The first controller is the master column, the second the detail side. The closure below
    // relies on that when it keeps element 0.
    split->setViewControllers(
        {std::make_shared<UINavigationController>(master), std::make_shared<UINavigationController>(home)});
    split->setMasterColumnWidth(207);

    auto documents = std::make_shared<TextListScreen>("文档", std::vector<std::string>{"报告.doc", "预算.xls"});
    auto transfers = std::make_shared<TransfersScreen>("传输管理", std::vector<std::string>{"a.jpg", "b.mp3", "c.doc"});
    auto popoverDelegate = std::make_shared<TransfersPopoverDelegate>();
    // Declared outside the closure that fills it, so the popover outlives the tap and the later
    // steps can reach it.
    std::shared_ptr<UIPopoverController> popover;
    auto settings = std::make_shared<SettingsForm>();

    // Captures the locals by reference, so it may run only while this test body is active; here it
    // runs from within tapRow.
    master->onSelect = [&](int row) {
        if (row == 0) {
            // Keeps the existing master navigation controller and swaps only the detail side.
            split->setViewControllers({split->viewControllers()[0], std::make_shared<UINavigationController>(documents)});
        } else if (row == 1) {
            popover = std::make_shared<UIPopoverController>(std::make_shared<UINavigationController>(transfers));
            popover->setPopoverContentSize({320, 480});
            popover->setDelegate(popoverDelegate);
            // From here on this rectangle hides the int parameter of the same name. It is measured
            // in the table's coordinates, so the table is also the view passed along with it.
            const CGRect row = master->tableView()->rectForRowAtIndexPath({1, 0});
            popover->presentPopoverFromRect(row, *master->tableView(), UIPopoverArrowDirectionLeft, true);
        } else {
            // The wrapping navigation controller is what gets presented, so the sheet style must
            // be set on it and not on the settings screen.
            auto sheet = std::make_shared<UINavigationController>(settings);
            sheet->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
            split->presentViewController(sheet, true);
        }
    };
    documents->onSelect = [&](int row) {
        auto detail = std::make_shared<HomeScreen>();
        detail->setTitle(documents->rows[static_cast<std::size_t>(row)]);
        documents->navigationController()->pushViewController(detail, true);
    };

    driver.keyWindow()->setRootViewController(split);
    EXPECT_EQ(home->showings, 1);
    EXPECT_EQ(driver.tableText(*master->tableView()),
              "table 1 sections\nsection 0 3 rows\n  [0, 0] \"文档\"\n  [0, 1] \"传输管理\"\n  [0, 2] \"设置\"\n");

    // The documents screen replaces the home screen; a file opens on its stack.
    driver.tapRow(*master->tableView(), {0, 0});
    EXPECT_EQ(documents->view()->window(), driver.keyWindow());
    // Index paths are written {row, section}, the reverse of the [section, row] in the table dump:
    // {1, 0} is the second document, "预算.xls".
    driver.tapRow(*documents->tableView(), {1, 0});
    driver.advance(UINavigationController::kTransitionDuration);
    auto bar = documents->navigationController()->navigationBar();
    EXPECT_EQ(bar->titleLabel()->text(), "预算.xls");
    driver.tapBackButton(*bar);
    driver.advance(UINavigationController::kTransitionDuration);
    EXPECT_EQ(documents->navigationController()->topViewController(), documents);

    // Transfers in a popover beside the master list: a finished one is swiped away.
    driver.tapRow(*master->tableView(), {1, 0});
    driver.advance(UIPopoverController::kAnimationDuration);
    // Stops the test here on failure, since the steps that follow all work inside the open
    // popover.
    ASSERT_TRUE(popover->isPopoverVisible());
    // The swipe only brings up the delete button, and the picture is taken in that state. The row
    // goes when the button is tapped, which leaves "a.jpg" and "c.doc".
    driver.swipeRow(*transfers->tableView(), {1, 0});
    ReferenceImage::expectMatches(*ScreenSnapshot::image(), ReferenceImage::beside("platform/ui/testing", "sample-split-view.png"),
                                  3);
    driver.tap(*transfers->tableView()->cellForRowAtIndexPath({1, 0})->deleteConfirmationButton());
    EXPECT_EQ(transfers->rows, (std::vector<std::string>{"a.jpg", "c.doc"}));
    driver.dismissPopoverByTappingOutside(*popover);
    EXPECT_FALSE(popover->isPopoverVisible());
    // The delegate must hear of the tap outside exactly once.
    EXPECT_EQ(popoverDelegate->closed, 1);

    // The settings form sheet: typed into, saved by its Done button, gone.
    driver.tapRow(*master->tableView(), {2, 0});
    driver.advance(UIViewController::kModalTransitionDuration);
    EXPECT_NE(driver.screenText().find("UITextField"), std::string::npos);
    driver.typeInto(*settings->nickname, "小明");
    // One tap does two things: the text is saved at once, while the sheet needs the transition
    // time below to leave the window.
    driver.tapBarItem(*settings->navigationItem().rightBarButtonItem());
    driver.advance(UIViewController::kModalTransitionDuration);
    EXPECT_EQ(settings->saved, "小明");
    EXPECT_EQ(split->presentedViewController(), nullptr);
    EXPECT_EQ(settings->view()->window(), nullptr);
    // The documents screen was put on the detail side at the start and must have stayed in the
    // appeared state under the popover and the sheet.
    EXPECT_EQ(documents->appearance(), UIViewControllerAppearance::Appeared) << "a form sheet hides nothing";
}

}  // namespace
