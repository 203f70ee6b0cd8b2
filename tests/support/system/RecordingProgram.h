#pragma once

#include <string>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// A program (a shell script in a folder of the caller's) that writes each
// argument it is run with as "[argument]" on a line of its own, one run
// after another, into a file beside it. For tests of code that starts
// programs without waiting for them.
class RecordingProgram {
public:
    explicit RecordingProgram(const std::string& folder);

    const std::string& path() const { return path_; }
    // What the runs so far wrote, once `runs` runs have ended (waiting up to
    // ten seconds of real time); "(not run)" when they have not.
    std::string arguments(int runs = 1) const;

private:
    std::string path_;
    std::string output_;
};

}  // namespace velora::testsupport
