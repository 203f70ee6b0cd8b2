// The SMS and MMS record screen on a detail navigation view, against the
// loopback service's records, through the view layer's driver.
#include "Classes/messages/MMSRecordsViewController.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Classes/media/DocDetailViewController.h"
#include "Classes/messages/MessageFiles.h"
#include "Classes/messages/RecordText.h"
#include "Classes/messages/RecordsViewCell.h"
#include "Classes/uikit/UIColorExtend.h"
#include "Classes/uikit/GifView.h"
#include "platform/media/MPMoviePlayerViewController.h"
#include "platform/ui/UIImage.h"
#include "support/app/MessageRecordsFixture.h"

namespace velora::app {
namespace {

using platform::media::MPMoviePlayerViewController;
using testserver::MessageScreenSeeds;
using testserver::MessageStore;

// Adds row, button and selection helpers to the shared fixture. The helpers that start work wait
// for it to finish before they return, so a test can check the screen straight after calling them.
class MMSRecordsViewControllerTest : public testsupport::MessageRecordsFixture<MMSRecordsViewController> {
protected:
    void SetUp() override {
        // The last argument replaces a value already present in the environment, so the run does
        // not depend on the machine's own setting.
        setenv("VELORA_AUDIO_OUTPUT", "null", 1);
        MessageRecordsFixture::SetUp();
    }

