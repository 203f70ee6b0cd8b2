/*
 * Drives the real application without a user: live() signs in, changes state, and runs backups and
 * transfers, while look() launches on a data folder and prints the state found there. Both choose
 * the data folder and prepare the defaults before they launch the delegate. Work that takes time
 * is waited for by serving the main run loop, and live() names its stages on standard output as it
 * reaches them. With a folder in the options, live() instead lists that folder, runs the transfers
 * and pages through the rest of it.
 */
#include "probe/CrashProbe.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <ostream>
#include <sstream>

#include "Classes/contacts/sync/SyncNetworkEngineDelegate.h"
#include "Classes/contacts/sync/UploadContactEngine.h"
#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/cloudtree/CloudRequestStyles.h"
#include "Classes/filemanager/folderlist/FolderListRows.h"
#include "Classes/FolderTreeReport.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/PlayListMusicModel.h"
#include "Classes/session/signin/RememberedPassword.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/session/transfers/Uploader.h"
#include "Classes/shell/QuindleforIpadAppDelegate.h"
#include "Classes/shell/settings/SettingViewController.h"
#include "Classes/shell/signin/UserLoginViewController.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/controls/UISwitch.h"
#include "support/foundation/QuietLoops.h"

namespace velora::testsupport {

using namespace velora::app;

namespace {

// The longest wait for the sign-in and for the contact backup, each on its own; running out of it
// counts as failure.
constexpr auto kPatience = std::chrono::minutes(2);
// More pages than any folder the tests page holds.
constexpr int kMostPages = 100;
constexpr const char* kPasswordVariable = "VELORA_PASSWORD";

AppContextManagement& session() { return AppContextManagement::shareAppContextManagement(); }

// Each started task as "<queue><local task id>=<share done>".
template <typename Tasks>
void printProgress(std::ostream& out, const char* queue, const Tasks& tasks) {
    for (const auto& task : tasks) out << " " << queue << task->localTaskID() << "=" << task->progressed();
}

// Turns the engine's two callbacks into flags that backUpContacts() can poll while it serves the
// run loop.
class BackupOutcome : public SyncNetworkEngineDelegate {
public:
    std::atomic<bool> succeeded = false;
    std::atomic<bool> failed = false;
    void synContactSucess(const std::string&) override { succeeded = true; }
    void synContactFail(std::int32_t, const std::string&) override { failed = true; }
};

// The user passed the guide and ticked "下次自动登录" in an earlier life.
void seenTheGuideAndAskedToBeRemembered() {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(Value("0"), QuindleforIpadAppDelegate::kFirstNewUserKey);
    // Fills in a missing choice only, so one already stored in this data folder stays as it is.
    if (defaults.objectForKey(Common::kAutoLoginKey).isNil()) defaults.setObject(Value("1"), Common::kAutoLoginKey);
    defaults.synchronize();
}

// Every folder of the saved tree below `folder`, depth first.
void printFolders(std::ostream& out, const CloudFoldModelRef& folder) {
    // A null folder prints nothing, which covers a tree without a root.
    if (!folder) return;
    for (const auto& sub : folder->subFoldArray()) {
        out << " " << sub->foldNameString();
        printFolders(out, sub);
    }
}

}  // namespace

// Returns 1 when the sign-in fails, 3 for the folder tree, 4 for the contacts, and otherwise the
// result of the transfers. A failed stage ends the run, so later stages can rely on the session
// and the tree.
int CrashProbe::live() {
    if (!signIn()) return 1;
    if (!options_.folder.empty()) return liveInFolder();
    tell(kChangingSettings);
    turnOnWifiOnlyBackup();
    keepPlayList();
    if (!loadFolderTree()) return 3;
    // Comes after keepPlayList(), because resigning active is what saves the list.
    leaveAndComeBack();
    tell(kBackingUpContacts);
    if (!backUpContacts()) return 4;
    tell(kTransferring);
    return TransferProbe(options_).moveTransfers();
}

// std::endl flushes, so a reader at the other end of a pipe sees the stage before its work begins,
// even if the process ends abruptly during it.
void CrashProbe::tell(const char* activity) { std::cout << activity << std::endl; }

bool CrashProbe::signIn() {
    Paths::setDataDirectory(options_.dataFolder);
    seenTheGuideAndAskedToBeRemembered();
    // Once a sign-in is remembered, it alone must bring the session back.
    if (RememberedPassword::read(options_.account)) unsetenv(kPasswordVariable);
    // Set before launch(), since nothing but the wait for the session follows it.
    UserLoginViewController::setSignInAccount(options_.account);
    tell(kSigningIn);
    launch();
    return awaitSignIn();
}

void CrashProbe::launch() {
    // The application keeps its delegate.
    UIApplication::sharedApplication().launch(std::make_shared<QuindleforIpadAppDelegate>(), *Dict::make());
}

// Being online is not enough: the token is needed by the contact backup, and the disk size has to
// have come as well. Returns false when the time runs out first.
bool CrashProbe::awaitSignIn() {
    return RunLoop::main().runUntil(
        [] { return session().online() == "1" && session().aasToken() && session().diskSize(); }, kPatience);
}

// Goes through the settings screen's own handler with a switch that is on, so the choice takes the
// same way as a user's. look() prints what is stored.
void CrashProbe::turnOnWifiOnlyBackup() {
    const auto settings = std::make_shared<SettingViewController>("SettingViewController");
    const auto wifiOnly = std::make_shared<UISwitch>();
    wifiOnly->setOn(true);
    settings->wifiBackupSetting(*wifiOnly);
}

// As the music screen leaves it: the list in the session, saved when the
// application resigns active.
void CrashProbe::keepPlayList() {
    const ArrayRef list = Array::make();
    for (const std::string& name : kPlayList) {
        auto entry = std::make_shared<PlayListMusicModel>();
        entry->setLocalMusicName(name);
        // Only the path is put together here; no file is created for the entry.
        entry->setLocalMusicUrl(Paths::documentsDirectory() + "/" + name);
        list->push(Value(entry));
    }
    session().setPlayLocalMusic(list);
}

// Both texts of the report are dropped, as its status alone decides.
bool CrashProbe::loadFolderTree() {
    std::ostringstream shown, problems;
    return FolderTreeReport(shown, problems).run() == 0;
}

// Ends active again, so the stages after it run as in the foreground.
void CrashProbe::leaveAndComeBack() {
    UIApplication& application = UIApplication::sharedApplication();
    application.resignActive();
    application.enterBackground();
    application.enterForeground();
    application.becomeActive();
}

bool CrashProbe::backUpContacts() {
    auto engine = std::make_shared<UploadContactEngine>();
    auto outcome = std::make_shared<BackupOutcome>();
    // Set before the start, so no outcome can be missed. The local reference keeps the delegate
    // alive until the wait is over.
    engine->setDelegate(outcome);
    engine->startWithMSession(session().aasToken().value_or(""));
    RunLoop::main().runUntil([&] { return outcome->succeeded || outcome->failed; }, kPatience);
    // After a timeout neither flag is set, so this gives false just as a reported failure does.
    return outcome->succeeded;
}

int CrashProbe::liveInFolder() {
    if (!listFolder()) return 3;
    tell(kTransferring);
    // A result other than 0 is passed on as the exit status; 0 lets the paging begin.
    if (const int moved = TransferProbe(options_).moveTransfers()) return moved;
    tell(kPaging);
    if (!pageFolderOn()) return 3;
    printFolder(std::cout);
    return 0;
}

// As the file manager opens the folder: a folder it listed before is shown
// from the tree, which it marks listed once the first page came.
bool CrashProbe::listFolder() {
    if (const auto stored = folder(); stored && stored->isHaveEverLoadData()) return true;
    const DictRef listed = Dict::make({{"catalogID", options_.folder}});
    // The top of the tree is asked first, and the folder only if that succeeded. A request without
    // an answer counts as a failure.
    if (!FolderTreeReport::ask(CloudRequestStyles::kDropBoxStruct, Dict::make()).value_or(false) ||
        !FolderTreeReport::ask(CloudRequestStyles::kFoldStruct, listed).value_or(false)) {
        return false;
    }
    // Looked up again, because the replies have changed the tree since the first look.
    const auto opened = folder();
    if (!opened) return false;
    // Marked before the trip through the background, so that a save made there can include the
    // mark.
    opened->setIsHaveEverLoadData(true);
    leaveAndComeBack();
    return true;
}

// As the file manager's "more" row asks each next page, the list put in order first.
bool CrashProbe::pageFolderOn() {
    // Checks before it asks: a folder with two more pages asks twice and returns true in the third
    // round. The bound keeps a folder that always reports more from looping forever.
    for (int page = 0; page < kMostPages; ++page) {
        const auto paged = folder();
        if (!paged) return false;
        if (!paged->isHaveMoreDataToLoad()) return true;
        // The rows are dropped at once; what counts is the order that hold() leaves in the shared
        // tree for the next request.
        FolderListRows().hold(paged->foldPathString());
        const DictRef next = Dict::make({{"catalogID", options_.folder}});
        if (!FolderTreeReport::ask(CloudRequestStyles::kGetMoreFoldStruct, next).value_or(false)) return false;
    }
    return false;
}

// Uses folder() unchecked, so call it only once pageFolderOn() has returned true, which needs the
// folder to be in the tree.
void CrashProbe::printFolder(std::ostream& out) {
    FolderListRows rows;
    rows.hold(folder()->foldPathString());
    out << "entries";
    // Folders take the first sections and files the rest: with 2 folders among 5 items, sections 2
    // to 4 are printed.
    for (int section = rows.folderCount(); section < rows.itemCount(); ++section) {
        out << " " << rows.fileAt(section)->fileIDString();
    }
    out << std::endl;
}

// Goes from the id to the path and from there to the model; null when the tree does not know the
// id.
CloudFoldModelRef CrashProbe::folder() {
    CloudModelControl& tree = CloudModelControl::defaultCloudModelControl();
    const auto path = tree.getAbsolutePathByFoldID(options_.folder);
    return path ? tree.getFoldModelByFoldPath(*path) : nullptr;
}

int CrashProbe::look(std::ostream& out) {
    Paths::setDataDirectory(options_.dataFolder);
    seenTheGuideAndAskedToBeRemembered();
    launch();
    // Lets the loop go quiet without waiting for a sign-in, so this also works when none succeeds.
    QuietLoops::settle();
    out << "account " << session().userID().value_or("-") << "\n";
    out << "wifi-only " << UserDefaults::standardUserDefaults().boolForKey(UpDownloaderCommon::kWifiBackupKey) << "\n";
    const ArrayRef list = session().playLocalMusic();
    out << "play list";
    // A null list prints just the heading, and an entry that cannot be read as a play list model
    // prints "?".
    for (std::size_t i = 0; list && i < list->size(); ++i) {
        const auto entry = PlayListMusicModel::entryAt(*list, i);
        out << " " << (entry ? entry->localMusicName() : "?");
    }
    out << "\nfolders";
    printFolders(out, CloudModelControl::defaultCloudModelControl().getDropBox());
    const Uploader& uploads = Uploader::sharedUploaderWithTarget();
    const Downloader& downloads = Downloader::sharedDownloaderWithTarget(nullptr);
    // Adds the task objects to the stored infos: 2 tasks and 3 infos print as "uploads 5 pending".
    out << "\nuploads " << uploads.uploadTasks().size() + uploads.uploadInfos().size() << " pending "
        << uploads.finishedTaskCount() << " finished\n";
    out << "downloads " << downloads.downloadTaskInfos().size() + downloads.downloadInfos().size() << " pending "
        << downloads.finishedTaskCount() << " finished\n";
    out << "progress";
    // Covers the task objects only, so there can be fewer entries here than the pending counts
    // above.
    printProgress(out, "up:", uploads.uploadTasks());
    printProgress(out, "down:", downloads.downloadTaskInfos());
    out << "\n";
    return 0;
}

}  // namespace velora::testsupport
