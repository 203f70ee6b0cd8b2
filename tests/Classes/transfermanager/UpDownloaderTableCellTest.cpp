/*
 * Checks which subviews the in-progress and finished transfer cells show, and what those subviews
 * hold. One case reads a cell as constructed. The other sets a cloud thumbnail and then a local
 * one on both kinds of cell, and expects the later call to hide the view the earlier one showed.
 * Both cases set the resource path before building a cell, because the pictures are checked by
 * name.
 */
#include "Classes/transfermanager/UpDownloaderTableCell.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/ResourceBundle.h"
#include "platform/ui/UIImage.h"
#include "Classes/ApplicationHooks.h"
#include "Classes/photos/browser/PbPhotoView.h"
#include "Classes/transfermanager/UpDownloadFinishedTableCell.h"
#include "support/ui_testing/ScreenDriver.h"

namespace velora::app {
namespace {

using UIDriver = testsupport::ScreenDriver;

TEST(UpDownloaderTableCell, AFreshCellShowsThePausedTextAndAnEmptyHiddenSlash) {
    UIDriver driver;
    ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    UpDownloaderTableCell cell(UITableViewCellStyle::Default, "downloadCell");
    EXPECT_EQ(cell.pausedLabel()->text(), "暂停中...");
    EXPECT_FALSE(cell.pausedLabel()->isHidden());
    EXPECT_TRUE(cell.slashLabel()->isHidden());
    EXPECT_EQ(cell.slashLabel()->text(), "");
    EXPECT_TRUE(cell.moviePlayImage()->isHidden());
    EXPECT_EQ(cell.deleteBtn()->imageForState(UIControlStateNormal)->name(), "delete_Task.png");
    // Later views lie on top.
    const auto& order = cell.contentView()->subviews();
    EXPECT_EQ(order.back(), cell.moviePlayImage());
    // Iterators into one subview list compare by place, so a smaller one belongs to a view lying
    // further down.
    const auto position = [&order](const std::shared_ptr<UIView>& view) { return std::find(order.begin(), order.end(), view); };
    EXPECT_LT(position(cell.cloudThumbView()), position(cell.thumbImageView()));
    EXPECT_LT(position(cell.deleteBtn()), position(cell.pausedLabel()));
}

// The cloud thumbnail's picture, as the photo browser's view the application installs shows it.
std::string cloudImageName(const std::shared_ptr<UIView>& view) {
    // A view of another type, or one without a picture, gives an empty name, so a mismatch fails
    // the comparison instead of dereferencing null.
    const auto photo = std::dynamic_pointer_cast<PbPhotoView>(view);
    return photo && photo->image() ? photo->image()->name() : "";
}

TEST(UpDownloaderTableCell, TheLocalAndTheCloudThumbnailTakeTurns) {
    ApplicationHooks::install();
    UIDriver driver;
    ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    UpDownloaderTableCell cell(UITableViewCellStyle::Default, "uploadCell");
    UpDownloadFinishedTableCell finished(UITableViewCellStyle::Default, "uploadFinishedCell");
    const UIImageRef local = UIImage::imageNamed("mov");

    // Nothing runs between these calls and the checks, so the placeholder has to be in place as
    // soon as the setter returns.
    cell.setCloudThumbImage("http://127.0.0.1:9/thumb.jpg");
    finished.setCloudThumbImage("http://127.0.0.1:9/thumb.jpg");
    EXPECT_FALSE(cell.cloudThumbView()->isHidden());
    EXPECT_TRUE(cell.thumbImageView()->isHidden());
    EXPECT_EQ(cloudImageName(cell.cloudThumbView()), "photoDefault");
    EXPECT_EQ(cloudImageName(finished.cloudThumbView()), "photoDefault");

    cell.setThumbImage(local);
    finished.setThumbImage(local);
    EXPECT_TRUE(cell.cloudThumbView()->isHidden());
    EXPECT_FALSE(cell.thumbImageView()->isHidden());
    EXPECT_EQ(cell.thumbImageView()->image(), local);
    EXPECT_TRUE(finished.cloudThumbView()->isHidden());
    EXPECT_EQ(finished.thumbImageView()->image(), local);
    // A local thumbnail must not bring a direction badge with it in the finished cell.
    EXPECT_FALSE(finished.indicateImageView()->image());
}

}  // namespace
}  // namespace velora::app
