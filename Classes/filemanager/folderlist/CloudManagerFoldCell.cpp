/*
 * Builds a folder row's controls once and then moves them between three states: plain, toolbar
 * open and renaming. Taps travel through weak callbacks to the delegate, and the toolbar moves
 * only when the delegate answers with showOrHideToolBar. The animated paths are chains of timed
 * steps whose last step reports back, with the buttons disabled meanwhile. The full name is kept
 * beside the text field, which shows a shortened form except during a rename. After changing the
 * name, style or editing flag, call refreshUI, since those setters do not lay the row out again.
 */
#include "Classes/filemanager/folderlist/CloudManagerFoldCell.h"

#include <algorithm>

#include "Classes/filemanager/NSStringYBPrivateFunction.h"
#include "Classes/filemanager/RowTexts.h"
#include "Classes/filemanager/folderlist/RowControls.h"
#include "Classes/filemanager/folderlist/RowRename.h"
#include "Classes/filemanager/folderlist/RowToolbarMotion.h"
#include "platform/ui/text/TextRanges.h"
#include "platform/ui/UIStringDrawing.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Construction takes two steps because build needs self(), and shared_from_this works only once a
// shared_ptr owns the row. The constructor is private, which is why make_shared is not used here.
std::shared_ptr<CloudManagerFoldCell> CloudManagerFoldCell::create(const std::string& reuseIdentifier) {
    std::shared_ptr<CloudManagerFoldCell> cell(new CloudManagerFoldCell(reuseIdentifier));
    cell->build();
    return cell;
}

CloudManagerFoldCell::CloudManagerFoldCell(const std::string& reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, reuseIdentifier) {}

CloudManagerFoldCell::~CloudManagerFoldCell() = default;

std::shared_ptr<CloudManagerFoldCell> CloudManagerFoldCell::self() {
    return std::static_pointer_cast<CloudManagerFoldCell>(shared_from_this());
}

void CloudManagerFoldCell::build() {
    // The row owns its buttons and the buttons own these callbacks. A strong pointer in them would
    // form a cycle and the row would never be freed.
    const std::weak_ptr<CloudManagerFoldCell> weak = self();
    auto on = [weak](void (CloudManagerFoldCell::*action)()) {
        return [weak, action](UIControl&) {
            if (auto cell = weak.lock()) ((*cell).*action)();
        };
    };

    foldImageView_ = std::make_shared<UIImageView>(CGRect{{50, 3}, {44, 44}});
    foldImageView_->setImage(RowControls::png("defautldoc"));
    addSubview(foldImageView_);

    btnIsSelected_ = RowControls::checkBox();
    btnIsSelected_->addTarget(weak, on(&CloudManagerFoldCell::clickSelectCell));
    addSubview(btnIsSelected_);

    tfFoldName_ = std::make_shared<UITextField>(CGRect{{110, 10}, {kNameWidth, 30}});
    // Sample text, as is the date below, which stands until showFoldName and showTimeString
    // replace it.
    tfFoldName_->setText("文件夹");
    tfFoldName_->setBackgroundColor(UIColor::clearColor());
    RowControls::setUpNameField(*tfFoldName_);
    tfFoldName_->setDelegate(weak);
    addSubview(tfFoldName_);

    lblUpdateTime_ = std::make_shared<UILabel>(CGRect{{440, 10}, {130, 30}});
    lblUpdateTime_->setText("2012-12-12 13:34");
    lblUpdateTime_->setTextColor(UIColor::grayColor());
    lblUpdateTime_->setFont(UIFont::systemFontOfSize(14));
    lblUpdateTime_->setBackgroundColor(UIColor::clearColor());
    addSubview(lblUpdateTime_);

    // Added before the Share, Delete and More buttons, so that they are drawn on top of it and
    // receive the taps.
    g_ToolBarBg_ = RowControls::toolBarBackground(RowToolbarMotion::kBackgroundClosed);
    g_ToolBarBg_->setBackgroundColor(UIColor::grayColor());
    addSubview(g_ToolBarBg_);

    g_BtnShare_ = RowControls::toolButton({{650, 0}, {50, 50}}, "CloudFileFoldManagerV_CellShare");
    g_BtnShare_->addTarget(weak, on(&CloudManagerFoldCell::clickShare));
    addSubview(g_BtnShare_);

    g_BtnDel_ = RowControls::toolButton(RowToolbarMotion::kDeleteClosed, "CloudFileFoldManagerV_CellToolDel");
    g_BtnDel_->addTarget(weak, on(&CloudManagerFoldCell::clickDel));
    addSubview(g_BtnDel_);

    g_BtnTool_ = RowControls::imageButton({{750, 0}, {50, 50}}, "CloudFileFoldManagerV_CellToolMore");
    g_BtnTool_->addTarget(weak, on(&CloudManagerFoldCell::clickTarBarBtn));
    addSubview(g_BtnTool_);
}

