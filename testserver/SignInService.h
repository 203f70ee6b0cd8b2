#pragma once

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>

#include "testserver/CloudAccount.h"
#include "platform/foundation/Clock.h"
#include "testserver/ServiceSettings.h"
#include "testserver/SmsOutbox.h"
#include "testserver/TestServer.h"
#include "testserver/TestSubscriber.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The sign-in chain of the loopback service on a TestServer: the portal
// (query-string sign-in checked against the SHA-1 digest, credentials per
// domain and a session cookie), the picture-code and SMS verification server,
// the authentication server under "/tellin/" (its sign-in reply AES-128-ECB
// encrypted as upper-case hexadecimal, keyed by the credential and the appoint
// code of the client's device kind), the token server ("/login.xml" and the
// ".json" paths) and the account-management proxy. The portal counts wrong
// passwords and, after a set number, wants the picture code until a sign-in
// succeeds. The SMS one-time password ("/tellin/getDyncPasswd.do") goes to
// the outbox, and the authentication server takes it (pin type "5") once,
// within its lifetime on the platform clock. The authentication token
// it issues becomes the cloud account's token, so the cloud server's requests
// are authorised by it. The sign-out ("/tellin/usr/puc/ispace/topc/logout.do")
// returns 0 for the authentication token last issued, -1 for any other or
// while sign-outs are refused. Handlers run on the server's worker threads; the
// subscriber and the switches are guarded.
class SignInService {
public:
    // The service's own built-in values unless a test gives others.
    struct Settings {
        // The domain in the portal digest and the storage service's own web domain.
        std::string tolvanServerDomain = ServiceSettings::kTolvanServerDomain;
        std::string cloudWebDomain = ServiceSettings::kCloudWebDomain;
        std::string appointCode = ServiceSettings::kAppointCode;
        std::string iPadAppointCode = ServiceSettings::kIPadAppointCode;
        int wrongPasswordsBeforePictureCode = 3;
        std::chrono::seconds smsCodeLifetime{300};
    };

    static constexpr const char* kBusyStatus = "200000503";
    static constexpr const char* kPictureId = "loopback-picture";
    // The picture "shows" this code: its Base64 is the image text.
    static constexpr const char* kPictureCode = "7364";
    static constexpr const char* kProxyPath = "/miniBuzi/subsProxy";
    static constexpr const char* kSmsCodePath = "/tellin/getDyncPasswd.do";
    static constexpr const char* kSignOutPath = "/tellin/usr/puc/ispace/topc/logout.do";

    // The account outlives the service.
    SignInService(Settings settings, TestSubscriber subscriber, CloudAccount& account);
    void install(TestServer& server);

    TestSubscriber subscriber() const;
    void setSubscriber(TestSubscriber subscriber);
    // Every sign-in request is answered with the busy status.
    void setBusy(bool busy);
    // The portal wants the picture code (420 without it, 421 when wrong).
    void setRequirePictureCode(bool required);
    // Every sign-out is answered with a refusal.
    void setRefuseSignOut(bool refused);
    // The one-time passwords sent, for tests to read.
    const SmsOutbox& outbox() const { return outbox_; }

private:
    using Request = httplib::Request;
    using Response = httplib::Response;

    Settings settings_;
    CloudAccount& account_;
    mutable std::mutex mutex_;
    TestSubscriber subscriber_;
    bool busy_ = false;
    bool requirePictureCode_ = false;
    bool refuseSignOut_ = false;
    int wrongPasswords_ = 0;
    struct SmsCode {
        std::string code;
        TimePoint issued;
    };
    std::optional<SmsCode> smsCode_;
    SmsOutbox outbox_;

    void portalSignIn(const Request& request, Response& response);
    void pictureCode(const Request& request, Response& response);
    void smsCode(const Request& request, Response& response);
    void dynamicPassword(const Request& request, Response& response);
    void aasSignIn(const Request& request, Response& response);
    void tokenLogin(const Request& request, Response& response);
    void tokenJson(const Request& request, Response& response);
    void accountProxy(const Request& request, Response& response);
    void signOut(const Request& request, Response& response);

    std::string portalRefusal(const Request& request);
    bool pictureCodeWanted() const;
    // True once for the code last sent, within its lifetime.
    bool takeSmsCode(const std::string& code);
    bool credentialAccepted(const std::string& pinType, const std::string& credential);
    bool digestMatches(const Request& request) const;
    std::string portalSuccess(const Request& request);
    std::string encryptedAasReply(const std::string& plainXml, const std::string& credential,
                                  const std::string& clientType) const;
};

}  // namespace velora::testserver
