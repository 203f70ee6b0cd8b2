#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// Where a secret could leak while it lives: from its making on, the console
// (stderr) and the system log are captured; places() adds every file of the
// data folder, the keychain's among them. One at a time; the test's main
// thread.
class SecretWitness {
public:
    SecretWitness();
    ~SecretWitness();
    SecretWitness(const SecretWitness&) = delete;
    SecretWitness& operator=(const SecretWitness&) = delete;

    // Ends the capture; each place named, with its whole text.
    std::vector<std::pair<std::string, std::string>> places();

private:
    std::mutex mutex_;
    std::string systemLog_;
    bool capturing_ = true;

    void stopCapture(std::string& console);
};

}  // namespace velora::testsupport
