#pragma once

#include <memory>
#include <string>

#include "Classes/filemanager/uploadpicker/UploadMusicDocCellDelegate.h"
#include "platform/ui/tables/NSIndexPath.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/tables/UITableViewCell.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A row of the upload picker, 50 points high: a tick button over the whole
// row, the file's icon, its name shortened in the middle, size and time.
// Make it with create(); the delegate is not owned. Main thread only.
class UploadMusicDocCell : public UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "foldCell";
    static constexpr CGFloat kNameWidth = 190;

    static std::shared_ptr<UploadMusicDocCell> create(const std::string& reuseIdentifier = kReuseIdentifier);

    // Flips the tick and tells the delegate.
    void clickSelected();
    void showCellBackgroundColor(bool odd);
    void showFileName(const std::string& name);
    void showSizeString(const std::string& byteCount);

    const std::shared_ptr<UIButton>& fileSelectedBtn() const { return fileSelectedBtn_; }
    const std::shared_ptr<UIImageView>& fileImageView() const { return fileImageView_; }
    const std::shared_ptr<UILabel>& fileNameLbl() const { return fileNameLbl_; }
    const std::shared_ptr<UILabel>& fileSizelbl() const { return fileSizelbl_; }
    const std::shared_ptr<UILabel>& fileUpdateTimeLbl() const { return fileUpdateTimeLbl_; }
    std::shared_ptr<UploadMusicDocCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UploadMusicDocCellDelegate> delegate) { delegate_ = std::move(delegate); }
    const NSIndexPath& myIndexPath() const { return myIndexPath_; }
    void setMyIndexPath(NSIndexPath indexPath) { myIndexPath_ = indexPath; }

private:
    explicit UploadMusicDocCell(const std::string& reuseIdentifier);
    void build();

    std::shared_ptr<UIButton> fileSelectedBtn_;
    std::shared_ptr<UIImageView> fileImageView_;
    std::shared_ptr<UILabel> fileNameLbl_;
    std::shared_ptr<UILabel> fileSizelbl_;
    std::shared_ptr<UILabel> fileUpdateTimeLbl_;
    std::weak_ptr<UploadMusicDocCellDelegate> delegate_;
    NSIndexPath myIndexPath_;
};

}  // namespace velora::app
