#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/system/OutputLines.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// velora-cloudsim, the loopback cloud service as a program, started from the
// build folder above the running program's (the benchmarks') on free ports,
// with extra arguments, and stopped with SIGTERM when the object goes. Its
// output stays readable after the start (the text messages it sends show
// there). For one thread.
class CloudSimProcess {
public:
    explicit CloudSimProcess(const std::vector<std::string>& arguments = {});
    ~CloudSimProcess();
    CloudSimProcess(const CloudSimProcess&) = delete;
    CloudSimProcess& operator=(const CloudSimProcess&) = delete;

    // The program in the same build folder as velora-cloudsim ("velora").
    static std::string programBeside(const std::string& name);

    const std::string& baseUrl() const { return baseUrl_; }
    const std::string& httpsBaseUrl() const { return httpsBaseUrl_; }
    // The certificate authority file of this run's HTTPS certificate.
    const std::string& authorityFile() const { return authorityFile_; }
    // The text after `prefix` of the first line it printed while starting
    // that begins with it ("seeded FILE as content ", "radio station at ");
    // empty when none did.
    std::string startLineAfter(const std::string& prefix) const;
    // The text after `prefix` of the next line it prints from now on that
    // begins with it ("SMS to 13800138000: "); nothing when none came within
    // the patience.
    std::optional<std::string> awaitLineAfter(const std::string& prefix, std::chrono::milliseconds patience);

private:
    pid_t pid_ = 0;
    std::unique_ptr<OutputLines> output_;
    std::string baseUrl_;
    std::string httpsBaseUrl_;
    std::string authorityFile_;
    std::vector<std::string> startLines_;
};

}  // namespace velora::testsupport
