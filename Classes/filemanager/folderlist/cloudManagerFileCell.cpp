/*
 * Lays out a file row and runs its slide-out toolbar and its in-place rename. Button taps go to
 * the delegate, which is held weakly and may be gone; showOrHideToolBar picks one of four
 * routines, animated or instant. The animated ones are chains of completion handlers that lock a
 * weak pointer at each link, so a chain ends quietly once the row is destroyed. isHaveDownLoad_
 * decides whether the download button takes part. A rename runs through the text field callbacks,
 * with g_originFileName_ keeping the full name while the field may show a shortened one.
 */
#include "Classes/filemanager/folderlist/cloudManagerFileCell.h"

#include "Classes/filemanager/NSStringYBPrivateFunction.h"
#include "Classes/filemanager/RowTexts.h"
#include "Classes/filemanager/folderlist/RowControls.h"
#include "Classes/filemanager/folderlist/RowRename.h"
#include "Classes/filemanager/folderlist/RowToolbarMotion.h"
#include "platform/foundation/Text.h"
#include "platform/ui/UIImage.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr CGRect kDownloadOpen{{600, 0}, {50, 50}};
// Widened to the left to make room for the download button: 600 + 216 gives the right edge 816,
// the same as 650 + 166 for the background without it.
constexpr CGRect kBackgroundOpenWithDownload{{600, 0}, {216, 50}};
constexpr CGRect kDownloadClosed{{650, 0}, {50, 50}};

std::shared_ptr<UILabel> grayLabel(CGRect frame) {
    auto label = std::make_shared<UILabel>(frame);
    label->setTextColor(UIColor::grayColor());
    label->setFont(UIFont::systemFontOfSize(14));
    label->setBackgroundColor(UIColor::clearColor());
    return label;
}

}  // namespace

std::shared_ptr<cloudManagerFileCell> cloudManagerFileCell::create(const std::string& reuseIdentifier) {
    std::shared_ptr<cloudManagerFileCell> cell(new cloudManagerFileCell(reuseIdentifier));
    // build calls self(), which needs a shared pointer that already owns the row, so this work
    // cannot move into the constructor.
    cell->build();
    return cell;
}

cloudManagerFileCell::cloudManagerFileCell(const std::string& reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, reuseIdentifier) {}

cloudManagerFileCell::~cloudManagerFileCell() = default;

std::shared_ptr<cloudManagerFileCell> cloudManagerFileCell::self() {
    return std::static_pointer_cast<cloudManagerFileCell>(shared_from_this());
}

void cloudManagerFileCell::build() {
    const std::weak_ptr<cloudManagerFileCell> weak = self();
    // Wraps a member function as a button handler. The row owns its buttons and they keep their
    // handlers, so a strong pointer in here would keep the row alive for good.
    auto on = [weak](void (cloudManagerFileCell::*action)()) {
        return [weak, action](UIControl&) {
            if (auto cell = weak.lock()) ((*cell).*action)();
        };
    };
    auto collapsedButton = [&](CGRect frame, const std::string& image, void (cloudManagerFileCell::*action)()) {
        auto button = RowControls::toolButton(frame, image);
        button->addTarget(weak, on(action));
        return button;
    };

    g_BtnSelect_ = RowControls::checkBox();
    g_BtnSelect_->addTarget(weak, on(&cloudManagerFileCell::clickSelectCell));
    addSubview(g_BtnSelect_);

    fileImageView_ = std::make_shared<UIImageView>(CGRect{{50, 0}, {44, 44}});
    fileImageView_->setImage(RowControls::png("defautldoc"));
    fileImageView_->setContentMode(UIViewContentMode::ScaleAspectFit);
    addSubview(fileImageView_);
    // Has the same frame as the file icon and is added after it, so it lies on top.
    filePreImageView_ = std::make_shared<UIImageView>(CGRect{{50, 0}, {44, 44}});
    filePreImageView_->setImage(UIImage::imageNamed("nonPic"));
    addSubview(filePreImageView_);

    tfFileName_ = std::make_shared<UITextField>(CGRect{{110, 5}, {320, 22}});
    RowControls::setUpNameField(*tfFileName_);
    tfFileName_->setDelegate(weak);
    addSubview(tfFileName_);

    lblSize_ = grayLabel({{110, 30}, {55, 20}});
    addSubview(lblSize_);
    lblTime_ = grayLabel({{170, 30}, {150, 20}});
    addSubview(lblTime_);

    // Added before the tool buttons, so that they are drawn above it.
    g_ToolBarBg_ = RowControls::toolBarBackground(RowToolbarMotion::kBackgroundClosed);
    addSubview(g_ToolBarBg_);

    // The starting places of this button and the share button last until the first opening or
    // closing, which sets frames of its own.
    g_BtnDownLoad_ = collapsedButton({{500, 0}, {50, 50}}, "CloudFileFoldManagerV_CellToolDownLoad",
                                     &cloudManagerFileCell::clickDownLoad);
    addSubview(g_BtnDownLoad_);
    g_BtnShare_ = collapsedButton({{550, 0}, {50, 50}}, "CloudFileFoldManagerV_CellShare", &cloudManagerFileCell::clickShare);
    addSubview(g_BtnShare_);
    g_BtnDel_ = collapsedButton(RowToolbarMotion::kDeleteClosed, "CloudFileFoldManagerV_CellToolDel",
                                &cloudManagerFileCell::clickDel);
    addSubview(g_BtnDel_);

    // Shares its place with the closed delete button and is added last, so it covers that one.
    // When the toolbar opens, delete moves left to 700 and clears it.
    g_BtnTool_ = RowControls::imageButton({{750, 0}, {50, 50}}, "CloudFileFoldManagerV_CellToolMore");
    g_BtnTool_->addTarget(weak, on(&cloudManagerFileCell::clickTarBarBtn));
    addSubview(g_BtnTool_);
}

