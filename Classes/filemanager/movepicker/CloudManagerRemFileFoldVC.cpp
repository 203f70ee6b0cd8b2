/*
 * Runs one folder level of the move picker, between the level's view, the cloud tree and the
 * request queue. refreshUI hands the folder path and ids to the view, whose delegate calls come
 * back here: opening a folder pushes a new controller carrying the same ids and owner, and
 * choosing a target either ends at once or sends a move request. The request's reply arrives as a
 * notification, registered while the level is on screen, and moveEnded passes the end of the move
 * on to the owner.
 */
#include "Classes/filemanager/movepicker/CloudManagerRemFileFoldVC.h"

#include "Classes/cloudtree/CloudManagerRequest.h"
#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/cloudtree/CloudRequestStyles.h"
#include "Classes/filemanager/FileManagerNotice.h"
#include "Classes/cloudtree/YBProgressShow.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr CGRect kViewFrame{{0, 0}, {320, 440}};
// The level's title bar, table and toolbar reach 465 points down, past the
// controller's 440: the level's view holds all of them, so that the lower
// half of the toolbar's buttons takes touches too.
constexpr CGRect kLevelFrame{{0, 0}, {320, 465}};

// Keeps the order of the ids. An empty list gives an empty array, so the move request carries both
// of its lists even when only files or only folders are moved.
ArrayRef arrayOf(const std::vector<std::string>& ids) {
    auto array = Array::make();
    for (const auto& id : ids) array->push(Value(id));
    return array;
}

}  // namespace

// The constructor is private, which rules out make_shared. Handing out a shared_ptr from the start
// is what lets self() work later.
std::shared_ptr<CloudManagerRemFileFoldVC> CloudManagerRemFileFoldVC::create() {
    return std::shared_ptr<CloudManagerRemFileFoldVC>(new CloudManagerRemFileFoldVC());
}

CloudManagerRemFileFoldVC::~CloudManagerRemFileFoldVC() { NotificationCenter::defaultCenter().removeObserver(this); }

// shared_from_this needs a shared_ptr that already owns the object, so this must not be called
// from the constructor.
std::shared_ptr<CloudManagerRemFileFoldVC> CloudManagerRemFileFoldVC::self() {
    return std::static_pointer_cast<CloudManagerRemFileFoldVC>(shared_from_this());
}

std::shared_ptr<CloudManagerRemFileFoldV> CloudManagerRemFileFoldVC::remFileFoldV() {
    // Asking for the view first makes an unloaded controller run viewDidLoad, which fills the
    // field. Without this call a new level could return null here.
    view();
    return remFileFoldV_;
}

void CloudManagerRemFileFoldVC::viewDidLoad() {
    view()->setFrame(kViewFrame);
    setContentSizeForViewInPopover(kViewFrame.size);
    remFileFoldV_ = CloudManagerRemFileFoldV::create(kLevelFrame);
    view()->addSubview(remFileFoldV_);
    // Going back is answered by CloudManagerRemFileFoldVClickBack instead of the navigation bar's
    // own button.
    navigationItem().setHidesBackButton(true);
}

// May run before the level is on screen, because remFileFoldV() loads the view when needed. The
// delegate, path and ids are set before the level's own refreshUI, so that it draws with current
// values.
void CloudManagerRemFileFoldVC::refreshUI() {
    auto level = remFileFoldV();
    level->setDelegate(self());
    level->setFoldPathString(foldPathString_);
    level->setFoldsArray(foldsArray_);
    setTitle(kTitle);
    level->refreshUI();
}

void CloudManagerRemFileFoldVC::viewWillAppear(bool) {
    auto& center = NotificationCenter::defaultCenter();
    // Clears an earlier registration first: two appearances without a disappearance between them
    // would otherwise run moveEnded twice for one reply.
    center.removeObserver(this);
    // The notification center stores the blocks, so they hold the controller weakly; a strong
    // capture would keep a closed level alive for as long as it is registered.
    const std::weak_ptr<CloudManagerRemFileFoldVC> weak = self();
    center.addObserver(this, CloudRequestStyles::successName(CloudRequestStyles::kMoveFileOrFold), nullptr,
                       [weak](const Notification&) {
                           if (auto level = weak.lock()) level->moveEnded(false);
                       });
    center.addObserver(this, CloudRequestStyles::failName(CloudRequestStyles::kMoveFileOrFold), nullptr,
                       [weak](const Notification&) {
                           if (auto level = weak.lock()) level->moveEnded(true);
                       });
}

