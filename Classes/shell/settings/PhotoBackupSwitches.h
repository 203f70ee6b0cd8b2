#pragma once

#include "Classes/Namespace.h"

namespace velora::app {

// The settings sheet's two photo backup settings, all photos and new photos
// only: what each stores ("AUTOMATICSYNCHRONIZATION", "NEWIMAGEBACKUP" and,
// with new photos, "CURRENTTIME", the time from which photos are new), and
// whether each was applied, which starts and stops the backup. The sheet's
// switches keep the two from being on together. Main thread only.
class PhotoBackupSwitches {
public:
    enum class Which { AllPhotos, NewPhotos };

    static constexpr Which otherThan(Which which) {
        return which == Which::AllPhotos ? Which::NewPhotos : Which::AllPhotos;
    }

    bool isApplied(Which which) const { return which == Which::AllPhotos ? allPhotos_ : newPhotos_; }
    // Takes the stored setting as applied, and answers it.
    bool load(Which which);
    // Stores the setting on, with the time now for new photos, and starts
    // the backup when the network, the settings and the session allow.
    // Nothing when applied already.
    void turnOn(Which which);
    // Stores the setting off, stops the backup and tells that no backup
    // task is left. Nothing when not applied.
    void turnOff(Which which);

private:
    bool& applied(Which which) { return which == Which::AllPhotos ? allPhotos_ : newPhotos_; }

    bool allPhotos_ = false;
    bool newPhotos_ = false;
};

}  // namespace velora::app
