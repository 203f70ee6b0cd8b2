/*
 * Checks how one photo page fills itself from a web address, a local file or no address at all.
 * Loads run through the fixture's image manager: a test sets an address, looks at the placeholder
 * and spinner, then uses runUntil to wait for the picture. The request counts show whether the
 * cache or a file spared a download.
 */
#include "Classes/photos/browser/PbPhotoView.h"

#include <gtest/gtest.h>

#include "platform/ui/controls/UIActivityIndicatorView.h"
#include "support/app/ImageLoaderFixture.h"
#include "support/graphics/TestPictures.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

class PbPhotoViewTest : public ImageLoaderFixture {
protected:
    UIImageRef placeholder = UIImage::imageWithData(pictureBytes());

    // The page gets a bare pointer to the manager, which the fixture keeps. The views are locals
    // of the tests and so go first.
    std::shared_ptr<PbPhotoView> page() { return PbPhotoView::initWithFrame({{0, 0}, {984, 768}}, manager.get()); }
    static std::shared_ptr<UIActivityIndicatorView> spinnerOf(PbPhotoView& view) {
        // Gives null both when no view has the tag and when the tagged view is not a spinner.
        return std::dynamic_pointer_cast<UIActivityIndicatorView>(view.viewWithTag(PbPhotoView::kSpinnerTag));
    }
};

TEST_F(PbPhotoViewTest, ADownloadShowsThePlaceholderAndASpinnerUntilThePictureArrives) {
    auto view = page();
    EXPECT_EQ(view->delegate().get(), static_cast<UIScrollViewDelegate*>(view.get()));
    EXPECT_EQ(view->maximumZoomScale(), PbPhotoView::kMaximumZoomScale);
    view->setImageWithURL(picture("a"), placeholder);
    EXPECT_EQ(view->image(), placeholder);
    // This reference keeps the spinner alive after the page removes it, so the test can still ask
    // whether it was stopped.
    auto spinner = spinnerOf(*view);
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isAnimating());
    // The middle of the 984 by 768 page is 492, 384, so the spinner sits 20 to the right of it and
    // 5 below.
    EXPECT_EQ(spinner->center().x, 512);
    EXPECT_EQ(spinner->center().y, 389);

    runUntil([&] { return view->image() != placeholder; });
    EXPECT_FALSE(view->viewWithTag(PbPhotoView::kSpinnerTag));
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_EQ(view->image()->size().width, 20);
    EXPECT_EQ(gets("a"), 1u);

    auto again = page();
    again->setImageWithURL(picture("a"), placeholder);
    EXPECT_NE(again->image(), placeholder) << "from the cache, at once";
    EXPECT_FALSE(again->viewWithTag(PbPhotoView::kSpinnerTag));
    EXPECT_EQ(gets("a"), 1u);
}

TEST_F(PbPhotoViewTest, ALocalFileIsShownAtOnceWithoutARequest) {
    const auto path = temp / "big thumbnail 照片.png";
    TestPictures::writeFile(path, pictureBytes());
    // Covers a file URL, whose name has a space and Chinese characters to carry through, and a
    // bare path with no scheme.
    for (const Url& address : {Url::fileURLWithPath(path), *Url::parse(temp / "plain.png")}) {
        if (!address.isFileURL()) TestPictures::writeFile(temp / "plain.png", pictureBytes());
        auto view = page();
        view->setImageWithURL(address, placeholder);
        ASSERT_TRUE(view->image()) << address.absoluteString();
        EXPECT_NE(view->image(), placeholder);
        EXPECT_FALSE(view->viewWithTag(PbPhotoView::kSpinnerTag));
    }
    EXPECT_EQ(manager->waitingCount(), 0u);
}

TEST_F(PbPhotoViewTest, ANewAddressWithdrawsTheEarlierRequestAndItsSpinner) {
    auto view = page();
    view->setImageWithURL(stalled(), placeholder);
    // Waits until the request is really held by the manager, so there is something to withdraw.
    runUntil([&] { return manager->waitingCount() == 1; });
    view->setImageWithURL(std::nullopt, nullptr);
    EXPECT_EQ(manager->waitingCount(), 0u);
    EXPECT_FALSE(view->image());
    EXPECT_FALSE(view->viewWithTag(PbPhotoView::kSpinnerTag));
    // The page must still load normally after a withdrawal. No placeholder is given, so the image
    // stays null until the picture arrives.
    view->setImageWithURL(picture("b"));
    runUntil([&] { return view->image() != nullptr; });
    EXPECT_FALSE(view->viewWithTag(PbPhotoView::kSpinnerTag));
}

}  // namespace