    void putTexts(int count) { MessageScreenSeeds::putTexts(store(), account(), MessageStore::kSmsMms, count); }
    // `t` decides the row: records are listed newest first, so tests with two messages give them
    // times one second apart to fix which is row 0.
    void putMms(const std::string& id, const std::string& text, const std::vector<MessageScreenSeeds::NamedFile>& files,
                const std::string& t = "20130401000000") {
        store().put(account(), MessageScreenSeeds::mms(id, account(), t, text, files));
    }
    // Scrolls first, because a table hands out cells only for rows in view. The result is null if
    // the cell is of another class.
    std::shared_ptr<RecordsViewCell> cell(int row) {
        screenDriver.scrollTableToRow(*screen->mainTableView(), NSIndexPath(row, 0));
        return std::dynamic_pointer_cast<RecordsViewCell>(
            screen->mainTableView()->cellForRowAtIndexPath(NSIndexPath(row, 0)));
    }
    // Asks the screen for the height directly, so the row needs neither a cell nor to be scrolled
    // into view.
    CGFloat height(int row) {
        return *screen->tableViewHeightForRowAtIndexPath(*screen->mainTableView(), NSIndexPath(row, 0));
    }
    static std::vector<std::shared_ptr<AttachButton>> buttonsOf(const RecordsViewCell& row) {
        std::vector<std::shared_ptr<AttachButton>> buttons;
        // A grid taken off its row counts as having no buttons, even if the object still exists
        // and holds some from an earlier use of the cell.
        if (!row.attachmentGrid() || !row.attachmentGrid()->superview()) return buttons;
        for (const auto& view : row.attachmentGrid()->subviews()) {
            if (auto button = std::dynamic_pointer_cast<AttachButton>(view)) buttons.push_back(button);
        }
        return buttons;
    }
    // Looks the button up by the name listed in the message, not by the stored file's name. A miss
    // is recorded as a failure and gives null, so a caller has to check before it dereferences.
    std::shared_ptr<AttachButton> button(int row, const std::string& name) {
        for (const auto& candidate : buttonsOf(*cell(row))) {
            if (candidate->attachFileName() == name) return candidate;
        }
        ADD_FAILURE() << "no button " << name;
        return nullptr;
    }
    void tapButton(int row, const std::string& name) {
        auto attachment = button(row, name);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(attachment);
        screenDriver.tap(*attachment);
        // The driver's clock moves only when told to, so timed work that the tap started gets its
        // second here and is then settled.
        screenDriver.clock().advance(seconds(1));
        screenDriver.settle();
    }
    // Takes the button's handler as a member pointer so that one wait serves both directions. A
    // further press is made only after the load of the previous one has settled.
    void turn(void (MMSRecordsViewController::*press)()) {
        (screen.get()->*press)();
        ASSERT_TRUE(pump([&] { return settled(); }));
    }
    // Leaves the screen in edit mode with the rows selected; the caller ends the mode by
    // cancelling or by confirming a delete.
    void select(std::initializer_list<int> rows) {
        screen->editBarButtonPressed();
        screenDriver.settle();
        for (int row : rows) screenDriver.tapRow(*screen->mainTableView(), NSIndexPath(row, 0));
    }
    void confirmDelete() {
        screen->deleteBtnPressed();
        screenDriver.pressAlertButton(MMSRecordsViewController::kOkTitle);
        // The selection is dropped after a refused delete as well as after a successful one, so
        // this wait ends in both cases and the caller has to check which rows are left.
        ASSERT_TRUE(pump([&] { return !screen->delMsgRowIndex() && settled(); }));
    }
};

// Totals 0, 8, 17 and 45: the label, the buttons and the ranges asked while
// paging to the end.
TEST_F(MMSRecordsViewControllerTest, PagesOfEightFromTheTotal) {
    struct Case {
        int total;
        std::string firstLabel;
        std::pair<bool, bool> firstButtons;
        int pages;
    };
    // The totals sit on the page borders: 0 has no page, 8 fills exactly one, 17 is two full pages
    // and one row, and 45 is five full pages and five rows.
    for (const Case& c : {Case{0, "0/0", {false, false}, 0}, Case{8, "1/1", {false, false}, 1},
                          Case{17, "1/3", {false, true}, 3}, Case{45, "1/6", {false, true}, 6}}) {
        SCOPED_TRACE(c.total);
        MessageScreenSeeds::clear(store(), account());
        // The ranges are read from everything the service recorded, so requests of the previous
        // total would otherwise show up in this one's list.
        server.recorder().clear();
        putTexts(c.total);
        open();
        EXPECT_EQ(pageLabel(), c.firstLabel);
        EXPECT_EQ(buttonsEnabled(), c.firstButtons);
        EXPECT_EQ(rows(), std::min(c.total, 8));
        EXPECT_EQ(screen->coverView()->isHidden(), c.total != 0);
        for (int page = 2; page <= c.pages; ++page) turn(&MMSRecordsViewController::pageToolBarNextBtnPressed);
        std::vector<std::pair<std::int64_t, std::int64_t>> expected;
        // Ranges count from 1 and keep their full width even when fewer records exist: page 3 of
        // 17 records asks for 17 to 24. An empty mailbox is still asked for its first page, hence
        // the lower bound of 1.
        for (int page = 1; page <= std::max(c.pages, 1); ++page) expected.emplace_back(8 * page - 7, 8 * page);
        EXPECT_EQ(rangesAsked(), expected);
        if (c.pages > 1) {
            EXPECT_EQ(pageLabel(), std::to_string(c.pages) + "/" + std::to_string(c.pages));
            EXPECT_EQ(buttonsEnabled(), std::make_pair(true, false));
            // What the full pages leave over: 17 - 16 = 1 row, or 45 - 40 = 5 rows.
            EXPECT_EQ(rows(), c.total - 8 * (c.pages - 1));
            turn(&MMSRecordsViewController::pageToolBarFrontBtnPressed);
            // One page back from the last is asked for again and not taken from memory. With three
            // pages that is 9 to 16.
            EXPECT_EQ(rangesAsked().back(), std::make_pair(std::int64_t{8 * c.pages - 15}, std::int64_t{8 * c.pages - 8}));
        }
    }
}

// A held list keeps the loading overlay up and the window untouchable.
TEST_F(MMSRecordsViewControllerTest, AHeldListBlocksTouchesUntilItArrives) {
    putTexts(3);
    // Has to come before the screen is shown, or the first list request could be answered before
    // the hold is in place.
    switches().holdLists();
    show();
    // Once the service holds the request, the reply is certain to be outstanding, so the checks
    // below look at a load in progress.
    ASSERT_TRUE(pump([&] { return switches().heldLists() == 1; }));
    EXPECT_TRUE(screen->isLoading());
    EXPECT_FALSE(UIApplication::sharedApplication().windows().front()->isUserInteractionEnabled());
    EXPECT_FALSE(screen->editBtn()->isEnabled());
    switches().releaseLists();
    ASSERT_TRUE(pump([&] { return settled(); }));
    EXPECT_EQ(rows(), 3);
    EXPECT_TRUE(screen->editBtn()->isEnabled());
}

// A failed list reads as an outage, not as an empty mailbox; without
// network or offline nothing is asked.
TEST_F(MMSRecordsViewControllerTest, FailuresShowTheNoNetworkPicture) {
    // Records exist in the store, so the empty table below can only come from the refused list and
    // not from an empty mailbox.
    putTexts(3);
    switches().setResultCode("getUniMsg", 9000);
    open();
    EXPECT_EQ(pageLabel(), "0/0");
    EXPECT_FALSE(screen->coverView()->isHidden());
    EXPECT_EQ(screen->coverView()->image()->name(), UIImage::imageNamed("noNetDefaultBig")->name());
    EXPECT_EQ(rows(), 0);

    for (bool offline : {false, true}) {
        SCOPED_TRACE(offline);
        // The list request of the opening above is still recorded and would make the check for no
        // ranges fail.
        server.recorder().clear();
        if (offline) {
            session.setOnline("0");
        } else {
            network->setFlags(0);
        }
        open();
        EXPECT_FALSE(screen->noNetPic()->isHidden());
        // The label differs from the "0/0" of a refused list, because here no list was asked for
        // at all.
        EXPECT_EQ(pageLabel(), "1/1");
        EXPECT_TRUE(rangesAsked().empty());
        // Both conditions are put back after each pass, so the second pass tests offline mode
        // alone, with the network reachable.
        network->setFlags(platform::net::kReachabilityFlagReachable);
        session.setOnline(std::nullopt);
    }
}

// A page button without network says so and asks nothing; offline it
// does nothing at all.
TEST_F(MMSRecordsViewControllerTest, PageButtonsNeedNetworkAndOnlineMode) {
    putTexts(17);
    open();
    EXPECT_EQ(pressNextWithoutNetworkThenOffline(), "当前网络不可用！");
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    // The single range is the one asked on opening; neither press added another.
    EXPECT_EQ(rangesAsked().size(), 1u);
    EXPECT_EQ(screen->pageIndex(), 1);
    EXPECT_FALSE(screen->isLoading());
}

// Text only, attachments only and both: heights, frames and the grid; 11
// against 12 attachments; the rows' colours.
TEST_F(MMSRecordsViewControllerTest, RowsLayOutTextAndTheAttachmentGrid) {
    MessageScreenSeeds::plantAttachments(store(), account());
    // This record's time puts it at row 0, above the five planted attachment messages, which makes
    // six rows.
    store().put(account(), [&] {
        MessageStore::Record sms;
        sms.msgID = "sms-text";
        sms.snd = "10612345";
        sms.ttl = "只有文字";
        sms.t = "20130301130000";
        return sms;
    }());
    open();
    ASSERT_EQ(rows(), 6);
    // Measured with the same text width as the screen's, so the expected frames follow the font. A
    // height of 0 would let the sums below pass for a text that takes no space, hence the check
    // after it.
    const CGFloat line = RecordText::height("只有文字", MMSRecordsViewController::kTextWidth);
    ASSERT_GT(line, 0);

    // Text only.
    auto textRow = cell(0);
    // The text view runs from 38 to 38 + line + 60 = line + 98. The 3 point bottom image starts
    // there and ends at line + 101, which leaves 2 points below it in the row.
    EXPECT_EQ(height(0), line + 103);
    EXPECT_EQ(textRow->ContentTextView->frame(), (CGRect{{5, 38}, {807, line + 60}}));
    EXPECT_TRUE(buttonsOf(*textRow).empty());
    EXPECT_EQ(textRow->bottomImg->frame(), (CGRect{{5, line + 98}, {807, 3}}));
    EXPECT_EQ(textRow->TELNUMLabel->text(), "10612345");

    // Eleven pictures and a text: one grid row, g = 84.
    const CGFloat titleLine = RecordText::height("十一张图片", MMSRecordsViewController::kTextWidth);
    auto eleven = cell(1);
    // The grid starts at titleLine + 90 and is 72 + 12 = 84 high, so it ends at titleLine + 174.
    // The row's height is titleLine + 187, which leaves 13 points below the grid.
    EXPECT_EQ(height(1), titleLine + 72 + 72 + 43);
    EXPECT_EQ(eleven->attachmentGrid()->frame(), (CGRect{{5, titleLine + 90}, {807, 84}}));
    EXPECT_EQ(buttonsOf(*eleven).size(), 11u);
    EXPECT_EQ(eleven->leftImage->frame(), (CGRect{{5, 38}, {1, titleLine + 60 + 84}}));

    // Twelve pictures without a text: two grid rows, the twelfth at 12, 84.
    auto twelve = cell(2);
    // Without a text the grid moves up to 30. Two rows of 72 and a margin of 12 make 156, so it
    // ends at 186 and the same 13 points remain in a row of 199.
    EXPECT_EQ(height(2), 12 + 144 + 43);
    EXPECT_EQ(twelve->ContentTextView->frame().size.height, 0);
    EXPECT_EQ(twelve->attachmentGrid()->frame(), (CGRect{{5, 30}, {807, 156}}));
    const auto buttons = buttonsOf(*twelve);
    ASSERT_EQ(buttons.size(), 12u);
    // Buttons are 60 wide and 72 apart, starting at 12. The eleventh begins at 12 + 10 * 72 = 732
    // and ends at 792, inside the grid's 807. A twelfth in the same row would end at 864, so it
    // wraps to the next one.
    EXPECT_EQ(buttons[10]->frame(), (CGRect{{732, 12}, {60, 60}}));
    EXPECT_EQ(buttons[11]->frame(), (CGRect{{12, 84}, {60, 60}}));
    EXPECT_EQ(buttons[11]->belongMMS(), MessageScreenSeeds::kTwelvePictures);
    EXPECT_EQ(buttons[11]->viewWithTag(MMSRecordsViewController::kMarkTag)->frame(), (CGRect{{5, -4}, {18, 35}}));
    // Twenty-three: three rows.
    EXPECT_EQ(cell(3)->attachmentGrid()->frame().size.height, 3 * 72 + 12);

    // Fetched anew, since scrolling down to row 3 may have handed the first cell to another row.
    EXPECT_EQ(cell(0)->backgroundColor(), UIColorExtend::getColor("D6EFFE"));
    EXPECT_EQ(cell(1)->backgroundColor(), UIColorExtend::getColor("BDE7E6"));
}

// The kind comes from the listed suffix, whatever its case; the pictures
// and openings use the stored files, even for names that are not one
// component.
TEST_F(MMSRecordsViewControllerTest, AttachmentKindsAndStoredFiles) {
    // The later time puts "kinds" at row 0 and "names" at row 1, which the row numbers in the
    // table below rely on.
    putMms("kinds", "", MessageScreenSeeds::everyKind(), "20130401000002");
    putMms("names", "", MessageScreenSeeds::awkwardNames(), "20130401000001");
    open();
    struct Expected {
        int row;
        std::string name;
        int kind;
    };
    // Case does not matter but the spelling does: "p.JPG" is a picture while "p.jpeg" is unknown.
    // "tune.midi" counts as a sound here although opening it is refused.
    for (const Expected& e : {Expected{0, "smile.gif", AttachButton::kPicture}, {0, "voice.amr", AttachButton::kSound},
                              {0, "tune.midi", AttachButton::kSound}, {0, "clip.3gp", AttachButton::kVideo},
                              {0, "report.pdf", AttachButton::kDocument}, {0, "notes.txt", AttachButton::kDocument},
                              {0, "data.xyz", AttachButton::kUnknown}, {1, "../x.jpg", AttachButton::kPicture},
                              {1, "a/b.gif", AttachButton::kPicture}, {1, "p.JPG", AttachButton::kPicture},
                              {1, "p.jpeg", AttachButton::kUnknown}, {1, "noext", AttachButton::kUnknown},
                              {1, MessageScreenSeeds::longName(), AttachButton::kPicture}}) {
        SCOPED_TRACE(e.name);
        auto attachment = button(e.row, e.name);
        ASSERT_TRUE(attachment);
        EXPECT_EQ(attachment->type(), e.kind);
        // The expected path is worked out from the message and the listed name, the same pair the
        // parts are stored under. A name such as "../x.jpg" therefore has to lead to a file
        // directly in the message's folder.
        const std::string stored = MessageFiles::place(attachment->belongMMS(), e.name).file;
        EXPECT_EQ(attachment->filePath(), stored);
        EXPECT_TRUE(std::filesystem::exists(stored));
        EXPECT_EQ(std::filesystem::path(stored).parent_path(), MessageFiles::folder(attachment->belongMMS()));
    }
    EXPECT_EQ(button(0, "report.pdf")->backgroundImageForState(UIControlStateNormal)->name(),
              UIImage::imageNamed("pdf")->name());
    EXPECT_EQ(button(0, "voice.amr")->backgroundImageForState(UIControlStateNormal)->name(),
              UIImage::imageNamed("mp3")->name());

    for (const char* unknown : {"p.jpeg", "noext", "data.xyz"}) {
        // "data.xyz" belongs to the message at row 0; the other two unknown names are in row 1.
        tapButton(unknown == std::string("data.xyz") ? 0 : 1, unknown);
        EXPECT_EQ(latestAlertMessage(), MMSRecordsViewController::kUnknownKindText);
        // Dismissed before the next tap, because an alert left over from this one has the same
        // text and would satisfy the next check.
        testsupport::dismissVisibleAlerts();
    }
    // The stored pictures of the awkward names open in the overlay.
    for (const char* picture : {"../x.jpg", "a/b.gif", "p.JPG"}) {
        SCOPED_TRACE(picture);
        tapButton(1, picture);
        ASSERT_TRUE(screen->blackView());
        EXPECT_EQ(screen->blackView()->superview(), navigation->view());
        // Closed on each pass so that the next overlay found is the one opened by the next
        // picture.
        screen->closeAttachmentIMG();
    }
}

// Two hundred parts make nineteen grid rows, all in the row's height.
TEST_F(MMSRecordsViewControllerTest, TwoHundredPartsMakeNineteenGridRows) {
    putMms("many", "", MessageScreenSeeds::pictures(200));
    open();
    // 200 buttons at eleven a row fill 18 rows and put two in a nineteenth, so the height is 12 +
    // 1368 + 43 = 1423.
    EXPECT_EQ(height(0), 12 + 72 * 19 + 43);
    const auto buttons = buttonsOf(*cell(0));
    ASSERT_EQ(buttons.size(), 200u);
    // The last button has index 199 = 18 * 11 + 1: second column, x = 12 + 72 = 84, and nineteenth
    // row, y = 12 + 1296 = 1308.
    EXPECT_EQ(buttons.back()->frame(), (CGRect{{84, 12 + 72 * 18}, {60, 60}}));
    EXPECT_EQ(cell(0)->attachmentGrid()->frame().size.height, 72 * 19 + 12);
}

// A picture that does not decode shows the "png" icon and opens nothing.
TEST_F(MMSRecordsViewControllerTest, AnUndecodablePictureIsUnknown) {
    Bytes truncated = MessageScreenSeeds::jpeg(64, 64, 0x102030);
    // Keeps the first third of the bytes. The name still ends in ".jpg", so the suffix alone would
    // make this a picture and only decoding tells otherwise.
    truncated.resize(truncated.size() / 3);
    putMms("broken", "", {{"cut.jpg", truncated}});
    open();
    auto attachment = button(0, "cut.jpg");
    EXPECT_EQ(attachment->type(), AttachButton::kUnknown);
    EXPECT_EQ(attachment->backgroundImageForState(UIControlStateNormal)->name(), UIImage::imageNamed("png")->name());
}

// Each kind opens in place: the GIF's timer stops when its overlay closes,
// a big picture keeps its proportions, a picture stops a playing sound,
// MIDI is refused, 3GP plays in the movie screen, a PDF in the viewer.
TEST_F(MMSRecordsViewControllerTest, EachKindOpens) {
    putMms("kinds", "", MessageScreenSeeds::everyKind(), "20130401000002");
    putMms("big", "", {{"wide.png", MessageScreenSeeds::png(1636, 300, 0x405060)}}, "20130401000001");
    open();

    tapButton(0, "smile.gif");
    auto gif = screenDriver.find<GifView>();
    ASSERT_TRUE(gif);
    // A small picture keeps its own size, 40 by 30, and is centred at 384 + 20 = 404 and 193 + 15
    // = 208.
    EXPECT_EQ(gif->frame(), (CGRect{{384, 193}, {40, 30}}));
    EXPECT_EQ(gif->count(), 2u);
    // Held here because the view goes away with the overlay, and the timer has to be looked at
    // after that.
    const TimerRef timer = gif->timer();
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isValid());
    screenDriver.tap(*screen->blackView());
    screenDriver.settle();
    EXPECT_FALSE(screen->blackView());
    EXPECT_FALSE(timer->isValid());

