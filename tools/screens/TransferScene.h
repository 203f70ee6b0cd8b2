#pragma once

#include <cstdint>
#include <string>

#include "tools/screens/ScreensLoopback.h"
#include "tools/screens/Namespace.h"

namespace velora::screens {

// Puts the shared transfer queues into known states on the loopback, as a
// person would see them: transfers really sent and really held, failed or
// deferred by the loopback's switches, then paused the way the queues'
// commands pause them. Main thread only; each step waits for the queues.
class TransferScene {
public:
    explicit TransferScene(ScreensLoopback& loopback);

    // The in-progress tab: a download running at 38 % (held there), a
    // download failed by a dropped connection, a paused download, a paused
    // upload, a waiting upload, an offline upload, and automatic backup on
    // with the fourth photo of ten uploading ("自动备份 ( 3/10 )").
    void buildInProgress();
    // The held download goes on to 40 %: its progress, with its speed, reaches
    // a transfer manager that shows it.
    void moveHeldDownloadTo40Percent();
    // The network, down since the offline upload was queued, is up again.
    void networkBack();
    // Finished download and upload records.
    void buildFinished();
    // Releases what the loopback holds, so the queues can end.
    void release();

private:
    ScreensLoopback& loopback_;

    std::string seed(const std::string& name, std::int64_t size);
    std::string writeFile(const std::string& name, std::int64_t size);
    void addDownload(const std::string& name, std::int64_t size, std::int32_t type);
    void addUpload(const std::string& name, std::int64_t size, std::int32_t type, bool backup);
    void failADownload();
    void holdADownloadAt38Percent();
    void pauseADownload();
    void addOfflineUpload();
    void addUploads();
    void turnBackupOn();
};

}  // namespace velora::screens
