#pragma once

#include <memory>
#include <string>

#include "Classes/filemanager/folderlist/cloudManagerFileCellDelegate.h"
#include "platform/ui/tables/NSIndexPath.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/tables/UITableViewCell.h"
#include "platform/ui/text/UITextField.h"
#include "platform/ui/text/UITextFieldDelegate.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A row of the folder list for one file, 50 points high: check box
// (multi-select mode), icon or thumbnail with a badge over it, the name
// shortened in the middle, size and update time, and a More button that
// slides out Download (when offered), Share and Delete, right to left. As
// the folder row, it reports every action to its delegate, which decides
// whether the toolbar opens.
//
// Make it with create(). The delegate is not owned. Main thread only.
class cloudManagerFileCell : public UITableViewCell, public UITextFieldDelegate {
public:
    static constexpr const char* kReuseIdentifier = "fileCell";
    static constexpr CGFloat kNameWidth = 300;
    static constexpr double kGrowSeconds = 0.2;
    static constexpr double kStepSeconds = 0.1;
    static constexpr double kSlideWithDownloadSeconds = 0.2;
    static constexpr double kSlideWithoutDownloadSeconds = 0.15;
    static constexpr double kHideSlideSeconds = 0.4;

    static std::shared_ptr<cloudManagerFileCell> create(const std::string& reuseIdentifier = kReuseIdentifier);
    ~cloudManagerFileCell() override;

    // The full name, shown shortened to fit kNameWidth; the field keeps its size.
    void showFileName(const std::string& name);
    void showTimeString(const std::string& time);
    void showSizeString(const std::string& byteCount);
    // Rows carry no star; the state is only kept.
    void showSignStatus(bool starred) { isShownStarred_ = starred; }
    bool isShownStarred() const { return isShownStarred_; }
    void showCellSelect(bool selected) { g_BtnSelect_->setSelected(selected); }
    bool cellIsSelected() const { return g_BtnSelect_->isSelected(); }
    void showCellBackgroundColor(bool odd);
    // More hidden and the check box shown exactly in multi-select mode.
    void refreshUI();
    void showOrHideToolBar(bool show, bool animate);
    void clickSelectCell();
    // Starts an in-place rename.
    void clickRename();

    const std::shared_ptr<UIImageView>& fileImageView() const { return fileImageView_; }
    const std::shared_ptr<UIImageView>& filePreImageView() const { return filePreImageView_; }
    const std::shared_ptr<UILabel>& lblSize() const { return lblSize_; }
    const std::shared_ptr<UILabel>& lblTime() const { return lblTime_; }
    const std::shared_ptr<UITextField>& tfFileName() const { return tfFileName_; }
    std::shared_ptr<cloudManagerFileCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<cloudManagerFileCellDelegate> delegate) { delegate_ = std::move(delegate); }
    const NSIndexPath& myIndexPath() const { return myIndexPath_; }
    void setMyIndexPath(NSIndexPath indexPath) { myIndexPath_ = indexPath; }
    bool isEditing() const { return isEditing_; }
    void setIsEditing(bool editing) { isEditing_ = editing; }
    bool isHaveDownLoad() const { return isHaveDownLoad_; }
    void setIsHaveDownLoad(bool offered) { isHaveDownLoad_ = offered; }
    const std::shared_ptr<UIButton>& selectButton() const { return g_BtnSelect_; }
    const std::shared_ptr<UIButton>& moreButton() const { return g_BtnTool_; }
    const std::shared_ptr<UIButton>& downloadButton() const { return g_BtnDownLoad_; }
    const std::shared_ptr<UIButton>& shareButton() const { return g_BtnShare_; }
    const std::shared_ptr<UIButton>& deleteButton() const { return g_BtnDel_; }
    const std::shared_ptr<UIView>& toolBarBackground() const { return g_ToolBarBg_; }
    const std::string& originFileName() const { return g_originFileName_; }

    void textFieldDidBeginEditing(UITextField& textField) override;
    bool textFieldShouldReturn(UITextField& textField) override;
    void textFieldDidEndEditing(UITextField& textField) override;

private:
    explicit cloudManagerFileCell(const std::string& reuseIdentifier);
    void build();

    std::shared_ptr<UIButton> g_BtnSelect_;
    std::shared_ptr<UIButton> g_BtnDownLoad_;
    std::shared_ptr<UIButton> g_BtnShare_;
    std::shared_ptr<UIButton> g_BtnDel_;
    std::shared_ptr<UIButton> g_BtnTool_;
    std::shared_ptr<UIView> g_ToolBarBg_;
    std::string g_originFileName_;
    std::string g_fileNameSuffix_;
    std::shared_ptr<UIImageView> fileImageView_;
    std::shared_ptr<UILabel> lblSize_;
    std::shared_ptr<UILabel> lblTime_;
    std::shared_ptr<UITextField> tfFileName_;
    std::weak_ptr<cloudManagerFileCellDelegate> delegate_;
    NSIndexPath myIndexPath_;
    bool isEditing_ = false;
    std::shared_ptr<UIImageView> filePreImageView_;
    bool isHaveDownLoad_ = false;
    bool isShownStarred_ = false;

    std::shared_ptr<cloudManagerFileCell> self();
    void clickDownLoad();
    void clickShare();
    void clickDel();
    void clickTarBarBtn();
    void setButtonsEnabled(bool enabled);
    void showToolBarWithAnimate();
    void hideToolBarWithAnimate();
    void showToolBarWithOutAnimate();
    void hideToolBarWithOutAnimate();
    // The rest of the show chain once Share is open: Download, then the end.
    void expandDownloadThenFinish();
    void collapseShareThenDelete();
    void finishShow();
    void finishToolBarAnimation();
};

}  // namespace velora::app
