/*
 * Plays one track and prints what happens to it until it ends. A name is first looked up in the
 * music folder's listing and turned into an address; playUrl then sets up the streamer, its
 * observers and a progress timer, and runs the main loop. The status observer stops that loop once
 * the streamer is idle, after which playUrl takes everything down and reports the result.
 */
#include "Classes/StreamPlayReport.h"

#include <chrono>
#include <iomanip>

#include "CloudClient/int/business/Catalog.h"
#include "Classes/ClientReply.h"
#include "Classes/ShownValue.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/media/MusicPlayerSlots.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr int kListingEnd = 200;
constexpr auto kProgressInterval = std::chrono::seconds(1);

const char* stateName(int state) {
    static const char* const names[] = {"initialized", "starting file thread", "waiting for data",
                                        "flushing end of file", "waiting for queue to start", "playing",
                                        "buffering", "stopping", "stopped", "paused"};
    // The bound must equal the number of names above; state 5 gives "playing", and -1 or 10 gives
    // "unknown".
    return state >= 0 && state < 10 ? names[state] : "unknown";
}

}  // namespace

int StreamPlayReport::playFromMusicFolder(const std::string& account, const std::string& name) {
    const auto folder = AppContextManagement::shareAppContextManagement().musicCatalogID();
    if (!folder) return fail("no music folder in the session");
    // Only entries 1 to 200 are asked for, so a file listed further down is reported as not found.
    auto listing = ClientReply::post(
        Dict::make({{"MSISDN", account}, {"catalogID", *folder}, {"startNumber", 1}, {"endNumber", kListingEnd}}),
        Catalog::CloudRequestGetDisk);
    if (listing->status != 0) return fail("music folder not available (" + std::to_string(listing->status) + ")");
    const ArrayRef contents = listing->dict->get("contentList").array();
    // A listing without a "contentList" array skips the loop and ends in the failure below.
    for (std::size_t i = 0; contents && i < contents->size(); ++i) {
        const Value entry = contents->get(i);
        const Value address = entry["presentURL"];
        // An entry with the right name but no text address is passed over, so a later one of the
        // same name can still play.
        if (entry["contentName"].isString() && entry["contentName"].string() == name && address.isString()) {
            return playUrl(address.string());
        }
    }
    return fail("no file named " + name + " in the music folder");
}

int StreamPlayReport::playUrl(const std::string& address) {
    const auto url = Url::parse(address);
    if (!url) return fail("not an address: " + address);
    auto streamer = AudioStreamPlayer::initWithURL(*url);
    MusicPlayerSlots::setStreamPlayer(streamer);
    out_ << "playing " << ShownValue::decodedText(address) << std::endl;
    const auto titles = std::make_shared<StationTitles>(out_);
    // The observers are in place before start, so the first state changes are printed too.
    observe(streamer, titles);
    const TimerRef progress =
        RunLoop::main().addTimer(kProgressInterval, true, [this, streamer](Timer&) { showProgress(*streamer); });
    streamer->start();
    // Returns once the status observer has seen the streamer idle.
    RunLoop::main().run();
    progress->invalidate();
    // Removed before the slots are cleared, so that state changes caused by stopping are not
    // printed as part of the track.
    NotificationCenter::defaultCenter().removeObserver(this);
    MusicPlayerSlots::stopAndClearAll();
    // The loop no longer runs to fire the title timer, so a waiting title is printed here, ahead
    // of "ended".
    titles->flush();
    // The local reference keeps the streamer alive after its slot is cleared, so its error can
    // still be read.
    if (streamer->errorCode() != 0) return fail(AudioStreamPlayer::stringForErrorCode(streamer->errorCode()));
    out_ << "ended" << std::endl;
    return 0;
}

void StreamPlayReport::observe(const std::shared_ptr<AudioStreamPlayer>& streamer,
                               const std::shared_ptr<StationTitles>& titles) {
    // Held weakly, so the status observer does not keep the streamer alive.
    std::weak_ptr<AudioStreamPlayer> weak = streamer;
    NotificationCenter::defaultCenter().addObserver(
        this, AudioStreamPlayer::kStatusChangedNotification, streamer.get(), [this, weak](const Notification&) {
            const auto shown = weak.lock();
            if (!shown) return;
            showState(*shown);
            if (shown->isIdle()) RunLoop::main().stop();
        });
    // Titles come on the streaming thread.
    NotificationCenter::defaultCenter().addObserver(
        this, AudioStreamPlayer::kUpdateMetadataNotification, streamer.get(), [titles](const Notification& note) {
            // Without user info the text is empty. The erase below cuts "ab" and two zero bytes at
            // index 2; for a text of zeros alone the search gives npos, and npos + 1 wraps to 0,
            // which empties it.
            std::string metadata = note.userInfo ? note.userInfo->get("metadata").stringValue() : "";
            // The block's padding.
            metadata.erase(metadata.find_last_not_of('\0') + 1);
            titles->offer(metadata);
        });
}

void StreamPlayReport::showState(const AudioStreamPlayer& streamer) {
    out_ << "state " << streamer.state() << " (" << stateName(streamer.state()) << ")" << std::endl;
}

void StreamPlayReport::showProgress(AudioStreamPlayer& streamer) {
    if (!streamer.isPlaying()) return;
    // fixed and setprecision stay set on the stream, so the duration also gets one decimal: 12.34
    // shows as 12.3.
    out_ << std::fixed << std::setprecision(1) << "progress " << streamer.progress() << " s";
    if (streamer.duration() > 0) out_ << " of " << streamer.duration() << " s";
    out_ << std::endl;
}

int StreamPlayReport::fail(const std::string& why) {
    // The reason can contain a file name or an address, so it is escaped as well.
    err_ << "velora: " << ShownValue::decodedText(why) << std::endl;
    return 1;
}

}  // namespace velora::app