// Pushing a deeper level takes this one off screen and ends its listening; coming back registers
// it again through viewWillAppear. One reply is thus not reported by several levels of the stack.
void CloudManagerRemFileFoldVC::viewWillDisappear(bool) { NotificationCenter::defaultCenter().removeObserver(this); }

bool CloudManagerRemFileFoldVC::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::LandscapeLeft || orientation == UIInterfaceOrientation::LandscapeRight;
}

void CloudManagerRemFileFoldVC::CloudManagerRemFileFoldVGoToNextFold(CloudManagerRemFileFoldV&,
                                                                    const std::string& foldPath) {
    auto next = create();
    next->setFoldPathString(foldPath);
    next->setFilesArray(filesArray_);
    next->setFoldsArray(foldsArray_);
    // Every level gets the owner's delegate itself, so a move or a cancel from any depth reaches
    // the owner directly and not through the levels above.
    next->setDelegate(delegate_);
    if (auto navigation = navigationController()) navigation->pushViewController(next, true);
    next->refreshUI();
}

// Compares the id just before the last one in the first item's path with the ids at the same depth
// in the other paths, then with the target. Files come before folders, so the first file, if there
// is one, is the reference.
bool CloudManagerRemFileFoldVC::allAlreadyIn(const std::string& target) const {
    auto& tree = CloudModelControl::defaultCloudModelControl();
    std::vector<std::vector<std::string>> paths;
    for (const auto& id : filesArray_) paths.push_back(CloudModelControl::partsOf(tree.getAbsolutePathByFileID(id).value_or("")));
    for (const auto& id : foldsArray_) paths.push_back(CloudModelControl::partsOf(tree.getAbsolutePathByFoldID(id).value_or("")));
    // Nothing to move has no place: the request goes as it is.
    if (paths.empty()) return false;
    const auto& reference = paths.front();
    // Must stand before the subtraction: sizes are unsigned, so a path with fewer than two parts
    // would wrap to a huge index. Such a first item answers false, and the request is sent.
    if (reference.size() < 2) return false;
    // Index of the parent's id: the parts 1, 7, 42 give 3 - 2 = 1, so the parent is 7, and a
    // target of 7 matches.
    const std::size_t parent = reference.size() - 2;
    for (std::size_t i = 1; i < paths.size(); ++i) {
        if (paths[i].size() < 2) continue;
        // A shallower item cannot share the reference's parent.
        if (parent >= paths[i].size() || paths[i][parent] != reference[parent]) return false;
    }
    return reference[parent] == target;
}

void CloudManagerRemFileFoldVC::CloudManagerRemFileFoldVRemoveHere(CloudManagerRemFileFoldV&,
                                                                  const std::string& newFoldID) {
    if (allAlreadyIn(newFoldID)) {
        FileManagerNotice::timed(kAlreadyHere, view());
        // The owner gets the same message as after a real move, so it can close the picker
        // although no request was sent and no reply will come.
        if (auto delegate = delegate_.lock()) delegate->CloudManagerRemFileFoldVCDelegateClickRemoveHere(*this);
        return;
    }
    CloudManagerRequest::defaultCloudManger().sendCloudMangerRequest(Dict::make(
        {{CloudManagerRequest::kStyleKey, CloudRequestStyles::kMoveFileOrFold},
         {CloudManagerRequest::kParameterKey, Dict::make({{"catalogInfoList", arrayOf(foldsArray_)},
                                                          {"contentInfoList", arrayOf(filesArray_)},
                                                          {"newCatalogID", newFoldID}})}}));
    FileManagerNotice::busy(kMoving, view());
}

// Called for both replies. The owner's message carries no result, so success and failure look the
// same to it; the flag decides here only whether the overlay is hidden.
void CloudManagerRemFileFoldVC::moveEnded(bool failed) {
    // The queue has just shown the failure's text: it goes with the overlay.
    if (failed) YBProgressShow::defaultProgress().hide();
    if (auto delegate = delegate_.lock()) delegate->CloudManagerRemFileFoldVCDelegateClickRemoveHere(*this);
}

// Nothing is popped or closed here: the picker stays up until the owner acts on the message.
void CloudManagerRemFileFoldVC::CloudManagerRemFileFoldVCancelRemove(CloudManagerRemFileFoldV&) {
    if (auto delegate = delegate_.lock()) delegate->CloudManagerRemFileFoldVCDelegateClickCancel(*this);
}

void CloudManagerRemFileFoldVC::CloudManagerRemFileFoldVClickBack(CloudManagerRemFileFoldV&) {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace velora::app
