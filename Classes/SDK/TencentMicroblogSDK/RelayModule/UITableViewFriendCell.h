#pragma once

#include <memory>
#include <string>

#include "Classes/SDK/TencentMicroblogSDK/RelayModule/ImageDownloader.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/ImageDownloaderDelegate.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/tables/UITableViewCell.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A row of the friend picker: the avatar (35 x 35, rounded) and the
// nickname. A downloaded avatar is shown and stored at the cell's head path;
// bytes that are no picture change nothing. Make it with std::make_shared.
// Main thread.
class UITableViewFriendCell : public UITableViewCell, public ImageDownloaderDelegate {
public:
    static constexpr CGRect kHeadFrame{{10, 10}, {35, 35}};
    static constexpr CGRect kNameFrame{{55, 0}, {200, 55}};

    UITableViewFriendCell(UITableViewCellStyle style, std::string reuseIdentifier);
    ~UITableViewFriendCell() override;

    void startDownloadHead(const std::string& address);
    void stopDownloadHead();
    // False for an empty path.
    bool setHeadPath(const std::string& path);
    void imageDidFishLoad(const Bytes& data) override;

    const std::shared_ptr<UIImageView>& imageviewHead() const { return imageviewHead_; }
    const std::shared_ptr<UILabel>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<ImageDownloader>& imageDownloader() const { return imageDownloader_; }

private:
    std::shared_ptr<ImageDownloader> imageDownloader_ = std::make_shared<ImageDownloader>();
    std::shared_ptr<UIImageView> imageviewHead_;
    std::shared_ptr<UILabel> nameLabel_;
    std::string strHeadPath_;
};

}  // namespace velora::app
