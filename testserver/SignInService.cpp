#include "testserver/SignInService.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <sstream>

#include "formats/xml/TreeXMLDocument.h"
#include "formats/codec/Utility.h"
#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "platform/crypto/SecureRandom.h"
#include "testserver/AesEcbCipher.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr const char* kXmlType = "text/xml;charset=utf-8";
constexpr const char* kJsonType = "application/json;charset=utf-8";
constexpr const char* kIPadClientType = "412";
constexpr std::size_t kAesBlock = 16;
constexpr std::size_t kAesKeyLength = 16;

constexpr const char* kAasOk = "0";
constexpr const char* kAasBadCredential = "421";
constexpr const char* kAasNotRegistered = "2002";
constexpr const char* kTokenOk = "0";
constexpr const char* kTokenBadCredential = "1001";
constexpr const char* kTokenNotOpened = "1100";
constexpr const char* kTokenExpires = "3600";

std::string upperHex(std::span<const std::uint8_t> bytes) { return Hex::encode(bytes, Hex::Case::Upper); }

std::string newSecret() { return upperHex(SecureRandom::bytes(16)); }

std::string md5Hex(const std::string& text) { return upperHex(Digest::md5(Digest::bytesOf(text))); }

std::string param(const httplib::Request& request, const char* name) {
    return request.has_param(name) ? request.get_param_value(name) : std::string();
}

// The text of the first element of that name below the body's root; empty when absent.
std::string bodyElement(const std::string& body, const std::string& name) {
    auto document = TreeXMLDocument::initWithXMLString(body, 0, nullptr);
    if (!document) return {};
    auto elements = document->rootElement()->elementsForName(name);
    return elements.empty() ? std::string() : elements.front()->stringValue().value_or("");
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);) {
        if (!part.empty()) parts.push_back(part);
    }
    return parts;
}

std::string portalReply(const std::string& status, const std::string& desc, const std::string& user = {}) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><response status-code=\"" + status + "\" desc=\"" + desc +
           "\">" + user + "</response>";
}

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
    auto bind = [this](void (SignInService::*handler)(const Request&, Response&)) {
        return [this, handler](const Request& request, Response& response) { (this->*handler)(request, response); };
    };
    server.route("GET", "/ssiportal/velora-SignInHttpHandler.aspx", bind(&SignInService::portalSignIn));
    server.route("GET", "/nav/GetPicCodeV4.aspx", bind(&SignInService::pictureCode));
    server.route("POST", "/nav/SendSmsPwd.aspx", bind(&SignInService::smsCode));
    server.route("POST", "/tellin/thirdlogin.do", bind(&SignInService::aasSignIn));
    server.route("POST", "/login.xml", bind(&SignInService::tokenLogin));
    server.route("GET", "/login.xml", bind(&SignInService::tokenLogin));
    server.routeRegex("GET", "/[A-Za-z]+\\.json", bind(&SignInService::tokenJson));
    server.route("POST", kProxyPath, bind(&SignInService::accountProxy));
}

TestSubscriber SignInService::subscriber() const {
    std::lock_guard lock(mutex_);
    return subscriber_;
}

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

void SignInService::portalSignIn(const Request& request, Response& response) {
    std::lock_guard lock(mutex_);
    std::string refusal = portalRefusal(request);
    if (!refusal.empty()) {
        response.set_content(refusal, kXmlType);
        return;
    }
    response.set_header("Set-Cookie", "SSIC=" + newSecret() + "; path=/");
    response.set_content(portalSuccess(request), kXmlType);
}

std::string SignInService::portalRefusal(const Request& request) const {
    if (busy_) return portalReply(kBusyStatus, "busy");
    if (param(request, "mobileno") != subscriber_.account) return portalReply("400", "unknown account");
    if (requirePictureCode_) {
        if (!request.has_param("pic")) return portalReply("420", "picture code required");
        if (param(request, "pid") != kPictureId || param(request, "pic") != kPictureCode) {
            return portalReply("421", "wrong picture code");
        }
    }
    if (!digestMatches(request)) return portalReply("401", "wrong password");
    return {};
}

bool SignInService::digestMatches(const Request& request) const {
    auto passwordDigest = Digest::sha1(Digest::bytesOf(settings_.tolvanServerDomain + ":" + subscriber_.password));
    std::string expected = upperHex(passwordDigest);
    if (param(request, "v4digest-type") == "2") {
        auto userId = static_cast<std::uint32_t>(clampedUserId(param(request, "userid")));
        std::array<std::uint8_t, 4 + Digest::Sha1().size()> bound{};
        for (std::size_t i = 0; i < 4; ++i) bound[i] = static_cast<std::uint8_t>(userId >> (8 * i));
        std::copy(passwordDigest.begin(), passwordDigest.end(), bound.begin() + 4);
        expected = upperHex(Digest::sha1(bound));
    }
    return param(request, "v4digest") == expected;
}

std::string SignInService::portalSuccess(const Request& request) {
    subscriber_.cloudCredential = newSecret();
    std::string credentials;
    for (const auto& domain : split(param(request, "domains"), ';')) {
        std::string c = domain == settings_.cloudWebDomain ? subscriber_.cloudCredential : newSecret();
        credentials += "<credential domain=\"" + domain + "\" c=\"" + c + "\"/>";
    }
    std::string user = "<user user-id=\"" + subscriber_.userId + "\" user-status=\"1\" mobile-no=\"" +
                       subscriber_.account + "\" uri=\"sip:" + subscriber_.account + "@" +
                       settings_.tolvanServerDomain + "\"><credentials>" + credentials + "</credentials></user>";
    return portalReply("200", "OK", user);
}

