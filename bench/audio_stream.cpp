// CPU time per minute of audio streamed through the audio streamer: two
// 10-minute files (MP3 at 128 kbit/s CBR and AAC-LC in ADTS) come from
// velora-cloudsim, a process of its own, and play into the null output at
// the pace it takes them (VELORA_AUDIO_OUTPUT=unpaced). Beside each, the
// peer decoding the same file: `mpg123 -t` for the MP3, `ffmpeg -i FILE -f
// null /dev/null` for the AAC, timed from the child's resource use. Times
// are CPU seconds (user and system, every thread) per minute of audio.
//
// Memory: the resident size while a station plays 60 minutes unpaced (the
// 10-minute MP3 in six loops with a title each), as the growth after the
// first minute, in KiB.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "Classes/media/AudioStreamPlayer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "support/system/AudioFixtures.h"
#include "support/system/CloudSimProcess.h"
#include "support/system/ProcessMemory.h"
#include "support/system/ProgramRun.h"
#include "support/system/TempDirectory.h"
#include "testserver/CloudService.h"
#include "testserver/IcyStation.h"

using velora::app::AudioStreamPlayer;
using velora::platform::RunLoop;
using velora::platform::Url;
using velora::testserver::CloudService;
using velora::testserver::IcyStation;
using namespace velora::testsupport;

namespace {

constexpr double kTrackSeconds = 600;
constexpr double kTrackMinutes = kTrackSeconds / 60;
constexpr int kStationLoops = 6;
constexpr auto kPatience = std::chrono::hours(1);
constexpr auto kMemoryTurn = std::chrono::milliseconds(200);

const std::string& trackOf(const std::string& kind) {
    static TempDirectory folder;
    static std::map<std::string, std::string> files;
    auto& path = files[kind];
    if (path.empty()) {
        AudioFixtures fixtures(folder.path());
        path = kind == "mp3" ? fixtures.ffmpegTone("stream.mp3", kTrackSeconds, {"-c:a", "libmp3lame", "-b:a", "128k"})
                             : fixtures.ffmpegTone("stream.aac", kTrackSeconds,
                                                   {"-c:a", "aac", "-b:a", "128k", "-f", "adts"});
    }
    return path;
}

double cpuSeconds(const rusage& usage) {
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ownCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return cpuSeconds(usage);
}

// Plays the address to its end; `onTurn` runs every turn of the main loop
// while it plays.
void playToTheEnd(const std::string& address, const std::function<void(AudioStreamPlayer&)>& onTurn = {}) {
    setenv("VELORA_AUDIO_OUTPUT", "unpaced", 1);
    auto streamer = AudioStreamPlayer::initWithURL(*Url::parse(address));
    streamer->start();
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!streamer->isIdle() && std::chrono::steady_clock::now() < deadline) {
        RunLoop::main().runUntil([&] { return streamer->isIdle(); }, kMemoryTurn);
        if (onTurn) onTurn(*streamer);
    }
    if (streamer->errorCode() != 0) throw std::runtime_error(AudioStreamPlayer::stringForErrorCode(streamer->errorCode()));
}

void Streamer(benchmark::State& state, const std::string& kind) {
    const std::string& path = trackOf(kind);
    CloudSimProcess cloud({"--add-music", path});
    const std::string seeded = cloud.startLineAfter("seeded " + path + " as content ");
    const std::string address = cloud.baseUrl() + CloudService::kDownloadPrefix + seeded;
    for (auto _ : state) {
        const double before = ownCpuSeconds();
        playToTheEnd(address);
        state.SetIterationTime((ownCpuSeconds() - before) / kTrackMinutes);
    }
}

void Peer(benchmark::State& state, const std::string& kind) {
    const std::string& path = trackOf(kind);
    for (auto _ : state) {
        const rusage usage =
            kind == "mp3" ? ProgramRun::runToEnd({"mpg123", "-q", "-t", path})
                          : ProgramRun::runToEnd({"ffmpeg", "-nostdin", "-loglevel", "error", "-i", path, "-f", "null",
                                                  "/dev/null"});
        state.SetIterationTime(cpuSeconds(usage) / kTrackMinutes);
    }
}

void StationMemory(benchmark::State& state) {
    IcyStation::Options options;
    const auto bytes = AudioFixtures::contents(trackOf("mp3"));
    options.track.assign(bytes.begin(), bytes.end());
    options.loops = kStationLoops;
    IcyStation station(options);
    for (auto _ : state) {
        long afterFirstMinute = 0;
        long largest = 0;
        playToTheEnd(station.url(), [&](AudioStreamPlayer& streamer) {
            const long resident = ProcessMemory::statusKiB("VmRSS:");
            if (afterFirstMinute == 0 && streamer.progress() >= 60) afterFirstMinute = resident;
            if (afterFirstMinute != 0) largest = std::max(largest, resident);
        });
        state.counters["growth_KiB"] = static_cast<double>(largest - afterFirstMinute);
        state.counters["first_minute_KiB"] = static_cast<double>(afterFirstMinute);
    }
}

BENCHMARK_CAPTURE(Streamer, mp3, std::string("mp3"))->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Peer, mpg123_mp3, std::string("mp3"))->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Streamer, aac, std::string("aac"))->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Peer, ffmpeg_aac, std::string("aac"))->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(StationMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
