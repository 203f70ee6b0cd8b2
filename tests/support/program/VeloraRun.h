#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/system/Namespace.h"

namespace velora::testsupport {

// The `velora` program beside the tests, run headless to its end with the
// arguments, against a loopback service of its own (the test subscriber's
// password set) in the data folder; what it printed. Throws unless it exits
// with 0.
class VeloraRun {
public:
    static std::string printed(const std::vector<std::string>& arguments, const std::filesystem::path& data);
};

}  // namespace velora::testsupport
