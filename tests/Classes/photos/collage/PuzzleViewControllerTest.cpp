/*
 * Checks the collage editor's canvas: tiles, decorative frame, bottom bar and swapping two photos
 * by a long press. A test opens the editor with a number of pictures, then taps the bar or moves a
 * finger, with time passing only as the driver's clock is advanced. Expected tile places are read
 * from the editor's own layout table rather than repeated here. Each change is animated, so the
 * clock must pass the animation's length before frames are compared.
 */
#include "Classes/photos/collage/PuzzleViewController.h"

#include <gtest/gtest.h>

#include "platform/ui/ResourceBundle.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "support/app/MeantClipping.h"
#include "support/ui_testing/ScreenDriver.h"
#include "support/graphics/TestPictures.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

using P = PuzzleViewController;

UIImageRef solid(std::uint32_t rgb, int width = 400, int height = 600) {
    return UIImage::imageWithCGImage(TestPictures::make(width, height, [rgb](int, int) { return TestPictures::opaque(rgb); }),
                                     1, UIImageOrientation::Up);
}

class PuzzleViewControllerTest : public ::testing::Test {
protected:
    ScreenDriver driver;
    std::shared_ptr<P> editor = std::make_shared<P>();

    void SetUp() override {
        // The resource directory has to be known before a screen opens, since pictures such as the
        // frames are found by file name.
        ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        MeantClipping::markCollageScreens(driver.layoutCheck());
    }
    void TearDown() override { driver.keyWindow()->setRootViewController(nullptr); }

    // Hands the pictures over before the editor goes on screen, because their number decides the
    // layouts and frames on offer. There are five colours, so a sixth picture repeats the first
    // one.
    void open(std::size_t pictures) {
        const std::uint32_t colours[] = {0xcc3333, 0x33cc33, 0x3333cc, 0xcccc33, 0x33cccc};
        std::vector<UIImageRef> chosen;
        for (std::size_t i = 0; i < pictures; ++i) chosen.push_back(solid(colours[i % 5]));
        editor->getAllImage(chosen);
        driver.keyWindow()->setRootViewController(std::make_shared<UINavigationController>(editor));
        driver.settle();
    }
    std::vector<CGRect> tileFrames() const {
        std::vector<CGRect> frames;
        for (const auto& tile : editor->viewArr()) frames.push_back(tile->frame());
        return frames;
    }
    // Turns one row of the layout table into rectangles. Entry 0 of a row is no tile, so reading
    // starts at 1 and tile i of the editor matches entry i + 1.
    std::vector<CGRect> layoutTiles(std::size_t layout) const {
        std::vector<CGRect> frames;
        const auto& texts = editor->picArr().at(layout);
        for (std::size_t i = 1; i < texts.size(); ++i) frames.push_back(CGRectFromString(texts[i]));
        return frames;
    }
    CGPoint screen(CGPoint inEditor) { return driver.screenPointIn(*editor->view(), inEditor); }
    CGPoint centreOf(CGRect rect) { return {rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2}; }
    // A long press that begins on the tile and holds past the minimum.
    std::shared_ptr<UITouch> pressTile(std::size_t tile, CGPoint& at) {
        // The finger's place is handed back in editor coordinates through the second parameter, so
        // that later moves can be given as distances from it.
        at = centreOf(editor->hitRectOf(*editor->viewArr().at(tile)));
        auto touch = driver.touchDown(screen(at));
        // Two ticks more than the minimum make sure that the press has been recognised when this
        // returns.
        driver.advance(P::kLongPressSeconds + 2 * ScreenDriver::kTick);
        return touch;
    }
    void moveBy(const std::shared_ptr<UITouch>& touch, CGPoint& at, CGFloat dx) {
        at.x += dx;
        driver.touchMove(touch, screen(at));
    }
    // Lifts the finger and lets the change animation run out, so the caller sees the final frames.
    void release(const std::shared_ptr<UITouch>& touch) {
        driver.touchUp(touch);
        driver.advance(P::kChangeAnimationSeconds + ScreenDriver::kTick);
    }
};

