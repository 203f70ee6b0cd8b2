/*
 * Collects the text a test may search for a secret. The constructor redirects stderr and the
 * system log into memory, and places() ends both redirections before it gathers the captured text
 * and reads the data folder's files.
 */
#include "tests/support/stores/SecretWitness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/foundation/Paths.h"
#include "platform/foundation/SystemLog.h"

namespace velora::testsupport {

namespace {

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

SecretWitness::SecretWitness() {
    platform::SystemLog::setSink([this](const std::string&, int, const std::string& message) {
        // The sink may be called on whichever thread logs, so appending and the reading in
        // places() share this lock.
        std::lock_guard lock(mutex_);
        systemLog_ += message + "\n";
    });
    ::testing::internal::CaptureStderr();
}

SecretWitness::~SecretWitness() {
    std::string console;
    stopCapture(console);
}

void SecretWitness::stopCapture(std::string& console) {
    // Makes stopping a one-time act: after places(), the destructor neither fetches stderr again
    // nor resets the sink. A second places() call therefore reports an empty console but still the
    // whole system log.
    if (!capturing_) return;
    capturing_ = false;
    console = ::testing::internal::GetCapturedStderr();
    platform::SystemLog::setSink(nullptr);
}

std::vector<std::pair<std::string, std::string>> SecretWitness::places() {
    std::string console;
    stopCapture(console);
    std::vector<std::pair<std::string, std::string>> found = {{"console", console}};
    {
        std::lock_guard lock(mutex_);
        found.emplace_back("system log", systemLog_);
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(platform::Paths::dataDirectory())) {
        if (entry.is_regular_file()) found.emplace_back(entry.path().string(), contentsOf(entry.path()));
    }
    return found;
}

}  // namespace velora::testsupport
