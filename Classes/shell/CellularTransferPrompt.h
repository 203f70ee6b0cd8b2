#pragma once

#include <memory>

#include "Classes/Namespace.h"
#include "platform/ui/alerts/UIAlertViewDelegate.h"
#include "transport/Reachability.h"

namespace velora::app {

class DownloadTask;
class UploadTask;

// The application's answer to a change of network: on a change to a cellular
// network while someone is signed in, the running download and upload are
// paused and, if either ran, the user is asked whether to go on ("确定"
// resumes both, "取消" leaves them paused for the transfer screen); then the
// automatic backup restarts where the other restarts would. Main thread.
class CellularTransferPrompt : public UIAlertViewDelegate, public std::enable_shared_from_this<CellularTransferPrompt> {
public:
    static constexpr const char* kTitle = "提示";
    // Names 2G whatever kind of cellular network it is.
    static constexpr const char* kMessage = "当前网络环境已转变为2G，是否继续进行上传下载操作";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kGoOnTitle = "确定";
    static constexpr int kGoOnIndex = 1;

    void reachabilityChanged(NetworkStatus status);
    // Pauses what runs and asks, if anything ran.
    void operationPrompt();
    // Remembers the running download and upload (either may be none, which
    // forgets the one remembered before) and pauses them.
    void pauseAllTask();
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) override;

private:
    std::shared_ptr<DownloadTask> pausedDownload_;
    std::shared_ptr<UploadTask> pausedUpload_;

    void resumePausedTasks();
    // Signed in, a backup switch on, no user transfer waiting, running or
    // held paused by the prompt: the prompt's pause must not let the backup
    // overtake the user's transfers.
    bool backupMayRestart() const;
};

}  // namespace velora::app
