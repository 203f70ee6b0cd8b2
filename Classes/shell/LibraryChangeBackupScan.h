#pragma once

#include <memory>
#include <vector>

#include "Classes/Namespace.h"
#include "platform/stores/Forward.h"

namespace velora::app {

// Hands the photos that came into the device's saved photos while the
// application was in the background to the automatic backup. Entering the
// background arms one scan; the first library change after that runs it
// (when someone is signed in and a backup switch is on), and its end
// disarms it. The scan lists the saved photos, drops those recorded as
// uploaded and the one the backup uploads now, and hands the rest over 3 s
// later; with none left the backup run is reported finished. Main thread,
// where the library delivers its listings.
class LibraryChangeBackupScan : public std::enable_shared_from_this<LibraryChangeBackupScan> {
public:
    static constexpr double kHandOverDelay = 3.0;

    // The application entered the background.
    void arm();
    // The photo library changed.
    void assetsLibraryDidChange();

    bool isEnterBackground() const { return isEnterBackground_; }
    bool isFirstBackFlag() const { return isFirstBackFlag_; }

private:
    bool isEnterBackground_ = false;
    // A scan runs.
    bool isFirstBackFlag_ = false;

    void scan();
    // The listed photos that still need an upload.
    static std::vector<AssetRef> photosToBackUp(std::vector<AssetRef> photos);
    void handOver(std::vector<AssetRef> photos);
    void reportNothingToBackUp();
    void disarm();
};

}  // namespace velora::app