    tapButton(1, "wide.png");
    ASSERT_TRUE(screen->blackView());
    ASSERT_EQ(screen->blackView()->subviews().size(), 1u);
    // 1636 by 300 is halved to 818 by 150, so the proportions stay. The centre is again -5 + 409 =
    // 404 and 133 + 75 = 208.
    EXPECT_EQ(screen->blackView()->subviews().front()->frame(), (CGRect{{-5, 133}, {818, 150}}));
    screen->closeAttachmentIMG();

    tapButton(0, "voice.amr");
    ASSERT_TRUE(screen->player());
    EXPECT_TRUE(screen->player()->isPlaying());
    EXPECT_EQ(screen->blackView()->frame(), MMSRecordsViewController::kSoundOverlayFrame);
    // The screen lets go of its player when a picture opens; this reference keeps the object so
    // that its stopped state can still be read.
    auto sound = screen->player();
    // The sound's overlay covers the row's first buttons.
    screen->btnSelect(*button(0, "smile.gif"));
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_FALSE(screen->player());
    EXPECT_EQ(screen->blackView()->frame(), MMSRecordsViewController::kPictureOverlayFrame);
    screen->closeAttachmentIMG();

    tapButton(0, "tune.midi");
    EXPECT_EQ(latestAlertMessage(), MMSRecordsViewController::kUnplayableSoundText);
    // MIDI has the sound kind but is turned down before an overlay is put up, so only the alert
    // has to be cleared away.
    EXPECT_FALSE(screen->blackView());
    testsupport::dismissVisibleAlerts();
    screenDriver.clock().advance(seconds(1));
    screenDriver.settle();

