#include "tests/support/system/RecordingProgram.h"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace velora::testsupport {

RecordingProgram::RecordingProgram(const std::string& folder)
    : path_(folder + "/recording-program"), output_(folder + "/arguments") {
    std::ofstream script(path_);
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done >> '" << output_ << "'\necho >> '" << output_
           << ".runs'\n";
    script.close();
    ::chmod(path_.c_str(), 0700);
}

std::string RecordingProgram::arguments(int runs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream ended(output_ + ".runs");
        std::string lines((std::istreambuf_iterator<char>(ended)), std::istreambuf_iterator<char>());
        if (static_cast<int>(lines.size()) >= runs) {
            std::ifstream file(output_);
            std::stringstream text;
            text << file.rdbuf();
            return text.str();
        }
        // The program runs detached: there is nothing to pump meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return "(not run)";
}

}  // namespace velora::testsupport
