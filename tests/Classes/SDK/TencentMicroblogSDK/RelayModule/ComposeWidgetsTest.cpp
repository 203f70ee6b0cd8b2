/*
 * Checks the small views of the compose screen and the helper that turns pictures upright. Views
 * with timers or buttons are shown through the screen driver, whose advance() moves the time on
 * and whose tap() presses a view; the others are built and measured directly. Expected frames are
 * worked out from the sizes the views are made with. The resource path is set before each test so
 * that the views can find their pictures.
 */
#include <gtest/gtest.h>

#include "Classes/SDK/TencentMicroblogSDK/RelayModule/AttachedPictureCtrlView.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/AttachedPictureView.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/UIImageRotate.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/UINoteView.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/UIWaitingView.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/WordsLeftView.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/contractibleImageView.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIGraphics.h"
#include "support/app/MeantClipping.h"
#include "support/ui_testing/ScreenDriver.h"
#include "support/graphics/TestPictures.h"

namespace velora::app {
namespace {

using testsupport::Rgba;
using testsupport::TestPictures;

class ComposeWidgetsTest : public ::testing::Test {
protected:
    testsupport::ScreenDriver driver;

    void SetUp() override {
        ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        // Tells the driver's layout check which clipping in these widgets is meant, so that it is
        // not reported.
        testsupport::MeantClipping::markComposeWidgets(driver.layoutCheck());
    }

