#pragma once

#include "Classes/Namespace.h"
#include "platform/ui/controllers/UIViewController.h"

namespace velora::app {

inline constexpr const char* kTakePhotoUploadNotification = "TakePhotoUploadNotification";
inline constexpr const char* kUploadExistPhotoNotification = "UploadExistPhotoNotification";
inline constexpr const char* kUploadExistVideoNotification = "UploadExistVideoNotification";
inline constexpr const char* kTakePhotoUploadCancelNotification = "TakePhotoUploadCancelNotification";

// The upload menu the master list shows in a popover: each of its four
// buttons (from the interface file "TakePhotoUploadViewController") only
// posts its notification; the master list carries the choice out. Make it
// with std::make_shared. Main thread only.
class TakePhotoUploadViewController : public UIViewController {
public:
    static constexpr const char* kNibName = "TakePhotoUploadViewController";
    static constexpr CGSize kPopoverSize{284, 220};

    TakePhotoUploadViewController();

    void declareNibConnections(NibConnections& connections) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    void takePhotoUploadPressed();
    void uploadExistPhotoPressed();
    void uploadExistVideoPressed();
    void cancelUploadPressed();
};

}  // namespace velora::app
