/*
 * Replaces the account's message records with a fixed set and draws the SMS and MMS page in three
 * states, then the instant-message page. The store must be seeded before a controller is shown,
 * since the pages load from it. The controllers are driven by calling their handlers directly, and
 * each state is undone before the next begins: the opened picture is closed before multi-select
 * starts. The navigation controller is replaced for each page and released at the end.
 */
#include "tools/screens/MessageRecordsScene.h"

#include "Classes/messages/RecordsViewCell.h"
#include "testserver/MessageScreenSeeds.h"
#include "testserver/MessageSeeds.h"

namespace velora::screens {

namespace {

using testserver::MessageScreenSeeds;
using testserver::MessageStore;


// The body goes into both ttl and txt, so the record reads the same whichever of them a page
// shows. Records are marked as read.
MessageStore::Record text(const std::string& id, int mType, const std::string& sender, const std::string& body,
                          const std::string& t) {
    MessageStore::Record record;
    record.msgID = id;
    record.mType = mType;
    record.snd = sender;
    record.ttl = body;
    record.txt = body;
    record.t = t;
    record.read = true;
    return record;
}

}  // namespace

// Every row's text has loaded into its web view.
bool MessageRecordsScene::rowsShown(UITableView& table) {
    // Only visible cells are checked, and cells of other types are passed over.
    for (const auto& cell : table.visibleCells()) {
        auto row = std::dynamic_pointer_cast<app::RecordsViewCell>(cell);
        if (row && row->ContentTextView->isLoading()) return false;
    }
    // An empty table counts as not shown; otherwise a wait could end before the first row exists.
    return !table.visibleCells().empty();
}

MessageRecordsScene::MessageRecordsScene(ScreensLoopback& loopback, UIWindow& window)
    : loopback_(loopback), window_(window) {}

bool MessageRecordsScene::writeScreens(const Writer& write) {
    seed();
    bool written = writeSmsAndMms(write);
    written = writeInstant(write) && written;
    // The window lets go of the controller first, then the scene drops its own reference.
    window_.setRootViewController(nullptr);
    navigation_.reset();
    return written;
}

// The scene's records alone, so that the seeds and other scenes never show.
void MessageRecordsScene::seed() {
    auto& store = loopback_.cloud().messages();
    const std::string account = loopback_.cloud().account().mobileNumber();
    MessageScreenSeeds::clear(store, account);
    const char* peer = testserver::MessageSeeds::kPeer;
    const char* other = testserver::MessageSeeds::kSecondPeer;
    store.put(account, text("scene-sms-1", MessageStore::kSmsMms, peer, "明天下午三点开会，请准时参加。",
                            "20130105083015"));
    // The first MMS carries four pictures followed by one set of every attachment kind, so a
    // picture is the first item in its list.
    auto pictures = MessageScreenSeeds::pictures(4);
    const auto kinds = MessageScreenSeeds::everyKind();
    pictures.insert(pictures.end(), kinds.begin(), kinds.end());
    // The times fix the row order. Newest first, the page runs scene-sms-1, scene-mms-1,
    // scene-sms-2, scene-mms-2, which puts this record at row 1, the value of kMmsRow. Changing a
    // date can move it away from there.
    store.put(account, MessageScreenSeeds::mms("scene-mms-1", account, "20130104190000", "周末的照片和录音", pictures));
    // The tag, the "<" and the "&" all have a meaning in HTML, and the row shows its text in a web
    // view.
    store.put(account, text("scene-sms-2", MessageStore::kSmsMms, other, "<b>比分</b> 3 < 5 & 今晚 8 点见", "20130103120000"));
    store.put(account, MessageScreenSeeds::mms("scene-mms-2", account, "20130102090000", "",
                                               MessageScreenSeeds::pictures(12)));
    // The second record has the account itself as sender, so the page holds both sides of a
    // conversation. The last has an empty body.
    for (auto im : {text("scene-im-1", MessageStore::kInstant, peer, "在吗？", "20130110200000"),
                    text("scene-im-2", MessageStore::kInstant, account, "在，什么事？", "20130110200105"),
                    text("scene-im-3", MessageStore::kInstant, other, "周末一起去爬山吧，早上七点在北门集合，记得带水。",
                         "20130111080000"),
                    text("scene-im-4", MessageStore::kInstant, peer, "", "20130111090000")}) {
        // The loop variable is a copy, because elements of an initializer list are const and could
        // not be moved from.
        store.put(account, std::move(im));
    }
}

void MessageRecordsScene::show(const std::shared_ptr<UIViewController>& screen) {
    // Under the navigation bar, as the split view shows its detail.
    navigation_ = std::make_shared<UINavigationController>(screen);
    window_.setRootViewController(navigation_);
    // The frame is set after the controller is installed, so it replaces any size the window gave
    // the view.
    navigation_->view()->setFrame(kDetailFrame);
}

bool MessageRecordsScene::writeSmsAndMms(const Writer& write) {
    auto screen = std::make_shared<app::MMSRecordsViewController>();
    showLoaded(screen);
    bool written = write("message-records.png", *navigation_->view());

    auto row = std::dynamic_pointer_cast<app::RecordsViewCell>(
        screen->mainTableView()->cellForRowAtIndexPath(NSIndexPath(kMmsRow, 0)));
    // The row may be out of view or have no attachments, so each step down to the first button is
    // checked before use.
    if (row && row->attachmentGrid() && !row->attachmentGrid()->subviews().empty()) {
        if (auto first = std::dynamic_pointer_cast<app::AttachButton>(row->attachmentGrid()->subviews().front())) {
            screen->btnSelect(*first);
        }
    }
    ScreensLoopback::runFor(100);
    written = write("message-records-picture.png", *navigation_->view()) && written;
    screen->closeAttachmentIMG();

    screen->editBarButtonPressed();
    for (int selected : {0, 2}) {
        // As in UIKit, selecting a row from code does not notify the delegate, so the handler is
        // called as well. Without it the controller would not learn of the choice.
        screen->mainTableView()->selectRowAtIndexPath(NSIndexPath(selected, 0), false, UITableViewScrollPosition::None);
        screen->tableViewDidSelectRowAtIndexPath(*screen->mainTableView(), NSIndexPath(selected, 0));
    }
    ScreensLoopback::runFor(500);
    written = write("message-records-select.png", *navigation_->view()) && written;
    screen->cancelBtnPressed();
    return written;
}

bool MessageRecordsScene::writeInstant(const Writer& write) {
    auto screen = std::make_shared<app::TolvanRecordsViewController>();
    showLoaded(screen);
    return write("instant-records.png", *navigation_->view());
}

}  // namespace velora::screens
