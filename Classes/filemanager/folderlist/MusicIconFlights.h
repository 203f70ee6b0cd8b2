#pragma once

#include "Classes/cloudtree/CloudFileModel.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The music icons a file-manager level sends flying to the player, one a
// tapped song. The stream starts for the song of the icon that lands last,
// once none is in flight: quick taps start one stream, the last tapped's.
// Main thread only.
class MusicIconFlights {
public:
    // A song the player can stream: music at a web address.
    static bool isStreamable(const CloudFileModel& file);

    int inFlight() const { return inFlight_; }
    void takeOff() { ++inFlight_; }
    // The last to land stops what plays and streams its song.
    void land(const CloudFileModel& song);

private:
    static void startStream(const CloudFileModel& song);

    int inFlight_ = 0;
};

}  // namespace velora::app
