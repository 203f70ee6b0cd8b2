/*
 * Declares a table row that owns its views and is filled from outside through setters. Thumbnail
 * handling is delegated to a TransferThumbnail, while the labels and the other pictures are held
 * directly. The constructor has to build every view before a setter runs, since the setters use
 * them without a null check.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"
#include "Classes/session/transfers/TransferThumbnail.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One finished transfer record: thumbnail, name and the record line
// ("下载完成于…" / "上传完成于…"). It never shows a state picture.
// Main thread only.
class UpDownloadFinishedTableCell : public UITableViewCell {
public:
    UpDownloadFinishedTableCell(UITableViewCellStyle style, std::string reuseIdentifier);

    void setThumbImage(const UIImageRef& image);
    // Replaces the local picture by hiding its view; the movie marker is not touched.
    void setCloudThumbImage(const std::string& address);
    void setName(const std::string& name);
    void setTaskRecord(const std::string& record);
    void setIndicateImage(const UIImageRef& image);
    void hiddenMoviePlayImage();
    // The marker starts hidden and keeps its state when the cell is reused, so set it for each
    // record, shown or hidden.
    void displayMoviePlayImage();
    void setSeperatorImage(const UIImageRef& image);

    const std::shared_ptr<UIView>& cloudThumbView() const { return thumbnail_.cloudView(); }
    const std::shared_ptr<UIImageView>& thumbImageView() const { return thumbnail_.localView(); }
    const std::shared_ptr<UIImageView>& indicateImageView() const { return indicateImageView_; }
    const std::shared_ptr<UILabel>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<UILabel>& taskRecordLabel() const { return taskRecordLabel_; }
    const std::shared_ptr<UIImageView>& seperator() const { return seperator_; }
    const std::shared_ptr<UIImageView>& moviePlayImage() const { return thumbnail_.movieMarker(); }

private:
    // Built by its default constructor before the cell's constructor body runs, which then adds
    // its three views to the content view.
    TransferThumbnail thumbnail_;
    std::shared_ptr<UIImageView> indicateImageView_;
    std::shared_ptr<UILabel> nameLabel_;
    std::shared_ptr<UILabel> taskRecordLabel_;
    std::shared_ptr<UIImageView> seperator_;
};

}  // namespace velora::app
