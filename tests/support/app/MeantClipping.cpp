/*
 * Tells the layout check which views are cut off by their surroundings on purpose. The methods
 * each cover one group of screens and register predicates that recognise a view by its type,
 * frame, tag, image name, data source or place below a certain parent. Frames and widths are
 * compared exactly, so a view that moves or changes size no longer matches and its rule has to be
 * adapted. markTencentCompose and markApplicationScreens build on another method's rules. The
 * lambdas capture nothing, so they stay valid however long the check keeps them.
 */
#include "support/app/MeantClipping.h"

#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/tables/UITableViewCell.h"
#include "platform/ui/text/UITextField.h"
#include "platform/ui/controllers/UIToolbar.h"
#include "Classes/photos/collage/MyScrollView.h"
#include "Classes/photos/browser/PbPhotoView.h"
#include "Classes/photos/collage/SelectPhotoViewController.h"
#include "Classes/photos/browser/PbThumbsView.h"
#include "Classes/photos/browser/PbThumbsViewController.h"
#include "Classes/photos/collage/PuzzleViewController.h"
#include "Classes/filemanager/folderlist/CloudFileFoldManagerV.h"
#include "Classes/filemanager/folderlist/CloudManagerFoldCell.h"
#include "Classes/filemanager/folderlist/cloudManagerFileCell.h"
#include "Classes/filemanager/movepicker/CloudManagerRemFileFoldV.h"
#include "Classes/filemanager/uploadpicker/CloudUploadMusicDocVC.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/AttachedPictureCtrlView.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/AttachedPictureView.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/WordsLeftView.h"
#include "Classes/transfermanager/AutomaticBackupTaskView.h"
#include "Classes/transfermanager/UpDownloaderTableCell.h"
#include "Classes/uikit/CustomUISwitch.h"
#include "Classes/uikit/PullRefreshTableHeaderView.h"
#include "Classes/uikit/RefreshView.h"
#include "Classes/media/EBookViewController.h"
#include "Classes/messages/MMSRecordsViewController.h"
#include "Classes/messages/TolvanRecordsViewController.h"
#include "Classes/shell/RootViewController.h"

