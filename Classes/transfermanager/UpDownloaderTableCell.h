#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "Classes/transfermanager/TransferTableCell.h"
#include "Classes/uikit/ColoredProgressView.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One upload or download that is not finished: besides what both transfer
// cells show (TransferTableCell), a waiting or state text, a tinted bar
// with the speed and the bytes done and total, a paused marker and a
// delete button. It shows only what its owner sets; a reused cell keeps
// whatever its new owner leaves alone. Main thread only.
class UpDownloaderTableCell : public TransferTableCell {
public:
    static constexpr const char* kPausedText = "暂停中...";

    UpDownloaderTableCell(UITableViewCellStyle style, std::string reuseIdentifier);

    void setProgress(float progress);
    void setProgressBarColor(const UIColor& color);
    void setReceivedSize(const std::string& speed);
    void setTotalSize(const std::string& size);
    void setProgressStart();
    void setProgressFinished();
    void setProgress(std::uint32_t done, std::uint64_t total);
    void setResumeBtnImage(const UIImageRef& image);

    const std::shared_ptr<UILabel>& waitingLabel() const { return waitingLabel_; }
    const std::shared_ptr<ColoredProgressView>& progressView() const { return progressView_; }
    const std::shared_ptr<UILabel>& receivedSizeLabel() const { return receivedSizeLabel_; }
    const std::shared_ptr<UILabel>& slashLabel() const { return slashLabel_; }
    const std::shared_ptr<UILabel>& totalSizeLabel() const { return totalSizeLabel_; }
    const std::shared_ptr<UILabel>& pausedLabel() const { return pausedLabel_; }
    const std::shared_ptr<UIButton>& resumeBtn() const { return resumeBtn_; }
    const std::shared_ptr<UIButton>& deleteBtn() const { return deleteBtn_; }

private:
    std::shared_ptr<UILabel> waitingLabel_;
    std::shared_ptr<ColoredProgressView> progressView_;
    std::shared_ptr<UILabel> receivedSizeLabel_;
    std::shared_ptr<UILabel> slashLabel_;
    std::shared_ptr<UILabel> totalSizeLabel_;
    std::shared_ptr<UILabel> pausedLabel_;
    std::shared_ptr<UIButton> resumeBtn_;
    std::shared_ptr<UIButton> deleteBtn_;
};

}  // namespace velora::app
