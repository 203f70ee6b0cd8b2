#include "support/CloudSimProcess.h"

#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "support/ProgramRun.h"
#include "tests/support/Namespace.h"

namespace velora::testsupport {

namespace {

constexpr std::string_view kListeningLine = "velora-cloudsim listening on ";
constexpr std::string_view kAuthorityLine = "certificate authority: ";
constexpr std::string_view kSeededLine = "seeded ";
constexpr std::string_view kSeededContent = " as content ";

std::string lineOf(FILE* output) {
    char line[4096] = {};
    if (!fgets(line, sizeof line, output)) throw std::runtime_error("velora-cloudsim said nothing");
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

}  // namespace

std::string CloudSimProcess::programBeside(const std::string& name) {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / name).string();
}

CloudSimProcess::CloudSimProcess(const std::vector<std::string>& seeds) {
    std::vector<std::string> arguments{programBeside("velora-cloudsim")};
    for (const auto& seed : seeds) {
        arguments.push_back("--seed");
        arguments.push_back(seed);
    }
    FILE* output = nullptr;
    pid_ = ProgramRun::startReadingOutput(arguments, {}, output);
    // "seeded <file> as content <id>" for each seed, "listening on <http
    // base> and <https base>", then other lines up to the authority's file.
    while (authorityFile_.empty()) {
        const std::string line = lineOf(output);
        if (line.starts_with(kSeededLine)) {
            seededContentIDs_.push_back(line.substr(line.rfind(kSeededContent) + kSeededContent.size()));
        } else if (line.starts_with(kListeningLine)) {
            const std::string listening = line.substr(kListeningLine.size());
            baseUrl_ = listening.substr(0, listening.find(' '));
            httpsBaseUrl_ = listening.substr(listening.rfind(' ') + 1);
        } else if (line.starts_with(kAuthorityLine)) {
            authorityFile_ = line.substr(kAuthorityLine.size());
        }
    }
    fclose(output);
}

CloudSimProcess::~CloudSimProcess() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

}  // namespace velora::testsupport
