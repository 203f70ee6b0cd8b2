/*
 * Ties a table row to an avatar download. startDownloadHead makes the cell the downloader's
 * delegate, and the bytes come back through imageDidFishLoad, which shows the picture and saves it
 * at the path held at that moment. So setHeadPath belongs before startDownloadHead, and the two
 * must change together when a cell is reused.
 */
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/UITableViewFriendCell.h"

#include "Classes/SDK/TencentMicroblogSDK/FileStreame.h"
#include "platform/ui/CALayer.h"
#include "Classes/Namespace.h"

namespace velora::app {

UITableViewFriendCell::UITableViewFriendCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
    imageviewHead_ = std::make_shared<UIImageView>(kHeadFrame);
    imageviewHead_->layer().setCornerRadius(5);
    // Without masking, the corner radius would round only the layer's background and leave the
    // image square.
    imageviewHead_->layer().setMasksToBounds(true);
    contentView()->addSubview(imageviewHead_);
    nameLabel_ = std::make_shared<UILabel>(kNameFrame);
    nameLabel_->setFont(UIFont::systemFontOfSize(15));
    nameLabel_->setTextColor(UIColor::blackColor());
    nameLabel_->setBackgroundColor(UIColor::clearColor());
    contentView()->addSubview(nameLabel_);
}

UITableViewFriendCell::~UITableViewFriendCell() {
    // The downloader is shared and may outlive the cell, so it is stopped and loses its delegate
    // here.
    imageDownloader_->cancelDownload();
    imageDownloader_->setDelegate({});
}

void UITableViewFriendCell::startDownloadHead(const std::string& address) {
    // shared_from_this needs a shared_ptr owner, so this can't be called from the constructor.
    imageDownloader_->setDelegate(std::dynamic_pointer_cast<ImageDownloaderDelegate>(shared_from_this()));
    imageDownloader_->startDownload(address);
}

void UITableViewFriendCell::stopDownloadHead() { imageDownloader_->cancelDownload(); }

bool UITableViewFriendCell::setHeadPath(const std::string& path) {
    if (path.empty()) return false;
    strHeadPath_ = path;
    return true;
}

void UITableViewFriendCell::imageDidFishLoad(const Bytes& data) {
    const UIImageRef picture = UIImage::imageWithData(data);
    if (!picture) return;
    imageviewHead_->setImage(picture);
    if (!strHeadPath_.empty()) FileStreame::saveHeadToFile(picture->CGImage(), strHeadPath_);
}

}  // namespace velora::app
