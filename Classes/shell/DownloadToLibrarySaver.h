#pragma once

#include <memory>
#include <string>

#include "Classes/Namespace.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"

namespace velora::app {

class DownloadTask;

// Puts each finished photo or video download into the device's photo
// library. A photo's download task, which the download queue leaves in its
// list, goes 1 s after the write (whether or not the library took it), and
// a photo the library took is recorded as one already in the cloud so that
// the backup does not upload it again; 1 s after a video's write the backup
// restarts as after any download. Other downloads stay out of the library.
// Main thread.
class DownloadToLibrarySaver : public std::enable_shared_from_this<DownloadToLibrarySaver> {
public:
    static constexpr double kAfterWriteDelay = 1.0;

    ~DownloadToLibrarySaver();

    // Observes the download queue's finished downloads from now on.
    void observeFinishedDownloads();
    // The finished download as the queue announces it.
    void saveFile(const Notification& notification);
    // Takes a finished photo's task out of the download list.
    void deleteTask(const std::shared_ptr<DownloadTask>& task);
    // The backup restart after downloads.
    void downloadEndStartBackup();

private:
    void savePhoto(const std::string& path, const std::string& contentID, const std::shared_ptr<DownloadTask>& task);
    void saveVideo(const std::string& path);
    void after(double seconds, std::function<void(DownloadToLibrarySaver&)> step);
};

}  // namespace velora::app
