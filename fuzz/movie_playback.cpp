// A downloaded or opened movie, any bytes that begin as one of the containers
// the movie player takes (MP4 and QuickTime, AVI, Matroska and WebM, FLV,
// MPEG streams), played from a file as the player plays it: opened, decoded
// as a clock moving in half seconds reaches its packets, sought to the point
// the first byte picks, and stopped after a few seconds of movie. Inputs that
// begin as anything else are passed over: libavformat would probe them as
// playlists and other formats that name further files. Nothing it opens
// reaches the network (LoopbackOnly).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/ScratchDataFolder.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/FramePicture.h"
#include "platform/media/MoviePlayback.h"

using namespace velora::platform;
using namespace velora::platform::media;

namespace {

constexpr double kStepSeconds = 0.5;
constexpr int kMostSteps = 12;
constexpr int kSeekStep = 4;

std::string moviePath;
std::shared_ptr<ManualClock> movieClock;

bool startsAs(const std::uint8_t* data, std::size_t size, std::size_t offset, const char* mark) {
    const std::size_t length = std::strlen(mark);
    return size >= offset + length && std::memcmp(data + offset, mark, length) == 0;
}

bool beginsAsPlayedContainer(const std::uint8_t* data, std::size_t size) {
    if (size < 12) return false;
    const bool quickTime = startsAs(data, size, 4, "ftyp") || startsAs(data, size, 4, "moov") ||
                           startsAs(data, size, 4, "mdat") || startsAs(data, size, 4, "free") ||
                           startsAs(data, size, 4, "wide");
    const bool matroska = data[0] == 0x1A && data[1] == 0x45 && data[2] == 0xDF && data[3] == 0xA3;
    const bool mpegProgram = data[0] == 0 && data[1] == 0 && data[2] == 1 && data[3] == 0xBA;
    const bool mpegTransport = data[0] == 0x47;
    return quickTime || matroska || mpegProgram || mpegTransport || startsAs(data, size, 0, "FLV") ||
           (startsAs(data, size, 0, "RIFF") && startsAs(data, size, 8, "AVI "));
}

void checkPicture(const std::shared_ptr<const graphics::Bitmap>& picture) {
    if (!FramePicture::isWithinLimits(picture->width(), picture->height())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    moviePath = velora::fuzz::useScratchDataFolder("movie-playback") + "/movie";
    setenv("VELORA_AUDIO_OUTPUT", "null", 1);
    movieClock = ManualClock::install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!beginsAsPlayedContainer(data, size)) return 0;
    if (!FileManager::defaultManager().writeAtomically(moviePath, Bytes(data, data + size))) std::abort();
    bool ended = false;
    auto playback = std::make_shared<MoviePlayback>(
        moviePath, [&](MoviePlayback::Ending) { ended = true; }, checkPicture);
    RunLoop& loop = RunLoop::main();
    if (playback->play()) playback->pump(loop, playback);
    for (int step = 0; step < kMostSteps && !ended; ++step) {
        if (step == kSeekStep && playback->seek(playback->duration() * data[size - 1] / 255)) {
            playback->pump(loop, playback);
        }
        movieClock->advanceSeconds(kStepSeconds);
        loop.runOnce(RunLoop::kDefaultMode, Duration::zero());
    }
    playback->stop();
    return 0;
}
