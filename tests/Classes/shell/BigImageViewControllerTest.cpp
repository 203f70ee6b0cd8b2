// The full-screen picture: shown zoomable from its file, one view however
// often it appears, black for a file that is no usable picture, and closed
// by "返回".

#include "Classes/shell/BigImageViewController.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <fstream>

#include "platform/graphics/PngCodec.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "support/ui_testing/ScreenDriver.h"
#include "support/system/TempDirectory.h"
#include "support/graphics/TestPictures.h"

using namespace velora;
using namespace velora::app;
using testsupport::TestPictures;

namespace {

// The viewer is presented modally from a plain host controller, as part of a navigation
// controller, so that the back button and the closing transition can be exercised for real.
class BigImageViewControllerTest : public ::testing::Test {
protected:
    testsupport::ScreenDriver driver;
    testsupport::TempDirectory folder;
    std::shared_ptr<UIViewController> host = std::make_shared<UIViewController>();
    std::shared_ptr<BigImageViewController> viewer = std::make_shared<BigImageViewController>();

    void SetUp() override {
        platform::ui::ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        driver.keyWindow()->setRootViewController(host);
        driver.settle();
    }
    // The window lets go of the host before the fixture's members are destroyed.
    void TearDown() override { driver.keyWindow()->setRootViewController(nullptr); }

    // As the master list opens it.
    void present(const std::string& path) {
        // Despite its name this call takes the path in. It has to come before the presentation,
        // because the picture is loaded when the view appears.
        viewer->getImageName(path);
        host->presentModalViewController(std::make_shared<UINavigationController>(viewer), false);
        driver.settle();
    }
    std::string write(const std::string& name, const Bytes& bytes) {
        const std::string path = folder / name;
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before its path is handed out.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // The sides differ, 200 by 100, so a mix-up of width and height would show in the size check.
    static Bytes photo() {
        return *PngCodec::encode(TestPictures::make(200, 100, [](int, int) { return TestPictures::opaque(0x3366CC); }));
    }
    // Counts direct subviews only; each successful cast adds one.
    std::size_t scrollViewsShown() {
        std::size_t views = 0;
        for (const auto& view : viewer->view()->subviews()) views += std::dynamic_pointer_cast<MyScrollView>(view) != nullptr;
        return views;
    }
};

// A PNG whose header claims `width` × `height` with a correct checksum.
Bytes claimingSize(Bytes png, std::uint32_t width, std::uint32_t height) {
    constexpr std::size_t kIhdrData = 16;  // signature 8, length 4, type 4
    for (int i = 0; i < 4; ++i) {
        // PNG numbers are big-endian, so the highest byte goes first: 60000 is 0xEA60 and is
        // written as 00 00 EA 60.
        png[kIhdrData + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
        png[kIhdrData + 4 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    // The checksum covers the 4 bytes of chunk type and 13 of data, offsets 12 to 28, and is
    // stored right behind them at 29. Left stale, it could get the file refused for the checksum
    // and never put the claimed size to the test.
    const uLong crc = crc32(0, png.data() + 12, 4 + 13);
    for (int i = 0; i < 4; ++i) png[kIhdrData + 13 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    return png;
}

TEST_F(BigImageViewControllerTest, ShowsThePictureOnBlackAndClosesOnBack) {
    present(write("photo.png", photo()));
    EXPECT_EQ(viewer->view()->frame().size, (CGSize{1024, 704}));
    EXPECT_EQ(viewer->view()->backgroundColor(), UIColor::blackColor());
    ASSERT_TRUE(viewer->scrollView());
    ASSERT_TRUE(viewer->scrollView()->image());
    EXPECT_EQ(viewer->scrollView()->image()->size(), (CGSize{200, 100}));
    EXPECT_EQ(viewer->scrollView()->frame(), BigImageViewController::kViewFrame);
    EXPECT_FALSE(viewer->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation::Portrait));

    driver.tap(*driver.viewWithText(BigImageViewController::kBackTitle));
    // The closing is animated, so the host still has a presented controller until the transition
    // has run out.
    driver.advance(UIViewController::kModalTransitionDuration);
    EXPECT_EQ(host->presentedViewController(), nullptr);
}

TEST_F(BigImageViewControllerTest, EachAppearanceReplacesTheZoomableView) {
    present(write("photo.png", photo()));
    const auto first = viewer->scrollView();
    // Covering the viewer with another controller and uncovering it makes it appear a second time
    // without being created anew.
    viewer->presentModalViewController(std::make_shared<UIViewController>(), false);
    driver.settle();
    viewer->dismissViewControllerAnimated(false);
    driver.settle();
    EXPECT_NE(viewer->scrollView(), first);
    // A new view alone would not be enough: the old one must also have left the hierarchy, or the
    // two would lie on top of each other.
    EXPECT_EQ(scrollViewsShown(), 1u);
}

TEST_F(BigImageViewControllerTest, AFileThatIsNoUsablePictureLeavesTheViewerEmptyWithoutAnAlert) {
    const Bytes png = photo();
    const std::pair<const char*, Bytes> files[] = {
        {"missing", {}},
        {"text", Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}},
        {"truncated", Bytes(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2))},
        {"claims 60000 x 60000", claimingSize(png, 60000, 60000)},
    };
    for (const auto& [name, bytes] : files) {
        // Each case gets a fresh viewer, so an empty result cannot be left over from the case
        // before.
        viewer = std::make_shared<BigImageViewController>();
        // The missing file is never written, only named. The other cases reuse one name, and
        // opening the stream truncates what the last case wrote.
        present(std::string(name) == "missing" ? folder / "missing.png" : write("bad.png", bytes));
        ASSERT_TRUE(viewer->scrollView()) << name;
        EXPECT_FALSE(viewer->scrollView()->image()) << name;
        EXPECT_TRUE(UIAlertView::visibleAlerts().empty()) << name;
        host->dismissViewControllerAnimated(false);
        driver.settle();
    }
}

}  // namespace
