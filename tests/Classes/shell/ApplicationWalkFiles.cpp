// The file manager's stretch of the walk, in the trip folder the folders'
// stretch left open: a folder paged with "more", two documents uploaded
// from the device and read in the viewer, a link shared and copied, a file
// moved and two deleted in multi-select.

#include <algorithm>
#include <filesystem>
#include <string>

#include "Classes/cloudtree/CloudReplyFolding.h"
#include "Classes/filemanager/folderlist/cloudManagerFileCell.h"
#include "Classes/filemanager/movepicker/CloudManagerRemFileFoldV.h"
#include "Classes/filemanager/uploadpicker/CloudUploadMusicDocVC.h"
#include "Classes/filemanager/uploadpicker/UploadMusicDocCell.h"
#include "Classes/media/DocDetailViewController.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TextEncoding.h"
#include "platform/ui/alerts/UIActionSheet.h"
#include "platform/ui/text/UIPasteboard.h"
#include "support/app/ApplicationWalk.h"
#include "support/documents/TestDocuments.h"

namespace velora::testsupport {

namespace {

// Also the folder a text file is moved into later (kMoveTarget), so it has to stand in the trip
// folder before this stretch starts, as kSharedFile does.
constexpr const char* kPagedFolder = "照片备份";
// Has to be larger than CloudReplyFolding::kPageSize: the first listing is expected to hold
// exactly one page, and one scroll to its end must bring in all the rest.
constexpr int kPagedFiles = 25;
constexpr const char* kPdf = "旅行报告.pdf";
constexpr const char* kPdfPage = "旅行报告 第一页";
constexpr const char* kText = "游记.txt";
constexpr const char* kTextWords = "我们在西湖边走了一整天。";
constexpr const char* kMoveTarget = kPagedFolder;
constexpr const char* kSharedFile = "行程.txt";

// Searches only the files listed so far, so a file on a page not yet loaded gives nullptr. The
// list's model must already be there, as it is read without a check; of two files with one name
// the first wins.
CloudFileModelRef fileNamed(const CloudFileFoldManagerV& list, const std::string& name) {
    for (const auto& file : list.foldModel()->subFileArray()) {
        if (file->fileWebNameString() == name) return file;
    }
    return nullptr;
}

// Looks at direct subfolders only; a deeper folder gives nullptr.
CloudFoldModelRef folderNamed(const CloudFoldModel& folder, const std::string& name) {
    for (const auto& sub : folder.subFoldArray()) {
        if (sub->foldNameString() == name) return sub;
    }
    return nullptr;
}

// The assertion ends only this helper when a write fails. The caller goes on and notices it when
// the picker doesn't list two files.
void writeLocalDocument(const std::string& name, const Bytes& bytes) {
    const auto folder = Paths::homeDirectory() + CloudUploadMusicDocVC::kDocumentFolder;
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(FileManager::defaultManager().writeAtomically(folder + "/" + name, bytes));
}

}  // namespace

// The list shows its folders first, then its files, each in a section of its own.
int ApplicationWalk::rowOf(const CloudFileFoldManagerV& list, const std::string& name) {
    // What comes back is a section number, to be used with row 0. A folder wins over a file of the
    // same name. With 2 folders, the file at index 3 gives 2 + 3 = 5; an unknown name gives -1.
    if (const int folder = sectionOf(list, name); folder >= 0) return folder;
    const auto& model = *list.foldModel();
    const auto& files = model.subFileArray();
    const auto file = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f->fileWebNameString() == name; });
    return file == files.end() ? -1 : static_cast<int>(model.subFoldArray().size() + (file - files.begin()));
}

// Null while the detail side shows something other than a file manager level. The helpers below
// use the result unchecked, so they need such a level on screen. Each level has its own list, so
// ask again after entering or leaving a folder.
std::shared_ptr<CloudFileFoldManagerV> ApplicationWalk::shownList() const {
    const auto level = detail<CloudManagerRootVC>();
    return level ? level->listView() : nullptr;
}

// Scrolls first, so that the table has a cell for the row when it is asked for one. Null when the
// row's cell is of another type, as the cast then fails.
std::shared_ptr<cloudManagerFileCell> ApplicationWalk::fileRow(const std::string& name) {
    const auto list = shownList();
    const NSIndexPath at(0, rowOf(*list, name));
    driver->scrollTableToRow(*list->tableView(), at);
    return std::dynamic_pointer_cast<cloudManagerFileCell>(list->tableView()->cellForRowAtIndexPath(at));
}