namespace velora::testsupport {

using platform::ui::UIView;
using platform::ui::testing::LayoutCheck;

namespace {

// The transfer manager's list while the backup row is off.
constexpr platform::ui::CGRect kListWithoutBackup{{0, 31}, {320, 410}};
// Frames are in the parent's coordinates: the caption spans x 300 to 400, the capacity label below
// x 413 to 563.
constexpr platform::ui::CGRect kSettingsQualityCaption{{300, 15}, {100, 40}};
constexpr platform::ui::CGRect kSettingsCapacity{{413, 64}, {150, 14}};

// The whole name has to match, so "background" does not cover "contactbackground.png". A view that
// is no image view, or has no image yet, is never matched.
bool showsImageNamed(const UIView& view, std::initializer_list<const char*> names) {
    const auto* imageView = dynamic_cast<const platform::ui::UIImageView*>(&view);
    if (!imageView || !imageView->image()) return false;
    for (const char* name : names) {
        if (imageView->image()->name() == name) return true;
    }
    return false;
}

// The pager's paging view: the scroll view whose pages are photo pages.
bool isPagingViewOfPhotos(const UIView& view) {
    // One photo page among the direct subviews is enough. A scroll view that has no pages yet is
    // not recognised.
    if (!dynamic_cast<const platform::ui::UIScrollView*>(&view)) return false;
    for (const auto& page : view.subviews()) {
        if (dynamic_cast<const app::PbPhotoView*>(page.get())) return true;
    }
    return false;
}

}  // namespace

void MeantClipping::markTransferScreens(LayoutCheck& check) {
    // The delete button sits two levels below its cell, inside a content view. It is compared by
    // identity, so the cell's other views are still checked.
    check.markMeantToClipWhere([](const UIView& view) {
        const auto content = view.superview();
        const auto cell = dynamic_cast<const app::UpDownloaderTableCell*>(content ? content->superview().get() : nullptr);
        return cell && cell->deleteBtn().get() == &view;
    });
    // A null superview simply fails the cast, here and in the rules below, so a view without a
    // parent needs no check of its own.
    check.markMeantToClipWhere([](const UIView& view) {
        return dynamic_cast<const platform::ui::UITableView*>(&view) &&
               dynamic_cast<const app::AutomaticBackupTaskView*>(view.superview().get());
    });
    // This rule goes by the frame alone and asks nothing about the parent, so it covers a table of
    // exactly this frame on whatever screen the check looks at.
    check.markMeantToClipWhere([](const UIView& view) {
        return dynamic_cast<const platform::ui::UITableView*>(&view) && view.frame() == kListWithoutBackup;
    });
}

void MeantClipping::markSettingsSheet(LayoutCheck& check) {
    // Type, frame and parent must all fit: a text field of this frame outside a table cell is
    // still checked.
    check.markMeantToClipWhere([](const UIView& view) {
        return dynamic_cast<const platform::ui::UITextField*>(&view) && view.frame() == kSettingsQualityCaption &&
               dynamic_cast<const platform::ui::UITableViewCell*>(view.superview().get());
    });
    // The parent is not asked for here; a label with exactly this frame is enough.
    check.markMeantToClipWhere([](const UIView& view) {
        return dynamic_cast<const platform::ui::UILabel*>(&view) && view.frame() == kSettingsCapacity;
    });
}

void MeantClipping::markWidgets(LayoutCheck& check) {
    // These widgets match wherever they stand and whatever their frame is. The casts accept
    // subclasses as well.
    check.markMeantToClipWhere([](const UIView& view) {
        return dynamic_cast<const app::CustomUISwitch*>(&view) || dynamic_cast<const app::RefreshView*>(&view) ||
               dynamic_cast<const app::PullRefreshTableHeaderView*>(&view);
    });
}

void MeantClipping::markPhotoScreens(LayoutCheck& check) {
    check.markMeantToClipWhere([](const UIView& view) {
        // The batch bar reaches five points past the detail pane.
        const bool batchBar = dynamic_cast<const UIToolbar*>(&view) &&
                              view.frame() == app::PbThumbsViewController::kEditToolbarFrame;
        // The toolbar needs its exact frame, while the thumbs view, the pager and the named
        // pictures match at any size.
        return batchBar || dynamic_cast<const app::PbThumbsView*>(&view) || isPagingViewOfPhotos(view) ||
               showsImageNamed(view, {"background", "noNetDefaultBig", "musicbar.png", "ipad icon@2x01",
                                      "ipad icon@2x02", "ipad icon@2x03"});
    });
}

void MeantClipping::markFileManagerRows(LayoutCheck& check) {
    check.markMeantToClipWhere([](const UIView& view) {
        const auto row = view.superview();
        // A folder row is decided here and never reaches the file row test. In both kinds of row
        // just the bar's background is let through, by identity, so the labels and buttons beside
        // it are still checked.
        if (const auto* folderRow = dynamic_cast<const app::CloudManagerFoldCell*>(row.get())) {
            return folderRow->toolBarBackground().get() == &view;
        }
        const auto* fileRow = dynamic_cast<const app::cloudManagerFileCell*>(row.get());
        return fileRow && fileRow->toolBarBackground().get() == &view;
    });
}

void MeantClipping::markFileManagerPage(LayoutCheck& check) {
    // The page itself is let through, not its contents; views inside it need rules of their own.
    check.markMeantToClipWhere(
        [](const UIView& view) { return dynamic_cast<const app::CloudFileFoldManagerV*>(&view) != nullptr; });
}

void MeantClipping::markMovePicker(LayoutCheck& check) {
    check.markMeantToClipWhere(
        [](const UIView& view) { return dynamic_cast<const app::CloudManagerRemFileFoldV*>(&view) != nullptr; });
}

void MeantClipping::markUploadPicker(LayoutCheck& check) {
    check.markMeantToClipWhere([](const UIView& view) {
        const auto* table = dynamic_cast<const platform::ui::UITableView*>(&view);
        // The table has no type of its own, so it is told by its data source, the upload picker's
        // controller. A table without a data source gives null and does not match.
        return table && std::dynamic_pointer_cast<app::CloudUploadMusicDocVC>(table->dataSource()) != nullptr;
    });
}

void MeantClipping::markComposeWidgets(LayoutCheck& check) {
    check.markMeantToClipWhere([](const UIView& view) {
        // A tag is just a number that other views may carry too, so the parent's type is checked
        // along with it.
        return view.tag() == app::AttachedPictureCtrlView::kTouchAreaTag &&
               dynamic_cast<const app::AttachedPictureCtrlView*>(view.superview().get());
    });
}

void MeantClipping::markTencentCompose(LayoutCheck& check) {
    // The touch area rule applies to this screen as well, so it is registered first and not
    // repeated below.
    markComposeWidgets(check);
    check.markMeantToClipWhere([](const UIView& view) {
        const auto parent = view.superview();
        if (view.tag() == app::WordsLeftView::kLabelTag && dynamic_cast<const app::WordsLeftView*>(parent.get())) {
            return true;
        }
        // Only the counter whose left edge is exactly at x 292 is meant; at another position it is
        // checked like other views.
        if (dynamic_cast<const app::WordsLeftView*>(&view) && view.frame().origin.x == 292) return true;
        const auto* pager = dynamic_cast<const UIScrollView*>(parent.get());
        // The direct children of a paging scroll view are its pages, and those beside the current
        // one lie outside the visible part by design.
        if (pager && pager->isPagingEnabled()) return true;
        const auto grandparent = parent ? parent->superview() : nullptr;
        // Covers what lies inside the frame button of the attached picture: the parent is told by
        // its tag, the grandparent by its type. The button itself is not matched here.
        return parent && parent->tag() == app::AttachedPictureView::kFrameButtonTag &&
               dynamic_cast<const app::AttachedPictureView*>(grandparent.get());
    });
}

void MeantClipping::markDocumentScreens(LayoutCheck& check) {
    check.markMeantToClipWhere([](const UIView& view) {
        const CGFloat width = view.frame().size.width;
        const bool picture = dynamic_cast<const UIImageView*>(&view);
        // The detail pane in DocumentScreenFixture is 816 points wide, so a toolbar of 818 runs
        // two points over and a picture of 817 one point. A toolbar of 816 fits and is still
        // checked.
        return (dynamic_cast<const UIToolbar*>(&view) && width == 818) || (picture && width == 817) ||
               (picture && view.frame() == app::EBookViewController::kTableBackgroundFrame);
    });
}

void MeantClipping::markCollageScreens(LayoutCheck& check) {
    check.markMeantToClipWhere([](const UIView& view) {
        if (dynamic_cast<const app::MyScrollView*>(&view)) return true;
        if (dynamic_cast<const platform::ui::UIScrollView*>(&view) &&
            view.frame() == app::SelectPhotoViewController::kStripFrame) {
            return true;
        }
        // The frame and the image are both required, so another view of the same size as the
        // dimmer is not let through.
        if (view.frame() == app::PuzzleViewController::kDimmerFrame &&
            showsImageNamed(view, {app::PuzzleViewController::kDimmerImage})) {
            return true;
        }
        const auto tile = view.superview();
        // The delete button is told by its frame and by its place: its parent is a tile, and the
        // tile lies directly in a scroll view.
        return view.frame() == app::SelectPhotoViewController::kDeleteButtonFrame && tile &&
               dynamic_cast<const platform::ui::UIScrollView*>(tile->superview().get());
    });
}

void MeantClipping::markContactsScreens(LayoutCheck& check) {
    check.markMeantToClipWhere([](const UIView& view) {
        // The tags 201 to 204, 301 and 302 mark the row buttons. A button tagged 205 is checked as
        // usual, and so is a label tagged 201.
        const bool rowButton = dynamic_cast<const platform::ui::UIButton*>(&view) &&
                               ((view.tag() >= 201 && view.tag() <= 204) || view.tag() == 301 || view.tag() == 302);
        // The first two pictures match at any size, but "musicbar.png" only at a width of 322.
        // markPhotoScreens accepts the same picture at any width.
        return rowButton || showsImageNamed(view, {"doc_table_background", "contactbackground.png"}) ||
               (showsImageNamed(view, {"musicbar.png"}) && view.frame().size.width == 322);
    });
}

void MeantClipping::markMessageRecords(LayoutCheck& check) {
    check.markMeantToClipWhere([](const UIView& view) {
        const auto* table = dynamic_cast<const platform::ui::UITableView*>(&view);
        // Both record lists are plain tables, told apart from others by the controller that feeds
        // them.
        if (table && (std::dynamic_pointer_cast<app::MMSRecordsViewController>(table->dataSource()) ||
                      std::dynamic_pointer_cast<app::TolvanRecordsViewController>(table->dataSource()))) {
            return true;
        }
        // The title bar at y 78 and the page and multi-select bars at y 704.
        const CGFloat top = view.frame().origin.y;
        // The y position decides, not the width, so a toolbar at y 100 is still checked.
        if (dynamic_cast<const UIToolbar*>(&view) && (top == 78 || top == 704)) return true;
        // The overlay is matched by its frame alone, whatever type of view it is.
        return view.frame() == app::MMSRecordsViewController::kPictureOverlayFrame ||
               showsImageNamed(view, {"musicbar.png", "noNetDefaultBig", "messageDefault", "tolvanDefault", "dsz.png"});
    });
}

void MeantClipping::markApplicationScreens(LayoutCheck& check) {
    // The application's screens contain the transfer lists too, so those rules are needed here as
    // well.
    markTransferScreens(check);
    check.markMeantToClipWhere(
        [](const UIView& view) { return view.frame() == app::RootViewController::kSpacesFrame; });
}

void MeantClipping::markFirstRunGuide(LayoutCheck& check) {
    check.markMeantToClipWhere([](const UIView& view) {
        const auto* picture = dynamic_cast<const UIImageView*>(&view);
        // The image is tested before its name is read, since an image view may have none.
        return picture && picture->image() && picture->image()->name() == "guideIndicator";
    });
}

}  // namespace velora::testsupport
