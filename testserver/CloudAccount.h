#pragma once

#include <mutex>
#include <string>

#include "platform/foundation/Value.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The loopback service's one account: its mobile number, authentication
// token and disk figures; its files live in the cloud service's store, its
// message records in the message store. Every member may be called from any
// thread (the server's workers and the test).
class CloudAccount {
public:
    static constexpr const char* kDefaultMobileNumber = "13800138000";
    static constexpr const char* kDefaultToken = "loopback-aas-token";

    std::string mobileNumber() const;
    std::string token() const;
    void setCredentials(std::string mobileNumber, std::string token);
    // The token stops signing requests: the cloud server answers 1042 until a
    // sign-in sets new credentials.
    void expireToken();
    // The "Authorization" value of requests signed with the current
    // credentials: Basic, of "mobile:", the number, ":" and the token.
    std::string basicAuthorization() const;
    // The session token the token server issued at the last sign-in ("st"),
    // which the application keeps as its session's token; empty before.
    std::string serviceToken() const;
    void setServiceToken(std::string token);

    // Sizes in the server's own unit, as texts.
    std::pair<std::string, std::string> diskSizes() const;
    void setDiskSizes(std::string diskSize, std::string freeDiskSize);

private:
    mutable std::mutex mutex_;
    std::string mobileNumber_ = kDefaultMobileNumber;
    std::string token_ = kDefaultToken;
    std::string serviceToken_;
    std::string diskSize_ = "1048576";
    std::string freeDiskSize_ = "524288";
};

}  // namespace velora::testserver
