#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "testserver/XmlReply.h"
#include "testserver/XmlRequest.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The loopback service's safe boxes, one per account: the SHA-256 digest of
// the box's password, the session a right password opens, the failed checks
// since the last success (the box locks after kMostFailures) and the password
// reminders sent. The box answers the five safe-box requests by their root
// element; a request for the session is honoured only with the session id.
// Every member may be called from any thread.
class SafeBox {
public:
    static constexpr const char* kLoginRoot = "appLogin";
    static constexpr const char* kLogoutRoot = "appLogout";
    static constexpr const char* kSetPasswordRoot = "setAppPwd";
    static constexpr const char* kSendPasswordRoot = "getAppPwd";
    static constexpr const char* kLoginStatusRoot = "getAppLoginStatus";
    static constexpr const char* kSessionHeader = "x-app-sessionid";

    // Sign-in states of the reply's "status".
    static constexpr const char* kOpened = "0";
    static constexpr const char* kNoPassword = "1";
    static constexpr const char* kWrongPassword = "2";
    static constexpr const char* kLocked = "3";
    static constexpr const char* kSignedOut = "1";
    static constexpr int kMostFailures = 5;
    static constexpr int kBadSession = 9501;
    static constexpr int kBadDigest = 9502;
    static constexpr int kNoSuchBox = 9503;

    // Sets an account's password as its owner would on the web.
    void setPassword(const std::string& account, const std::string& password);

    bool answers(const std::string& rootName) const;
    // The reply to a request; the session header's value, empty when absent.
    std::string reply(const XmlRequest& request, const std::string& sessionHeader);

    std::optional<std::string> session(const std::string& account) const;
    int remindersSent(const std::string& account) const;

private:
    struct Box {
        std::optional<std::string> passwordDigest;
        std::optional<std::string> session;
        int failures = 0;
        int reminders = 0;
    };

    mutable std::mutex mutex_;
    std::map<std::string, Box> boxes_;
    int nextSession_ = 1;

    std::string login(Box& box, const std::string& digest);
    std::string logout(Box& box, const std::string& session);
    std::string setPassword(Box& box, const std::string& digest, const std::string& session);
    std::string sendPassword(Box& box);
    std::string loginStatus(const Box& box);
    // A successful reply whose sign-in information holds the status first.
    static std::string statusReply(const std::string& status, const XmlReply::Fields& more = {});
};

}  // namespace velora::testserver
