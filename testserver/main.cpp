// velora-cloudsim: the loopback cloud service as a program, serving until
// SIGINT or SIGTERM.
#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "testserver/CloudService.h"
#include "testserver/IcyStation.h"
#include "testserver/LoopbackServices.h"
#include "testserver/MicroblogSite.h"
#include "testserver/SinaMicroblogService.h"
#include "testserver/TencentMicroblogService.h"
#include "testserver/TestServer.h"

using namespace velora::testserver;

namespace {

constexpr const char* kUsage =
    "usage: velora-cloudsim [--port N] [--https-port N] [--seed FILE]... [--add-music FILE]... "
    "[--add-photo FILE]... [--unreduced-thumbnails] [--icy-port N --icy-track FILE]\n"
    "  (0 = any free port; each --seed FILE becomes a content of the top folder, each --add-music FILE one of the "
    "music folder, each --add-photo FILE one of the photo folder; --unreduced-thumbnails answers every picture's "
    "thumbnail with the picture itself; the radio station loops its track with a title per loop)";

// 128000 bits a second over 8 bits gives 16000 bytes a second.
constexpr double kStationByteRate = 128000 / 8;
// The subscriber's music and photo folders.
constexpr const char* kMusicFolderSuffix = "00019700101000000045";
constexpr const char* kPhotoFolderSuffix = "00019700101000000061";

struct Options {
    int httpPort = 0;
    int httpsPort = 0;
    std::vector<std::string> seeds;
    std::vector<std::string> music;
    std::vector<std::string> photos;
    bool unreducedThumbnails = false;
    // Optional because 0 is a real request, for any free port, so "not asked for" needs a state of
    // its own.
    std::optional<int> icyPort;
    std::string icyTrack;
};

int portArgument(const char* text) {
    char* end = nullptr;
    long port = std::strtol(text, &end, 10);
    // strtol() leaves `end` at the first character it did not use, so "80x" is refused at the "x".
    // Empty text needs its own test, because `end` then points at the terminator as if all had
    // been read. A number too large for long comes back as LONG_MAX or LONG_MIN and fails the
    // range test.
    if (*text == '\0' || *end != '\0' || port < 0 || port > 65535) throw std::invalid_argument(text);
    return static_cast<int>(port);
}

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        // Handled before the test for a following argument, since this option takes no value and
        // may stand last.
        if (name == "--unreduced-thumbnails") {
            options.unreducedThumbnails = true;
            continue;
        }
        // The options below each take a value, so a name in last place is refused here, whether
        // known or not.
        if (i + 1 == argc) throw std::invalid_argument(name);
        // The ++i consumes the value, which is taken as it is even if it looks like an option.
        // Repeated ports overwrite each other, while seeds, music and photos add up.
        if (name == "--port") options.httpPort = portArgument(argv[++i]);
        else if (name == "--https-port") options.httpsPort = portArgument(argv[++i]);
        else if (name == "--seed") options.seeds.emplace_back(argv[++i]);
        else if (name == "--add-music") options.music.emplace_back(argv[++i]);
        else if (name == "--add-photo") options.photos.emplace_back(argv[++i]);
        else if (name == "--icy-port") options.icyPort = portArgument(argv[++i]);
        else if (name == "--icy-track") options.icyTrack = argv[++i];
        else throw std::invalid_argument(name);
    }
    // The two options go together. With both or neither given the two sides differ and parsing
    // goes on; with the port alone both are true, with the track alone both are false, and either
    // case throws. An empty track name counts as none.
    if (options.icyPort.has_value() == options.icyTrack.empty()) throw std::invalid_argument("--icy-port/--icy-track");
    return options;
}

