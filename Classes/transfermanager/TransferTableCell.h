#pragma once

#include <memory>
#include <string>

#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/tables/UITableViewCell.h"
#include "Classes/transfermanager/TransferThumbnail.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What the two transfer list cells (UpDownloaderTableCell for a transfer
// under way, UpDownloadFinishedTableCell for a finished one) share: the
// "cell" background, the thumbnail place, the state picture at the top left
// corner, the name label and the separator. Each subclass makes its own
// frames and adds the views in its own order. Main thread only.
class TransferTableCell : public UITableViewCell {
public:
    // A local picture: the cloud view hides.
    void setThumbImage(const UIImageRef& image);
    // A cloud thumbnail, "photoDefault" until it arrives: the local view hides.
    void setCloudThumbImage(const std::string& address);
    void setIndicateImage(const UIImageRef& image);
    void setName(const std::string& name);
    void hiddenMoviePlayImage();
    void displayMoviePlayImage();
    void setSeperatorImage(const UIImageRef& image);

    const std::shared_ptr<UIView>& cloudThumbView() const { return thumbnail_.cloudView(); }
    const std::shared_ptr<UIImageView>& thumbImageView() const { return thumbnail_.localView(); }
    const std::shared_ptr<UIImageView>& indicateImageView() const { return indicateImageView_; }
    const std::shared_ptr<UILabel>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<UIImageView>& seperator() const { return seperator_; }
    const std::shared_ptr<UIImageView>& moviePlayImage() const { return thumbnail_.movieMarker(); }

protected:
    // The name label in bold system font of `nameSize`; the separator a line
    // across the cell at `seperatorY`.
    TransferTableCell(UITableViewCellStyle style, std::string reuseIdentifier, CGRect nameFrame, CGFloat nameSize,
                      CGFloat seperatorY);

private:
    TransferThumbnail thumbnail_;
    std::shared_ptr<UIImageView> indicateImageView_;
    std::shared_ptr<UILabel> nameLabel_;
    std::shared_ptr<UIImageView> seperator_;
};

}  // namespace velora::app
