/*
 * Brings a file manager level to the tree's first folder, either directly from the tree in memory
 * or after requesting it. In the second case open registers two observers and sends the request,
 * and exactly one of treeArrived and treeFailed then continues with the level kept in level_. Each
 * of them first stops observing, so tree replies caused by others later do not move the level.
 */
#include "Classes/shell/FileManagerFirstFolder.h"

#include <utility>

#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/cloudtree/CloudRequestStyles.h"
#include "Classes/cloudtree/YBProgressShow.h"
#include "Classes/filemanager/folderlist/CloudManagerRootVC.h"
#include "Classes/uikit/FirstWindow.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/NotificationCenter.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

using S = CloudRequestStyles;

constexpr int kTreeLoadingMode = 0;
constexpr int kTreeFailedMode = 4;

void sendTreeRequest(const char* style, DictRef parameters) {
    CloudManagerRequest::defaultCloudManger().sendCloudMangerRequest(
        Dict::make({{CloudManagerRequest::kStyleKey, style}, {CloudManagerRequest::kParameterKey, parameters}}));
}

std::string firstFolderPath() {
    return CloudModelControl::defaultCloudModelControl().getFirstFoldPath().value_or("");
}

}  // namespace

FileManagerFirstFolder::~FileManagerFirstFolder() { stopObservingTree(); }

void FileManagerFirstFolder::open(std::shared_ptr<CloudManagerRootVC> level) {
    // Kept before anything else because the reply handlers, which run later, work on this member.
    level_ = std::move(level);
    if (CloudModelControl::defaultCloudModelControl().getDropBox()) {
        level_->resetFoldPathStr(firstFolderPath());
        level_->refreshUI();
        FirstWindow::takeTouches(true);
        return;
    }
    YBProgressShow& progress = YBProgressShow::defaultProgress();
    progress.showText(CloudManagerRootVC::kLoading, kTreeLoadingMode, false);
    progress.showInView(level_->view());
    // A second open while the tree is still awaited adds no second pair of observers; the pair
    // already there acts on the newest level.
    if (!observesTree_) {
        observesTree_ = true;
        auto& center = NotificationCenter::defaultCenter();
        center.addObserver(this, S::successName(S::kDropBoxStruct), nullptr, [this](const Notification&) { treeArrived(); });
        center.addObserver(this, S::failName(S::kDropBoxStruct), nullptr, [this](const Notification&) { treeFailed(); });
    }
    // Sent after the observers are in place, so that its reply cannot be missed.
    sendTreeRequest(S::kDropBoxStruct, Dict::make());
}

void FileManagerFirstFolder::stopObservingTree() {
    auto& center = NotificationCenter::defaultCenter();
    center.removeObserver(this, S::successName(S::kDropBoxStruct));
    center.removeObserver(this, S::failName(S::kDropBoxStruct));
    observesTree_ = false;
}

// The level takes touches again when the folder's reply comes.
void FileManagerFirstFolder::treeArrived() {
    stopObservingTree();
    level_->resetFoldPathStr(firstFolderPath());
    const auto firstFolder = CloudModelControl::defaultCloudModelControl().getFirstFoldID();
    // The tree alone does not fill the level, so the first folder's content is requested next; an
    // unknown folder id is sent as an empty string.
    sendTreeRequest(S::kFoldStruct, Dict::make({{"catalogID", firstFolder.value_or("")}}));
}

void FileManagerFirstFolder::treeFailed() {
    stopObservingTree();
    YBProgressShow& progress = YBProgressShow::defaultProgress();
    progress.showTextHideAfterDelayTime(kOfflineBrowsing, kTreeFailedMode, true,
                                        static_cast<float>(YBProgressShow::kNoticeSeconds));
    progress.showInView(level_->view());
    level_->resetFoldPathStr(firstFolderPath());
    level_->refreshUI();
    // No further request follows a failure, so touches are given back here and not by a folder
    // reply.
    FirstWindow::takeTouches(true);
}

}  // namespace velora::app
