#include "Classes/ApplicationHooks.h"

#include <memory>
#include <vector>

#include "CloudClient/int/framework/ClientAlerts.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "transport/ui/TxUserInterface.h"
#include "Classes/cloudtree/FolderTreeUploads.h"
#include "Classes/media/MusicPlayerSlots.h"
#include "Classes/photos/browser/PbPhotoView.h"
#include "Classes/session/MusicPlayback.h"
#include "Classes/transfermanager/TransferThumbnail.h"
#include "Classes/session/transfers/Uploader.h"

namespace velora::app {

namespace {

void showPlainAlert(const std::string& title, const std::string& message, const std::string& button) {
    std::make_shared<UIAlertView>(title, message, std::weak_ptr<UIAlertViewDelegate>(), button,
                                  std::vector<std::string>())
        ->show();
}

TransferThumbnail::CloudViewHooks photoBrowserThumbnails() {
    return {.make = [](CGRect frame) -> std::shared_ptr<UIView> { return PbPhotoView::initWithFrame(frame); },
            .load = [](UIView& view, const std::optional<Url>& url, const UIImageRef& placeholder) {
                if (auto* photo = dynamic_cast<PbPhotoView*>(&view)) photo->setImageWithURL(url, placeholder);
            }};
}

}  // namespace

void ApplicationHooks::install() {
    transport::ui::TxUserInterface::install();
    ClientAlerts::install(showPlainAlert);
    MusicPlayback::install(MusicPlayerSlots::playbackHooks());
    TransferThumbnail::installCloudViewHooks(photoBrowserThumbnails());
    Uploader::sharedUploaderWithTarget(nullptr).setHooks(FolderTreeUploads::hooks());
}

}  // namespace velora::app