    // The movie screen goes away by itself once the clip (a bare header)
    // fails to play, so it is looked at before the main loop runs.
    screen->btnSelect(*button(0, "clip.3gp"));
    auto movie = std::dynamic_pointer_cast<MPMoviePlayerViewController>(navigation->presentedViewController());
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->moviePlayer()->contentURL().path(), MessageFiles::place("kinds", "clip.3gp").file);
    // Closed by the test itself, so that the record screen is in front again before the PDF is
    // tapped.
    navigation->dismissViewControllerAnimated(false);
    screenDriver.clock().advance(seconds(1));
    screenDriver.settle();

    tapButton(0, "report.pdf");
    auto viewer = std::dynamic_pointer_cast<DocDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->isLocalFile());
    EXPECT_EQ(viewer->docURL(), MessageFiles::place("kinds", "report.pdf").file);
    EXPECT_EQ(viewer->title(), MMSRecordsViewController::kDocumentTitle);
    // The record screen's bars left with it.
    EXPECT_FALSE(screen->pageBar().toolbar);
}

// Leaving stops the sound and takes its overlay away.
TEST_F(MMSRecordsViewControllerTest, LeavingStopsTheSound) {
    putMms("kinds", "", MessageScreenSeeds::everyKind());
    open();
    tapButton(0, "voice.amr");
    // Kept beyond the screen's own use of the player, so that it can be asked after the screen has
    // been left.
    auto sound = screen->player();
    ASSERT_TRUE(sound);
    // Pushing any other screen counts as leaving; the pushed controller needs no content of its
    // own.
    navigation->pushViewController(std::make_shared<UIViewController>(), false);
    screenDriver.settle();
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_FALSE(screen->blackView());
}

