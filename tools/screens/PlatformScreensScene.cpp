/*
 * Generates photos into the device's picture folder, presents the platform's image picker and the
 * mail and message composers over the host, and passes each to the writer callback. The screens
 * take turns: each is presented without animation, given time to settle, written and dismissed
 * before the next. The photos must be in place before the picker is made.
 */
#include "tools/screens/PlatformScreensScene.h"

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/foundation/FileManager.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/stores/DeviceStorePaths.h"
#include "platform/stores/ExifMetadata.h"
#include "platform/stores/JpegExifWriter.h"
#include "platform/ui/compose/MFMailComposeViewController.h"
#include "platform/ui/compose/MFMessageComposeViewController.h"
#include "platform/ui/tables/NSIndexPath.h"
#include "platform/ui/picker/PickerAlbumsController.h"
#include "platform/ui/picker/UIImagePickerController.h"
#include "platform/ui/tables/UITableView.h"
#include "tools/screens/ScreensLoopback.h"

namespace velora::screens {

namespace {

constexpr int kPhotos = 23;

// A landscape photo of two colour bands that change from photo to photo.
void writeLibraryPhoto(const std::string& path, int index) {
    // The two bands meet at row 55, and the shade also runs across the width, so neighbouring
    // photos can be told apart in the grid.
    auto bitmap = Bitmap::create(120, 90);
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 120; ++x) {
            // Stays within 40 to 239 and so fits a byte. At the left edge photo 0 has 40, and
            // photo 6 has 62: 6 * 37 is 222, which leaves 22 over 200.
            const auto shade = static_cast<std::uint8_t>(40 + (index * 37 + x) % 200);
            bitmap->row(y)[x] = y < 55 ? premultipliedPixel(90, shade, 230, 255) : premultipliedPixel(shade, 170, 60, 255);
        }
    }
    bitmap->markDirty();
    const auto jpeg = graphics::JpegCodec::encode(Image(std::move(bitmap)), 0.9);
    char taken[32];
    // The remainder keeps the day between 1 and 28, valid in each month: index 22 gives day 23,
    // and index 50 gives day 23 too.
    std::snprintf(taken, sizeof taken, "2013:05:%02d 10:00:00", 1 + index % 28);
    const auto dated = stores::JpegExifWriter::withExif(*jpeg, stores::ExifMetadata::blockWithDate(taken));
    FileManager::defaultManager().writeAtomically(path, *dated);
}

void settlePresentation() { ScreensLoopback::runFor(400); }

}  // namespace

PlatformScreensScene::PlatformScreensScene(std::shared_ptr<UIViewController> host) : host_(std::move(host)) {}

// The composers are written even when the picker's pictures failed; the result is true only if
// both succeeded.
bool PlatformScreensScene::writeAll(const Writer& write) {
    const bool picker = writePicker(write);
    return writeComposers(write) && picker;
}

// The caller dismisses the screen itself before presenting the next one on the same host.
void PlatformScreensScene::present(const std::shared_ptr<UIViewController>& screen) {
    host_->presentModalViewController(screen, false);
    settlePresentation();
}

bool PlatformScreensScene::writePicker(const Writer& write) {
    const std::filesystem::path pictures = stores::DeviceStorePaths::picturesDirectory();
    // Creates the picture folder too if it is not there yet, so the loose photos below have a
    // place to go. Files already in the library are not removed.
    std::filesystem::create_directories(pictures / "旅行");
    for (int i = 0; i < kPhotos; ++i)
        writeLibraryPhoto((pictures / ("IMG_" + std::to_string(100 + i) + ".JPG")).string(), i);
    // Indexes from 50 give these four other shades than the loose photos, which use 0 to 22.
    for (int i = 0; i < 4; ++i)
        writeLibraryPhoto((pictures / "旅行" / ("DSC_" + std::to_string(i) + ".JPG")).string(), 50 + i);

    auto picker = std::make_shared<UIImagePickerController>();
    present(picker);
    bool written = write("picker-albums.png", *picker->view());
    // The list is the picker's top screen at first; choosing its first row brings up that album's
    // grid within the same picker, so picker->view() serves for both pictures.
    if (auto albums = std::dynamic_pointer_cast<PickerAlbumsController>(picker->topViewController())) {
        albums->tableViewDidSelectRowAtIndexPath(*albums->tableView(), NSIndexPath(0, 0));
        settlePresentation();
        written = write("picker-grid.png", *picker->view()) && written;
    }
    host_->dismissModalViewControllerAnimated(false);
    settlePresentation();
    return written;
}

bool PlatformScreensScene::writeComposers(const Writer& write) {
    auto mail = std::make_shared<MFMailComposeViewController>();
    mail->setSubject("分享文件");
    mail->setToRecipients({"li@example.com"});
    mail->setMessageBody("<p>我用 Velora 分享了文件给您：<b>http://share/x</b></p>", true);
    // Filler bytes, not a real image; the draft needs only attachments with a name, a type and
    // some content.
    mail->addAttachmentData(Bytes(2048, 'a'), "image/jpeg", "照片.jpg");
    mail->addAttachmentData(Bytes(10, 'b'), "text/plain", "notes.txt");
    present(mail);
    bool written = write("compose-mail.png", *mail->view());
    // The mail screen goes before the message screen is presented, leaving the host free.
    host_->dismissModalViewControllerAnimated(false);
    settlePresentation();

    auto message = std::make_shared<MFMessageComposeViewController>();
    message->setRecipients({"10612000"});
    message->setBody("KTYP");
    present(message);
    written = write("compose-message.png", *message->view()) && written;
    host_->dismissModalViewControllerAnimated(false);
    settlePresentation();
    return written;
}

}  // namespace velora::screens
