#include "tools/screens/ContactsScene.h"

#include <gtest/gtest.h>

#include "support/app/MeantClipping.h"
#include "support/screens/SceneTest.h"
#include "support/graphics/TestPictures.h"

namespace velora::screens {
namespace {

using testsupport::TestPictures;

bool showsWithin(const Image& picture, double x, double y, std::uint32_t colour, int tolerance = 24) {
    return TestPictures::near(TestPictures::pixelAt(picture, static_cast<int>(x), static_cast<int>(y)),
                              TestPictures::opaque(colour), tolerance);
}

class ContactsSceneTest : public testsupport::SceneTest {};

TEST_F(ContactsSceneTest, PicturesShowTheContactsScreensAsReviewedAndPassTheLayoutCheck) {
    ASSERT_TRUE(ContactsScene(loopback, *window, *clock).writeScreens(writer(testsupport::MeantClipping::markContactsScreens)));
    expectReviewedAndLaidOut({"contacts.png"});
    // One pixel a row at the left edge of the contact's message buttons
    // differs by up to 17 levels of blue from run to run.
    expectReviewedAndLaidOut({"cloud-contacts.png"}, 24);
    // The pictures are of the navigation view, whose bar puts the screens 44 points down.
    // The cloud book's grey frame around the table, (39, 175, 322, 418).
    const Image& book = pictures.at("cloud-contacts.png");
    for (const double y : {44 + 175.5, 44 + 400.0}) EXPECT_TRUE(showsWithin(book, 39, y, 0x808080, 40)) << y;
    EXPECT_FALSE(showsWithin(book, 38, 44 + 400.0, 0x808080, 40));
}

}  // namespace
}  // namespace velora::screens
