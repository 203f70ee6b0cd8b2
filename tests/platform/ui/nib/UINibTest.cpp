/*
 * Builds views from interface files and checks that objects, outlets and actions end up where the
 * files say. Most tests write a small file into a temporary folder, point the main bundle at it,
 * and load it through a view controller or directly through UINib. An owner first declares by name
 * which outlets and actions it offers, and the loader matches the file's connections against those
 * names. Custom classes must be registered before a file that names them is loaded. The last group
 * of tests turns to the application's own files in the resources folder. The bundle path is shared
 * by the whole process, so both fixtures set it themselves.
 */
#include "platform/ui/nib/UINib.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/Exception.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/controls/UISwitch.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/tables/UITableViewCell.h"
#include "platform/ui/controllers/UIToolbar.h"
#include "platform/ui/controllers/UIViewController.h"
#include "platform/ui/testing/UIDriver.h"
#include "support/system/TempDirectory.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;
using velora::testsupport::TempDirectory;

namespace {

// A screen written as the application writes its own: outlets and actions
// declared for its interface file.
class AppsScreen : public UIViewController, public UITableViewDataSource {
public:
    using UIViewController::UIViewController;

    // The declared types matter: an outlet is filled only by an object of its own type. The file
    // below connects toolbar to a label, so that one stays null.
    std::shared_ptr<UILabel> title;
    std::shared_ptr<UIToolbar> toolbar;
    std::shared_ptr<UITableView> table;
    std::vector<int> opened;
    bool awoke = false;

    // The base class is called first so that its own connections stay available; the file connects
    // an outlet named view, which is not declared here.
    void declareNibConnections(NibConnections& connections) override {
        UIViewController::declareNibConnections(connections);
        connections.outlet("titleLabel", title);
        connections.outlet("toolbar", toolbar);
        connections.outlet("table", table);
        // All the buttons share this action, so the sender's tag is what tells them apart.
        connections.action("openCloudApp:", [this](UIControl& sender) { opened.push_back(sender.tag()); });
    }
    // With no rows the table has no cell to ask for, which is why the next method can return null.
    int tableViewNumberOfRowsInSection(UITableView&, int) override { return 0; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath&) override {
        return nullptr;
    }
};

// A row of the program's own class with outlets of its own.
class SongCell : public UITableViewCell {
public:
    std::shared_ptr<UILabel> songName;
    bool awoke = false;

    // Declares just the one outlet, which the file connects from the cell to a label inside it.
    void declareNibConnections(NibConnections& connections) override { connections.outlet("songName", songName); }
    // Leaves a mark, so a test can tell that the loader called the cell after building it.
    void awakeFromNib() override { awoke = true; }
};

// Holds two top-level objects, a root view and a cell, in that order. Connections name objects by
// id, and "owner" stands for the object the file is loaded for. Three connections cannot be made:
// the owner has no noSuchOutlet and no noSuchAction:, and its toolbar outlet does not fit a label.
// The rest must work despite them.
constexpr const char* kScreen = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>objects</key><array>
    <dict><key>class</key><string>UIView</string><key>id</key><string>root</string>
      <key>frame</key><string>{{0, 0}, {816, 704}}</string>
      <key>subviews</key><array>
        <dict><key>class</key><string>UILabel</string><key>id</key><string>title</string>
          <key>frame</key><string>{{10, 10}, {300, 30}}</string><key>text</key><string>云应用</string>
          <key>tag</key><integer>7</integer></dict>
        <dict><key>class</key><string>UIButton</string><key>id</key><string>first</string>
          <key>frame</key><string>{{10, 100}, {100, 100}}</string><key>tag</key><integer>101</integer></dict>
        <dict><key>class</key><string>UIButton</string><key>id</key><string>second</string>
          <key>frame</key><string>{{200, 100}, {100, 100}}</string><key>tag</key><integer>102</integer></dict>
        <dict><key>class</key><string>UITableView</string><key>id</key><string>table</string>
          <key>frame</key><string>{{0, 300}, {816, 404}}</string><key>rowHeight</key><real>57</real></dict>
      </array></dict>
    <dict><key>class</key><string>UITableViewCell</string><key>customClass</key><string>SongCell</string>
      <key>id</key><string>cell</string><key>reuseIdentifier</key><string>song</string>
      <key>subviews</key><array>
        <dict><key>class</key><string>UILabel</string><key>id</key><string>song</string></dict>
      </array></dict>
  </array>
  <key>connections</key><array>
    <dict><key>source</key><string>owner</string><key>outlet</key><string>view</string><key>destination</key><string>root</string></dict>
    <dict><key>source</key><string>owner</string><key>outlet</key><string>titleLabel</string><key>destination</key><string>title</string></dict>
    <dict><key>source</key><string>owner</string><key>outlet</key><string>table</string><key>destination</key><string>table</string></dict>
    <dict><key>source</key><string>owner</string><key>outlet</key><string>noSuchOutlet</string><key>destination</key><string>title</string></dict>
    <dict><key>source</key><string>owner</string><key>outlet</key><string>toolbar</string><key>destination</key><string>title</string></dict>
    <dict><key>source</key><string>table</string><key>outlet</key><string>dataSource</string><key>destination</key><string>owner</string></dict>
    <dict><key>source</key><string>cell</string><key>outlet</key><string>songName</string><key>destination</key><string>song</string></dict>
    <dict><key>source</key><string>first</string><key>action</key><string>openCloudApp:</string><key>target</key><string>owner</string></dict>
    <dict><key>source</key><string>second</string><key>action</key><string>openCloudApp:</string><key>target</key><string>owner</string></dict>
    <dict><key>source</key><string>second</string><key>action</key><string>noSuchAction:</string><key>target</key><string>owner</string></dict>
  </array>
</dict></plist>
)";

