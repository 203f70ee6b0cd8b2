/*
 * Checks how a button chooses its title, title colour and image for a control state, how it lays
 * them out and sizes itself, and how a disabled image fades. The fixture holds one custom button,
 * which goes on the screen through the driver just where live layout matters. The other tests ask
 * the button for its values or render its layer into a bitmap and read a pixel back. The small
 * helpers make the pictures, so a test needs no image files.
 */
#include <gtest/gtest.h>

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/testing/UIDriver.h"
#include "support/graphics/TestPictures.h"

using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;
using velora::testsupport::Rgba;
using velora::testsupport::TestPictures;

namespace {

// The UIImage is made under a shared pointer of its own, so it outlives the temporary bitmap it
// came from.
UIImageRef blankImage(CGSize size) {
    return std::make_shared<const UIImage>(*BitmapContext::create(size)->image());
}

UIImageRef solidImage(Rgba colour) {
    return std::make_shared<const UIImage>(TestPictures::make(20, 20, [colour](int, int) { return colour; }));
}

// Renders the layer without a window. The point (10, 10) is the middle only of a 20 by 20 view,
// the size the fading test gives its buttons.
Rgba middlePixel(const UIView& view) {
    auto bitmap = BitmapContext::create(view.bounds().size, true);
    view.layer().renderInContext(bitmap->context());
    return TestPictures::pixelAt(*bitmap->image(), 10, 10);
}

}  // namespace

class UIButtonTest : public ::testing::Test {
protected:
    UIDriver driver;
    std::shared_ptr<UIButton> button = UIButton::buttonWithType(UIButtonType::Custom);
};

TEST_F(UIButtonTest, StateValuesFallBackToNormal) {
    button->setTitle("保存/分享");
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    button->setTitleColor(UIColor::greenColor(), UIControlStateHighlighted);
    button->setTitle("取消标星", UIControlStateSelected);
    // The image is set for the normal state alone, so the same picture has to come back for all
    // five states below.
    auto normalImage = blankImage({20, 20});
    button->setImage(normalImage, UIControlStateNormal);

    struct Case {
        UIControlState state;
        const char* title;
        UIColor color;
    };
    // No value is set for this combination. It takes the title of the selected state, but its
    // colour is the normal white and not the green of the highlighted state, so a combined state
    // does not borrow from the highlighted part here.
    const UIControlState highlightedSelected = UIControlStateHighlighted | UIControlStateSelected;
    for (const Case& c : {Case{UIControlStateNormal, "保存/分享", UIColor::whiteColor()},
                          Case{UIControlStateHighlighted, "保存/分享", UIColor::greenColor()},
                          Case{UIControlStateSelected, "取消标星", UIColor::whiteColor()},
                          Case{highlightedSelected, "取消标星", UIColor::whiteColor()},
                          Case{UIControlStateDisabled, "保存/分享", UIColor::whiteColor()}}) {
        EXPECT_EQ(button->titleForState(c.state), c.title) << c.state;
        EXPECT_EQ(button->titleColorForState(c.state), c.color) << c.state;
        EXPECT_EQ(button->imageForState(c.state), normalImage) << c.state;
    }
}

TEST_F(UIButtonTest, LabelAndImageFollowTheStateAndTheLayout) {
    button->setFrame({{722, 8}, {80, 30}});
    button->setTitle("Save");
    button->setTitle("Saving", UIControlStateDisabled);
    button->setImage(blankImage({10, 10}));
    driver.show(button);
    EXPECT_EQ(button->titleLabel()->text(), "Save");
    // The label and currentTitle must show the disabled title at once; the driver settles only
    // later, before the frames are read.
    button->setEnabled(false);
    EXPECT_EQ(button->titleLabel()->text(), "Saving");
    EXPECT_EQ(button->currentTitle(), "Saving");
    ASSERT_EQ(button->subviews().size(), 2u) << "image view and title label, made when needed";
    driver.settle();
    const CGRect image = button->imageView()->frame();
    const CGRect title = button->titleLabel()->frame();
    EXPECT_EQ(image.origin.x + image.size.width, title.origin.x) << "image left of the title";
    // Frames are in the button's own coordinates, so the space before the image must equal the
    // space after the title in a width of 80. An image starting at 12, for example, needs a title
    // ending at 68.
    EXPECT_NEAR(image.origin.x - 0, 80 - (title.origin.x + title.size.width), 1e-9) << "centred together";
}

TEST_F(UIButtonTest, SizeToFitTakesTitleImageAndInsets) {
    button->setImage(blankImage({29, 29}));
    button->setContentEdgeInsets({2, 4, 2, 4});
    button->sizeToFit();
    // The insets run top, left, bottom, right: 29 + 4 + 4 = 37 wide and 29 + 2 + 2 = 33 high, with
    // no title to add to it.
    EXPECT_EQ(button->bounds().size, (CGSize{37, 33}));
}

// The multi-select bar's image buttons: disabled, their pictures fade unless
// a picture of their own stands for that state.
TEST_F(UIButtonTest, ADisabledButtonFadesItsImage) {
    // fadedRed is red at half strength over white: red stays 255, while green and blue become 0 *
    // 0.5 + 255 * 0.5, about 128.
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255}, fadedRed{255, 128, 128, 255};
    struct Case {
        const char* name;
        bool enabled;
        bool ownDisabledImage;
        bool adjusts;
        Rgba shown;
    };
    for (const Case& c : {Case{"enabled", true, false, true, red}, Case{"disabled", false, false, true, fadedRed},
                          Case{"with its own disabled picture", false, true, true, blue},
                          Case{"told not to adjust", false, false, false, red}}) {
        // A fresh button for each case hides the fixture's, so no picture or state carries over
        // from the case before.
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setFrame({{0, 0}, {20, 20}});
        // The faded picture lets its background through, so the expected pink holds only over
        // white.
        button->setBackgroundColor(UIColor::whiteColor());
        button->setImage(solidImage(red));
        if (c.ownDisabledImage) button->setImage(solidImage(blue), UIControlStateDisabled);
        button->setAdjustsImageWhenDisabled(c.adjusts);
        button->setEnabled(c.enabled);
        // The tolerance of 2 leaves room for rounding when the half-strength picture is blended.
        EXPECT_TRUE(TestPictures::near(middlePixel(*button), c.shown, 2)) << c.name << ": " << middlePixel(*button);
    }
}
