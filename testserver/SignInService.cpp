/*
 * Plays the sign-in side of the service for one configured subscriber: portal sign-in with picture
 * codes, SMS codes, an encrypted AAS sign-in, token login and account registration. install() ties
 * each path to a handler, which locks mutex_, checks the request against subscriber_ and writes
 * the reply; the private helpers expect that lock to be held. The steps build on each other: the
 * portal draws the cloud credential, the AAS sign-in takes that or an SMS code and draws the AAS
 * token, and the token login trades that token for a service token. The AAS and service tokens are
 * also handed to account_.
 */
#include "testserver/SignInService.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "platform/crypto/SecureRandom.h"
#include "testserver/AesEcbCipher.h"
#include "testserver/JsonReply.h"
#include "testserver/PictureCodeImage.h"
#include "testserver/TextCodec.h"
#include "testserver/XmlReply.h"
#include "testserver/XmlRequest.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr const char* kUtf8XmlType = "text/xml;charset=utf-8";
constexpr const char* kUtf8JsonType = "application/json;charset=utf-8";
constexpr const char* kIPadClientType = "412";
constexpr std::size_t kAesBlock = 16;
constexpr std::size_t kAesKeyLength = 16;

// Result codes are texts because they go straight into the replies. The AAS and the token server
// have separate sets, and tokenJson translates the outcome of sendCode from one to the other.
constexpr const char* kAasOk = "0";
constexpr const char* kAasBadCredential = "421";
constexpr const char* kAasNotRegistered = "2002";
constexpr const char* kSignOutRefused = "-1";
constexpr const char* kTokenOk = "0";
constexpr const char* kTokenBadCredential = "1001";
constexpr const char* kTokenNotOpened = "1100";
constexpr const char* kTokenExpires = "3600";

std::string upperHex(std::span<const std::uint8_t> bytes) { return Hex::encode(bytes, Hex::Case::Upper); }

// 16 random bytes give 32 uppercase hex digits, which need no escaping in XML, a cookie or a
// quoted header value.
std::string newSecret() { return upperHex(SecureRandom::bytes(16)); }

// `count` random decimal digits.
std::string randomDigits(int count) {
    std::string digits;
    for (std::uint8_t byte : SecureRandom::bytes(static_cast<std::size_t>(count))) {
        // A byte of 237 becomes '7', for example. Leading zeros are kept, since the result is text
        // and not a number.
        digits += static_cast<char>('0' + byte % 10);
    }
    return digits;
}

std::string param(const httplib::Request& request, const char* name) {
    return request.has_param(name) ? request.get_param_value(name) : std::string();
}

// The texts of the children of the body's root by name; none when the body is not XML.
XmlRequest::Record bodyFields(const std::string& body) {
    auto request = XmlRequest::parse(body);
    return request ? request->childTexts() : XmlRequest::Record{};
}

// Empty parts are dropped, so "a;;b;" gives just "a" and "b", and an empty text gives no parts at
// all.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);) {
        if (!part.empty()) parts.push_back(part);
    }
    return parts;
}

std::string portalReply(const std::string& status, const std::string& desc, const std::string& userXml = {}) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>" +
           XmlReply::tagged("response", {{"status-code", status}, {"desc", desc}}, userXml);
}

std::string rootRecord(const XmlReply::Fields& fields, const std::string& moreXml = {}) {
    return XmlReply::record("root", fields, moreXml);
}

// Limits the number to 32 bits instead of letting it wrap: "3000000000" becomes 2147483647. Text
// without a leading number gives 0, and strtoll itself stops at the long long limits, so longer
// numbers are clamped the same way.
std::int32_t clampedUserId(const std::string& text) {
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

}  // namespace

SignInService::SignInService(Settings settings, TestSubscriber subscriber, CloudAccount& account)
    : settings_(std::move(settings)), account_(account), subscriber_(std::move(subscriber)) {}

