/*
 * Starts a service, runs the program against it with settings passed through the environment, and
 * returns the output. The service is a local, so it outlives the run and goes away on return or
 * throw.
 */
#include "support/program/VeloraRun.h"

#include "support/system/CloudSimProcess.h"
#include "support/system/ProgramRun.h"
#include "testserver/TestSubscriber.h"

namespace velora::testsupport {

std::string VeloraRun::printed(const std::vector<std::string>& arguments, const std::filesystem::path& data) {
    CloudSimProcess service;
    // Only the port is taken from this address: one ending in ":8443" becomes localhost with
    // ":8443".
    const std::string https = service.httpsBaseUrl();
    std::vector<std::string> command{CloudSimProcess::programBeside("velora")};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return ProgramRun::printed(
        command,
        {"VELORA_CLOUD_URL=" + service.baseUrl(), "VELORA_CLOUD_HTTPS_URL=https://localhost" + https.substr(https.rfind(':')),
         "VELORA_TRUSTED_CA_FILE=" + service.authorityFile(),
         "VELORA_PASSWORD=" + velora::testserver::TestSubscriber().password, "VELORA_DATA_DIR=" + data.string(),
         "VELORA_HEADLESS=1"});
}

}  // namespace velora::testsupport
