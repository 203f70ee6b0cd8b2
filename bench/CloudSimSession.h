#pragma once

#include <memory>

#include "CloudClient/int/framework/Config.h"
#include "Classes/session/core/AppContextManagement.h"
#include "platform/foundation/Paths.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "support/system/CloudSimProcess.h"
#include "support/system/TempDirectory.h"
#include "testserver/CloudAccount.h"

// velora-cloudsim in a process of its own, with the client library pointed
// at it, the network reachable and the default account's session set up in
// a data folder of the run: what the transfer queues' benchmarks send to.
struct CloudSimSession {
    velora::testsupport::CloudSimProcess service;
    velora::testsupport::TempDirectory folder;
    std::shared_ptr<velora::platform::net::ManualNetworkFlagsSource> network =
        velora::platform::net::ManualNetworkFlagsSource::install(velora::platform::net::kReachabilityFlagReachable);

    CloudSimSession() {
        using velora::testserver::CloudAccount;
        velora::cloud::Config& config = velora::cloud::Config::getInstance();
        config.setStrOseServer(service.baseUrl() + velora::cloud::Config::kCloudRoot);
        config.setStrMobileNumber(CloudAccount::kDefaultMobileNumber);
        config.setStrAasToken(CloudAccount::kDefaultToken);
        velora::platform::Paths::setDataDirectory(folder / "data");
        velora::app::AppContextManagement& session = velora::app::AppContextManagement::shareAppContextManagement();
        session.setUserID(CloudAccount::kDefaultMobileNumber);
        session.setGuestUser("1");
    }
};