void SignInService::install(TestServer& server) {
    // Turns a member function into a handler the server can call. The closures keep this, so the
    // service must stay alive and in place for as long as the server may call its routes.
    auto bind = [this](void (SignInService::*handler)(const Request&, Response&)) {
        return [this, handler](const Request& request, Response& response) { (this->*handler)(request, response); };
    };
    server.route("GET", "/ssiportal/velora-SignInHttpHandler.aspx", bind(&SignInService::portalSignIn));
    server.route("GET", "/nav/GetPicCodeV4.aspx", bind(&SignInService::pictureCode));
    server.route("POST", "/nav/SendSmsPwd.aspx", bind(&SignInService::smsCode));
    server.route("POST", "/tellin/thirdlogin.do", bind(&SignInService::aasSignIn));
    server.route("POST", kSmsCodePath, bind(&SignInService::dynamicPassword));
    server.route("POST", "/tellin/verifyDyncPasswd.do", bind(&SignInService::verifyDynamicPassword));
    server.route("POST", kRecoveryCodePath, bind(&SignInService::recoveryCode));
    server.route("POST", "/tellin/authTokenRefresh.do", bind(&SignInService::refreshToken));
    server.route("POST", "/ssiportal/SSIAppSignInV4.aspx", bind(&SignInService::keepAlive));
    server.route("GET", "/SSIPortal/TC.htm", [](const Request&, Response& response) {
        response.set_content("<html><body>OK</body></html>", "text/html");
    });
    server.route("POST", "/login.xml", bind(&SignInService::tokenLogin));
    server.route("GET", "/login.xml", bind(&SignInService::tokenLogin));
    // Takes any name made of letters with .json at the top level; tokenJson tells them apart by
    // the path.
    server.routeRegex("GET", "/[A-Za-z]+\\.json", bind(&SignInService::tokenJson));
    server.route("POST", kProxyPath, bind(&SignInService::accountProxy));
    server.route("POST", kSignOutPath, bind(&SignInService::signOut));
}

TestSubscriber SignInService::subscriber() const {
    std::lock_guard lock(mutex_);
    return subscriber_;
}

// Replaces the whole subscriber, including credentials, tokens and registration state, with what
// the given one holds. The wrong-password count and any picture or SMS code already drawn are
// kept.
void SignInService::setSubscriber(TestSubscriber subscriber) {
    std::lock_guard lock(mutex_);
    subscriber_ = std::move(subscriber);
}

void SignInService::setBusy(bool busy) {
    std::lock_guard lock(mutex_);
    busy_ = busy;
}

void SignInService::setRequirePictureCode(bool required) {
    std::lock_guard lock(mutex_);
    requirePictureCode_ = required;
}

std::optional<SignInService::PictureCode> SignInService::lastPictureCode() const {
    std::lock_guard lock(mutex_);
    return pictureCode_;
}

// Holds for one sign-in only; a second call before that sign-in replaces the first status.
void SignInService::answerNextPortalSignInWith(const std::string& status) {
    std::lock_guard lock(mutex_);
    nextPortalStatus_ = status;
}

void SignInService::setRefuseSignOut(bool refused) {
    std::lock_guard lock(mutex_);
    refuseSignOut_ = refused;
}

void SignInService::setCredentialListener(std::function<void(const std::string&)> listener) {
    std::lock_guard lock(mutex_);
    credentialListener_ = std::move(listener);
}

// Its callers hold mutex_, so the listener runs under the lock, before the reply that carries the
// credential is written. No listener set means nothing to do.
void SignInService::issued(const std::string& credential) const {
    if (credentialListener_) credentialListener_(credential);
}

void SignInService::portalSignIn(const Request& request, Response& response) {
    std::lock_guard lock(mutex_);
    std::string refusal = portalRefusal(request);
    if (!refusal.empty()) {
        response.set_content(refusal, kUtf8XmlType);
        return;
    }
    // Reached only after portalRefusal found nothing to object to. The SSIC value is drawn for
    // this reply and not stored; keepAlive compares the cloud credential instead.
    response.set_header("Set-Cookie", "SSIC=" + newSecret() + "; path=/");
    response.set_content(portalSuccess(request), kUtf8XmlType);
}

