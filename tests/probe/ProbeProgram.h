#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "platform/net/ManualNetworkFlagsSource.h"
#include "probe/TransferProbe.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// What the probe programs share: their arguments, DATA-FOLDER --account
// NUMBER [--upload FILE]... [--download CONTENT-ID:SIZE:NAME]... [--folder
// CATALOG-ID] and the flags each knows, and the start of a process on the
// loopback service.
class ProbeProgram {
public:
    struct Arguments {
        TransferProbe::Options options;
        std::set<std::string> flags;
    };

    // An argument it cannot take is told with the usage, and the program
    // ends with 64.
    static Arguments parse(int argc, char** argv, const std::set<std::string>& knownFlags, const char* usage);
    // The application's hooks, VELORA_TRUSTED_CA_FILE's certificate
    // authority trusted, and the network's flags, whose source the caller keeps.
    static std::shared_ptr<platform::net::ManualNetworkFlagsSource> start(std::uint32_t networkFlags);

private:
    // Throws std::invalid_argument, naming the argument it could not take.
    static Arguments read(int argc, char** argv, const std::set<std::string>& knownFlags);
};

}  // namespace velora::testsupport
