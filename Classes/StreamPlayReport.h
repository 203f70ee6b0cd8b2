#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "Classes/StationTitles.h"
#include "Classes/media/AudioStreamPlayer.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What `velora --play NAME` and `--play-url URL` show: a track streamed
// through the audio streamer (held in the process-wide stream slot), with
// each change of state, the progress every second and the stream's titles,
// until the track ends (a station plays until the process is stopped).
// Main thread; it runs the main run loop while the track plays.
class StreamPlayReport {
public:
    StreamPlayReport(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

    // 0 once the track played to its end; 1 after an error, told on the
    // error stream.
    int playUrl(const std::string& address);
    // The file of that name in the signed-in subscriber's music folder.
    int playFromMusicFolder(const std::string& account, const std::string& name);

private:
    std::ostream& out_;
    std::ostream& err_;

    void observe(const std::shared_ptr<AudioStreamPlayer>& streamer, const std::shared_ptr<StationTitles>& titles);
    void showState(const AudioStreamPlayer& streamer);
    void showProgress(AudioStreamPlayer& streamer);
    int fail(const std::string& why);
};

}  // namespace velora::app
