// velora-transfer-probe DATA-FOLDER --account NUMBER [--upload FILE]...
//   [--download CONTENT-ID:SIZE:NAME]... [--restore-only]
// One life of the transfer queues (TransferProbe). The password comes from
// VELORA_PASSWORD, the service's addresses as Config reads them, and
// VELORA_TRUSTED_CA_FILE names the loopback's certificate authority. The
// network counts as reachable.
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Classes/ApplicationHooks.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/net/TLSContext.h"
#include "probe/TransferProbe.h"

using namespace velora::testsupport;

namespace {

constexpr const char* kUsage =
    "usage: velora-transfer-probe DATA-FOLDER --account NUMBER [--upload FILE]... "
    "[--download CONTENT-ID:SIZE:NAME]... [--restore-only]";
constexpr std::string_view kRestoreOnly = "--restore-only";

TransferProbe::Download downloadArgument(const std::string& text) {
    const auto first = text.find(':');
    const auto second = text.find(':', first == std::string::npos ? first : first + 1);
    if (first == std::string::npos || second == std::string::npos) throw std::invalid_argument(text);
    std::size_t used = 0;
    const std::string size = text.substr(first + 1, second - first - 1);
    const std::int64_t bytes = std::stoll(size, &used);
    if (used != size.size() || bytes < 0) throw std::invalid_argument(text);
    return {text.substr(0, first), bytes, text.substr(second + 1)};
}

TransferProbe::Options parseOptions(int argc, char** argv) {
    if (argc < 2) throw std::invalid_argument("no data folder");
    TransferProbe::Options options;
    options.dataFolder = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == kRestoreOnly) {
            options.restoreOnly = true;
            continue;
        }
        if (i + 1 == argc) throw std::invalid_argument(name);
        const std::string value = argv[++i];
        if (name == "--account") options.account = value;
        else if (name == "--upload") options.uploads.push_back(value);
        else if (name == "--download") options.downloads.push_back(downloadArgument(value));
        else throw std::invalid_argument(name);
    }
    if (options.account.empty()) throw std::invalid_argument("no account");
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    TransferProbe::Options options;
    try {
        options = parseOptions(argc, argv);
    } catch (const std::exception& bad) {
        std::cerr << "velora-transfer-probe: bad argument " << bad.what() << "\n" << kUsage << std::endl;
        return 64;
    }
    const char* password = std::getenv("VELORA_PASSWORD");
    if (!password) {
        std::cerr << "velora-transfer-probe: no password: set VELORA_PASSWORD" << std::endl;
        return 64;
    }
    options.password = password;
    velora::app::ApplicationHooks::install();
    if (const char* authority = std::getenv("VELORA_TRUSTED_CA_FILE")) {
        velora::platform::net::TLSContext::setExtraTrustedAuthorityFile(authority);
    }
    // The loopback service is all the network the probe needs.
    const auto network =
        velora::platform::net::ManualNetworkFlagsSource::install(velora::platform::net::kReachabilityFlagReachable);
    const int result = TransferProbe(options).run();
    if (result != 0) std::cerr << "velora-transfer-probe: ended with " << result << std::endl;
    return result;
}
