#pragma once

#include <memory>
#include <string>

#include "Classes/filemanager/folderlist/CloudManagerFoldCellDelegate.h"
#include "platform/ui/tables/NSIndexPath.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/tables/UITableViewCell.h"
#include "platform/ui/text/UITextField.h"
#include "platform/ui/text/UITextFieldDelegate.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A row of the folder list for one sub-folder, 50 points high: check box
// (multi-select mode, ordinary folders only), icon, the name shortened in
// the middle, the update time, and a More button that slides out Share and
// Delete. It holds no model and sends no request: every action goes to its
// delegate, which also decides whether the toolbar opens (and then calls
// showOrHideToolBar). An in-place rename edits the name field.
//
// Make it with create(). The delegate is not owned. Main thread only.
class CloudManagerFoldCell : public UITableViewCell, public UITextFieldDelegate {
public:
    static constexpr const char* kReuseIdentifier = "foldCell";
    static constexpr CGFloat kNameWidth = 300;
    static constexpr CGFloat kWidestName = 320;
    static constexpr double kGrowSeconds = 0.2;
    static constexpr double kSlideSeconds = 0.1;
    static constexpr double kHideSlideSeconds = 0.3;

    static std::shared_ptr<CloudManagerFoldCell> create(const std::string& reuseIdentifier = kReuseIdentifier);
    ~CloudManagerFoldCell() override;

    // The full name, shown shortened to fit kNameWidth.
    void showFoldName(const std::string& name);
    void showTimeString(const std::string& time);
    // The row background: "CloudFileFoldManagerV_Cellbg2" for odd rows.
    void showCellBackgroundColor(bool odd);
    // Lays out name and time and shows More or the check box.
    void refreshUI();
    void showOrHideToolBar(bool show, bool animate);
    bool cellIsSelected() const { return btnIsSelected_->isSelected(); }
    // Toggles the check box and tells the delegate.
    void clickSelectCell();
    // Starts an in-place rename.
    void clickRename();

    const NSIndexPath& myIndexPath() const { return myIndexPath_; }
    void setMyIndexPath(NSIndexPath indexPath) { myIndexPath_ = indexPath; }
    const std::shared_ptr<UITextField>& tfFoldName() const { return tfFoldName_; }
    const std::shared_ptr<UIImageView>& foldImageView() const { return foldImageView_; }
    // 1 an ordinary folder, 0 a system folder.
    int foldStyle() const { return foldStyle_; }
    void setFoldStyle(int style) { foldStyle_ = style; }
    bool isEditing() const { return isEditing_; }
    void setIsEditing(bool editing) { isEditing_ = editing; }
    std::shared_ptr<CloudManagerFoldCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<CloudManagerFoldCellDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<UILabel>& lblUpdateTime() const { return lblUpdateTime_; }
    const std::shared_ptr<UIButton>& btnIsSelected() const { return btnIsSelected_; }
    const std::shared_ptr<UIButton>& moreButton() const { return g_BtnTool_; }
    const std::shared_ptr<UIButton>& shareButton() const { return g_BtnShare_; }
    const std::shared_ptr<UIButton>& deleteButton() const { return g_BtnDel_; }
    const std::shared_ptr<UIView>& toolBarBackground() const { return g_ToolBarBg_; }
    const std::string& originFoldName() const { return g_originFoldName_; }

    void textFieldDidBeginEditing(UITextField& textField) override;
    bool textFieldShouldChangeCharactersInRange(UITextField& textField, NSRange range,
                                               const std::string& replacement) override;
    bool textFieldShouldReturn(UITextField& textField) override;
    void textFieldDidEndEditing(UITextField& textField) override;

private:
    explicit CloudManagerFoldCell(const std::string& reuseIdentifier);
    void build();

    std::shared_ptr<UIButton> g_BtnTool_;
    std::shared_ptr<UIView> g_ToolBarBg_;
    std::shared_ptr<UIButton> g_BtnShare_;
    std::shared_ptr<UIButton> g_BtnDel_;
    std::string g_originFoldName_;
    NSIndexPath myIndexPath_;
    std::shared_ptr<UITextField> tfFoldName_;
    std::shared_ptr<UIImageView> foldImageView_;
    int foldStyle_ = 1;
    bool isEditing_ = false;
    std::weak_ptr<CloudManagerFoldCellDelegate> delegate_;
    std::shared_ptr<UILabel> lblUpdateTime_;
    std::shared_ptr<UIButton> btnIsSelected_;

    std::shared_ptr<CloudManagerFoldCell> self();
    void clickShare();
    void clickDel();
    void clickTarBarBtn();
    void setButtonsEnabled(bool enabled);
    // The name field fits its text (at most kWidestName), the time beside it.
    void fitNameField(const std::string& text);
    void showToolBarWithAnimate();
    void hideToolBarWithAnimate();
    void showToolBarWithOutAnimate();
    void hideToolBarWithOutAnimate();
    void finishToolBarAnimation();
};

}  // namespace velora::app