// A reused row that showed attachments and now shows an SMS has no button.
TEST_F(MMSRecordsViewControllerTest, AReusedRowDropsItsButtons) {
    putTexts(8);
    // With eight texts this makes nine records. The newest is this message at row 0 of page 1, and
    // page 2 holds a single text, whose row 0 can take over the cell that had four buttons.
    putMms("four", "四张", MessageScreenSeeds::pictures(4), "20140101000000");
    open();
    ASSERT_EQ(buttonsOf(*cell(0)).size(), 4u);
    turn(&MMSRecordsViewController::pageToolBarNextBtnPressed);
    EXPECT_TRUE(buttonsOf(*cell(0)).empty());
}

// Multi-select: nothing selected, cancel, the deletion examples and a
// failed delete.
TEST_F(MMSRecordsViewControllerTest, MultiSelectAsksBeforeDeleting) {
    putTexts(5);
    open();
    screen->editBarButtonPressed();
    screenDriver.settle();
    EXPECT_TRUE(screen->mainTableView()->isEditing());
    EXPECT_FALSE(screen->editBtn()->isEnabled());
    // The two bars take turns: the page bar is removed from the navigation view while the edit bar
    // is on it, and cancelling swaps them back.
    EXPECT_FALSE(screen->pageBar().toolbar->superview());
    EXPECT_EQ(screen->editToolBar()->superview(), navigation->view());
    screen->deleteBtnPressed();
    EXPECT_EQ(latestAlertMessage(), MMSRecordsViewController::kNothingSelectedText);
    testsupport::dismissVisibleAlerts();

    // Rows count from 0, so 1 and 3 are the second and fourth texts, "sms-2" and "sms-4".
    for (int row : {1, 3}) screenDriver.tapRow(*screen->mainTableView(), NSIndexPath(row, 0));
    EXPECT_EQ(screen->delMsgRowIndex(), (std::set<int>{1, 3}));
    // "取消" of the question leaves the selection and the mode.
    screen->deleteBtnPressed();
    EXPECT_EQ(latestAlertMessage(), MMSRecordsViewController::kConfirmDeleteText);
    screenDriver.pressAlertButton(MMSRecordsViewController::kCancelAlertTitle);
    EXPECT_EQ(screen->delMsgRowIndex(), (std::set<int>{1, 3}));
    EXPECT_TRUE(screen->mainTableView()->isEditing());

    confirmDelete();
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(pageLabel(), "1/1");
    EXPECT_FALSE(screen->mainTableView()->isEditing());
    // Asks the service's store as well, since rows that vanished only from the table would pass
    // the check above.
    EXPECT_EQ(store().list(account(), MessageStore::kSmsMms, 1, 100).count, 3u);
    std::vector<std::string> left;
    for (const auto& message : screen->valueArray()) left.push_back(message->msgID().value_or(""));
    EXPECT_EQ(left, (std::vector<std::string>{"sms-1", "sms-3", "sms-5"}));

    // "取 消" ends the mode and drops the selection.
    select({0});
    screen->cancelBtnPressed();
    EXPECT_FALSE(screen->delMsgRowIndex());
    EXPECT_FALSE(screen->mainTableView()->isEditing());
    EXPECT_TRUE(screen->editBtn()->isEnabled());
    EXPECT_EQ(screen->pageBar().toolbar->superview(), navigation->view());
    EXPECT_FALSE(screen->editToolBar()->superview());

    // A failed delete keeps every row and says nothing.
    switches().setResultCode("delCatalogMsg", 9000);
    select({0, 1});
    confirmDelete();
    EXPECT_EQ(rows(), 3);
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    // Even a refused delete ends edit mode, so the edit button can be used again.
    EXPECT_TRUE(screen->editBtn()->isEnabled());
    EXPECT_EQ(store().list(account(), MessageStore::kSmsMms, 1, 100).count, 3u);
}