void cloudManagerFileCell::showFileName(const std::string& name) {
    g_originFileName_ = name;
    // Just the field gets the shortened text. Renaming and comparing work on the full name stored
    // above.
    tfFileName_->setText(
        NSStringYBPrivateFunction::stringWithOutMiddleByLength(name, kNameWidth, tfFileName_->font()).value_or(""));
}

void cloudManagerFileCell::showTimeString(const std::string& time) { lblTime_->setText(RowTexts::timeText(time)); }

void cloudManagerFileCell::showSizeString(const std::string& byteCount) {
    lblSize_->setText(RowTexts::sizeText(byteCount));
}

void cloudManagerFileCell::showCellBackgroundColor(bool odd) { setBackgroundView(RowControls::rowBackground(odd)); }

void cloudManagerFileCell::refreshUI() {
    g_BtnTool_->setHidden(isEditing_);
    g_BtnSelect_->setHidden(!isEditing_);
}

void cloudManagerFileCell::clickSelectCell() {
    // Switched before the delegate is told, so that it can read the new state from the row.
    g_BtnSelect_->setSelected(!g_BtnSelect_->isSelected());
    if (auto delegate = delegate_.lock()) delegate->cloudManagerFileCellClickSelectFileBtn(*this);
}

void cloudManagerFileCell::clickDownLoad() {
    if (auto delegate = delegate_.lock()) delegate->cloudManagerFileCellClickDownLoadBtn(*this);
}

void cloudManagerFileCell::clickShare() {
    if (auto delegate = delegate_.lock()) delegate->cloudManagerFileCellClickShareBtn(*this);
}

void cloudManagerFileCell::clickDel() {
    if (auto delegate = delegate_.lock()) delegate->cloudManagerFileCellClickDelFileBtn(*this);
}

void cloudManagerFileCell::clickTarBarBtn() {
    // Moves nothing itself. A hidden background means the toolbar is closed, so the delegate gets
    // true, a wish to show it; otherwise it gets false.
    if (auto delegate = delegate_.lock()) delegate->CloudManagerFileCellShowToolBar(*this, g_ToolBarBg_->isHidden());
}

void cloudManagerFileCell::clickRename() {
    // A disabled field cannot become first responder, so this has to come first. Gaining focus
    // then leads to textFieldDidBeginEditing.
    tfFileName_->setEnabled(true);
    tfFileName_->becomeFirstResponder();
}

void cloudManagerFileCell::setButtonsEnabled(bool enabled) {
    // The button that opens the toolbar is included, so a tap during a motion cannot start the
    // opposite one.
    for (const auto& button : {g_BtnTool_, g_BtnDownLoad_, g_BtnShare_, g_BtnDel_}) button->setEnabled(enabled);
}

void cloudManagerFileCell::showOrHideToolBar(bool show, bool animate) {
    if (show && animate) showToolBarWithAnimate();
    else if (show) showToolBarWithOutAnimate();
    else if (animate) hideToolBarWithAnimate();
    else hideToolBarWithOutAnimate();
}

