#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// Crash tests of stores: a child process writes round after round until it
// is killed (SIGKILL) at a random moment, as a power cut or the system's
// memory killer would stop the application.
class KilledWriter {
public:
    // Runs `write(1)`, `write(2)`, ... in a child process, kills it a random
    // delay of at most `within` after it reported its first round written
    // (StartReport: a writer that sets itself up in its first round is never
    // killed before it writes at all), and returns once it is gone.
    static void killWhileWriting(const std::function<void(int round)>& write, std::chrono::microseconds within);
    // The temporary files an atomic write of `path` leaves behind when it is
    // interrupted (".<name>." and six letters or digits), as paths.
    static std::vector<std::string> temporaryFilesOf(const std::string& path);
};

}  // namespace velora::testsupport