TEST_F(PuzzleViewControllerTest, OpensWithTheFirstLayoutUnderTheFirstFrameAndTheBarForTheCount) {
    open(4);
    EXPECT_EQ(editor->photoView()->frame(), PuzzleLayoutTable::kCanvas);
    EXPECT_EQ(tileFrames(), layoutTiles(0));
    for (std::size_t i = 0; i < 4; ++i) {
        // Tile tags count from 1001 in picture order, and each tile shows the picture of the same
        // index.
        EXPECT_EQ(editor->viewArr()[i]->tag(), 1001 + static_cast<int>(i));
        EXPECT_EQ(editor->viewArr()[i]->image(), editor->imageArr()[i]);
    }
    EXPECT_EQ(editor->photoView2()->frame(), (CGRect{{0, 0}, {362, 476}}));
    EXPECT_EQ(editor->photoView()->subviews().back(), editor->photoView2()) << "the frame lies over the tiles";
    // The frame covers all the tiles, so it must let touches through or no tile could be pressed.
    EXPECT_FALSE(editor->photoView2()->isUserInteractionEnabled());
    // The count picks the set of frames: four pictures get the names that begin with 4.
    EXPECT_EQ(editor->typeArr()[0], (std::vector<std::string>{"41.png", "42.png", "43.png", "44.png", "45.png"}));
    const auto& bar = *editor->bottomBar();
    // Layout buttons are tagged from 100 and frame buttons from 200, so 104 and 204 are the fifth
    // of each list.
    EXPECT_EQ(bar.layoutList()->viewWithTag(104)->frame(), (CGRect{{315, 13}, {55, 73}}));
    EXPECT_EQ(bar.frameList()->viewWithTag(204)->frame(), (CGRect{{375, 13}, {78, 78}}));
    EXPECT_FALSE(bar.layoutList()->isHidden());
    EXPECT_TRUE(bar.frameList()->isHidden());
    EXPECT_TRUE(editor->selectView()->isHidden());
    EXPECT_EQ(editor->saveButton()->titleForState(UIControlStateNormal), P::kSaveButtonTitle);
    EXPECT_EQ(driver.layoutFindings(), "");
}

TEST_F(PuzzleViewControllerTest, TheBarSwitchesLayoutsAndFramesSeparately) {
    open(3);
    auto& bar = *editor->bottomBar();
    driver.tap(*bar.layoutList()->viewWithTag(102));
    driver.advance(P::kChangeAnimationSeconds + ScreenDriver::kTick);
    // Tag 102 stands for layout 102 − 100 = 2, the third row of the table.
    EXPECT_EQ(tileFrames(), layoutTiles(2));
    EXPECT_EQ(centreOf(bar.layoutMarker()->frame()), centreOf(bar.layoutList()->viewWithTag(102)->frame()));

    driver.tap(*bar.btn2());
    EXPECT_TRUE(bar.layoutList()->isHidden());
    EXPECT_FALSE(bar.frameList()->isHidden());
    driver.tap(*bar.frameList()->viewWithTag(202));
    driver.advance(P::kChangeAnimationSeconds + ScreenDriver::kTick);
    EXPECT_EQ(editor->photoView2()->image()->name(), "03.png");
    EXPECT_EQ(tileFrames(), layoutTiles(2)) << "a frame leaves the tiles alone";
    EXPECT_EQ(driver.layoutFindings(), "");
}

TEST_F(PuzzleViewControllerTest, CountsOutsideTwoToFiveGiveNoCanvasNoTilesAndAnEmptyBar) {
    for (std::size_t count : {1u, 6u}) {
        // Each count gets an editor of its own, since the previous one has already been set up
        // with other pictures.
        editor = std::make_shared<P>();
        open(count);
        EXPECT_FALSE(editor->photoView()) << count;
        EXPECT_TRUE(editor->viewArr().empty());
        EXPECT_EQ(editor->bottomBar()->layoutList()->viewWithTag(100), nullptr);
        // With no tiles there is nothing to lay out. These two calls, one for a layout and one for
        // a frame, only have to return without harm.
        editor->changeImageStyle(100);
        editor->changeImageStyle(204);
    }
}

