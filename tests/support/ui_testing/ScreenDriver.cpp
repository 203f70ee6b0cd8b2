#include "support/ui_testing/ScreenDriver.h"

#include <gtest/gtest.h>

#include <sstream>

namespace velora::testsupport {

ScreenDriver::ScreenDriver() {
    checkLayoutAfterEachAction([this](const std::string& findings) {
        std::istringstream lines(findings);
        for (std::string line; std::getline(lines, line);) {
            if (reported_.insert(line).second) ADD_FAILURE() << "layout check: " << line;
        }
    });
}

}  // namespace velora::testsupport