// Gives each test an empty folder of its own as the bundle's resource path.
class UINibTest : public ::testing::Test {
protected:
    UIDriver driver;
    TempDirectory folder;

    UINibTest() { ResourceBundle::mainBundle().setResourcePath(folder.path().string()); }
    // The path is global and the folder goes away with the fixture, so later tests must find the
    // application's own resources again.
    ~UINibTest() override { ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR); }

    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before a test loads it.
    void write(const std::string& name, const std::string& contents) { std::ofstream(folder / (name + ".nib")) << contents; }
};

TEST_F(UINibTest, ScreenFromItsInterfaceFileHasItsOutletsAndActionsConnected) {
    // The file names SongCell as a custom class, and the loader can create it only through a
    // registered factory. Each test that expects the cell registers it again, so none depends on
    // another having run first.
    UINib::registerClass("SongCell", [] { return std::make_shared<SongCell>(); });
    write("AppsScreen", kScreen);
    auto screen = std::make_shared<AppsScreen>();
    // The controller is given no file name, so its class name, AppsScreen, leads to the file just
    // written. Making it the root controller loads the view and connects the outlets.
    driver.keyWindow()->setRootViewController(screen);

    ASSERT_NE(screen->title, nullptr);
    EXPECT_EQ(screen->title->text(), "云应用");
    EXPECT_EQ(screen->title->tag(), 7);
    EXPECT_EQ(screen->toolbar, nullptr) << "an outlet of another type stays unconnected";
    ASSERT_NE(screen->table, nullptr);
    EXPECT_EQ(screen->table->rowHeight(), 57);
    // The screen has two base classes, so the address of its data source part can differ from that
    // of the screen. The cast makes both sides the same type of pointer.
    EXPECT_EQ(screen->table->dataSource().get(), static_cast<UITableViewDataSource*>(screen.get()));

    // Tapping 102 before 101 shows that the tags come from the taps and not from the order in the
    // file. The second button also carries the action the owner lacks, which must not disturb this
    // one.
    driver.tap(*driver.viewWithTag(102));
    driver.tap(*driver.viewWithTag(101));
    EXPECT_EQ(screen->opened, (std::vector<int>{102, 101}));
}

TEST_F(UINibTest, ConnectionsTheOwnerLacksAreTracedOnlyWhenTheLogLevelAsks) {
    UINib::registerClass("SongCell", [] { return std::make_shared<SongCell>(); });
    write("AppsScreen", kScreen);
    // The log level is global. The checks in the loop are expectations and not assertions, so a
    // failed one still reaches the line that puts the level back.
    const ConsoleLog::Level before = ConsoleLog::level();
    for (const auto level : {ConsoleLog::Level::Failures, ConsoleLog::Level::Debug}) {
        ConsoleLog::setLevel(level);
        ::testing::internal::CaptureStderr();
        // The screen is new in each round, so the file is loaded and its connections tried again
        // at the new level.
        std::make_shared<AppsScreen>()->view();
        const std::string console = ::testing::internal::GetCapturedStderr();
        if (level == ConsoleLog::Level::Failures) {
            EXPECT_EQ(console, "");
        } else {
            EXPECT_NE(console.find("[<AppsScreen> setValue:forUndefinedKey:]: AppsScreen connects no outlet noSuchOutlet"),
                      std::string::npos) << console;
            EXPECT_NE(console.find("-[AppsScreen noSuchAction:]"), std::string::npos) << console;
        }
    }
    ConsoleLog::setLevel(before);
}