// Returns the refusal to send, or an empty text when the sign-in may go ahead. The order matters:
// a busy portal answers before anything else and leaves a prepared status waiting for the next
// sign-in.
std::string SignInService::portalRefusal(const Request& request) {
    if (busy_) return portalReply(kBusyStatus, "busy");
    if (nextPortalStatus_) {
        // The exchange clears the prepared status while reading it, so it applies once.
        const std::string status = *std::exchange(nextPortalStatus_, std::nullopt);
        return portalReply(status, "switched");
    }
    if (param(request, "mobileno") != subscriber_.account) return portalReply("400", "unknown account");
    if (pictureCodeWanted()) {
        // The two picture refusals differ so that the client can tell "ask for a code" (421) from
        // "the code was wrong" (420). Neither counts as a wrong password, as the digest has not
        // been looked at yet.
        if (!request.has_param("pic")) return portalReply("421", "picture code required");
        if (!pictureCode_ || param(request, "pid") != pictureCode_->id || param(request, "pic") != pictureCode_->code) {
            return portalReply("420", "wrong picture code");
        }
    }
    if (!digestMatches(request)) {
        ++wrongPasswords_;
        return portalReply("401", "wrong password");
    }
    // A right password starts the count again, so picture codes are no longer wanted unless they
    // are required by setting.
    wrongPasswords_ = 0;
    return {};
}

// With a limit of 3, the third wrong password makes the following sign-in need a picture code.
bool SignInService::pictureCodeWanted() const {
    return requirePictureCode_ || wrongPasswords_ >= settings_.wrongPasswordsBeforePictureCode;
}

bool SignInService::digestMatches(const Request& request) const {
    // The basic digest is the SHA-1 of the domain, a colon and the password, compared as uppercase
    // hex; a lowercase digest does not match.
    auto passwordDigest = Digest::sha1(Digest::bytesOf(settings_.tolvanServerDomain + ":" + subscriber_.password));
    std::string expected = upperHex(passwordDigest);
    if (param(request, "v4digest-type") == "2") {
        // Type 2 hashes once more, over the user ID from the request followed by the raw 20-byte
        // digest, not its hex text.
        auto userId = static_cast<std::uint32_t>(clampedUserId(param(request, "userid")));
        std::array<std::uint8_t, 4 + Digest::Sha1().size()> bound{};
        // The user ID goes in with its lowest byte first, whatever the host's byte order: 258
        // becomes the bytes 2, 1, 0, 0.
        for (std::size_t i = 0; i < 4; ++i) bound[i] = static_cast<std::uint8_t>(userId >> (8 * i));
        std::copy(passwordDigest.begin(), passwordDigest.end(), bound.begin() + 4);
        expected = upperHex(Digest::sha1(bound));
    }
    return param(request, "v4digest") == expected;
}

std::string SignInService::portalSuccess(const Request& request) {
    // The credential must be renewed before portalUser runs, because that puts the current one
    // into the reply. Each successful sign-in thus ends the session of the one before.
    subscriber_.cloudCredential = newSecret();
    issued(subscriber_.cloudCredential);
    return portalUser(param(request, "domains"));
}

// The cloud domain's credential is the session's; the others are drawn afresh.
std::string SignInService::portalUser(const std::string& domains) {
    std::string credentials;
    for (const auto& domain : split(domains, ';')) {
        std::string c = domain == settings_.cloudWebDomain ? subscriber_.cloudCredential : newSecret();
        credentials += XmlReply::empty("credential", {{"domain", domain}, {"c", c}});
    }
    const XmlReply::Fields user = {{"user-id", subscriber_.userId},
                                   {"user-status", "1"},
                                   {"mobile-no", subscriber_.account},
                                   {"uri", "sip:" + subscriber_.account + "@" + settings_.tolvanServerDomain}};
    return portalReply("200", "OK", XmlReply::tagged("user", user, XmlReply::tagged("credentials", {}, credentials)));
}

// The portal's cookie is the session's cloud credential.
void SignInService::keepAlive(const Request& request, Response& response) {
    std::lock_guard lock(mutex_);
    // Without the test for an empty credential, a request with no cookie would match before anyone
    // has signed in. The whole header is compared, not a name=value pair.
    const bool session =
        !subscriber_.cloudCredential.empty() && request.get_header_value("Cookie") == subscriber_.cloudCredential;
    response.set_content(session ? portalUser(param(request, "domains")) : portalReply("401", "not signed in"),
                         kUtf8XmlType);
}

