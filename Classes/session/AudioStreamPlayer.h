#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/Url.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A player that streams audio from a network address: made for an address
// with nothing playing, start() fetches and plays on the streamer's own
// thread and returns at once, stop() ends both. The audio streamer provides
// the implementation by installing its maker; until one is installed no
// player can be made. Main thread.
class AudioStreamPlayer {
public:
    using Maker = std::function<std::shared_ptr<AudioStreamPlayer>(const Url& url)>;

    virtual ~AudioStreamPlayer() = default;

    // A player for the address from the installed maker; null without one.
    static std::shared_ptr<AudioStreamPlayer> initWithURL(const Url& url);
    // Replaces the maker; an empty one removes it.
    static void installMaker(Maker maker);

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
};

}  // namespace velora::app
