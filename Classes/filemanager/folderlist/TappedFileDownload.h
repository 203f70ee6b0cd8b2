#pragma once

#include <optional>
#include <string>

#include "Classes/cloudtree/CloudFileModel.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The download of a file tapped in a file-manager level without a copy on
// the device: a video, watched through the loading screen while it comes,
// and a file of unknown kind, downloaded once the question asked about it
// is answered. It holds the file last tapped of either kind, which that
// answer downloads. Main thread only.
class TappedFileDownload {
public:
    // The transfer type of a file of unknown kind.
    static constexpr int kUnknownType = 4;

    struct Question {
        std::string title;
        std::string message;
    };

    // The file's copy on the device, when there is one.
    static std::optional<std::string> localCopy(const CloudFileModel& file);
    // A rar or zip archive, which this device cannot open.
    static bool isArchive(const CloudFileModel& file);

    // The file last tapped; null before any.
    const CloudFileModelRef& file() const { return file_; }
    // Holds the video and gets its download going: one queued is resumed
    // unless it runs, another is queued under its place on the device.
    void startVideo(const CloudFileModelRef& video);
    // Holds the file; the question whether to download it, with its name
    // and size.
    Question ask(const CloudFileModelRef& file);
    // Queues the file held as one of unknown kind, its logo by its suffix.
    // Nothing without a file, or without a place on the device.
    void downloadAsked();

private:
    CloudFileModelRef file_;
};

}  // namespace velora::app