// What the tap does depends on the list's state: it opens a folder or a document, but ticks the
// row while the list is editing.
void ApplicationWalk::tapListRow(const std::string& name) {
    const auto list = shownList();
    const NSIndexPath at(0, rowOf(*list, name));
    driver->scrollTableToRow(*list->tableView(), at);
    driver->tapRow(*list->tableView(), at);
}

void ApplicationWalk::pageAFolderWithMore() {
    // The folder made a moment ago fills up elsewhere, with archives that no
    // other screen lists; its first opening lists it.
    const auto paged = folderNamed(*shownList()->foldModel(), kPagedFolder);
    ASSERT_TRUE(paged);
    // The files go straight into the service's store, so the client learns of them only by listing
    // the folder.
    for (int i = 1; i <= kPagedFiles; ++i) {
        cloud->store().addContent(paged->foldIDString(), "归档" + std::to_string(i) + ".rar", Bytes{'r'});
    }
    // Kept so that the new level can be told from this one by pointer, and so that the way back
    // can be checked to end at the very same controller.
    const auto tripLevel = detail<CloudManagerRootVC>();
    // The notice of the folder's creation lets no touch through while it shows.
    ASSERT_TRUE(waitFor([&] { return !busyNoticeShown(); }));
    tapListRow(kPagedFolder);
    ASSERT_TRUE(waitFor([&] {
        const auto level = detail<CloudManagerRootVC>();
        return level != tripLevel && level->listView()->foldModel() &&
               !level->listView()->foldModel()->subFileArray().empty() && !busyNoticeShown();
    }));
    // The data may arrive before the push animation is over; the pictures and touches that follow
    // need the level at rest.
    driver->advance(UINavigationController::kTransitionDuration);
    const auto list = shownList();
    ASSERT_EQ(list->foldModel()->subFileArray().size(), std::size_t(CloudReplyFolding::kPageSize));
    picture("folder-first-page");

    // The folder has no subfolders, so its files fill sections 0 to kPageSize - 1 and section
    // kPageSize is the "more" row. Bringing it into view is enough to load the next page; nothing
    // taps it.
    driver->scrollTableToRow(*list->tableView(), NSIndexPath(0, CloudReplyFolding::kPageSize));
    ASSERT_TRUE(waitFor([&] { return list->foldModel()->subFileArray().size() == kPagedFiles && !list->isLoadingNextData(); }));
    driver->settle();
    EXPECT_FALSE(list->foldModel()->isHaveMoreDataToLoad());
    EXPECT_EQ(list->tableView()->numberOfSections(), kPagedFiles) << "no \"more\" row once all is in";
    picture("folder-paged");

    driver->tap(*list->backButton());
    driver->advance(UINavigationController::kTransitionDuration);
    ASSERT_EQ(detail<CloudManagerRootVC>(), tripLevel);
}

void ApplicationWalk::uploadDocumentsFromThePicker() {
    writeLocalDocument(kPdf, TestDocuments::pdf({kPdfPage}));
    // The text is stored as GB18030, so the viewer has to decode it before kTextWords can be found
    // in its page.
    const auto gb18030 = *TextEncoding::encode(kTextWords, TextEncoding::kGb18030);
    writeLocalDocument(kText, Bytes(gb18030.begin(), gb18030.end()));

    const auto list = shownList();
    driver->tap(*list->addButton());
    driver->tap(*list->addView()->documentButton());
    ASSERT_TRUE(list->uploadPopover() && list->uploadPopover()->isPopoverVisible());
    const auto picker = inPopover<CloudUploadMusicDocVC>(*list->uploadPopover());
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->files().size(), 2u);
    // The picker, like the file list, gives each document a section with a single row. Both are
    // ticked, so one press of the bar button sends the two together.
    for (int section = 0; section < 2; ++section) {
        const auto row = std::dynamic_pointer_cast<UploadMusicDocCell>(
            picker->tableView()->cellForRowAtIndexPath(NSIndexPath(0, section)));
        ASSERT_TRUE(row);
        driver->tap(*row->fileSelectedBtn());
    }
    picture("upload-picker");
    driver->tapBarItem(*picker->navigationItem().rightBarButtonItem());
    EXPECT_FALSE(list->uploadPopover()) << "the picker closes on upload";
    ASSERT_TRUE(waitFor([&] { return fileNamed(*shownList(), kPdf) && fileNamed(*shownList(), kText); }));
    driver->settle();
    picture("documents-uploaded");
    // The rows the queue adds have the kind the listing gives: the text opens
    // at once, from the copy it was sent from.
    ASSERT_NO_FATAL_FAILURE(readInTheViewer(kText, kTextWords));

    // The service's listing, which a pull asks for, gives their addresses.
    const auto& table = *shownList()->tableView();
    // A pull of 250 points down from the table's centre asks for a fresh listing. The files are
    // then looked up anew at each poll, since models held from before might not be the ones the
    // listing fills.
    const CGPoint centre = driver->screenCenterOf(table);
    driver->drag(table, {centre.x, centre.y + 250});
    driver->advance(1);
    ASSERT_TRUE(waitFor([&] {
        const auto pdf = fileNamed(*shownList(), kPdf);
        const auto text = fileNamed(*shownList(), kText);
        return pdf && text && !pdf->filePresentURL().empty() && !text->filePresentURL().empty();
    }));
}

