/*
 * Shows the add popover on an 818 x 768 area and compares the delegate calls that taps produce.
 * The screen driver taps buttons or bare points, the popover turns a tap into a call on its
 * delegate, and the recording delegate appends one word per call, so kind, number and order are
 * checked as one list of strings. The list is emptied between the button part and the backdrop
 * part.
 */
#include "Classes/filemanager/folderlist/CloudFFMAddV.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ResourceBundle.h"
#include "support/ui_testing/ScreenDriver.h"

namespace velora::app {
namespace {

using UIDriver = testsupport::ScreenDriver;

class RecordingAddDelegate : public CloudFFMAddVDelegate {
public:
    std::vector<std::string> heard;
    void CloudFFMAddVDelegateClickClickOutSideToRemove(CloudFFMAddV&) override { heard.push_back("outside"); }
    void CloudFFMAddVDelegateClickAddPic(CloudFFMAddV&) override { heard.push_back("pictures"); }
    void CloudFFMAddVDelegateClickAddMovie(CloudFFMAddV&) override { heard.push_back("movie"); }
    void CloudFFMAddVDelegateClickAddMusic(CloudFFMAddV&) override { heard.push_back("music"); }
    void CloudFFMAddVDelegateClickAddDoc(CloudFFMAddV&) override { heard.push_back("documents"); }
    void CloudFFMAddVDelegateClickCreateFold(CloudFFMAddV&) override { heard.push_back("new folder"); }
};

TEST(CloudFFMAddV, EachButtonAndTheBackdropReachTheDelegateButTheGapsDoNot) {
    UIDriver driver;
    ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    auto popover = CloudFFMAddV::create({{0, 0}, {818, 768}});
    auto delegate = std::make_shared<RecordingAddDelegate>();
    // The test keeps its own reference, so the words can still be read after the popover's
    // delegate is cleared further down.
    popover->setDelegate(delegate);
    driver.show(popover);

    for (const auto& button : {popover->pictureButton(), popover->movieButton(), popover->musicButton(),
                               popover->documentButton(), popover->newFolderButton()}) {
        driver.tap(*button);
    }
    EXPECT_EQ(delegate->heard,
              (std::vector<std::string>{"pictures", "movie", "music", "documents", "new folder"}));
    EXPECT_EQ(popover->panel()->frame(), (CGRect{{540, 72}, {188, 199}}));
    for (const auto& button : {popover->pictureButton(), popover->movieButton(), popover->musicButton(),
                               popover->documentButton(), popover->newFolderButton()}) {
        const CGSize picture = button->currentImage()->size();
        EXPECT_LE(picture.height, button->frame().size.height) << "a picture stands out of its button and the panel";
        EXPECT_LE(picture.width, button->frame().size.width);
    }

    delegate->heard.clear();
    driver.tapAt({560, 80});   // the panel's top margin
    driver.tapAt({700, 250});  // beside the new-folder button
    EXPECT_TRUE(delegate->heard.empty());
    driver.tapAt({100, 600});
    // The panel spans x 540 to 728 and y 72 to 271. This point is level with it but right of 728,
    // so it counts as outside just as the far one before it does.
    driver.tapAt({760, 100});
    EXPECT_EQ(delegate->heard, (std::vector<std::string>{"outside", "outside"}));

    popover->setDelegate({});
    driver.tapAt({100, 600});
    driver.tap(*popover->movieButton());
    // Still the two "outside" words from before: a popover that went on calling its former
    // delegate would have made it three or four.
    EXPECT_EQ(delegate->heard.size(), 2u) << "without a delegate a tap does nothing";
}

}  // namespace
}  // namespace velora::app