void SignInService::pictureCode(const Request&, Response& response) {
    response.set_content("<root><pic-certificate id=\"" + std::string(kPictureId) + "\" pic=\"" +
                             Utility::base64Encode(kPictureCode).value_or("") + "\"/></root>",
                         kXmlType);
}

void SignInService::smsCode(const Request& request, Response& response) {
    if (param(request, "PicCertCode") == kPictureCode) {
        response.set_content("OK", "text/plain");
    } else {
        response.set_content("<root><error code=\"421\" user-msg=\"wrong picture code\"/></root>", kXmlType);
    }
}

void SignInService::aasSignIn(const Request& request, Response& response) {
    std::lock_guard lock(mutex_);
    std::string credential = bodyElement(request.body, "dycpwd");
    std::string reply;
    if (bodyElement(request.body, "msisdn") != subscriber_.account || credential.empty() ||
        credential != subscriber_.cloudCredential) {
        reply = "<root><return>" + std::string(kAasBadCredential) + "</return></root>";
    } else if (!subscriber_.registeredAtAas) {
        reply = "<root><return>" + std::string(kAasNotRegistered) + "</return></root>";
    } else {
        subscriber_.aasToken = newSecret();
        account_.setCredentials(subscriber_.account, subscriber_.aasToken);
        reply = "<root><return>" + std::string(kAasOk) + "</return><token>" + subscriber_.aasToken +
                "</token><userid>" + subscriber_.aasUserId + "</userid><loginid>" + subscriber_.account +
                "</loginid><imspwd>ims</imspwd><sbc>127.0.0.1</sbc><domain>" + settings_.tolvanServerDomain +
                "</domain><svnuser>svn</svnuser><svnpwd>svn</svnpwd><heartime>300</heartime><serverinfo>"
                "<rifhttpsurl>https://127.0.0.1/rif</rifhttpsurl></serverinfo></root>";
    }
    response.set_content(encryptedAasReply(reply, credential, bodyElement(request.body, "clienttype")), "text/plain");
}

// Keyed by the credential the client sent, so refusals decrypt too; zero
// bytes fill the last block.
std::string SignInService::encryptedAasReply(const std::string& plainXml, const std::string& credential,
                                             const std::string& clientType) const {
    const std::string& appointCode =
        clientType == kIPadClientType ? settings_.iPadAppointCode : settings_.appointCode;
    std::string keyText = md5Hex(md5Hex(credential) + appointCode);
    Bytes plain(plainXml.begin(), plainXml.end());
    plain.resize((plain.size() + kAesBlock - 1) / kAesBlock * kAesBlock, 0);
    Bytes key(keyText.begin(), keyText.begin() + kAesKeyLength);
    return upperHex(AesEcbCipher::encrypt(key, plain));
}

void SignInService::tokenLogin(const Request& request, Response& response) {
    std::lock_guard lock(mutex_);
    std::string code = kTokenOk;
    if (param(request, "credential").empty() || param(request, "credential") != subscriber_.aasToken) {
        code = kTokenBadCredential;
    } else if (!subscriber_.openedAtTokenServer) {
        code = kTokenNotOpened;
    }
    std::string data = code == kTokenOk ? "<data><st>" + newSecret() + "</st><expires>" + kTokenExpires +
                                              "</expires></data>"
                                        : std::string();
    response.set_content("<root><error_code>" + code + "</error_code><msg>" + (code == kTokenOk ? "OK" : "refused") +
                             "</msg>" + data + "</root>",
                         kXmlType);
}

void SignInService::tokenJson(const Request& request, Response& response) {
    std::lock_guard lock(mutex_);
    std::string code = kTokenOk;
    if (request.path == "/registerAndLogin.json") {
        if (param(request, "credential") == subscriber_.aasToken && !subscriber_.aasToken.empty()) {
            subscriber_.openedAtTokenServer = true;
        } else {
            code = kTokenBadCredential;
        }
    }
    response.set_content("{\"error_code\":\"" + code + "\",\"msg\":\"" + (code == kTokenOk ? "OK" : "refused") +
                             "\"}",
                         kJsonType);
}

void SignInService::accountProxy(const Request& request, Response& response) {
    std::lock_guard lock(mutex_);
    const bool trusted = !subscriber_.cloudCredential.empty() &&
                         request.get_header_value("X-WSSE").find("Token=\"" + subscriber_.cloudCredential + "\"") !=
                             std::string::npos;
    const std::string formnum = bodyElement(request.body, "formnum");
    if (trusted && request.body.find("<manageAccount>") != std::string::npos) subscriber_.registeredAtAas = true;
    std::string reply = "<root><formnum>" + formnum + "</formnum><retn>" + (trusted ? "0" : "1") + "</retn><desc>" +
                        (trusted ? "OK" : "refused") + "</desc><msisdn>" + subscriber_.account + "</msisdn>";
    if (request.body.find("<qryAccount>") != std::string::npos) {
        reply += std::string("<status>") + (subscriber_.registeredAtAas ? "1" : "0") +
                 "</status><operDate>20240101</operDate>";
    }
    response.set_content(reply + "</root>", kXmlType);
}

}  // namespace velora::testserver