// The full name is stored apart because the field may hold only a shortened form, from which the
// name could not be recovered for a rename. If shortening yields nothing, the field is left blank.
void CloudManagerFoldCell::showFoldName(const std::string& name) {
    g_originFoldName_ = name;
    tfFoldName_->setText(
        NSStringYBPrivateFunction::stringWithOutMiddleByLength(name, kNameWidth, tfFoldName_->font()).value_or(""));
}

void CloudManagerFoldCell::showTimeString(const std::string& time) { lblUpdateTime_->setText(RowTexts::timeText(time)); }

void CloudManagerFoldCell::showCellBackgroundColor(bool odd) { setBackgroundView(RowControls::rowBackground(odd)); }

void CloudManagerFoldCell::refreshUI() {
    fitNameField(tfFoldName_->text());
    // Style 1 shows More outside editing and the check box during editing, never both. With any
    // other style both stay hidden, so such a row can be neither selected nor opened.
    const bool ordinary = foldStyle_ == 1;
    g_BtnTool_->setHidden(isEditing_ || !ordinary);
    btnIsSelected_->setHidden(!isEditing_ || !ordinary);
}

void CloudManagerFoldCell::fitNameField(const std::string& text) {
    const CGSize size = text.empty() ? CGSize{} : UIStringDrawing::sizeWithFont(text, tfFoldName_->font());
    // A name measuring 120 points gives a field 130 wide, ending at x 240. The time is then
    // centred at 315 and, being 130 wide, starts at 250, a gap of 10. At the limit of 320 the
    // field ends at 430 and the time starts at 440, its position in build.
    const CGFloat width = std::min(size.width + 10, kWidestName);
    tfFoldName_->setFrame({{110, 10}, {width, size.height}});
    lblUpdateTime_->setCenter({width + 185, 25});
}

void CloudManagerFoldCell::clickSelectCell() {
    // Flipped before the delegate is told, so that cellIsSelected already gives the new state
    // inside the callback.
    btnIsSelected_->setSelected(!btnIsSelected_->isSelected());
    if (auto delegate = delegate_.lock()) delegate->cloudManagerFoldCellClickSelectFoldBtn(*this);
}

void CloudManagerFoldCell::clickShare() {
    if (auto delegate = delegate_.lock()) delegate->CloudManagerFoldCellClickShare(*this);
}

void CloudManagerFoldCell::clickDel() {
    if (auto delegate = delegate_.lock()) delegate->CloudManagerFoldCellClickDel(*this);
}

void CloudManagerFoldCell::clickTarBarBtn() {
    // The background's hidden flag doubles as the open or closed state: hidden means the tap asks
    // to open. Code that shows or hides the background therefore also decides what the next tap
    // asks for.
    if (auto delegate = delegate_.lock()) delegate->CloudManagerFoldCellShowToolBar(*this, g_ToolBarBg_->isHidden());
}

void CloudManagerFoldCell::clickRename() {
    // The field has to be enabled first, because a disabled text field refuses focus.
    // textFieldDidEndEditing disables it again.
    tfFoldName_->setEnabled(true);
    tfFoldName_->becomeFirstResponder();
}

