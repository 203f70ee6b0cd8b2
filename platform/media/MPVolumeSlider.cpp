/*
 * Starts the slider at the current output volume; MPVolumeView connects its movement to that
 * volume.
 */
#include "platform/media/MPVolumeSlider.h"

#include "platform/media/AudioOutput.h"

namespace velora::platform::media {

MPVolumeSlider::MPVolumeSlider(CGRect frame) : UISlider(frame) {
    setValue(AudioOutput::volume());
}

}  // namespace velora::platform::media
