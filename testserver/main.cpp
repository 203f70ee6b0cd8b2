// velora-cloudsim: the loopback cloud service as a program, serving until
// SIGINT or SIGTERM.
#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "testserver/AppStoreLookup.h"
#include "testserver/CloudService.h"
#include "testserver/ContactSyncService.h"
#include "testserver/MicroblogSite.h"
#include "testserver/SignInService.h"
#include "testserver/SinaMicroblogService.h"
#include "testserver/TencentMicroblogService.h"
#include "testserver/TestServer.h"

using namespace velora::testserver;

namespace {

constexpr const char* kUsage =
    "usage: velora-cloudsim [--port N] [--https-port N] [--seed FILE]...   (0 = any free port; each FILE becomes a "
    "content of the top folder to download)";

struct Options {
    int httpPort = 0;
    int httpsPort = 0;
    std::vector<std::string> seeds;
};

int portArgument(const char* text) {
    char* end = nullptr;
    long port = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || port < 0 || port > 65535) throw std::invalid_argument(text);
    return static_cast<int>(port);
}

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (i + 1 == argc) throw std::invalid_argument(name);
        if (name == "--port") options.httpPort = portArgument(argv[++i]);
        else if (name == "--https-port") options.httpsPort = portArgument(argv[++i]);
        else if (name == "--seed") options.seeds.emplace_back(argv[++i]);
        else throw std::invalid_argument(name);
    }
    return options;
}

void seed(CloudStore& store, const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto added = store.addContent(store.topCatalogID(), std::filesystem::path(path).filename().string(), std::move(bytes));
    if (added.code != CloudStore::kOK) throw std::runtime_error("cannot seed " + path);
    std::cout << "seeded " << path << " as content " << added.value.contentID << "\n";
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
        options = parseOptions(argc, argv);
    } catch (const std::invalid_argument& bad) {
        std::cerr << "velora-cloudsim: bad argument " << bad.what() << "\n" << kUsage << std::endl;
        return 2;
    }
    sigset_t stopSignals = blockStopSignals();
    try {
        TestServer server;
        CloudService cloud(server);
        for (const auto& path : options.seeds) seed(cloud.store(), path);
        ContactSyncService contacts(server, cloud.account());
        SignInService signIn(SignInService::Settings{}, TestSubscriber{}, cloud.account());
        signIn.install(server);
        TencentMicroblogService tencent;
        tencent.install(server);
        SinaMicroblogService sina;
        sina.install(server);
        MicroblogSite::install(server);
        AppStoreLookup lookup;
        lookup.install(server);
        server.start(options.httpPort, options.httpsPort);
        std::cout << "velora-cloudsim listening on " << server.baseUrl() << " and " << server.httpsBaseUrl() << "\n"
                  << "microblogs under " << TencentMicroblogService::kPrefix << " and " << SinaMicroblogService::kPrefix
                  << ", their site at " << MicroblogSite::address(server) << "\n"
                  << "certificate authority: " << server.authority().caCertificatePath() << std::endl;
        int received = 0;
        sigwait(&stopSignals, &received);
        std::cout << "velora-cloudsim stopping on " << strsignal(received) << std::endl;
    } catch (const std::exception& failure) {
        std::cerr << "velora-cloudsim: " << failure.what() << std::endl;
        return 1;
    }
    return 0;
}