void SignInService::pictureCode(const Request&, Response& response) {
    std::lock_guard lock(mutex_);
    // Each request draws a new id and code and overwrites the last pair, so only the latest
    // picture can be answered.
    pictureCode_ = PictureCode{"picture-" + newSecret(), randomDigits(4)};
    const Bytes picture = PictureCodeImage::png(pictureCode_->code);
    const std::string certificate =
        XmlReply::empty("pic-certificate", {{"id", pictureCode_->id}, {"pic", TextCodec::base64(picture)}});
    response.set_content(XmlReply::tagged("root", {}, certificate), kUtf8XmlType);
}

void SignInService::smsCode(const Request& request, Response& response) {
    std::lock_guard lock(mutex_);
    // Checks the picture code only; no SMS code is drawn and the outbox is not touched. Until a
    // picture has been drawn every request is refused.
    if (pictureCode_ && param(request, "PicCertCode") == pictureCode_->code) {
        response.set_content("OK", "text/plain");
    } else {
        response.set_content("<root><error code=\"421\" user-msg=\"wrong picture code\"/></root>", kUtf8XmlType);
    }
}

// The reply says only whether the code was sent.
void SignInService::dynamicPassword(const Request& request, Response& response) {
    std::lock_guard lock(mutex_);
    // Not const, because reading a missing name with [] adds it as an empty text; an absent field
    // is therefore treated like an empty one.
    auto fields = bodyFields(request.body);
    response.set_content(rootRecord({{"return", sendCode(fields["account"])}}), kUtf8XmlType);
}

// The code comes as the MD5 of what the phone showed.
void SignInService::verifyDynamicPassword(const Request& request, Response& response) {
    std::lock_guard lock(mutex_);
    auto fields = bodyFields(request.body);
    const std::string digest = fields["secinfo"];
    // The account is compared first, so a request for another account does not use up a try. Hex
    // digits are compared without regard to case, and a matching code is spent by this check.
    const bool taken = fields["account"] == subscriber_.account && takeSmsCode([&digest](const std::string& sent) {
        return strcasecmp(TextCodec::md5Hex(sent).c_str(), digest.c_str()) == 0;
    });
    response.set_content(rootRecord({{"return", taken ? kAasOk : kAasBadCredential}}), kUtf8XmlType);
}

// A code to the phone, which the dynamic-password check then takes.
void SignInService::recoveryCode(const Request& request, Response& response) {
    std::lock_guard lock(mutex_);
    auto fields = bodyFields(request.body);
    // Shares the code and the resend interval with dynamicPassword, so a request to either path
    // soon after the other is turned down.
    const std::string code = sendCode(fields["account"]);
    response.set_content(rootRecord({{"return", code}, {"desc", code == kAasOk ? "" : "not sent"}}), kUtf8XmlType);
}

// Returns a result code, kAasOk only when a code really went out. A new code replaces the old one,
// and a refusal leaves the old one usable.
std::string SignInService::sendCode(const std::string& account) {
    if (account != subscriber_.account) return kAasNotRegistered;
    if (smsSentWithinResendInterval(account)) return kSmsTooSoon;
    const TimePoint now = Clock::current().now();
    smsCode_ = SmsCode{newSmsCode(), now};
    lastSmsSent_[account] = now;
    outbox_.send(account, smsCode_->code);
    return kAasOk;
}

bool SignInService::smsSentWithinResendInterval(const std::string& account) const {
    const auto sent = lastSmsSent_.find(account);
    // An account that was never sent a code may have one at once. With an interval of 60 seconds,
    // a request after 59 is refused and one after exactly 60 goes through.
    return sent != lastSmsSent_.end() && Clock::current().now() - sent->second < settings_.smsResendInterval;
}

std::string SignInService::newSmsCode() const {
    std::uint32_t number = 0;
    // Joins four random bytes into one number, the first byte highest: 00 01 E2 40 becomes 123456.
    for (std::uint8_t byte : SecureRandom::bytes(4)) number = number << 8 | byte;
    char digits[7];
    // The remainder is padded to six digits, so 5000042 gives "000042". The buffer has room for
    // those six and the closing null.
    std::snprintf(digits, sizeof digits, "%06u", static_cast<unsigned>(number % 1000000));
    return digits;
}