void CloudManagerFoldCell::setButtonsEnabled(bool enabled) {
    for (const auto& button : {g_BtnTool_, g_BtnShare_, g_BtnDel_}) button->setEnabled(enabled);
}

// Only the two animated paths report CloudManagerFoldCellShowOrHideToolBarFinish. A delegate that
// waits for that message must not expect it when animate is false.
void CloudManagerFoldCell::showOrHideToolBar(bool show, bool animate) {
    if (show && animate) showToolBarWithAnimate();
    else if (show) showToolBarWithOutAnimate();
    else if (animate) hideToolBarWithAnimate();
    else hideToolBarWithOutAnimate();
}

// Three steps in a row: the background grows for 0.2 s, then it slides while Delete expands for
// 0.1 s, then Share expands for 0.1 s, 0.4 s in all. The buttons stay disabled until the end, so a
// tap cannot start a hide halfway through.
void CloudManagerFoldCell::showToolBarWithAnimate() {
    setButtonsEnabled(false);
    g_ToolBarBg_->setHidden(false);
    const std::weak_ptr<CloudManagerFoldCell> weak = self();
    UIView::animateWithDuration(
        kGrowSeconds, [this] { g_ToolBarBg_->setTransform(CGAffineTransform::identity()); },
        [weak](bool) {
            // Each completion locks the weak pointer again. If the row has gone in the meantime,
            // the chain simply stops and nothing is reported.
            auto cell = weak.lock();
            if (!cell) return;
            UIView::animateWithDuration(kSlideSeconds,
                                        [cell] { cell->g_ToolBarBg_->setFrame(RowToolbarMotion::kBackgroundOpen); });
            cell->g_BtnDel_->setHidden(false);
            UIView::animateWithDuration(
                kSlideSeconds, [cell] { RowToolbarMotion::expand(*cell->g_BtnDel_, RowToolbarMotion::kDeleteOpen); },
                [weak](bool) {
                    auto cell = weak.lock();
                    if (!cell) return;
                    cell->g_BtnShare_->setHidden(false);
                    UIView::animateWithDuration(
                        kSlideSeconds,
                        [cell] { RowToolbarMotion::expand(*cell->g_BtnShare_, RowToolbarMotion::kShareOpen); },
                        [weak](bool) {
                            auto cell = weak.lock();
                            if (!cell) return;
                            // Enabled before the report, so the delegate finds the row ready for
                            // use.
                            cell->setButtonsEnabled(true);
                            cell->finishToolBarAnimation();
                        });
                });
        });
}

// Two chains run side by side. Share and then Delete collapse in 0.1 s each, 0.2 s together, while
// the background slides for 0.3 s and shrinks for 0.2 s, 0.5 s together. The background's chain is
// the longer one and so carries the final report.
void CloudManagerFoldCell::hideToolBarWithAnimate() {
    setButtonsEnabled(false);
    const std::weak_ptr<CloudManagerFoldCell> weak = self();
    UIView::animateWithDuration(
        kSlideSeconds, [this] { RowToolbarMotion::collapse(*g_BtnShare_, RowToolbarMotion::kShareClosed); },
        [weak](bool) {
            auto cell = weak.lock();
            if (!cell) return;
            cell->g_BtnShare_->setHidden(true);
            UIView::animateWithDuration(
                kSlideSeconds,
                [cell] { RowToolbarMotion::collapse(*cell->g_BtnDel_, RowToolbarMotion::kDeleteClosed); },
                [weak](bool) {
                    if (auto cell = weak.lock()) cell->g_BtnDel_->setHidden(true);
                });
        });
    UIView::animateWithDuration(
        kHideSlideSeconds, [this] { g_ToolBarBg_->setFrame(RowToolbarMotion::kBackgroundClosed); },
        [weak](bool) {
            auto cell = weak.lock();
            if (!cell) return;
            UIView::animateWithDuration(
                kGrowSeconds,
                [cell] { cell->g_ToolBarBg_->setTransform(RowToolbarMotion::collapsed(RowToolbarMotion::kHiddenScale)); },
                [weak](bool) {
                    auto cell = weak.lock();
                    if (!cell) return;
                    cell->g_ToolBarBg_->setHidden(true);
                    // Only More comes back. Share and Delete are hidden by now and stay disabled
                    // until setButtonsEnabled(true) runs, as it does at the end of the next
                    // opening.
                    cell->g_BtnTool_->setEnabled(true);
                    cell->finishToolBarAnimation();
                });
        });
}

