#pragma once

#include "platform/ui/controls/UISlider.h"
#include "platform/media/Namespace.h"

namespace velora::platform::media {

// The slider inside the volume view; screens find it by its class name
// "MPVolumeSlider" to dress its track. Its value is the system's output
// volume (AudioOutput), which moving it sets. Main thread only.
class MPVolumeSlider : public UISlider {
public:
    explicit MPVolumeSlider(CGRect frame = {});
};

}  // namespace velora::platform::media