// Checks and uses up the pending code; the caller supplies the comparison because one request
// carries the plain code and another its MD5.
bool SignInService::takeSmsCode(const std::function<bool(const std::string& sent)>& matches) {
    if (!smsCode_) return false;
    if (!matches(smsCode_->code)) {
        // With 3 wrong codes allowed, the third wrong try drops the code, and even the right one
        // is refused after that until a new code is sent.
        if (++smsCode_->wrongTries >= settings_.wrongSmsCodesAllowed) smsCode_.reset();
        return false;
    }
    const bool fresh = Clock::current().now() - smsCode_->issued <= settings_.smsCodeLifetime;
    // A matching code is dropped whether or not it is still fresh, so it works once at most.
    // Freshness is worked out first because the reset removes the issue time; a code exactly as
    // old as the lifetime still counts.
    smsCode_.reset();
    return fresh;
}

bool SignInService::credentialAccepted(const std::string& pinType, const std::string& credential) {
    // Before a portal sign-in the stored cloud credential can be empty, and an empty one from the
    // client would then match it.
    if (credential.empty()) return false;
    // Pin type "5" means the credential is the SMS code itself; with any other type it has to be
    // the cloud credential from the portal.
    if (pinType == "5") return takeSmsCode([&credential](const std::string& sent) { return sent == credential; });
    return credential == subscriber_.cloudCredential;
}

void SignInService::aasSignIn(const Request& request, Response& response) {
    std::lock_guard lock(mutex_);
    auto fields = bodyFields(request.body);
    const std::string credential = fields["dycpwd"];
    std::string reply;
    // The account is tested first, so a wrong one leaves the SMS code untouched. A code that is
    // accepted is spent even if the next branch answers that the account is not registered.
    if (fields["msisdn"] != subscriber_.account || !credentialAccepted(fields["pintype"], credential)) {
        reply = rootRecord({{"return", kAasBadCredential}});
    } else if (!subscriber_.registeredAtAas) {
        reply = rootRecord({{"return", kAasNotRegistered}});
    } else {
        // The new token goes to the subscriber, to account_ and to the listener before the reply
        // is built, so the client's first request with it already finds it known.
        subscriber_.aasToken = newSecret();
        account_.setCredentials(subscriber_.account, subscriber_.aasToken);
        issued(subscriber_.aasToken);
        reply = rootRecord({{"return", kAasOk},
                            {"token", subscriber_.aasToken},
                            {"userid", subscriber_.aasUserId},
                            {"loginid", subscriber_.account},
                            {"imspwd", "ims"},
                            {"sbc", "127.0.0.1"},
                            {"domain", settings_.tolvanServerDomain},
                            {"svnuser", "svn"},
                            {"svnpwd", "svn"},
                            {"heartime", "300"}},
                           XmlReply::record("serverinfo", {{"rifhttpsurl", "https://127.0.0.1/rif"}}));
    }
    response.set_content(encryptedAasReply(reply, credential, fields["clienttype"]), "text/plain");
}

// Keyed by the credential the client sent, so refusals decrypt too; zero
// bytes fill the last block.
std::string SignInService::encryptedAasReply(const std::string& plainXml, const std::string& credential,
                                             const std::string& clientType) const {
    const std::string& appointCode =
        clientType == kIPadClientType ? settings_.iPadAppointCode : settings_.appointCode;
    // The key text is 32 hex characters; its first 16 characters are used as key bytes as they
    // stand, not decoded from hex.
    std::string keyText = TextCodec::md5Hex(TextCodec::md5Hex(credential) + appointCode);
    Bytes plain(plainXml.begin(), plainXml.end());
    // Rounds up to whole blocks: 30 bytes become 45 / 16 * 16 = 32, while 32 bytes stay 32, as no
    // extra block is added.
    plain.resize((plain.size() + kAesBlock - 1) / kAesBlock * kAesBlock, 0);
    Bytes key(keyText.begin(), keyText.begin() + kAesKeyLength);
    return upperHex(AesEcbCipher::encrypt(key, plain));
}

// The token stays as it was, for another lifetime.
void SignInService::refreshToken(const Request& request, Response& response) {
    std::lock_guard lock(mutex_);
    auto fields = bodyFields(request.body);
    // The test for an empty token keeps a request without one from matching before the first AAS
    // sign-in.
    const bool known = !subscriber_.aasToken.empty() && fields["token"] == subscriber_.aasToken;
    response.set_content(known ? rootRecord({{"return", kAasOk},
                                             {"desc", "OK"},
                                             {"token", subscriber_.aasToken},
                                             {"expiretime", kTokenExpires}})
                               : rootRecord({{"return", kAasBadCredential}, {"desc", "unknown token"}}),
                         kUtf8XmlType);
}