// Deleting a whole page of 4 of 6 shows page 3; of page 2 of 6 reloads page
// 2; the last 4 of 36 on page 5 ask records 25 to 32 and read 4/4; the only
// record of the only page leaves the empty page.
TEST_F(MMSRecordsViewControllerTest, DeletingAWholePageMovesBack) {
    // `asked` is the range of the reload that follows the delete, and `label` is the page shown
    // after it.
    struct Case {
        int total;
        int page;
        int selected;
        std::pair<std::int64_t, std::int64_t> asked;
        std::string label;
    };
    // 48 records make six pages; deleting eight leaves 40, which is five. 36 records put four on
    // page 5; deleting those leaves 32, exactly four pages, so page 5 no longer exists.
    for (const Case& c : {Case{48, 4, 8, {17, 24}, "3/5"}, Case{48, 2, 8, {9, 16}, "2/5"},
                          Case{36, 5, 4, {25, 32}, "4/4"}}) {
        SCOPED_TRACE(c.page);
        MessageScreenSeeds::clear(store(), account());
        putTexts(c.total);
        open();
        for (int page = 2; page <= c.page; ++page) turn(&MMSRecordsViewController::pageToolBarNextBtnPressed);
        screen->editBarButtonPressed();
        screenDriver.settle();
        for (int row = 0; row < c.selected; ++row) screenDriver.tapRow(*screen->mainTableView(), NSIndexPath(row, 0));
        confirmDelete();
        // Rows are awaited too, because a page emptied by the delete also counts as settled and
        // its reload may still be under way.
        ASSERT_TRUE(pump([&] { return settled() && rows() > 0; }));
        EXPECT_EQ(rangesAsked().back(), c.asked);
        EXPECT_EQ(pageLabel(), c.label);
    }

    MessageScreenSeeds::clear(store(), account());
    putTexts(1);
    open();
    select({0});
    confirmDelete();
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(screen->coverView()->isHidden());
    EXPECT_EQ(pageLabel(), "0/0");
    EXPECT_EQ(buttonsEnabled(), std::make_pair(false, false));
}

TEST(MMSRecordsTimeTest, FourteenDigitsBecomeADateAndAnythingElseStays) {
    EXPECT_EQ(MMSRecordsViewController::changeTimeType("20130105083015"), "2013-01-05 08:30:15");
    // These have lengths 0, 13, 15 and 16, and the last has 14 characters with a letter among
    // them. Both the length and the digits have to match before the text is changed.
    for (const char* kept : {"", "2013010508301", "201301050830150", "2013-01-05 08:30", "2013010508301x"}) {
        EXPECT_EQ(MMSRecordsViewController::changeTimeType(kept), kept);
    }
}

}  // namespace
}  // namespace velora::app