Bytes fileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void seed(CloudStore& store, const std::string& catalogID, const std::string& path) {
    // Only the last part of the path becomes the content's name: "/tmp/a.mp3" is stored as
    // "a.mp3".
    auto added = store.addContent(catalogID, std::filesystem::path(path).filename().string(), fileBytes(path));
    // The exception reaches main(), so one refused file ends the program with status 1 before the
    // service starts.
    if (added.code != CloudStore::kOK) throw std::runtime_error("cannot seed " + path);
    std::cout << "seeded " << path << " as content " << added.value.contentID << "\n";
}

// The station that --icy-port asks for, paced for a 128 kbit/s track.
std::unique_ptr<IcyStation> startStation(const Options& options) {
    if (!options.icyPort) return nullptr;
    IcyStation::Options station;
    const Bytes track = fileBytes(options.icyTrack);
    station.track.assign(track.begin(), track.end());
    // Chosen from the file's name, not from its bytes.
    station.contentType = CloudService::typeBySuffix(options.icyTrack);
    station.byteRate = kStationByteRate;
    station.port = *options.icyPort;
    auto started = std::make_unique<IcyStation>(std::move(station));
    std::cout << "radio station at " << started->url() << "\n";
    return started;
}

// The console stands for the subscriber's phone: each text message the
// service sends shows there, one line each.
void printTextMessage(const SmsOutbox::Message& message) {
    // Joined into one string and written in one go, so output from another thread has less chance
    // to land inside the line. The flush shows it at once, even through a pipe.
    std::cout << ("SMS to " + message.account + ": " + message.text + "\n") << std::flush;
}

// Blocked before any thread starts, so every thread inherits the mask and the
// signals wait for sigwait() here.
sigset_t blockStopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        // A bad argument ends with status 2 and the usage text; failures later on end with status
        // 1 and only their message.
        options = parseOptions(argc, argv);
    } catch (const std::invalid_argument& bad) {
        std::cerr << "velora-cloudsim: bad argument " << bad.what() << "\n" << kUsage << std::endl;
        return 2;
    }
    // From here on SIGINT and SIGTERM do not end the program by themselves. One that arrives
    // during seeding stays pending and is taken when sigwait() is reached.
    sigset_t stopSignals = blockStopSignals();
    try {
        // Locals are destroyed in reverse order, so the station goes first, then the services, and
        // last the server they were built on.
        TestServer server;
        LoopbackServices services(server);
        CloudStore& store = services.cloud().store();
        // Seeding comes before start(), so the first request already finds these contents.
        for (const auto& path : options.seeds) seed(store, store.topCatalogID(), path);
        for (const auto& path : options.music) seed(store, store.systemCatalogID(kMusicFolderSuffix), path);
        for (const auto& path : options.photos) seed(store, store.systemCatalogID(kPhotoFolderSuffix), path);
        services.cloud().setUnreducedThumbnails(options.unreducedThumbnails);
        services.signIn().outbox().setCourier(printTextMessage);
        // Held only to keep the station alive until the end of this block; null when none was
        // asked for.
        const auto station = startStation(options);
        server.start(options.httpPort, options.httpsPort);
        // Printed after start(), because a port of 0 leaves the choice open until then. The
        // closing std::endl flushes, so a script waiting on the output sees the addresses at once.
        std::cout << "velora-cloudsim listening on " << server.baseUrl() << " and " << server.httpsBaseUrl() << "\n"
                  << "microblogs under " << TencentMicroblogService::kPrefix << " and " << SinaMicroblogService::kPrefix
                  << ", their site at " << MicroblogSite::address(server) << "\n"
                  << "certificate authority: " << server.authority().caCertificatePath() << std::endl;
        int received = 0;
        // Holds the main thread here until a stop signal comes. Taking the signal this way, rather
        // than letting it kill the process, lets the block end normally and the destructors run.
        sigwait(&stopSignals, &received);
        std::cout << "velora-cloudsim stopping on " << strsignal(received) << std::endl;
    } catch (const std::exception& failure) {
        std::cerr << "velora-cloudsim: " << failure.what() << std::endl;
        return 1;
    }
    return 0;
}
