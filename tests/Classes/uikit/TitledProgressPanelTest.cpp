/*
 * Checks progress bars whose callers give a share from 0 to 1, while the value shown runs up to
 * the maximum, here 100. A timer moves the shown value towards its target in small steps, so the
 * tests advance the driver's clock and then read the value, the timer and the request for drawing.
 * Where the look matters, the bar is rendered to a picture and single pixels are read. The
 * contacts tile also changes its title and colour on completion and reports presses through a
 * delegate.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/uikit/ContactsViewProgressBar.h"
#include "Classes/uikit/NewProgressBar.h"
#include "Classes/uikit/NewProgress_ipad.h"
#include "Classes/uikit/UIColorExtend.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/testing/TextContrast.h"
#include "platform/ui/UIImageView.h"
#include "support/ui_testing/ScreenDriver.h"
#include "support/graphics/TestPictures.h"
#include "support/ui/ViewPicture.h"

using namespace velora::app;
using namespace velora::testsupport;
using velora::platform::ui::testing::TextContrast;

namespace {

constexpr CGRect kUsedSpaceFrame{{0, 0}, {470, 16}};
constexpr CGRect kTileFrame{{100, 100}, {300, 60}};
// Dark grey (1/3 white), the done part's default.
constexpr int kDoneGrey = 85;

// With a maximum of 100, a share of 0.5 is held and shown as 50.
std::shared_ptr<NewProgress_ipad> usedSpaceBar() {
    auto bar = std::make_shared<NewProgress_ipad>(kUsedSpaceFrame);
    bar->setMaxValue(100);
    bar->setRadius(6);
    return bar;
}

// A difference of 2 per channel is allowed, so rounding while drawing does not fail the check.
bool isDone(const Image& picture, int x, int y) {
    return TestPictures::near(TestPictures::pixelAt(picture, x, y), {kDoneGrey, kDoneGrey, kDoneGrey, 255}, 2);
}

// Keeps the tags in order of arrival, so a test can tell no press, one press and a repeated press
// apart.
class PressRecorder : public NewProgressBarDelegate {
public:
    void buttonPressAction(int tag) override { tags.push_back(tag); }
    std::vector<int> tags;
};

class ContactsTileTest : public ::testing::Test {
protected:
    // Declared before the tile, the driver is constructed first and destroyed last.
    ScreenDriver driver;
    std::shared_ptr<ContactsViewProgressBar> tile = std::make_shared<ContactsViewProgressBar>(kTileFrame);

    void SetUp() override {
        tile->setMaxValue(100);
        tile->setRadius(6);
    }
};

}  // namespace

TEST(TitledProgressPanel, ShownValuesClampAndDrawTheDonePart) {
    ScreenDriver driver;
    auto bar = usedSpaceBar();
    // For 50 the done part ends at 464 × 0.5 + 4 = 236, so x 234 is inside and 236 is outside. A
    // share of 0.005 would be 0.5 but is raised to 1, ending at 8.64. The label drops the
    // fraction: 98.6 reads "98%", though it is drawn as 98.6.
    struct Case {
        float shown;
        std::string scale;
        float drawnAs;
        int lastDoneX;  // -1: no done part
    };
    // The done part ends at (470 - 6) × shown ÷ 100 + 4; from 99 on, the whole bar.
    const Case cases[] = {
        {0, "0%", 0, -1},        {0.005f, "1%", 1, 7},     {0.5f, "50%", 50, 234},
        {0.986f, "98%", 98.6f, 460}, {0.99f, "99%", 99, 466}, {1.5f, "100%", 100, 466},
    };
    for (const auto& c : cases) {
        bar->setTargetValue(c.shown);
        // The picture is made before the values are read, so the checks see them as drawing leaves
        // them.
        const Image picture = ViewPicture::render(*bar);
        EXPECT_EQ(bar->scale(), c.scale) << c.shown;
        EXPECT_FLOAT_EQ(bar->presentValue(), c.drawnAs) << "clamped in place";
        EXPECT_EQ(isDone(picture, 4, 8), c.lastDoneX > 0) << c.shown;
        if (c.lastDoneX > 0) {
            EXPECT_TRUE(isDone(picture, c.lastDoneX, 8)) << c.shown;
            EXPECT_FALSE(isDone(picture, c.lastDoneX + 2, 8)) << c.shown;
        }
    }
}

TEST(TitledProgressPanel, UsedSpaceSweepsDownAndStopsAtTheShare) {
    ScreenDriver driver;
    auto bar = usedSpaceBar();
    bar->setIsRemember(true);
    bar->setCurrentValue(0.9f);
    bar->startProgressAnimate(true);
    // The test keeps its own hold on the timer, so it can later check that the bar both let go of
    // it and invalidated it.
    const auto timer = bar->timer();
    ASSERT_TRUE(timer);
    bar->startProgressAnimate(false);
    EXPECT_EQ(bar->timer(), timer) << "a held timer is not restarted";
    EXPECT_EQ(bar->presentValue(), 100);
    // The sweep starts at the full 100 and falls by 0.4 every 0.02 seconds: ten steps give 96. The
    // share of 90 is reached after 0.5 seconds, so the next 0.4 seconds run past it and must not
    // go lower.
    driver.advance(0.2);
    EXPECT_NEAR(bar->presentValue(), 96, 0.5);
    driver.advance(0.4);
    EXPECT_FLOAT_EQ(bar->presentValue(), 90);
    EXPECT_FALSE(bar->timer());
    EXPECT_FALSE(timer->isValid());
}

TEST(TitledProgressPanel, UsedSpaceFollowingItsShareDrawsOnlyWhenItMoves) {
    ScreenDriver driver;
    auto bar = usedSpaceBar();
    bar->setTargetValue(0.5f);
    driver.advance(0.1);
    // Drawing now clears the pending request, so a later one can only come from the timer or a new
    // value.
    bar->displayIfNeeded();
    driver.advance(1);
    ASSERT_TRUE(bar->timer()) << "a bar counting up follows its target";
    EXPECT_FALSE(bar->needsDisplay()) << "at its target the running timer asks for no drawing";
    bar->setCurrentValue(0.6f);
    // One tick moves the value by 0.4, from 50 to 50.4. The remaining 9.6 takes 24 ticks, about
    // half a second, so the full second below is enough to settle at 60.
    driver.advance(0.02);
    EXPECT_TRUE(bar->needsDisplay());
    EXPECT_NEAR(bar->presentValue(), 50.4, 1e-4);
    driver.advance(1);
    bar->displayIfNeeded();
    // Unlike setCurrentValue, which moves in steps, setTargetValue asks for drawing without
    // waiting for a tick.
    bar->setTargetValue(0.2f);
    EXPECT_TRUE(bar->needsDisplay()) << "a new share shows at once";
}

TEST(TitledProgressPanel, ZeroResetsTheShownValueAndFinishedForcesFull) {
    auto bar = usedSpaceBar();
    bar->setTargetValue(0.4f);
    // Zero is a reset: the shown value drops with the target at once, with no clock running in
    // this test.
    bar->setCurrentValue(0);
    EXPECT_EQ(bar->presentValue(), 0);
    EXPECT_EQ(bar->currentValue(), 0);
    bar->setIsFinsh(true);
    // Once the bar is marked finished, the share passed in is ignored and the maximum is held
    // instead.
    bar->setCurrentValue(0.2f);
    EXPECT_EQ(bar->currentValue(), 100);
}

TEST(TitledProgressPanel, MiniPlayerBarFollowsItsTarget) {
    ScreenDriver driver;
    auto bar = NewProgressBar::create({{0, 0}, {207, 20}});
    bar->setMaxValue(100);
    bar->setCurrentValue(0.3f);
    // Steps come every 0.02 seconds, so 1.19 seconds hold 59 of them and reach 29.5; the 60th
    // falls at 1.2.
    driver.advance(1.19);
    EXPECT_LT(bar->presentValue(), 30);
    driver.advance(0.02);
    EXPECT_NEAR(bar->presentValue(), 30, 1e-4) << "60 steps of 0.5";
    driver.advance(0.1);
    EXPECT_FALSE(bar->isFollowing()) << "at its target the bar wakes no one";
    bar->displayIfNeeded();
    driver.advance(1);
    EXPECT_FALSE(bar->needsDisplay());
    bar->setCurrentValue(0.1f);
    EXPECT_TRUE(bar->isFollowing()) << "a new target";
    // A lower target is not approached in steps: a single tick takes the bar from 30 straight to
    // 10.
    driver.advance(0.02);
    EXPECT_NEAR(bar->presentValue(), 10, 1e-4);
    EXPECT_FALSE(bar->isFollowing());
    bar->setCurrentValue(0);
    EXPECT_EQ(bar->presentValue(), 0);
    EXPECT_TRUE(bar->needsDisplay());

    std::weak_ptr<NewProgressBar> gone = bar;
    bar.reset();
    EXPECT_TRUE(gone.expired()) << "the follow timer does not keep the bar";
    // The clock runs on after the bar is destroyed, so a tick that still reached for it would show
    // up here.
    driver.advance(0.1);
}

TEST_F(ContactsTileTest, FinishedTileShowsItsCompletionTitle) {
    // The message depends on the title, and a title outside the three known ones gets the same
    // message as the first.
    const std::pair<std::string, std::string> cases[] = {
        {"合并通讯录", "本机与网络互相更新"},
        {"上传通讯录", "本机通讯录上传到云端"},
        {"下载通讯录", "云端通讯录覆盖到本机"},
        {"其他", "本机与网络互相更新"},
    };
    for (const auto& [title, message] : cases) {
        auto finished = std::make_shared<ContactsViewProgressBar>(kTileFrame);
        finished->setMaxValue(100);
        finished->setTitle(title, "上次");
        finished->setIsFinsh(true);
        finished->setCurrentValue(1);
        finished->startProgressAnimate();
        // The climb from 0 to 100 ends between 2.45 and 2.55 seconds, and the title changes only
        // then.
        driver.advance(2.45);
        EXPECT_EQ(finished->titleStr(), title) << "still climbing";
        driver.advance(0.1);
        EXPECT_EQ(finished->titleStr(), "已" + title + "完成");
        EXPECT_EQ(finished->messageStr(), message);
        EXPECT_EQ(finished->progressColor(), UIColorExtend::getColor("CCCCCC"));
        EXPECT_FALSE(finished->timer());
    }
}

TEST_F(ContactsTileTest, NetworkErrorKeepsTheTimerUntilFinished) {
    tile->setTitle("上传通讯录", "");
    tile->setIsNetError(true);
    tile->setCurrentValue(0.5f);
    tile->startProgressAnimate();
    driver.advance(1.5);
    EXPECT_FLOAT_EQ(tile->presentValue(), 50);
    ASSERT_TRUE(tile->timer());
    EXPECT_EQ(tile->titleStr(), "上传通讯录");

    // Setting the flag is enough: no new value is given, and the next tick puts up the completion
    // title and ends the timer.
    tile->setIsFinsh(true);
    driver.advance(0.02);
    EXPECT_EQ(tile->titleStr(), "已上传通讯录完成");
    EXPECT_FALSE(tile->timer());

    auto plain = std::make_shared<ContactsViewProgressBar>(kTileFrame);
    plain->setCurrentValue(0.01f);
    plain->startProgressAnimate();
    driver.advance(0.05);
    EXPECT_FALSE(plain->timer()) << "without an error the timer stops at the target";
}

TEST_F(ContactsTileTest, PressShadesAndReportsTheTagWhenItEnds) {
    auto recorder = std::make_shared<PressRecorder>();
    tile->setProgressBarDelegate(recorder);
    tile->setTypeTag(7);
    tile->setClickType(true);
    driver.show(tile);

    const auto touch = driver.touchDown(driver.screenCenterOf(*tile));
    driver.advance(0.02);
    EXPECT_TRUE(tile->click());
    // The point is the middle of the tile in its own coordinates. Even pure white under black at
    // 0.7 comes to 255 × 0.3 = 76.5, which is below 80.
    const Rgba shaded = TestPictures::pixelAt(ViewPicture::render(*tile), 150, 30);
    EXPECT_LT(shaded.r, 80) << "black at 0.7 over the track";

    // A cancelled press keeps the shading.
    auto& press = *tile->gestureRecognizers().front();
    // Switching the recognizer off while the finger is down cancels the press, so lifting the
    // finger reports nothing. It is switched on again for the long press that follows.
    press.setEnabled(false);
    driver.touchUp(touch);
    press.setEnabled(true);
    EXPECT_TRUE(tile->click());
    EXPECT_TRUE(recorder->tags.empty());

    driver.longPress(*tile, 0.1);
    EXPECT_FALSE(tile->click());
    EXPECT_EQ(recorder->tags, std::vector<int>{7});
    EXPECT_EQ(tile->currentValue(), 0);
}

// The percentage reads on the contacts screen, over the empty track and over
// a finished tile, as the screen paints them on its ground.
TEST_F(ContactsTileTest, ThePercentageStandsOutFromTheTileAsTheContactsScreenPaintsIt) {
    // The fixture does not set a resource path, and the images below are looked up by name.
    velora::platform::ui::ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    const auto pattern = [](const char* name) { return UIColor::colorWithPatternImage(UIImage::imageNamed(name)); };
    auto ground = std::make_shared<UIImageView>(UIImage::imageNamed("doc_table_background"));
    ground->setFrame({{0, 0}, {500, 260}});
    tile->setLineColor(UIColorExtend::getColor("c2c2c2"));
    tile->setProgressRemainingColor(pattern("list2.png"));
    tile->setProgressColor(pattern("tiao(2).png"));
    ground->addSubview(tile);
    // Packs the pixel as 0xRRGGBB, the same form as the text colour parsed from hexadecimal below.
    const auto rgb = [](const Rgba& pixel) { return std::uint32_t(pixel.r << 16 | pixel.g << 8 | pixel.b); };
    const std::uint32_t text = std::stoul(TitledProgressPanel::kScaleColor, nullptr, 16);
    for (const bool finished : {false, true}) {
        tile->setIsFinsh(finished);
        tile->setCurrentValue(finished ? 1 : 0);
        tile->startProgressAnimate();
        // Three seconds outlast the climb of about 2.5, so the finished pass is measured on a full
        // tile.
        driver.advance(3);
        // Just left of the percentage, which starts 250 points into the tile.
        const Rgba under = TestPictures::pixelAt(ViewPicture::render(*ground), 100 + 247, 100 + 31);
        EXPECT_GE(TextContrast::ratio(text, rgb(under)), 4.5) << (finished ? "finished, over " : "empty, over ") << under;
    }
}
