// velora-transfer-probe DATA-FOLDER --account NUMBER [--upload FILE]...
//   [--download CONTENT-ID:SIZE:NAME]... [--restore-only]
// One life of the transfer queues (TransferProbe). The password comes from
// VELORA_PASSWORD, the service's addresses as Config reads them, and
// VELORA_TRUSTED_CA_FILE names the loopback's certificate authority. The
// network counts as reachable.
#include <cstdlib>
#include <iostream>
#include <string>

#include "probe/ProbeProgram.h"
#include "probe/TransferProbe.h"

using namespace velora::testsupport;

namespace {

constexpr const char* kUsage =
    "usage: velora-transfer-probe DATA-FOLDER --account NUMBER [--upload FILE]... "
    "[--download CONTENT-ID:SIZE:NAME]... [--restore-only]";
constexpr const char* kRestoreOnly = "--restore-only";

}  // namespace

int main(int argc, char** argv) {
    ProbeProgram::Arguments arguments = ProbeProgram::parse(argc, argv, {kRestoreOnly}, kUsage);
    TransferProbe::Options& options = arguments.options;
    options.restoreOnly = arguments.flags.contains(kRestoreOnly);
    const char* password = std::getenv("VELORA_PASSWORD");
    if (!password) {
        std::cerr << "velora-transfer-probe: no password: set VELORA_PASSWORD" << std::endl;
        return 64;
    }
    options.password = password;
    // The loopback service is all the network the probe needs.
    const auto network = ProbeProgram::start(velora::platform::net::kReachabilityFlagReachable);
    const int result = TransferProbe(options).run();
    if (result != 0) std::cerr << "velora-transfer-probe: ended with " << result << std::endl;
    return result;
}