// A plain view whose custom class is one of the platform's becomes one.
TEST_F(UINibTest, APlatformClassServesAsTheCustomClassOfAView) {
    write("Page", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>objects</key><array>
  <dict><key>class</key><string>UIView</string><key>customClass</key><string>UILabel</string>
    <key>id</key><string>label</string><key>frame</key><string>{{5, 38}, {807, 60}}</string></dict>
  <dict><key>class</key><string>UIView</string><key>customClass</key><string>NoSuchView</string>
    <key>id</key><string>plain</string></dict>
</array></dict></plist>
)");
    // The file has no connections, so it can be loaded without an owner.
    const auto objects = UINib::loadNibNamed("Page", nullptr);
    ASSERT_EQ(objects.size(), 2u);
    // The file says UIView with the custom class UILabel, so the cast succeeds only if the custom
    // class decided what was made.
    auto label = std::dynamic_pointer_cast<UILabel>(objects[0]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->frame(), (CGRect{{5, 38}, {807, 60}}));
    EXPECT_NE(objects[1], nullptr) << "an unknown custom class leaves the plain view";
}

TEST_F(UINibTest, FirstAndLastTopLevelObjectsComeInFileOrderWithTheirOwnOutlets) {
    UINib::registerClass("SongCell", [] { return std::make_shared<SongCell>(); });
    write("AppsScreen", kScreen);
    // With no owner the connections to it have nobody to go to, but those between the file's own
    // objects are still made, as the cell's label shows.
    const auto objects = UINib::loadNibNamed("AppsScreen", nullptr);
    ASSERT_EQ(objects.size(), 2u);
    // The cell comes last in the file, after the root view, so it is the last object returned.
    auto cell = std::dynamic_pointer_cast<SongCell>(objects.back());
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->reuseIdentifier(), "song");
    EXPECT_NE(cell->songName, nullptr);
    EXPECT_TRUE(cell->awoke);
}

TEST_F(UINibTest, ARowsOwnViewsMoveAsideForTheDeleteControl) {
    UINib::registerClass("SongCell", [] { return std::make_shared<SongCell>(); });
    write("AppsScreen", kScreen);
    auto cell = std::dynamic_pointer_cast<SongCell>(UINib::loadNibNamed("AppsScreen", nullptr).back());
    ASSERT_NE(cell, nullptr);
    cell->setFrame({{0, 0}, {498, 100}});
    cell->setEditingStyle(UITableViewCellEditingStyleDelete);
    // The cell was loaded outside a table and is on no screen, so the test sets the editing state
    // itself and then asks for the layout.
    cell->setEditing(true, false);
    cell->layoutIfNeeded();
    std::shared_ptr<UIView> control;
    // The delete control is found among the cell's direct subviews by its accessibility label.
    for (const auto& view : cell->subviews()) {
        if (view->accessibilityLabel() == "delete control") control = view;
    }
    ASSERT_NE(control, nullptr);
    // The label may sit inside another view of the cell, so its bounds are converted to the cell's
    // coordinates before they are compared with the control's frame.
    const CGRect name = cell->songName->convertRectToView(cell->songName->bounds(), cell.get());
    EXPECT_GE(name.origin.x, CGRectGetMaxX(control->frame()));
}

TEST_F(UINibTest, DamagedFilesAndUnknownClassesRaise) {
    // The text stops in the middle of the document, so it cannot be parsed.
    write("Broken", "<plist><dict><key>objects</key>");
    EXPECT_THROW(UINib::loadNibNamed("Broken", nullptr), Exception);
    // This file is well formed but asks for a class the loader does not know. That raises, unlike
    // an unknown custom class, which falls back to the plain view.
    write("Strange", R"(<?xml version="1.0"?><plist version="1.0"><dict><key>objects</key><array>
        <dict><key>class</key><string>UIFlux</string></dict></array></dict></plist>)");
    EXPECT_THROW(UINib::loadNibNamed("Strange", nullptr), Exception);
    EXPECT_THROW(UINib::loadNibNamed("Missing", nullptr), Exception);
    // Looking up a missing file by name gives null, while loading it raises.
    EXPECT_EQ(UINib::nibWithNibName("Missing"), nullptr);
}

