/*
 * Sets up and tears down the process-wide state that the scenes rely on: a running server with a
 * cloud service on it, the client's configuration, the data folder, the session's user and the
 * network flags. The constructor starts the server before it reads the base URL, and takes the
 * mobile number and token from the service's own account so that both ends agree. The destructor
 * lets held downloads and transfer faults go before it stops the server, then puts the shared
 * settings back and deletes the folder.
 */
#include "tools/screens/ScreensLoopback.h"

#include <cstdlib>
#include <stdexcept>

#include "CloudClient/int/framework/Config.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "Classes/session/core/AppContextManagement.h"

namespace velora::screens {

namespace {

constexpr auto kPatience = std::chrono::seconds(20);

std::filesystem::path scratchFolder() {
    // mkdtemp replaces the six X's in place, so the pattern has to be a writable string and holds
    // the folder's real name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "velora-screens-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder");
    return pattern;
}

}  // namespace

ScreensLoopback::ScreensLoopback() : folder_(scratchFolder()) {
    server_.start();
    cloud_ = std::make_unique<CloudService>(server_);
    Config& config = Config::getInstance();
    config.setStrOseServer(server_.baseUrl() + Config::kCloudRoot);
    config.setStrMobileNumber(cloud_->account().mobileNumber());
    config.setStrAasToken(cloud_->account().token());
    Paths::setDataDirectory(folder_.string());
    // The defaults are reset after the data directory has changed, here and in the destructor, so
    // that values from the former folder are not carried over.
    UserDefaults::resetStandardUserDefaults();
    auto& session = AppContextManagement::shareAppContextManagement();
    session.setUserID(cloud_->account().mobileNumber());
    session.setGuestUser("1");
    network_ = ManualNetworkFlagsSource::install(kReachabilityFlagReachable);
}

ScreensLoopback::~ScreensLoopback() {
    cloud_->releaseDownloads();
    cloud_->transferFaults().release();
    server_.stop();
    NetworkFlagsSource::install(nullptr);
    Paths::setDataDirectory("");
    UserDefaults::resetStandardUserDefaults();
    // With an error code remove_all reports a failed deletion instead of throwing it, which a
    // destructor must not let out.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void ScreensLoopback::setNetworkUp(bool up) { network_->setFlags(up ? std::uint32_t{kReachabilityFlagReachable} : 0u); }

void ScreensLoopback::setNetworkFlags(std::uint32_t flags) { network_->setFlags(flags); }

bool ScreensLoopback::pumpUntil(const std::function<bool()>& done) { return RunLoop::main().runUntil(done, kPatience); }

void ScreensLoopback::runFor(int milliseconds) {
    RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(milliseconds));
}

}  // namespace velora::screens
