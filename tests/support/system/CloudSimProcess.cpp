/*
 * Starts the simulator and reads its output until the line with the authority file, keeping each
 * line on the way. The addresses are then cut from the kept lines. Later output is read through
 * the same OutputLines object, and the destructor stops the process.
 */
#include "support/system/CloudSimProcess.h"

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <stdexcept>

#include "support/system/ProgramRun.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

namespace {

constexpr std::string_view kListeningLine = "velora-cloudsim listening on ";
constexpr std::string_view kAuthorityLine = "certificate authority: ";
// A sanitizer build on a loaded machine starts slowly.
constexpr auto kStartPatience = std::chrono::seconds(60);

}  // namespace

std::string CloudSimProcess::programBeside(const std::string& name) {
    // Drops the program's name and its folder: for build/bench/tool the result is build/<name>.
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / name).string();
}

CloudSimProcess::CloudSimProcess(const std::vector<std::string>& arguments) {
    FILE* output = nullptr;
    std::vector<std::string> command{programBeside("velora-cloudsim")};
    command.insert(command.end(), arguments.begin(), arguments.end());
    pid_ = ProgramRun::startReadingOutput(command, {}, output);
    output_ = std::make_unique<OutputLines>(output);
    // "listening on <http base> and <https base>", ..., then the authority's file.
    while (authorityFile_.empty()) {
        const std::optional<std::string> line = output_->next(kStartPatience);
        if (!line) throw std::runtime_error("velora-cloudsim did not start");
        startLines_.push_back(*line);
        // This line ends the start, so the listening line has to be printed before it to be among
        // the kept lines.
        if (line->starts_with(kAuthorityLine)) authorityFile_ = line->substr(kAuthorityLine.size());
    }
    const std::string listening = startLineAfter(std::string(kListeningLine));
    // The rest of the line reads "A and B": the text before the first blank is A, the text after
    // the last blank is B.
    baseUrl_ = listening.substr(0, listening.find(' '));
    httpsBaseUrl_ = listening.substr(listening.rfind(' ') + 1);
}

std::string CloudSimProcess::startLineAfter(const std::string& prefix) const {
    for (const std::string& line : startLines_) {
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    }
    return {};
}

std::optional<std::string> CloudSimProcess::awaitLineAfter(const std::string& prefix,
                                                           std::chrono::milliseconds patience) {
    // Lines the constructor has already taken are not seen here; startLineAfter() searches those.
    return output_->awaitLineAfter(prefix, patience);
}

CloudSimProcess::~CloudSimProcess() {
    kill(pid_, SIGTERM);
    // Waits for the process to end, so that it leaves no zombie and is gone when the object is.
    waitpid(pid_, nullptr, 0);
}

}  // namespace velora::testsupport