TEST_F(UINibTest, ControllerNamedAfterAMissingFileRaisesWhenItsViewLoads) {
    // Creating the controller is outside the expectation on purpose of order: the file is not
    // needed until the view is first asked for.
    auto screen = std::make_shared<UIViewController>(std::string("NoSuchScreen"));
    EXPECT_THROW(screen->view(), Exception);
}

// Every interface file of the application loads; the files the screens
// read for tags, first or last objects and actions give what they expect.
class ApplicationInterfaceFilesTest : public ::testing::Test {
protected:
    UIDriver driver;
    // Points the bundle at the application's resources, so these tests do not rely on what an
    // earlier fixture left behind.
    ApplicationInterfaceFilesTest() { ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR); }
};

TEST_F(ApplicationInterfaceFilesTest, EveryFileLoads) {
    int files = 0;
    // The iterator looks at this one folder and does not go into subfolders.
    for (const auto& entry : std::filesystem::directory_iterator(VELORA_RESOURCES_DIR)) {
        if (entry.path().extension() != ".nib") continue;
        ++files;
        const std::string name = entry.path().stem().string();
        // Declared outside the macro so that the result can be checked after it. If loading
        // throws, the list stays empty and the second expectation fails as well.
        std::vector<std::shared_ptr<UIView>> objects;
        // A plain controller stands in as owner. It lacks the outlets and actions of the real
        // screens, which is allowed, since connections an owner does not offer are passed over
        // without raising.
        EXPECT_NO_THROW(objects = UINib::loadNibNamed(name, std::make_shared<UIViewController>())) << name;
        EXPECT_FALSE(objects.empty()) << name;
    }
    // The exact count catches a file that goes missing or a folder with nothing to load, where the
    // loop alone would pass. It has to change whenever an interface file is added or removed.
    EXPECT_EQ(files, 26);
}

TEST_F(ApplicationInterfaceFilesTest, CloudAppsScreenOpensAnAppByTheTappedButtonsTag) {
    // The controller is given the file's name here, so the test class can load an application
    // screen that is not named after it.
    auto screen = std::make_shared<AppsScreen>(std::string("CloudAppViewController"));
    driver.keyWindow()->setRootViewController(std::make_shared<UINavigationController>(screen));
    // Four buttons tagged 101 to 104 are tapped in turn, and the action must report the same tags
    // in the same order.
    for (int tag = 101; tag <= 104; ++tag) driver.tap(*driver.viewWithTag(tag));
    EXPECT_EQ(screen->opened, (std::vector<int>{101, 102, 103, 104}));
}

TEST_F(ApplicationInterfaceFilesTest, ContactHeadersShowTheirNameInTheLabelTagged101) {
    for (const char* name : {"HeaderView", "PersomView"}) {
        // The header is taken as the last top-level object of its file.
        auto view = UINib::loadNibNamed(name, nullptr).back();
        // The cast gives null both when no view has the tag and when the tagged view is not a
        // label, so one check covers both.
        EXPECT_NE(std::dynamic_pointer_cast<UILabel>(view->viewWithTag(101)), nullptr) << name;
    }
}

TEST_F(ApplicationInterfaceFilesTest, RecommendScreenSwitchesCallTheirActionsOnChange) {
    // Declares just the outlet and the action this test follows; other connections in the file do
    // not stop it from loading.
    class Recommend : public UIViewController {
    public:
        using UIViewController::UIViewController;
        std::shared_ptr<UISwitch> sina;
        std::vector<std::string> calls;
        void declareNibConnections(NibConnections& connections) override {
            UIViewController::declareNibConnections(connections);
            connections.outlet("sinaSwitch", sina);
            connections.action("sinaAuthorizedEvents:", [this](UIControl&) { calls.push_back("sina"); });
        }
    };
    auto screen = std::make_shared<Recommend>(std::string("MicroBoRecommendViewController"));
    driver.keyWindow()->setRootViewController(screen);
    ASSERT_NE(screen->sina, nullptr);
    // The switch is flipped as a user would do it, because a change made by the program sends no
    // event. One flip must call the action exactly once.
    driver.toggleSwitch(*screen->sina);
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"sina"}));
}

}  // namespace
