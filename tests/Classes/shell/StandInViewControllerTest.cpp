// The stand-ins of the screens that come later: made as their callers make
// them, a plain titled view, and a record that they opened.

#include "Classes/shell/StandInViewController.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Classes/shell/BigImageViewController.h"
#include "Classes/shell/BlankViewController.h"
#include "Classes/shell/CloudAppViewController.h"
#include "Classes/shell/UserLoginViewController.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIToolbar.h"

using namespace velora;
using namespace velora::app;

namespace {

// One row of the parameterized suite. The screen comes from a factory, not ready made, so that a
// test builds it after SetUp has emptied the record of opened screens. The portrait answer varies
// by screen and so has a field; landscape left is expected of all and has none.
struct StandInCase {
    const char* className;
    std::function<std::shared_ptr<StandInViewController>()> make;
    const char* title;
    bool turnsToPortrait;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the class name for a
// parameter, where it would otherwise dump the struct's bytes.
void PrintTo(const StandInCase& standIn, std::ostream* out) { *out << standIn.className; }

class StandInViewControllerTest : public ::testing::TestWithParam<StandInCase> {
protected:
    // The record of opened screens is static and outlives a test, so it is emptied here; otherwise
    // the screen opened for one parameter would still be listed for the next.
    void SetUp() override {
        platform::ui::ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        StandInViewController::forgetOpenedScreens();
    }
};

const StandInCase kStandIns[] = {
    {"CloudAppViewController",
     [] { return std::make_shared<CloudAppViewController>(CloudAppViewController::kNibName); }, "云应用", true},
    {"BigImageViewController", [] { return std::make_shared<BigImageViewController>(); }, "图片", false},
    {"UserLoginViewController",
     [] { return std::make_shared<UserLoginViewController>(UserLoginViewController::kNibName); }, "登录", false},
};

// The class name becomes the last part of the test's name, so it has to be unique in the table and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Screens, StandInViewControllerTest, ::testing::ValuesIn(kStandIns),
                         [](const auto& info) { return std::string(info.param.className); });

TEST_P(StandInViewControllerTest, ShowsItsTitleWhateverItsNibHoldsAndRecordsThatItOpened) {
    const StandInCase& standIn = GetParam();
    const auto screen = standIn.make();
    EXPECT_TRUE(StandInViewController::openedScreens().empty()) << "made, not opened";

    // Asking for the view is what opens the screen: the record is empty before this call and holds
    // one name after it.
    const auto view = screen->view();

    // All label texts are gathered and compared as a whole list, so a second label directly in the
    // view fails the test just as a missing title does.
    std::vector<std::string> texts;
    for (const auto& subview : view->subviews()) {
        if (auto label = std::dynamic_pointer_cast<UILabel>(subview)) texts.push_back(label->text());
    }
    EXPECT_EQ(texts, std::vector<std::string>{standIn.title});
    EXPECT_EQ(StandInViewController::openedScreens(), std::vector<std::string>{standIn.className});
    EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation::LandscapeLeft));
    EXPECT_EQ(screen->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation::Portrait), standIn.turnsToPortrait);
}

TEST(BigImageViewControllerTest, KeepsThePathItIsGiven) {
    BigImageViewController viewer;
    // Despite its name this call stores the path, which image() then returns unchanged.
    viewer.getImageName("/tmp/photo.jpg");
    EXPECT_EQ(viewer.image(), "/tmp/photo.jpg");
}

TEST(BlankViewControllerTest, IsTheHomeScreensEmptyPageTurningEveryWay) {
    platform::ui::ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    auto blank = std::make_shared<BlankViewController>(BlankViewController::kNibName);
    const auto view = blank->view();
    EXPECT_EQ(view->frame().size.width, 816);
    EXPECT_EQ(view->frame().size.height, 704);
    EXPECT_TRUE(blank->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation::Portrait));
}

}  // namespace
