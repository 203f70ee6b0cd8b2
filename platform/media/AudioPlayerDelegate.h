#pragma once

#include "platform/foundation/Error.h"
#include "platform/media/Namespace.h"

namespace velora::platform::media {

class AudioPlayer;

// What an audio player tells its delegate, on the main thread.
class AudioPlayerDelegate {
public:
    virtual ~AudioPlayerDelegate() = default;
    // The sound played to its end (after its loops), or stopped early.
    virtual void audioPlayerDidFinishPlaying(AudioPlayer&, bool /*successfully*/) {}
    // A packet did not decode; playing stopped there.
    virtual void audioPlayerDecodeErrorDidOccur(AudioPlayer&, const ErrorRef&) {}
};

}  // namespace velora::platform::media