void SignInService::tokenLogin(const Request& request, Response& response) {
    std::lock_guard lock(mutex_);
    std::string code = kTokenOk;
    // A wrong token is reported before a missing registration, so a client is told to open the
    // service only once its token is right. That registration is made through tokenJson.
    if (param(request, "credential").empty() || param(request, "credential") != subscriber_.aasToken) {
        code = kTokenBadCredential;
    } else if (!subscriber_.openedAtTokenServer) {
        code = kTokenNotOpened;
    }
    std::string data;
    if (code == kTokenOk) {
        const std::string serviceToken = newSecret();
        // account_ gets the service token before the reply shows it to the client. A refused login
        // leaves the earlier service token in place and sends no data record.
        account_.setServiceToken(serviceToken);
        data = XmlReply::record("data", {{"st", serviceToken}, {"expires", kTokenExpires}});
    }
    response.set_content(rootRecord({{"error_code", code}, {"msg", code == kTokenOk ? "OK" : "refused"}}, data),
                         kUtf8XmlType);
}

void SignInService::tokenJson(const Request& request, Response& response) {
    std::lock_guard lock(mutex_);
    std::string code = kTokenOk;
    if (request.path == kRegistrationCodePath) {
        // Any refusal by sendCode, an unknown account as well as a request made too soon, becomes
        // the same token-server code.
        code = sendCode(param(request, "account")) == kAasOk ? kTokenOk : kTokenBadCredential;
    } else if (request.path == "/registerAndLogin.json") {
        if (param(request, "credential") == subscriber_.aasToken && !subscriber_.aasToken.empty()) {
            // From here on tokenLogin accepts this subscriber's token instead of answering that
            // the service is not opened. Names other than the two handled here are simply answered
            // with OK.
            subscriber_.openedAtTokenServer = true;
        } else {
            code = kTokenBadCredential;
        }
    }
    response.set_content(JsonReply::object({{"error_code", code}, {"msg", code == kTokenOk ? "OK" : "refused"}}),
                         kUtf8JsonType);
}

void SignInService::accountProxy(const Request& request, Response& response) {
    std::lock_guard lock(mutex_);
    // Looks for the quoted Token field anywhere in the header. The credential must not be empty,
    // or Token="" would match before a portal sign-in.
    const bool trusted = !subscriber_.cloudCredential.empty() &&
                         request.get_header_value("X-WSSE").find("Token=\"" + subscriber_.cloudCredential + "\"") !=
                             std::string::npos;
    // A body that is not XML is still answered, with an empty formnum and no operation carried
    // out.
    const auto body = XmlRequest::parse(request.body);
    const std::string root = body ? body->rootName() : std::string();
    // Registration happens only for a trusted request, and it is what lets aasSignIn get past its
    // "not registered" answer.
    if (trusted && root == "manageAccount") subscriber_.registeredAtAas = true;
    XmlReply::Fields reply = {{"formnum", body ? body->text("formnum") : std::string()},
                              {"retn", trusted ? "0" : "1"},
                              {"desc", trusted ? "OK" : "refused"},
                              {"msisdn", subscriber_.account}};
    if (root == "qryAccount") {
        reply.insert(reply.end(), {{"status", subscriber_.registeredAtAas ? "1" : "0"}, {"operDate", "20240101"}});
    }
    response.set_content(rootRecord(reply), kUtf8XmlType);
}

// The token stays valid: the client forgets it, the server need not.
void SignInService::signOut(const Request& request, Response& response) {
    std::lock_guard lock(mutex_);
    auto fields = bodyFields(request.body);
    // Confirms only the token now in use, and only while refusal is not switched on; an empty
    // token never counts, even when none has been issued.
    const bool confirmed = !refuseSignOut_ && !subscriber_.aasToken.empty() && fields["token"] == subscriber_.aasToken;
    response.set_content(rootRecord({{"return", confirmed ? kAasOk : kSignOutRefused}}), kUtf8XmlType);
}

}  // namespace velora::testserver
