#include "probe/ProbeProgram.h"

#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "Classes/ApplicationHooks.h"
#include "platform/net/TLSContext.h"

namespace velora::testsupport {

namespace {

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

}  // namespace

ProbeProgram::Arguments ProbeProgram::parse(int argc, char** argv, const std::set<std::string>& knownFlags,
                                            const char* usage) {
    try {
        return read(argc, argv, knownFlags);
    } catch (const std::exception& bad) {
        std::cerr << argv[0] << ": bad argument " << bad.what() << "\n" << usage << std::endl;
        std::exit(64);
    }
}

ProbeProgram::Arguments ProbeProgram::read(int argc, char** argv, const std::set<std::string>& knownFlags) {
    if (argc < 2) throw std::invalid_argument("no data folder");
    Arguments arguments;
    TransferProbe::Options& options = arguments.options;
    options.dataFolder = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string name = argv[i];
        if (knownFlags.contains(name)) {
            arguments.flags.insert(name);
            continue;
        }
        if (i + 1 == argc) throw std::invalid_argument(name);
        const std::string value = argv[++i];
        if (name == "--account") options.account = value;
        else if (name == "--upload") options.uploads.push_back(value);
        else if (name == "--download") options.downloads.push_back(downloadArgument(value));
        else if (name == "--folder") options.folder = value;
        else throw std::invalid_argument(name);
    }
    if (options.account.empty()) throw std::invalid_argument("no account");
    return arguments;
}

std::shared_ptr<platform::net::ManualNetworkFlagsSource> ProbeProgram::start(std::uint32_t networkFlags) {
    velora::app::ApplicationHooks::install();
    if (const char* authority = std::getenv("VELORA_TRUSTED_CA_FILE")) {
        platform::net::TLSContext::setExtraTrustedAuthorityFile(authority);
    }
    return platform::net::ManualNetworkFlagsSource::install(networkFlags);
}

}  // namespace velora::testsupport
