// The walk's music, documents and transfer stretch: a cloud track streamed
// and a local one played, a document and an e-book downloaded and read, and
// a download paused and resumed in the transfers.

#include <cstdlib>
#include <filesystem>

#include "Classes/media/DocDetailViewController.h"
#include "Classes/media/DocTabelCell.h"
#include "Classes/media/EBookViewController.h"
#include "Classes/media/MusicPlayerSlots.h"
#include "Classes/media/MyMusicListView.h"
#include "Classes/media/MyMusicPlayController.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/transfermanager/UpDownloaderViewController.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/web/UIWebView.h"
#include "support/app/ApplicationWalk.h"
#include "support/system/AudioFixtures.h"
#include "support/foundation/PatternedBytes.h"
#include "support/documents/TestDocuments.h"

namespace velora::testsupport {

namespace {

constexpr const char* kCloudTrack = "晴天.mp3";
// The seek below drags the slider to 50 and accepts a progress of at least half the duration less
// half a second, so with 20 seconds it waits for 9.5 and leaves about ten seconds of track for the
// pause and resume that follow.
constexpr double kCloudTrackSeconds = 20;
constexpr const char* kLocalTrack = "稻香.wav";
constexpr const char* kReport = "季度报告.pdf";
constexpr const char* kBook = "西游记.txt";
constexpr const char* kBookText = "话说天下之间，四大部洲。";
constexpr const char* kYearReport = "年报.pdf";
// The loopback sends pieces of 16 KiB: a hold falls on a piece's end.
constexpr std::int64_t kHeldAfter = 65'536;
// Twenty pieces of 16,384 bytes. The hold at 65,536 falls after the fourth, so 262,144 bytes are
// still to come when the download is paused and the resumed part is the larger one.
constexpr std::size_t kYearReportSize = 327'680;
constexpr double kStripSeconds = 0.7;

// No separator is put between the two parts, here or in documentFolder, so one of them has to
// bring it. Callers add their own "/" before a file name.
std::string musicFolder() { return Paths::homeDirectory() + MyMusicListView::kMusicFolder; }
std::string documentFolder() { return Paths::homeDirectory() + DocViewController::kDocFolder; }

// Made to be polled by waitFor. A file that does not exist yet is never read, because the
// existence check comes first, and a half-written one compares unequal, so the wait goes on until
// every byte is there.
bool holds(const std::string& path, const Bytes& bytes) {
    return std::filesystem::exists(path) && AudioFixtures::contents(path) == bytes;
}

// Gives null when the row has no cell or a cell of another type. downloadCloudRow uses the result
// unchecked, which is why it checks the row's index and scrolls to the row before calling.
std::shared_ptr<DocTabelCell> documentCell(DocViewController& screen, int row) {
    return std::dynamic_pointer_cast<DocTabelCell>(screen.docTableView()->cellForRowAtIndexPath(NSIndexPath(row, 0)));
}

// The index in wordArray is used as the row in section 0. A name not listed gives -1, an ordinary
// answer while openDocumentRow is still polling for the list; of two equal names the first wins.
int cloudRowNamed(const DocViewController& screen, const std::string& name) {
    for (std::size_t i = 0; i < screen.wordArray()->size(); ++i) {
        if (screen.wordArray()->get(i).objectAs<ContentModel>()->contentName() == name) return static_cast<int>(i);
    }
    return -1;
}

// The counterpart of cloudRowNamed for files on the device. openLocalDocument asks only once and
// does not poll, so the file must be saved completely before the local list is opened.
int localRowNamed(const DocViewController& screen, const std::string& name) {
    const auto& files = screen.fileList();
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i] == name) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

// Compares the screen's address, not its type, so another list of the same class on top does not
// count. The other two conditions keep a tap from being lost to a busy notice or to a window that
// takes no touches.
bool ApplicationWalk::documentListShown(const DocViewController& screen) const {
    return detailTop().get() == &screen && !busyNoticeShown() &&
           delegate->window()->isUserInteractionEnabled();
}

// The template is defined in this source file, so the instantiations come from the calls below,
// for the document and the e-book screens. It returns a value, which rules out ASSERT: a null
// means that the screen did not open, while a wait that ran out is only recorded and the screen is
// still returned.
template <class Screen>
std::shared_ptr<Screen> ApplicationWalk::openDocumentRow(const std::string& title, const std::string& shown) {
    tapMasterRow(title);
    const auto screen = detail<Screen>();
    EXPECT_TRUE(screen) << title;
    if (!screen) return nullptr;
    EXPECT_TRUE(waitFor([&] { return documentListShown(*screen) && cloudRowNamed(*screen, shown) >= 0; })) << shown;
    return screen;
}

// The segment below the application's header, tapped as a user would.
void ApplicationWalk::showLocalList(const std::string& segmentTitle) {
    // viewWithText finds the segment by its visible title, so the string passed must match the
    // label exactly as the screen shows it.
    driver->tap(*driver->viewWithText(segmentTitle));
    driver->settle();
}

// Opens the row's action strip and taps its download button.
void ApplicationWalk::downloadCloudRow(DocViewController& screen, const std::string& name) {
    const int row = cloudRowNamed(screen, name);
    // A fatal failure leaves only this method. Callers wrap the call in ASSERT_NO_FATAL_FAILURE,
    // or they would go on to wait for a file that nobody asked for.
    ASSERT_GE(row, 0) << name;
    driver->scrollTableToRow(*screen.docTableView(), NSIndexPath(row, 0));
    driver->tap(*documentCell(screen, row)->showActionBtn);
    driver->advance(kStripSeconds);
    // The cell is fetched a second time, after the strip has had its 0.7 seconds to open, so the
    // tap goes to the cell the table shows for the row now and not to one it may have replaced.
    driver->tap(*documentCell(screen, row)->downloadBtn);
}

// Returns null when the file is not listed or no viewer opens. A page that never finishes loading
// is recorded as a failure, but the viewer still comes back, so callers can close it.
std::shared_ptr<DocDetailViewController> ApplicationWalk::openLocalDocument(DocViewController& screen,
                                                                           const std::string& segmentTitle,
                                                                           const std::string& name) {
    showLocalList(segmentTitle);
    const int row = localRowNamed(screen, name);
    EXPECT_GE(row, 0) << name;
    if (row < 0) return nullptr;
    // Selected as the tap would, so that the push has ended before the
    // layout check looks: mid-slide the list is cut by the screen's edge.
    driver->scrollTableToRow(*screen.docTableView(), NSIndexPath(row, 0));
    screen.tableViewDidSelectRowAtIndexPath(*screen.docTableView(), NSIndexPath(row, 0));
    driver->advance(UINavigationController::kTransitionDuration);
    const auto viewer = detail<DocDetailViewController>();
    EXPECT_TRUE(viewer) << name;
    if (!viewer) return nullptr;
    // All three have to hold together: the viewer has started showing, its web view has stopped
    // loading and its notice is gone. Only then are the page's text and the picture worth taking.
    EXPECT_TRUE(waitFor([&] { return viewer->isStartShow() && !viewer->webView()->isLoading() && !viewer->isHUDShown(); }));
    driver->advance(1);
    return viewer;
}

// Without the slide back, for the same reason as the push.
void ApplicationWalk::closeViewer(DocDetailViewController& viewer) {
    // Popping drops the navigation stack's hold on the viewer. The caller's shared pointer keeps
    // the object alive, so the reference stays valid until this method returns.
    viewer.navigationController()->popViewControllerAnimated(false);
    driver->settle();
}

// A stream from the cloud, a seek, the master column's mini player over
// it, then a file of the music folder.
void ApplicationWalk::listenToMusic() {
    // The last argument overwrites a value already in the environment. It is set ahead of both
    // players, and it stays in force for the process after this stretch has ended.
    setenv("VELORA_AUDIO_OUTPUT", "null", 1);
    // The tone is encoded in the home folder only to be read into the cloud's store. At 64 kbit/s,
    // 20 seconds come to about 160,000 bytes. The file is removed straight afterwards, so the
    // track can be had only as a stream.
    const std::string encoded = AudioFixtures(Paths::homeDirectory())
                                    .ffmpegTone("walk.mp3", kCloudTrackSeconds, {"-c:a", "libmp3lame", "-b:a", "64k"});
    cloud->store().addContent(session.musicCatalogID().value_or(""), kCloudTrack, AudioFixtures::contents(encoded));
    std::filesystem::remove(encoded);
    std::filesystem::create_directories(musicFolder());
    // Written directly into the music folder before the screen opens, so that the local list finds
    // exactly one file there. The track is two seconds long, which limits how long the checks on
    // it may take.
    AudioFixtures(musicFolder()).ffmpegTone(kLocalTrack, 2.0, {"-c:a", "pcm_s16le"});

    tapMasterRow("音乐");
    const auto music = detail<MyMusicListView>();
    ASSERT_TRUE(music);
    ASSERT_TRUE(waitFor([&] { return music->nameMusic()->size() == 1 && !busyNoticeShown(); }));
    driver->tapRow(*music->table(), NSIndexPath(0, 0));
    ASSERT_TRUE(waitFor([] { return MusicPlayerSlots::streamPlayer() && MusicPlayerSlots::streamPlayer()->isPlaying(); }));
    // Taken once, so that the later checks ask this same player, also after the local track has
    // started.
    const auto streamer = MusicPlayerSlots::streamPlayer();
    ASSERT_TRUE(waitFor([&] { return music->playTime() > 0; })) << "the slider waits for the duration";
    // A started stream holds the list's touches for a moment.
    ASSERT_TRUE(waitFor([&] { return music->table()->isUserInteractionEnabled(); }));
    picture("music-streaming");

    driver->dragSlider(*music->showTimeSlider(), 50);
    ASSERT_TRUE(waitFor([&] { return streamer->isPlaying() && streamer->progress() >= streamer->duration() / 2 - 0.5; }))
        << streamer->progress() << " of " << streamer->duration();
    ASSERT_TRUE(waitFor([&] { return music->table()->isUserInteractionEnabled(); }));
    picture("music-seeked");

    const auto strip = RootViewController::shareRootViewController()->myMusicController();
    ASSERT_TRUE(strip);
    ASSERT_TRUE(waitFor([&] { return strip->showTimeSlider()->currentValue() > 0; })) << "the strip follows the stream";
    // One button does both jobs: this tap pauses the stream and the next one resumes it. The
    // player's state is checked at once, the button's picture a second later.
    driver->tap(*strip->stopMusicButton());
    EXPECT_TRUE(streamer->isPaused());
    driver->advance(1);
    EXPECT_EQ(strip->buttonPicture(), MyMusicPlayController::kPausedPicture);
    picture("mini-player-paused");
    driver->tap(*strip->stopMusicButton());
    ASSERT_TRUE(waitFor([&] { return streamer->isPlaying(); }));

    showLocalList("本地音乐");
    ASSERT_EQ(music->tableViewNumberOfRowsInSection(*music->table(), 0), 1);
    driver->tapRow(*music->table(), NSIndexPath(0, 0));
    const auto player = MusicPlayerSlots::localPlayer();
    // There is no wait here: a local file has to be playing by the time the tap returns, unlike
    // the stream, which needs the server's answer first.
    ASSERT_TRUE(player && player->isPlaying());
    EXPECT_FALSE(streamer->isPlaying()) << "the local track stops the stream";
    // One second of a two-second track: the labels have time to follow, and the player is still
    // running when the strip's playing picture is checked. An advance past the track's end would
    // break that check and the stop after it.
    driver->advance(1);
    EXPECT_EQ(music->musicName()->text(), kLocalTrack);
    EXPECT_EQ(strip->buttonPicture(), MyMusicPlayController::kPlayingPicture);
    picture("music-local");
    driver->tap(*strip->stopMusicButton());
    EXPECT_FALSE(player->isPlaying());
}

// A document and an e-book, each downloaded from its cloud list and read
// from the local one.
void ApplicationWalk::readTheDocuments() {
    const Bytes report = TestDocuments::pdf({"季度报告"});
    // The two views are separate temporaries, but both look at the same characters, so their
    // iterators form one valid range. The terminating zero is not part of the book.
    const Bytes book(std::string_view(kBookText).begin(), std::string_view(kBookText).end());
    cloud->store().addContent(session.docCatalogID().value_or(""), kReport, report);
    cloud->store().addContent(session.EBookeCatalogID().value_or(""), kBook, book);

    const auto documents = openDocumentRow<DocViewController>("文档", kReport);
    ASSERT_TRUE(documents);
    ASSERT_NO_FATAL_FAILURE(downloadCloudRow(*documents, kReport));
    // The comparison covers the whole file, so the local list is opened only after the last byte
    // is on disk.
    ASSERT_TRUE(waitFor([&] { return holds(documentFolder() + "/" + kReport, report); }));
    const auto reportViewer = openLocalDocument(*documents, "本地文档", kReport);
    ASSERT_TRUE(reportViewer);
    EXPECT_EQ(reportViewer->title(), kReport);
    picture("document");
    closeViewer(*reportViewer);
    EXPECT_EQ(detailTop(), documents);

    const auto books = openDocumentRow<EBookViewController>("电子书", kBook);
    ASSERT_TRUE(books);
    picture("e-books");
    ASSERT_NO_FATAL_FAILURE(downloadCloudRow(*books, kBook));
    // The e-book lands in the same folder as the documents, so one helper serves both checks.
    ASSERT_TRUE(waitFor([&] { return holds(documentFolder() + "/" + kBook, book); }));
    const auto bookViewer = openLocalDocument(*books, "本地电子书", kBook);
    ASSERT_TRUE(bookViewer);
    // Looks for the sentence in the page's text and not in the file, so a book decoded with the
    // wrong encoding fails here although its bytes arrived intact.
    EXPECT_NE(bookViewer->webView()->page().text().find(kBookText), std::string::npos);
    picture("e-book");
    closeViewer(*bookViewer);
    EXPECT_EQ(detailTop(), books);
}

// A document's download, held by the loopback, is paused and resumed in
// the transfers popover and ends with the server's bytes.
void ApplicationWalk::pauseAndResumeADownload() {
    // Patterned bytes are enough, as this file is compared and never opened in the viewer.
    const Bytes yearReport = patterned(kYearReportSize);
    cloud->store().addContent(session.docCatalogID().value_or(""), kYearReport, yearReport);
    const auto documents = openDocumentRow<DocViewController>("文档", kYearReport);
    ASSERT_TRUE(documents);
    // Set after the list has loaded and before the download is tapped. Without the hold the
    // transfer could finish before the popover is open, and there would be nothing left to pause.
    cloud->holdDownloadsAfter(kHeldAfter);
    ASSERT_NO_FATAL_FAILURE(downloadCloudRow(*documents, kYearReport));
    auto& downloader = Downloader::sharedDownloaderWithTarget(nullptr);
    ASSERT_TRUE(waitFor([&] { return downloader.hasRunningTask(); }));

    const auto popover = openTransfersOver(*documents);
    ASSERT_TRUE(popover);
    const auto transfers = inPopover<UpDownloaderViewController>(*popover);
    ASSERT_TRUE(transfers);
    driver->tapRow(*transfers->tableView(), NSIndexPath(0, 0));
    // The held task is still in the list, so front() has something to return. Keeping the task
    // allows the same one to be asked again after it is resumed.
    const auto task = downloader.downloadTaskInfos().front();
    EXPECT_TRUE(task->isPaused());
    EXPECT_FALSE(downloader.hasRunningTask());
    driver->advance(1);
    picture("transfer-paused");

    // Released before the second tap, so that the resumed transfer does not run into the hold
    // again.
    cloud->releaseDownloads();
    driver->tapRow(*transfers->tableView(), NSIndexPath(0, 0));
    EXPECT_FALSE(task->isPaused());
    const std::string saved = documentFolder() + "/" + kYearReport;
    // Needs both: the task has left the list and the saved file equals the server's bytes. A
    // resume that repeated or skipped a stretch would empty the list but fail the comparison.
    ASSERT_TRUE(waitFor([&] { return downloader.downloadTaskInfos().empty() && holds(saved, yearReport); }));
    driver->tap(*transfers->transmissionCompleteBtn());
    driver->advance(1);
    picture("transfer-finished");
    driver->dismissPopoverByTappingOutside(*popover);
    driver->advance(kMasterListPause);
}

}  // namespace velora::testsupport
