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

CloudSimProcess::CloudSimProcess(const std::vector<std::string>& arguments) {
    FILE* output = nullptr;
    std::vector<std::string> command{programBeside("velora-cloudsim")};
    command.insert(command.end(), arguments.begin(), arguments.end());
    pid_ = ProgramRun::startReadingOutput(command, {}, output);
    // "listening on <http base> and <https base>", ..., then the authority's file.
    while (authorityFile_.empty()) {
        startLines_.push_back(lineOf(output));
        if (startLines_.back().rfind(kAuthorityLine, 0) == 0) authorityFile_ = startLines_.back().substr(kAuthorityLine.size());
    }
    fclose(output);
    const std::string listening = startLineAfter(std::string(kListeningLine));
    baseUrl_ = listening.substr(0, listening.find(' '));
    httpsBaseUrl_ = listening.substr(listening.rfind(' ') + 1);
}

std::string CloudSimProcess::startLineAfter(const std::string& prefix) const {
    for (const std::string& line : startLines_) {
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    }
    return {};
}

CloudSimProcess::~CloudSimProcess() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

}  // namespace velora::testsupport