// Opens a document from the list, looks for the words in the page's text and goes back to the same
// level. The words must be UTF-8, whatever encoding the file has.
void ApplicationWalk::readInTheViewer(const std::string& name, const std::string& words) {
    const auto level = detail<CloudManagerRootVC>();
    tapListRow(name);
    ASSERT_TRUE(waitFor([&] {
        const auto viewer = detail<DocDetailViewController>();
        return viewer && !viewer->webView()->isLoading() && !viewer->isHUDShown();
    }));
    driver->advance(1);
    const auto viewer = detail<DocDetailViewController>();
    EXPECT_EQ(viewer->title(), name);
    EXPECT_NE(viewer->webView()->page().text().find(words), std::string::npos) << viewer->webView()->page().text();
    // The picture is named after the extension without its dot: "旅行报告.pdf" gives "viewer-pdf". A
    // name without an extension would make substr(1) throw.
    picture("viewer-" + std::filesystem::path(name).extension().string().substr(1));
    driver->tap(*driver->viewWithText(DocDetailViewController::kBackTitle));
    driver->advance(UINavigationController::kTransitionDuration);
    ASSERT_EQ(detail<CloudManagerRootVC>(), level);
}

void ApplicationWalk::shareALinkAndCopyIt() {
    auto row = fileRow(kSharedFile);
    driver->tap(*row->moreButton());
    driver->advance(1);
    // The row is fetched again instead of reusing the one above, so the tap goes to the cell on
    // show after the "more" button has done its work.
    driver->tap(*fileRow(kSharedFile)->shareButton());
    ASSERT_TRUE(waitFor([] { return !UIActionSheet::visibleSheets().empty(); }));
    picture("share-sheet");
    driver->pressSheetButton("复制外链地址");
    const auto link = UIPasteboard::generalPasteboard().string();
    // rfind with position 0 tests the prefix only, so both http and https links pass.
    ASSERT_TRUE(link && link->rfind("http", 0) == 0) << "the pasteboard holds the link";
    EXPECT_NE(shownList()->outLineString().find(*link), std::string::npos);
    picture("link-copied");
    driver->pressAlertButton("确定");
    driver->advance(1);
}

