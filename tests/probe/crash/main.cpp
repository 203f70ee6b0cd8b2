// velora-crash-probe DATA-FOLDER --account NUMBER [--upload FILE]...
//   [--download CONTENT-ID:SIZE:NAME]... [--folder CATALOG-ID] [--look]
// One life of the whole application (CrashProbe), the file manager's in the
// folder when one is given, or with --look a life without a network that
// prints what came back. The password comes from VELORA_PASSWORD while no
// sign-in is remembered, the service's addresses as Config reads them, and
// VELORA_TRUSTED_CA_FILE names the loopback's certificate authority.
#include <cstdint>
#include <iostream>

#include "Classes/session/VersionCheckSettings.h"
#include "platform/ui/ResourceBundle.h"
#include "probe/CrashProbe.h"
#include "probe/ProbeProgram.h"

using namespace velora::testsupport;

namespace {

constexpr const char* kUsage =
    "usage: velora-crash-probe DATA-FOLDER --account NUMBER [--upload FILE]... "
    "[--download CONTENT-ID:SIZE:NAME]... [--folder CATALOG-ID] [--look]";
constexpr const char* kLook = "--look";
// A port nothing listens on: the store's version look-up fails at once.
constexpr const char* kClosedLookup = "http://127.0.0.1:9/lookup?id=%@";

}  // namespace

int main(int argc, char** argv) {
    const ProbeProgram::Arguments arguments = ProbeProgram::parse(argc, argv, {kLook}, kUsage);
    const bool look = arguments.flags.contains(kLook);
    const std::uint32_t reachable = velora::platform::net::kReachabilityFlagReachable;
    const auto network = ProbeProgram::start(look ? 0 : reachable);
    velora::platform::ui::ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    velora::app::VersionCheckSettings::shared().lookupAddress = kClosedLookup;
    CrashProbe probe(arguments.options);
    const int result = look ? probe.look(std::cout) : probe.live();
    if (result != 0) std::cerr << "velora-crash-probe: ended with " << result << std::endl;
    return result;
}