// Opens in steps: the background grows in place, then it slides wide while delete expands, then
// share, then download if there is one. finishShow ends the chain.
void cloudManagerFileCell::showToolBarWithAnimate() {
    setButtonsEnabled(false);
    g_ToolBarBg_->setHidden(false);
    const std::weak_ptr<cloudManagerFileCell> weak = self();
    UIView::animateWithDuration(
        kGrowSeconds, [this] { g_ToolBarBg_->setTransform(CGAffineTransform::identity()); },
        [weak](bool) {
            auto cell = weak.lock();
            if (!cell) return;
            const bool download = cell->isHaveDownLoad_;
            // This slide has no completion handler. It starts together with the delete button's
            // growth below, and the chain goes on from that button alone.
            UIView::animateWithDuration(download ? kSlideWithDownloadSeconds : kSlideWithoutDownloadSeconds,
                                        [cell, download] {
                                            cell->g_ToolBarBg_->setFrame(download ? kBackgroundOpenWithDownload
                                                                                  : RowToolbarMotion::kBackgroundOpen);
                                        });
            // Shown before its animation starts, or the growth could not be seen.
            cell->g_BtnDel_->setHidden(false);
            UIView::animateWithDuration(
                kStepSeconds, [cell] { RowToolbarMotion::expand(*cell->g_BtnDel_, RowToolbarMotion::kDeleteOpen); },
                [weak](bool) {
                    auto cell = weak.lock();
                    if (!cell) return;
                    cell->g_BtnShare_->setHidden(false);
                    UIView::animateWithDuration(
                        kStepSeconds,
                        [cell] { RowToolbarMotion::expand(*cell->g_BtnShare_, RowToolbarMotion::kShareOpen); },
                        [weak](bool) {
                            if (auto cell = weak.lock()) cell->expandDownloadThenFinish();
                        });
                });
        });
}

void cloudManagerFileCell::expandDownloadThenFinish() {
    // Without a download button the share button was the last step, so the chain finishes at once.
    if (!isHaveDownLoad_) {
        finishShow();
        return;
    }
    g_BtnDownLoad_->setHidden(false);
    const std::weak_ptr<cloudManagerFileCell> weak = self();
    UIView::animateWithDuration(
        kStepSeconds, [this] { RowToolbarMotion::expand(*g_BtnDownLoad_, kDownloadOpen); },
        [weak](bool) {
            if (auto cell = weak.lock()) cell->finishShow();
        });
}

void cloudManagerFileCell::finishShow() {
    // The buttons work again before the delegate hears that the toolbar is open.
    setButtonsEnabled(true);
    finishToolBarAnimation();
}

// Runs two chains side by side. One collapses the buttons in the reverse of their opening order,
// the other slides the background shut and then shrinks it. The second alone reports the end to
// the delegate, so a change to the durations must keep the button chain from outlasting it.
void cloudManagerFileCell::hideToolBarWithAnimate() {
    setButtonsEnabled(false);
    const std::weak_ptr<cloudManagerFileCell> weak = self();
    if (isHaveDownLoad_) {
        UIView::animateWithDuration(
            kStepSeconds, [this] { RowToolbarMotion::collapse(*g_BtnDownLoad_, kDownloadClosed); },
            [weak](bool) {
                auto cell = weak.lock();
                if (!cell) return;
                // Hidden after the collapse has ended, so that the motion stays visible.
                cell->g_BtnDownLoad_->setHidden(true);
                cell->collapseShareThenDelete();
            });
    } else {
        collapseShareThenDelete();
    }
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
                    // Just the button that opens the toolbar is enabled again. The tools are
                    // hidden by now and get enabled by the next show.
                    cell->g_BtnTool_->setEnabled(true);
                    cell->finishToolBarAnimation();
                });
        });
}

void cloudManagerFileCell::collapseShareThenDelete() {
    const std::weak_ptr<cloudManagerFileCell> weak = self();
    // Share goes before delete, and nothing is reported at the end, since the background's chain
    // does that.
    UIView::animateWithDuration(
        kStepSeconds, [this] { RowToolbarMotion::collapse(*g_BtnShare_, RowToolbarMotion::kShareClosed); },
        [weak](bool) {
            auto cell = weak.lock();
            if (!cell) return;
            cell->g_BtnShare_->setHidden(true);
            UIView::animateWithDuration(
                kStepSeconds, [cell] { RowToolbarMotion::collapse(*cell->g_BtnDel_, RowToolbarMotion::kDeleteClosed); },
                [weak](bool) {
                    if (auto cell = weak.lock()) cell->g_BtnDel_->setHidden(true);
                });
        });
}

