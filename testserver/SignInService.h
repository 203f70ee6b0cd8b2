#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>
#include <map>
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
// domain and a session cookie, the keep-alive that repeats them for the
// session's cookie, and the reachability page), the picture-code and SMS
// verification server, the authentication server under "/tellin/" (its
// sign-in reply AES-128-ECB encrypted as upper-case hexadecimal, keyed by the
// credential and the appoint code of the client's device kind), the token
// server ("/login.xml" and the ".json" paths) and the account-management
// proxy. The portal counts wrong passwords and, after a set number, wants the
// picture code until a sign-in succeeds: 421 while a sign-in comes without a
// code, 420 for a wrong one; each picture request draws a fresh code with a
// fresh id. The service texts codes to the subscriber's number: the SMS
// sign-in's one-time password ("/tellin/getDyncPasswd.do"), the registration
// code ("/sendcode.json") and the recovery code
// ("/tellin/retrievePassword.do"), through the outbox, at most once per
// resend interval for a number. The code sent last is taken once, within
// its lifetime on the platform clock and not after a set number of wrong
// codes: by the authentication server's sign-in (pin type "5") or, as its
// MD5, by the dynamic-password check ("/tellin/verifyDyncPasswd.do"). The
// authentication token it issues becomes the cloud account's token, so the
// cloud server's requests are authorised by it, and is refreshed as it is
// ("/tellin/authTokenRefresh.do"). The sign-out
// ("/tellin/usr/puc/ispace/topc/logout.do") returns 0 for the authentication
// token last issued, -1 for any other or while sign-outs are refused.
// Handlers run on the server's worker threads; the subscriber and the
// switches are guarded.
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
        // A number gets no second code within this time of the last one.
        std::chrono::seconds smsResendInterval{59};
        // Wrong codes after which the code sent last no longer signs in.
        int wrongSmsCodesAllowed = 5;
    };

    static constexpr const char* kBusyStatus = "200000503";
    // A picture code as issued: its id and the digits its picture shows.
    struct PictureCode {
        std::string id;
        std::string code;
    };
    static constexpr const char* kProxyPath = "/miniBuzi/subsProxy";
    static constexpr const char* kSmsCodePath = "/tellin/getDyncPasswd.do";
    static constexpr const char* kRegistrationCodePath = "/sendcode.json";
    static constexpr const char* kRecoveryCodePath = "/tellin/retrievePassword.do";
    // The code request's answer within the resend interval.
    static constexpr const char* kSmsTooSoon = "9431";
    static constexpr const char* kSignOutPath = "/tellin/usr/puc/ispace/topc/logout.do";

    // The account outlives the service.
    SignInService(Settings settings, TestSubscriber subscriber, CloudAccount& account);
    void install(TestServer& server);

    TestSubscriber subscriber() const;
    void setSubscriber(TestSubscriber subscriber);
    // Every sign-in request is answered with the busy status.
    void setBusy(bool busy);
    // The portal wants the picture code (421 without it, 420 when wrong).
    void setRequirePictureCode(bool required);
    // The last picture code issued, for tests to type; none before the first.
    std::optional<PictureCode> lastPictureCode() const;
    // The next portal sign-in is answered with this status, once.
    void answerNextPortalSignInWith(const std::string& status);
    // Every sign-out is answered with a refusal.
    void setRefuseSignOut(bool refused);
    // The one-time passwords sent, for tests to read.
    const SmsOutbox& outbox() const { return outbox_; }
    SmsOutbox& outbox() { return outbox_; }
    // Hears each credential a sign-in issues (the portal's cloud credential,
    // the authentication token), on the worker thread that issues it.
    void setCredentialListener(std::function<void(const std::string&)> listener);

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
    std::optional<PictureCode> pictureCode_;
    std::optional<std::string> nextPortalStatus_;
    struct SmsCode {
        std::string code;
        TimePoint issued;
        int wrongTries = 0;
    };
    std::optional<SmsCode> smsCode_;
    std::map<std::string, TimePoint> lastSmsSent_;
    SmsOutbox outbox_;
    std::function<void(const std::string&)> credentialListener_;

    void portalSignIn(const Request& request, Response& response);
    void pictureCode(const Request& request, Response& response);
    void smsCode(const Request& request, Response& response);
    void dynamicPassword(const Request& request, Response& response);
    void verifyDynamicPassword(const Request& request, Response& response);
    void recoveryCode(const Request& request, Response& response);
    void keepAlive(const Request& request, Response& response);
    void refreshToken(const Request& request, Response& response);
    void aasSignIn(const Request& request, Response& response);
    void tokenLogin(const Request& request, Response& response);
    void tokenJson(const Request& request, Response& response);
    void accountProxy(const Request& request, Response& response);
    void signOut(const Request& request, Response& response);

    std::string portalRefusal(const Request& request);
    bool pictureCodeWanted() const;
    // Texts a fresh code to the subscriber's number: its reply code, the
    // authentication server's "0" when sent.
    std::string sendCode(const std::string& account);
    // True once for the code last sent when `matches` takes it for the one
    // given, within its lifetime; one it refuses counts against the code.
    bool takeSmsCode(const std::function<bool(const std::string& sent)>& matches);
    bool smsSentWithinResendInterval(const std::string& account) const;
    std::string newSmsCode() const;
    bool credentialAccepted(const std::string& pinType, const std::string& credential);
    bool digestMatches(const Request& request) const;
    std::string portalSuccess(const Request& request);
    std::string portalUser(const std::string& domains);
    void issued(const std::string& credential) const;
    std::string encryptedAasReply(const std::string& plainXml, const std::string& credential,
                                  const std::string& clientType) const;
};

}  // namespace velora::testserver
