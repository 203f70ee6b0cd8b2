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
    char line[1024] = {};
    if (!fgets(line, sizeof line, output)) throw std::runtime_error("velora-cloudsim said nothing");
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

}  // namespace

std::string CloudSimProcess::programBeside(const std::string& name) {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / name).string();
}

CloudSimProcess::CloudSimProcess() {
    FILE* output = nullptr;
    pid_ = ProgramRun::startReadingOutput({programBeside("velora-cloudsim")}, {}, output);
    // "listening on <http base> and <https base>", then the authority's file.
    const std::string listening = lineOf(output).substr(kListeningLine.size());
    const std::string authority = lineOf(output);
    fclose(output);
    baseUrl_ = listening.substr(0, listening.find(' '));
    httpsBaseUrl_ = listening.substr(listening.rfind(' ') + 1);
    authorityFile_ = authority.substr(kAuthorityLine.size());
}

CloudSimProcess::~CloudSimProcess() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

}  // namespace velora::testsupport
