#pragma once

#include "platform/ui/testing/LayoutCheck.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// What the screens and widgets are laid out to stick out of or cut, which
// the layout check reports, marked as meant: each case said once here for
// every test that shows it.
class MeantClipping {
public:
    MeantClipping() = delete;

    // The settings sheet, drawn to its set geometry: the picture-quality
    // caption, (300, 15, 100, 40), runs 11 points under its 44-point row,
    // and the capacity text, (413, 64, 150, 14), 23 points past the
    // 540-point account header.
    static void markSettingsSheet(platform::ui::testing::LayoutCheck& check);
    // The transfer screens: the delete button of a row, (285, 3, 38, 38),
    // sticks out of the 320-point row; the backup row's table, 60 points
    // under its 45-point view at y 380, holds a 21-point header and a row,
    // and runs past the bottom of a 480-point popover; so does the list,
    // (0, 31, 320, 410) while the backup row is off, by 5 points.
    static void markTransferScreens(platform::ui::testing::LayoutCheck& check);
    // The widgets: the two-image switch cuts its 282-point images, one a
    // point above it, at its 290 x 33 points and slides its thumb out of
    // sight; the pull-to-refresh headers wait above their table's content
    // until it is pulled down.
    static void markWidgets(platform::ui::testing::LayoutCheck& check);
    // The photo and video screens, laid out for the whole 768-point screen
    // while the navigation controller puts them under its 64 points of
    // status and navigation bar: the grid (0, 78, 818, 670), the no-network
    // picture over it and the background (sized to its 1024 x 768 image) run
    // past the bottom; "musicbar.png" stands a point left of the screen; the
    // pager's paging view is 20 points wider than the screen on each side
    // (the gap between pages) and its 768-point pages are taller than it;
    // the 44-point toolbar icons stand out of the 34-point landscape toolbar.
    static void markPhotoScreens(platform::ui::testing::LayoutCheck& check);
    // The file manager's rows: the toolbar's background shows as much of
    // its 370-point picture as the toolbar has slid out.
    static void markFileManagerRows(platform::ui::testing::LayoutCheck& check);
    // The file manager's page, (0, 0, 818, 768) in the 816-point detail
    // pane under its 64 points of status and navigation bar, runs 2 points
    // past the screen's right edge and 64 past its foot.
    static void markFileManagerPage(platform::ui::testing::LayoutCheck& check);
    // The move picker's level, 465 points high under the 44-point
    // navigation bar of its 500-point popover, runs 9 points past it.
    static void markMovePicker(platform::ui::testing::LayoutCheck& check);
    // The music and document upload picker's list, 440 points high under
    // the 44-point navigation bar of its 480-point popover, runs 4 points
    // past it.
    static void markUploadPicker(platform::ui::testing::LayoutCheck& check);
    // The Tencent compose widgets: the picture preview's delete button lies
    // inside its larger transparent touch area, as a finger needs.
    static void markComposeWidgets(platform::ui::testing::LayoutCheck& check);
    // The Tencent compose screen, drawn to its set geometry: the words-left
    // number in its 17-point strip, the thumbnail's frame picture wider than
    // it, the repost screen's counter, 2 points past the sheet's edge, and
    // the pages of its pager that are scrolled away.
    static void markTencentCompose(platform::ui::testing::LayoutCheck& check);
    // The document screens: the viewer's toolbar strip is 818 points wide
    // and the e-book screen's background 817, over an 816-point detail pane;
    // the e-book list's background runs past the foot of the screen.
    static void markDocumentScreens(platform::ui::testing::LayoutCheck& check);
    // The collage screens: the collage popover (320 x 480) shows 81 points
    // of the chooser's 100-point strip; a tile shows its picture cut to the tile; the
    // chooser's delete buttons stand 2 points out of their tiles, so the
    // first one is cut by the strip's edge; the save panel's dimmer is as
    // large as the screen under the status bar.
    static void markCollageScreens(platform::ui::testing::LayoutCheck& check);
    // The contacts screens, drawn to their set geometry: the bars' strip
    // stands a point out of each side of the 320-point bar, the list's
    // background runs a point past the screen's foot and the cloud book's
    // 5 points past its left edge; a contact's row buttons, 42 and 56 points
    // high on rows 40 and 53 apart, overlap their neighbours.
    static void markContactsScreens(platform::ui::testing::LayoutCheck& check);
    // The message-record screens, drawn to their set geometry: the list and
    // the bars are 818 points wide (821 the multi-select bar) over an
    // 816-point detail pane; the empty and no-network pictures
    // (0, 78, 818, 670) run 78 points past the screen's view;
    // "musicbar.png" stands a point left of its bar and each attachment's
    // mark stands 4 points above its button.
    static void markMessageRecords(platform::ui::testing::LayoutCheck& check);
    // The whole application: the header's used-space text, (910, 54, 200,
    // 15), runs past the screen's right edge; the transfer popover clips as
    // the transfer screens do.
    static void markApplicationScreens(platform::ui::testing::LayoutCheck& check);
    // The first-run guide: its indicator, a 1024 x 768 picture at the top of
    // the guide, stands 20 points past the screen's foot under the status
    // bar and moves up to 129 points past the right edge.
    static void markFirstRunGuide(platform::ui::testing::LayoutCheck& check);
};

}  // namespace velora::testsupport
