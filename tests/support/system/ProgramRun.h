#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// Programs the benchmarks and tests start (found on PATH unless named by path), with
// variables added to this process's environment. Failures throw.
class ProgramRun {
public:
    // Runs to the end under GNU time; its resource use (CPU time, and its
    // own maximum resident size, which wait4 would mix with this process's:
    // a child started by vfork counts its parent's pages). Throws unless it
    // exits with 0.
    static rusage runToEnd(std::vector<std::string> arguments, const std::vector<std::string>& variables = {});
    // Starts it with this process's standard streams.
    static pid_t start(std::vector<std::string> arguments, const std::vector<std::string>& variables);
    // Starts it with its standard output on a pipe, whose read end goes to
    // `output` (the caller closes it).
    static pid_t startReadingOutput(std::vector<std::string> arguments, const std::vector<std::string>& variables,
                                    FILE*& output);
    // Runs it to the end with its standard output on a pipe; what it
    // printed. Throws unless it exits with 0.
    static std::string printed(const std::vector<std::string>& arguments, const std::vector<std::string>& variables);
    // Waits for a started program; throws unless it exits with 0.
    static rusage awaitSuccess(pid_t pid, const std::string& name);
};

}  // namespace velora::testsupport