// No control of a row sends its move: the walk sends the row's message,
// and picks the target in the move picker by touch.
void ApplicationWalk::moveAFile() {
    const auto list = shownList();
    // File and target are held from before the move: the wait below needs their ids when the
    // file's row has already left the list.
    const auto moved = fileNamed(*list, kText);
    const auto target = folderNamed(*list->foldModel(), kMoveTarget);
    ASSERT_TRUE(moved && target);
    list->cloudManagerFileCellClickMoveFileBtn(*fileRow(kText));
    driver->settle();
    const auto popover = detail<CloudManagerRootVC>()->movePopover();
    ASSERT_TRUE(popover && popover->isPopoverVisible());
    ASSERT_TRUE(inPopover<CloudManagerRemFileFoldVC>(*popover));
    // Asks the popover anew at each call, so that after a folder is entered it gives the folders
    // then on show.
    const auto level = [&] { return inPopover<CloudManagerRemFileFoldVC>(*popover)->remFileFoldV(); };
    // An assertion in here leaves only the lambda, which is why its calls are wrapped in
    // ASSERT_NO_FATAL_FAILURE. The index in listedFolders serves as the section.
    const auto enter = [&](const std::string& name) {
        const auto& folders = level()->listedFolders();
        const auto at = std::find_if(folders.begin(), folders.end(), [&](const auto& f) { return f->foldNameString() == name; });
        ASSERT_NE(at, folders.end()) << name;
        const NSIndexPath path(0, static_cast<int>(at - folders.begin()));
        driver->scrollTableToRow(*level()->tableView(), path);
        driver->tapRow(*level()->tableView(), path);
        driver->advance(0.5);
    };
    ASSERT_TRUE(waitFor([&] { return !level()->listedFolders().empty(); }));
    picture("move-picker");
    // The target lies inside the trip folder, so the picker has to go through that one first.
    ASSERT_NO_FATAL_FAILURE(enter(kTripFolder));
    ASSERT_NO_FATAL_FAILURE(enter(kMoveTarget));
    picture("move-picker-target");
    driver->tap(*level()->moveHereButton());
    // Waits for both sides: the store must show the new parent, and the open list must have
    // dropped the row.
    ASSERT_TRUE(waitFor([&] {
        const auto content = cloud->store().content(moved->fileIDString());
        return content && content->parentCatalogID == target->foldIDString() && !fileNamed(*shownList(), kText);
    }));
    driver->advance(1);
    EXPECT_FALSE(detail<CloudManagerRootVC>()->movePopover()) << "the picker closed";
    picture("file-moved");
}

void ApplicationWalk::deleteInMultiSelect() {
    const auto list = shownList();
    // Taken before the deletion, as their ids are what the store is asked for afterwards.
    const auto pdf = fileNamed(*list, kPdf);
    const auto shared = fileNamed(*list, kSharedFile);
    ASSERT_TRUE(pdf && shared);
    driver->tap(*list->editButton());
    driver->advance(1);
    ASSERT_TRUE(list->isEditing());
    const CGRect window = list->window()->bounds();
    for (const auto& button : {list->editDownloadButton(), list->editShareButton(), list->editDeleteButton()}) {
        // Laid out first, so the icon's frame is current. A null view converts to window
        // coordinates, and the intersection equals the icon only if it lies wholly inside: in a
        // window 1024 wide, an icon 30 wide at x = 1010 would be cut to 14 and fail.
        button->layoutIfNeeded();
        const CGRect icon = button->imageView()->convertRectToView(button->imageView()->bounds(), nullptr);
        EXPECT_EQ(CGRectIntersection(icon, window), icon) << "the batch bar's icons lie inside the window";
    }
    tapListRow(kPdf);
    tapListRow(kSharedFile);
    EXPECT_EQ(list->titleLabel()->text(), "选中2个文件");
    picture("multi-select");
    driver->tap(*list->editDeleteButton());
    driver->pressAlertButton("确认");
    ASSERT_TRUE(waitFor([&] {
        return !cloud->store().content(pdf->fileIDString()) && !cloud->store().content(shared->fileIDString()) &&
               !fileNamed(*shownList(), kPdf) && !busyNoticeShown();
    }));
    EXPECT_TRUE(fileManagerShows(kMoveTarget)) << "what was not ticked stays";
    picture("multi-select-deleted");
    // The same button that began the editing ends it.
    driver->tap(*list->editButton());
    driver->advance(1);
    EXPECT_FALSE(list->isEditing());
}

// The order matters, and a fatal failure stops the stretch. Paging leaves the trip folder open
// again, the upload supplies the PDF and the text, the move takes the text away, and the deletion
// removes the PDF and the shared file, so reading and sharing must come before it. The marks go on
// the layout check before either picker opens.
void ApplicationWalk::useTheFileManager() {
    MeantClipping::markMovePicker(driver->layoutCheck());
    MeantClipping::markUploadPicker(driver->layoutCheck());
    ASSERT_NO_FATAL_FAILURE(pageAFolderWithMore());
    ASSERT_NO_FATAL_FAILURE(uploadDocumentsFromThePicker());
    ASSERT_NO_FATAL_FAILURE(readInTheViewer(kPdf, kPdfPage));
    ASSERT_NO_FATAL_FAILURE(shareALinkAndCopyIt());
    ASSERT_NO_FATAL_FAILURE(moveAFile());
    ASSERT_NO_FATAL_FAILURE(deleteInMultiSelect());
}

}  // namespace velora::testsupport
