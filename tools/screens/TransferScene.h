#pragma once

#include <cstdint>
#include <string>

#include "tools/screens/SceneClock.h"
#include "tools/screens/ScreensLoopback.h"
#include "tools/screens/Namespace.h"

namespace velora::screens {

// Puts the shared transfer queues into known states on the loopback, as a
// person would see them: transfers really sent and really held, failed or
// deferred by the loopback's switches, then paused the way the queues'
// commands pause them. Each step waits for the exact tasks it leaves, and
// the scene's clock makes the times and the speed shown the same on every
// run. Main thread only.
class TransferScene {
public:
    TransferScene(ScreensLoopback& loopback, SceneClock& clock);

    // Two downloads and an upload, each to its end, one after the other.
    void finishSomeTransfers();
    // The in-progress tab: a download running at 40 % (held there), a
    // download failed by a dropped connection, a paused download, a paused
    // upload, a waiting upload, an offline upload, and automatic backup on
    // with the fourth photo of ten uploading ("自动备份 ( 3/10 )").
    void buildInProgress();
    // The held download takes two more pieces, the second one second of the
    // scene's clock after the first: its progress, with that speed, reaches
    // a transfer manager that shows it.
    void moveHeldDownloadOn();
    // The network, down since the offline upload was queued, is up again,
    // the offline upload deleted.
    void networkBack();
    // Every user transfer that can end ends: the held download and the
    // waiting upload; the finished tab then lists exactly those and the
    // transfers finished first, each at a moment of its own.
    void buildFinished();
    // Releases what the loopback holds, so the queues can end.
    void release();

private:
    ScreensLoopback& loopback_;
    SceneClock& clock_;

    std::string seed(const std::string& name, std::int64_t size);
    std::string writeFile(const std::string& name, std::int64_t size);
    void addDownload(const std::string& name, std::int64_t size, std::int32_t type);
    void addUpload(const std::string& name, std::int64_t size, std::int32_t type, bool backup);
    void failADownload();
    void holdADownloadAt40Percent();
    // Lets the held download go on to `count` pieces past 40 %, then moves
    // the standing clock on by `clockStep` seconds, which has the progress
    // reported.
    void releaseHeldPiece(int count, double clockStep);
    void endHeldDownloadFirst();
    void stampFinishingTimes();
    void takeFinishedPhotos();
    void pauseADownload();
    void addOfflineUpload();
    void addUploads();
    void turnBackupOn();
};

}  // namespace velora::screens