// Puts all three parts in their open places at once. Each is unhidden as well as expanded, since a
// closed toolbar leaves them hidden.
void CloudManagerFoldCell::showToolBarWithOutAnimate() {
    g_ToolBarBg_->setHidden(false);
    RowToolbarMotion::expand(*g_ToolBarBg_, RowToolbarMotion::kBackgroundOpen);
    g_BtnDel_->setHidden(false);
    RowToolbarMotion::expand(*g_BtnDel_, RowToolbarMotion::kDeleteOpen);
    g_BtnShare_->setHidden(false);
    RowToolbarMotion::expand(*g_BtnShare_, RowToolbarMotion::kShareOpen);
    setButtonsEnabled(true);
}

void CloudManagerFoldCell::hideToolBarWithOutAnimate() {
    RowToolbarMotion::collapse(*g_BtnShare_, RowToolbarMotion::kShareClosed);
    g_BtnShare_->setHidden(true);
    RowToolbarMotion::collapse(*g_BtnDel_, RowToolbarMotion::kDeleteClosed);
    g_BtnDel_->setHidden(true);
    RowToolbarMotion::collapse(*g_ToolBarBg_, RowToolbarMotion::kBackgroundClosed);
    g_ToolBarBg_->setHidden(true);
    // More may be disabled at this point by an animated show or hide that has not finished, and
    // without this line the toolbar could not be asked for again.
    g_BtnTool_->setEnabled(true);
}

void CloudManagerFoldCell::finishToolBarAnimation() {
    if (auto delegate = delegate_.lock()) delegate->CloudManagerFoldCellShowOrHideToolBarFinish(*this);
}

void CloudManagerFoldCell::textFieldDidBeginEditing(UITextField& textField) {
    setButtonsEnabled(false);
    // The shortened text gives way to the full name. Otherwise the user would be editing, and
    // might save, a name with its middle missing.
    textField.setText(g_originFoldName_);
    textField.selectAll();
    if (auto delegate = delegate_.lock()) delegate->cloudManagerFoldCellClickBeginRenameFoldBtn(*this);
}

bool CloudManagerFoldCell::textFieldShouldChangeCharactersInRange(UITextField& textField, NSRange range,
                                                                 const std::string& replacement) {
    // The field asks before it changes, so the coming text is worked out here for measuring.
    // Typing "s" at the end of "doc" fits the field to "docs" before the letter appears.
    fitNameField(TextRanges::replace(textField.text(), range, replacement));
    return true;
}

bool CloudManagerFoldCell::textFieldShouldReturn(UITextField& textField) {
    if (RowRename::acceptReturn(textField, g_originFoldName_)) {
        // The delegate must read the typed name now. Giving up focus below ends the editing, and
        // that puts the stored name back into the field.
        if (auto delegate = delegate_.lock()) delegate->cloudManagerFoldCellClickRenameFoldBtn(*this);
    }
    textField.resignFirstResponder();
    return true;
}

// Runs however the editing ends. If focus is lost without Return, the typed text is dropped and
// the stored name is shown again, shortened.
void CloudManagerFoldCell::textFieldDidEndEditing(UITextField& textField) {
    setButtonsEnabled(true);
    textField.setEnabled(false);
    showFoldName(g_originFoldName_);
    if (auto delegate = delegate_.lock()) delegate->cloudManagerFoldCellClickEndRenameFoldBtn(*this);
    // Measured after the delegate call, so the width suits whatever name the field shows by then.
    fitNameField(tfFoldName_->text());
}

}  // namespace velora::app