// Reaches the end state of the animated show in one go, without telling the delegate that it
// finished.
void cloudManagerFileCell::showToolBarWithOutAnimate() {
    g_ToolBarBg_->setHidden(false);
    RowToolbarMotion::expand(*g_ToolBarBg_,
                             isHaveDownLoad_ ? kBackgroundOpenWithDownload : RowToolbarMotion::kBackgroundOpen);
    g_BtnDel_->setHidden(false);
    RowToolbarMotion::expand(*g_BtnDel_, RowToolbarMotion::kDeleteOpen);
    g_BtnShare_->setHidden(false);
    RowToolbarMotion::expand(*g_BtnShare_, RowToolbarMotion::kShareOpen);
    if (isHaveDownLoad_) {
        g_BtnDownLoad_->setHidden(false);
        RowToolbarMotion::expand(*g_BtnDownLoad_, kDownloadOpen);
    }
    // Needed because an animated hide leaves the tools disabled.
    setButtonsEnabled(true);
}

// Sets the closed state directly, also without news to the delegate. The download button is left
// as it is when the row has none to offer.
void cloudManagerFileCell::hideToolBarWithOutAnimate() {
    if (isHaveDownLoad_) {
        RowToolbarMotion::collapse(*g_BtnDownLoad_, kDownloadClosed);
        g_BtnDownLoad_->setHidden(true);
    }
    RowToolbarMotion::collapse(*g_BtnShare_, RowToolbarMotion::kShareClosed);
    g_BtnShare_->setHidden(true);
    RowToolbarMotion::collapse(*g_BtnDel_, RowToolbarMotion::kDeleteClosed);
    g_BtnDel_->setHidden(true);
    RowToolbarMotion::collapse(*g_ToolBarBg_, RowToolbarMotion::kBackgroundClosed);
    g_ToolBarBg_->setHidden(true);
    g_BtnTool_->setEnabled(true);
}

void cloudManagerFileCell::finishToolBarAnimation() {
    if (auto delegate = delegate_.lock()) delegate->CloudManagerFileCellShowOrHideToolBarFinish(*this);
}

void cloudManagerFileCell::textFieldDidBeginEditing(UITextField& textField) {
    setButtonsEnabled(false);
    // The field may show a shortened name. Without the full one here, pressing Return on an
    // untouched field would count as a rename to the shortened text.
    textField.setText(g_originFileName_);
    const auto dot = g_originFileName_.rfind('.');
    // Takes what follows the last dot: "a.tar.gz" gives "gz". A name without a dot, or ending in
    // one, gives an empty suffix and stays wholly selected.
    g_fileNameSuffix_ = dot == std::string::npos ? "" : g_originFileName_.substr(dot + 1);
    textField.selectAll();
    if (!g_fileNameSuffix_.empty()) {
        const NSRange all = textField.selectedRange();
        // Selection ranges count UTF-16 units while the string holds bytes, hence the conversion;
        // the 1 is the dot. For "report.pdf" the whole range is 10 and kept is 4, so the 6 units
        // of "report" are selected and typing leaves the suffix in place.
        const std::size_t kept = Text::utf16Length(g_fileNameSuffix_) + 1;
        textField.setSelectedRange({all.location, all.length - kept});
    }
    if (auto delegate = delegate_.lock()) delegate->cloudManagerFileCellClickBeginRenameFileBtn(*this);
}

bool cloudManagerFileCell::textFieldShouldReturn(UITextField& textField) {
    if (RowRename::acceptReturn(textField, g_originFileName_)) {
        if (auto delegate = delegate_.lock()) delegate->cloudManagerFileCellClickRenameFileBtn(*this);
    }
    // Editing ends after an empty or unchanged name too, and textFieldDidEndEditing then puts the
    // stored name back.
    textField.resignFirstResponder();
    return true;
}

void cloudManagerFileCell::textFieldDidEndEditing(UITextField& textField) {
    setButtonsEnabled(true);
    textField.setEnabled(false);
    // Shows the stored name, shortened again. That is the new name if Return accepted one; text
    // typed but not accepted is dropped here.
    showFileName(g_originFileName_);
    if (auto delegate = delegate_.lock()) delegate->cloudManagerFileCellClickEndRenameFileBtn(*this);
}

}  // namespace velora::app
