/*
 * Writes a shell script that appends its arguments to one file and then a bare newline to a second
 * one, which arguments() waits on before it reads the first. The order matters: a run that has
 * been counted has already written its arguments.
 */
#include "tests/support/system/RecordingProgram.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/system/FolderChanges.h"

namespace velora::testsupport {

RecordingProgram::RecordingProgram(const std::string& folder)
    : path_(folder + "/recording-program"), output_(folder + "/arguments") {
    std::ofstream script(path_);
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done >> '" << output_ << "'\necho >> '" << output_
           << ".runs'\n";
    // Closed before it can be run: this flushes the text, and Linux refuses to execute a file
    // still open for writing.
    script.close();
    ::chmod(path_.c_str(), 0700);
}

std::string RecordingProgram::arguments(int runs) const {
    const auto ended = [&] {
        std::ifstream ends(output_ + ".runs");
        std::string lines((std::istreambuf_iterator<char>(ends)), std::istreambuf_iterator<char>());
        // One newline per finished run makes the length the count: two runs give 2. A file not
        // there yet reads as empty, so 0.
        return static_cast<int>(lines.size()) >= runs;
    };
    // The program runs detached: there is nothing to pump meanwhile.
    if (!FolderChanges::awaitUntil(std::filesystem::path(output_).parent_path(), ended, std::chrono::seconds(10))) {
        return "(not run)";
    }
    std::ifstream file(output_);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace velora::testsupport
