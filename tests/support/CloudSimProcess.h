#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/Namespace.h"

namespace velora::testsupport {

// velora-cloudsim, the loopback cloud service as a program, started from the
// build folder above the running program's (the benchmarks') on free ports,
// and stopped with SIGTERM when the object goes. For one thread.
class CloudSimProcess {
public:
    // Each seed file becomes a content of the top folder.
    explicit CloudSimProcess(const std::vector<std::string>& seeds = {});
    ~CloudSimProcess();
    CloudSimProcess(const CloudSimProcess&) = delete;
    CloudSimProcess& operator=(const CloudSimProcess&) = delete;

    // The program in the same build folder as velora-cloudsim ("velora").
    static std::string programBeside(const std::string& name);

    const std::string& baseUrl() const { return baseUrl_; }
    const std::string& httpsBaseUrl() const { return httpsBaseUrl_; }
    // The certificate authority file of this run's HTTPS certificate.
    const std::string& authorityFile() const { return authorityFile_; }
    // The content ids of the seed files, in their order.
    const std::vector<std::string>& seededContentIDs() const { return seededContentIDs_; }

private:
    pid_t pid_ = 0;
    std::string baseUrl_;
    std::string httpsBaseUrl_;
    std::string authorityFile_;
    std::vector<std::string> seededContentIDs_;
};

}  // namespace velora::testsupport
