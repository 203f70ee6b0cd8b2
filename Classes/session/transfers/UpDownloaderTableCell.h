#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"
#include "Classes/session/transfers/TransferThumbnail.h"
#include "Classes/uikit/ColoredProgressView.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One upload or download that is not finished: thumbnail, state picture,
// name, a waiting or state text, a tinted bar with the speed and the bytes
// done and total, a paused marker and a delete button. It shows only what
// its owner sets; a reused cell keeps whatever its new owner leaves alone.
// Main thread only.
class UpDownloaderTableCell : public UITableViewCell {
public:
    static constexpr const char* kPausedText = "暂停中...";

    UpDownloaderTableCell(UITableViewCellStyle style, std::string reuseIdentifier);

    // A local picture: the cloud view hides.
    void setThumbImage(const UIImageRef& image);
    // A cloud thumbnail, "photoDefault" until it arrives: the local view hides.
    void setCloudThumbImage(const std::string& address);
    void setIndicateImage(const UIImageRef& image);
    void setName(const std::string& name);
    void setProgress(float progress);
    void setProgressBarColor(const UIColor& color);
    void setReceivedSize(const std::string& speed);
    void setTotalSize(const std::string& size);
    void hiddenMoviePlayImage();
    void displayMoviePlayImage();
    void setProgressStart();
    void setProgressFinished();
    void setProgress(std::uint32_t done, std::uint64_t total);
    void setResumeBtnImage(const UIImageRef& image);
    void setSeperatorImage(const UIImageRef& image);

    const std::shared_ptr<UIView>& cloudThumbView() const { return thumbnail_.cloudView(); }
    const std::shared_ptr<UIImageView>& thumbImageView() const { return thumbnail_.localView(); }
    const std::shared_ptr<UIImageView>& indicateImageView() const { return indicateImageView_; }
    const std::shared_ptr<UILabel>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<UILabel>& waitingLabel() const { return waitingLabel_; }
    const std::shared_ptr<ColoredProgressView>& progressView() const { return progressView_; }
    const std::shared_ptr<UILabel>& receivedSizeLabel() const { return receivedSizeLabel_; }
    const std::shared_ptr<UILabel>& slashLabel() const { return slashLabel_; }
    const std::shared_ptr<UILabel>& totalSizeLabel() const { return totalSizeLabel_; }
    const std::shared_ptr<UILabel>& pausedLabel() const { return pausedLabel_; }
    const std::shared_ptr<UIButton>& resumeBtn() const { return resumeBtn_; }
    const std::shared_ptr<UIButton>& deleteBtn() const { return deleteBtn_; }
    const std::shared_ptr<UIImageView>& seperator() const { return seperator_; }
    const std::shared_ptr<UIImageView>& moviePlayImage() const { return thumbnail_.movieMarker(); }

private:
    TransferThumbnail thumbnail_;
    std::shared_ptr<UIImageView> indicateImageView_;
    std::shared_ptr<UILabel> nameLabel_;
    std::shared_ptr<UILabel> waitingLabel_;
    std::shared_ptr<ColoredProgressView> progressView_;
    std::shared_ptr<UILabel> receivedSizeLabel_;
    std::shared_ptr<UILabel> slashLabel_;
    std::shared_ptr<UILabel> totalSizeLabel_;
    std::shared_ptr<UILabel> pausedLabel_;
    std::shared_ptr<UIButton> resumeBtn_;
    std::shared_ptr<UIButton> deleteBtn_;
    std::shared_ptr<UIImageView> seperator_;
};

}  // namespace velora::app