TEST_F(PuzzleViewControllerTest, DraggingTheFrameOntoAnotherTileSwapsTheTwoPhotos) {
    open(2);
    const auto right = editor->hitRectOf(*editor->viewArr()[1]);
    // Given as numbers because the steps below depend on it: the tile reaches from x = 406 to 579
    // and from y = 93 to 561 in the editor.
    EXPECT_EQ(right, (CGRect{{406, 93}, {173, 468}}));
    CGPoint at;
    auto touch = pressTile(0, at);
    EXPECT_FALSE(editor->selectView()->isHidden());
    EXPECT_EQ(editor->selectView()->frame(), editor->hitRectOf(*editor->viewArr()[0]));
    moveBy(touch, at, 50);
    // Over its own tile the selection frame follows the finger point for point, so 50 points of
    // movement shift its centre by 50.
    EXPECT_EQ(editor->selectView()->center().x, centreOf(editor->hitRectOf(*editor->viewArr()[0])).x + 50);
    moveBy(touch, at, 50);
    driver.advance(P::kSnapAnimationSeconds + ScreenDriver::kTick);
    EXPECT_EQ(editor->selectView()->frame(), right) << "the frame snaps onto the tile it entered";
    // Only the snap animation has been waited for. The next test waits kSnapSeconds after each
    // move, so that none of its moves is dropped.
    moveBy(touch, at, 30);
    EXPECT_EQ(editor->selectView()->frame(), right) << "moves during the snap are dropped";
    release(touch);

    const auto first = layoutTiles(0);
    // The tiles keep their order in the array and trade frames: tile 0 now lies in the second
    // place and tile 1 in the first.
    EXPECT_EQ(tileFrames(), (std::vector<CGRect>{first[1], first[0]}));
    EXPECT_TRUE(editor->selectView()->isHidden());
    EXPECT_FALSE(editor->viewArr()[0]->select());

    editor->changeImageStyle(101);
    driver.advance(P::kChangeAnimationSeconds + ScreenDriver::kTick);
    EXPECT_EQ(tileFrames(), layoutTiles(1)) << "a layout change puts each photo back in its own place";
    EXPECT_EQ(driver.layoutFindings(), "");
}

TEST_F(PuzzleViewControllerTest, ReleasesThatLeaveNoOtherTileChangeNothing) {
    open(2);
    const auto before = tileFrames();
    struct Case {
        const char* name;
        std::vector<CGFloat> moves;  // each after the snap time has passed
    };
    // A move of 20 stays within the pressed tile. The detour goes 100 points to the other tile,
    // far enough to snap there, and returns to the start, so only the place of release may count.
    const Case cases[] = {
        {"over its own tile", {20}},
        {"after a detour back", {100, -100}},
    };
    for (const Case& c : cases) {
        CGPoint at;
        auto touch = pressTile(0, at);
        for (CGFloat dx : c.moves) {
            moveBy(touch, at, dx);
            driver.advance(P::kSnapSeconds + ScreenDriver::kTick);
        }
        release(touch);
        EXPECT_EQ(tileFrames(), before) << c.name;
        EXPECT_TRUE(editor->selectView()->isHidden()) << c.name;
    }

    // The press starts beside the tiles and then moves to (500, 300), which is inside the right
    // tile's 406 to 579 by 93 to 561. Arriving there later must not pick the tile up.
    auto touch = driver.touchDown(screen({100, 300}));
    driver.advance(P::kLongPressSeconds + 2 * ScreenDriver::kTick);
    driver.touchMove(touch, screen({500, 300}));
    EXPECT_TRUE(editor->selectView()->isHidden()) << "a press outside every tile takes none";
    driver.touchUp(touch);
    driver.settle();
    EXPECT_EQ(tileFrames(), before);
}

TEST_F(PuzzleViewControllerTest, OfSeveralTouchedTilesThePressTakesTheOneUnderTheFinger) {
    open(3);
    // This tap touches the third tile beforehand. The press that follows on the first one must
    // still select the tile under the finger and not the one touched earlier.
    driver.tap(*editor->viewArr()[2]);
    CGPoint at;
    auto touch = pressTile(0, at);
    EXPECT_EQ(editor->selectView()->frame(), editor->hitRectOf(*editor->viewArr()[0]));
    release(touch);
}

}  // namespace