    // A plain picture at scale 1, so its size in points equals its pixels; the tests use its size,
    // not its content.
    static UIImageRef picture(CGFloat width, CGFloat height) {
        return UIImage::imageWithCGImage(
            TestPictures::make(static_cast<int>(width), static_cast<int>(height), [](int, int) { return Rgba{9, 9, 9, 255}; }),
            1, UIImageOrientation::Up);
    }
};

TEST_F(ComposeWidgetsTest, WordsLeftSitsFiveFromTheEdgeAtFullCountAndTwelveOtherwise) {
    auto words = std::make_shared<WordsLeftView>(CGRect{{0, 0}, {100, 20}});
    EXPECT_EQ(words->labelWord()->text(), "0");
    EXPECT_EQ(words->labelWord()->tag(), WordsLeftView::kLabelTag);
    // 140 is the full count. For 138 the label's right edge lies at 100 - 12 = 88, for 140 at 100
    // - 5 = 95; a negative count is shown with its sign.
    const std::pair<int, CGFloat> cases[] = {{140, 5}, {138, 12}, {-3, 12}};
    for (const auto& [number, inset] : cases) {
        words->setWordsNum(number);
        const std::string text = std::to_string(number);
        const CGRect frame = words->labelWord()->frame();
        EXPECT_EQ(words->labelWord()->text(), text);
        // The label is 12 wider than its text, so the left edge moves with the number while the
        // right edge keeps its inset.
        EXPECT_DOUBLE_EQ(frame.size.width, WordsLeftView::getTextWidth(text) + 12) << number;
        EXPECT_DOUBLE_EQ(frame.origin.x + frame.size.width, 100 - inset) << number;
        EXPECT_DOUBLE_EQ(frame.size.height, 17);
    }
    EXPECT_EQ(WordsLeftView::getTextWidth(""), 0);
    EXPECT_GT(WordsLeftView::getTextWidth("-3"), 0);
}

TEST_F(ComposeWidgetsTest, TheNoteFadesOverThreeSecondsAndHidesItself) {
    auto note = std::make_shared<UINoteView>(CGRect{{0, 0}, {160, 160}});
    driver.show(note);
    EXPECT_TRUE(note->isHidden());
    EXPECT_EQ(note->setNoteText(""), (CGSize{0, 0}));
    EXPECT_EQ(note->label()->frame(), CGRect{}) << "an empty text changes nothing";

    const CGSize size = note->setNoteText("网络错误");
    EXPECT_GT(size.width, 0);
    // The label is centred in the 160 wide note and sized to its text.
    EXPECT_EQ(note->label()->frame(), (CGRect{{(160 - size.width) / 2, 105}, size}));
    note->showNoteView();
    EXPECT_FALSE(note->isHidden());
    // 2.9 and then 0.2 seconds bracket the end of the fade at three seconds.
    driver.advance(2.9);
    EXPECT_FALSE(note->isHidden());
    driver.advance(0.2);
    EXPECT_TRUE(note->isHidden());
    EXPECT_EQ(note->square()->alpha(), 0);

    // A later note, shown while the first fades, stays for its own three seconds.
    note->showNoteViewAfter("请求超时", 1.5);
    // Counted from the delayed call: hidden at 1.4, shown by 1.6. At 2.6 the note is shown again,
    // so its new end is 5.6. The check at 5.5 lies past the first fade's end at 4.5 and must still
    // find the note; at 5.7 it is gone.
    driver.advance(1.4);
    EXPECT_TRUE(note->isHidden());
    driver.advance(0.2);
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->label()->text(), "请求超时");
    driver.advance(1);
    note->showNoteView();
    driver.advance(2.9);
    EXPECT_FALSE(note->isHidden()) << "the first fade's end does not hide the second note";
    driver.advance(0.2);
    EXPECT_TRUE(note->isHidden());
}

TEST_F(ComposeWidgetsTest, ThePreviewFitsThePictureIntoItsSquare) {
    struct Case {
        CGSize picture;
        CGRect shown;
    };
    // A picture that fits keeps its size and is centred: (180 - 100) / 2 = 40 and (180 - 50) / 2 =
    // 65. A larger one is scaled by its longer side: 400 x 200 times 0.45 gives 180 x 90, and 50 x
    // 400 gives 22.5 x 180.
    const Case cases[] = {
        {{100, 50}, {{40, 65}, {100, 50}}},
        {{400, 200}, {{0, 45}, {180, 90}}},
        {{50, 400}, {{78.75, 0}, {22.5, 180}}},
    };
    auto preview = std::make_shared<AttachedPictureCtrlView>(CGRect{{0, 0}, {180, 180}});
    for (const Case& c : cases) {
        preview->attachImage(picture(c.picture.width, c.picture.height));
        EXPECT_EQ(preview->baseView()->frame(), c.shown) << c.picture.width;
        const auto del = preview->viewWithTag(AttachedPictureCtrlView::kDeleteButtonTag);
        ASSERT_TRUE(del);
        // The delete button's corner lies 8 outside the picture's frame, up and to the left, so it
        // moves with each new picture.
        EXPECT_EQ(del->frame().origin, (CGPoint{c.shown.origin.x - 8, c.shown.origin.y - 8}));
        // The picture is 6 smaller than its base view both ways, which leaves room for a border.
        EXPECT_EQ(preview->baseView()->viewWithTag(AttachedPictureCtrlView::kPictureTag)->frame().size,
                  (CGSize{c.shown.size.width - 6, c.shown.size.height - 6}));
    }
    // A width a hair below the square's side comes out as exactly 180.
    EXPECT_DOUBLE_EQ(AttachedPictureCtrlView::fittedSize({179.99, 10}).width, 180);
    // Three pictures were attached to the same preview; buttons left over from earlier ones would
    // raise this count.
    EXPECT_EQ(preview->subviews().size(), 3u) << "buttons are replaced, not added";
}

TEST_F(ComposeWidgetsTest, ThumbnailAndPreviewTellTheirDelegates) {
    // One object listens to both views, so separate counters show that each tap reached its own
    // callback.
    struct Listener : AttachedPictureViewDelegate, AttachedPictureCtrlViewDelegate {
        int thumbnails = 0;
        int deletes = 0;
        void AttachedPictureViewClicked(AttachedPictureView&) override { ++thumbnails; }
        void picCtrlViewDelBtnClicked(AttachedPictureCtrlView&) override { ++deletes; }
    };
    auto listener = std::make_shared<Listener>();
    auto strip = std::make_shared<UIView>(CGRect{{0, 0}, {400, 300}});
    auto thumbnail = std::make_shared<AttachedPictureView>(CGRect{{10, 10}, {56, 34}});
    auto preview = std::make_shared<AttachedPictureCtrlView>(CGRect{{100, 50}, {180, 180}});
    thumbnail->setMyAttachedPictureViewDelegate(listener);
    preview->setMyAttachedPictureCtrlViewDelegate(listener);
    strip->addSubview(thumbnail);
    strip->addSubview(preview);
    driver.show(strip);
    thumbnail->setAttachedImage(picture(30, 30));
    // Set twice on purpose: the second picture must replace the first one's views, not add to
    // them.
    thumbnail->setAttachedImage(picture(30, 30));
    EXPECT_EQ(thumbnail->subviews().size(), 2u);
    preview->attachImage(picture(100, 100));
    driver.tap(*thumbnail);
    driver.tap(*preview->viewWithTag(AttachedPictureCtrlView::kDeleteButtonTag));
    EXPECT_EQ(listener->thumbnails, 1);
    EXPECT_EQ(listener->deletes, 1);
}

TEST_F(ComposeWidgetsTest, WaitingPanelAndClosablePictureBuildTheirParts) {
    auto waiting = std::make_shared<UIWaitingView>(CGRect{{0, 0}, {200, 130}});
    EXPECT_TRUE(waiting->isHidden());
    waiting->setTitle("正在发送");
    waiting->startActivityLoading();
    EXPECT_FALSE(waiting->isHidden());
    // The indicator belongs to the shared application, so endActivityLoading() has to switch it
    // off again as well as hide the panel.
    EXPECT_TRUE(UIApplication::sharedApplication().isNetworkActivityIndicatorVisible());
    // Centred across the panel: (200 - 35) / 2 = 82.5.
    EXPECT_EQ(waiting->viewWithTag(UIWaitingView::kIndicatorTag)->frame(), (CGRect{{82.5, 30}, {35, 35}}));
    waiting->endActivityLoading();
    EXPECT_TRUE(waiting->isHidden());
    EXPECT_FALSE(UIApplication::sharedApplication().isNetworkActivityIndicatorVisible());

    auto closable = std::make_shared<contractibleImageView>();
    EXPECT_EQ(closable->deledateBtn()->frame(), (CGRect{{0, 0}, {10, 10}}));
    EXPECT_TRUE(closable->isUserInteractionEnabled());
}

// The picture upright, as the platform draws a turned picture.
Image drawnUpright(const UIImageRef& image) {
    // The context has the turned size, so a sideways 40 x 20 picture is drawn into 20 x 40. The
    // image must be taken before the context ends.
    UIGraphicsBeginImageContext(image->size());
    UIGraphicsGetCurrentContext()->drawImageInRect(image->CGImage(), {{0, 0}, image->size()});
    const UIImageRef drawn = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return drawn->CGImage();
}

TEST_F(ComposeWidgetsTest, RotateImageRedrawsEveryOrientationUpright) {
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    // Four differently coloured quarters in an oblong picture: a wrong turn or a missed mirroring
    // puts another colour or size in place.
    const Image stored = TestPictures::make(40, 20, [&](int x, int y) {
        return y < 10 ? (x < 20 ? red : green) : (x < 20 ? blue : white);
    });
    // Orientation 0 is already upright and is checked after the loop.
    for (int orientation = 1; orientation <= 7; ++orientation) {
        const UIImageRef turned =
            UIImage::imageWithCGImage(stored, 1, static_cast<UIImageOrientation>(orientation));
        const UIImageRef upright = UIImageRotate::rotateImage(turned, orientation);
        ASSERT_TRUE(upright);
        const Image expected = drawnUpright(turned);
        EXPECT_EQ(upright->size(), turned->size()) << orientation;
        const CGSize size = turned->size();
        // Samples the middle of each quarter, away from the colour edges; at 40 x 20 these are
        // (10, 5), (30, 5), (10, 15) and (30, 15). The tolerance of 8 allows for small drawing
        // differences.
        for (const auto& [fx, fy] : {std::pair{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}}) {
            const int x = static_cast<int>(size.width * fx), y = static_cast<int>(size.height * fy);
            EXPECT_TRUE(TestPictures::near(TestPictures::pixelAt(upright->CGImage(), x, y),
                                           TestPictures::pixelAt(expected, x, y), 8))
                << "orientation " << orientation << " at " << x << "," << y << ": "
                << TestPictures::pixelAt(upright->CGImage(), x, y) << " vs " << TestPictures::pixelAt(expected, x, y);
        }
    }
    const UIImageRef up = UIImage::imageWithCGImage(stored, 1, UIImageOrientation::Up);
    // Upright (0) and a number past the last orientation (8) both hand back the picture that was
    // passed in.
    EXPECT_EQ(UIImageRotate::rotateImage(up, 0), up);
    EXPECT_EQ(UIImageRotate::rotateImage(up, 8), up);
}

}  // namespace
}  // namespace velora::app
