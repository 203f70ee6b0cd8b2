/*
 * Starts programs with posix_spawnp(), which searches the PATH, and turns an unsuccessful end into
 * an exception. runToEnd() and printed() start a program and reap it through awaitSuccess().
 * start() and startReadingOutput() hand the pid to the caller, who has to reap it and, for the
 * latter, close the output.
 */
#include "support/system/ProgramRun.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tests/support/system/Namespace.h"

extern char** environ;

namespace velora::testsupport {

namespace {

pid_t spawn(std::vector<std::string>& arguments, const std::vector<std::string>& variables,
            const posix_spawn_file_actions_t* actions) {
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // The given variables go before the inherited ones, so that a lookup taking the first match,
    // as getenv() does, finds the caller's value.
    for (const auto& variable : variables) envp.push_back(const_cast<char*>(variable.c_str()));
    for (char** variable = environ; *variable; ++variable) envp.push_back(*variable);
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0) {
        throw std::runtime_error("could not start " + arguments[0]);
    }
    return pid;
}

}  // namespace

rusage ProgramRun::runToEnd(std::vector<std::string> arguments, const std::vector<std::string>& variables) {
    // Kept before "time" is put in front, so that an error names the program itself.
    const std::string name = arguments[0];
    const std::string report = (std::filesystem::temp_directory_path() /
                                ("program-run-" + std::to_string(getpid()) + ".maxrss")).string();
    // GNU time runs the program and writes its peak resident size in KiB to the report, whose name
    // holds the pid to keep concurrent test processes apart.
    arguments.insert(arguments.begin(), {"time", "-f", "%M", "-o", report});
    rusage usage = awaitSuccess(spawn(arguments, variables, nullptr), name);
    // Read only after success: for a failed program GNU time writes a message ahead of the number.
    std::ifstream(report) >> usage.ru_maxrss;
    std::filesystem::remove(report);
    return usage;
}

pid_t ProgramRun::start(std::vector<std::string> arguments, const std::vector<std::string>& variables) {
    return spawn(arguments, variables, nullptr);
}

pid_t ProgramRun::startReadingOutput(std::vector<std::string> arguments, const std::vector<std::string>& variables,
                                     FILE*& output) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t pid = 0;
    try {
        pid = spawn(arguments, variables, &actions);
    } catch (...) {
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        throw;
    }
    posix_spawn_file_actions_destroy(&actions);
    // A pipe ends only when every write end is closed; with this one open the reader would wait
    // for ever.
    close(pipeEnds[1]);
    output = fdopen(pipeEnds[0], "r");
    return pid;
}

std::string ProgramRun::printed(const std::vector<std::string>& arguments, const std::vector<std::string>& variables) {
    FILE* output = nullptr;
    const pid_t pid = startReadingOutput(arguments, variables, output);
    std::string printed;
    char line[4096];
    while (fgets(line, sizeof line, output)) printed += line;
    // The output is read to its end before the wait, since a program blocked on a full pipe would
    // never exit.
    fclose(output);
    awaitSuccess(pid, arguments.front());
    return printed;
}

rusage ProgramRun::awaitSuccess(pid_t pid, const std::string& name) {
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    // An exit status exists only after a normal exit, so death by a signal is tested first.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(name + " failed");
    return usage;
}

}  // namespace velora::testsupport
