/*
 * Registers predicates with a layout check, each picking out by type, parent, tag or frame the
 * views whose overflow is intended.
 */
#include "support/MeantClipping.h"

#include "platform/ui/UITableView.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/AttachedPictureCtrlView.h"
#include "Classes/session/transfers/AutomaticBackupTaskView.h"
#include "Classes/session/transfers/UpDownloaderTableCell.h"
#include "Classes/uikit/CustomUISwitch.h"
#include "Classes/uikit/PullRefreshTableHeaderView.h"
#include "Classes/uikit/RefreshView.h"

namespace velora::testsupport {

using platform::ui::UIView;
using platform::ui::testing::LayoutCheck;

namespace {

// The transfer manager's list while the backup row is off.
constexpr platform::ui::CGRect kListWithoutBackup{{0, 31}, {320, 410}};

}  // namespace

void MeantClipping::markTransferScreens(LayoutCheck& check) {
    check.markMeantToClipWhere([](const UIView& view) {
        // The button lies two levels below its cell, so the cell is sought at the parent's parent;
        // a view without a parent gives null and no match.
        const auto content = view.superview();
        const auto cell = dynamic_cast<const app::UpDownloaderTableCell*>(content ? content->superview().get() : nullptr);
        // Compares the view itself, so anything else at the same depth in the cell is still
        // checked.
        return cell && cell->deleteBtn().get() == &view;
    });
    check.markMeantToClipWhere([](const UIView& view) {
        return dynamic_cast<const platform::ui::UITableView*>(&view) &&
               dynamic_cast<const app::AutomaticBackupTaskView*>(view.superview().get());
    });
    check.markMeantToClipWhere([](const UIView& view) {
        // Matches on the exact frame alone, whatever the parent: a table one point off is reported
        // again, so the constant must follow the list's layout.
        return dynamic_cast<const platform::ui::UITableView*>(&view) && view.frame() == kListWithoutBackup;
    });
}

void MeantClipping::markWidgets(LayoutCheck& check) {
    check.markMeantToClipWhere([](const UIView& view) {
        return dynamic_cast<const app::CustomUISwitch*>(&view) || dynamic_cast<const app::RefreshView*>(&view) ||
               dynamic_cast<const app::PullRefreshTableHeaderView*>(&view);
    });
}

void MeantClipping::markComposeWidgets(LayoutCheck& check) {
    check.markMeantToClipWhere([](const UIView& view) {
        // The tag counts only directly under the preview, since another view may carry the same
        // number.
        return view.tag() == app::AttachedPictureCtrlView::kTouchAreaTag &&
               dynamic_cast<const app::AttachedPictureCtrlView*>(view.superview().get());
    });
}

}  // namespace velora::testsupport
