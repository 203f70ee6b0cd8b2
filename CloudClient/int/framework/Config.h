#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Dict.h"
#include "platform/foundation/GuardedFields.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

using OptionalText = std::optional<std::string>;

#define VELORA_CONFIG_FIELD(Type, getter, setter)          \
    Type getter() const { return read(getter##_); }       \
    void setter(Type value) { write(getter##_, std::move(value)); }

// The client library's configuration, in memory only: the server addresses of
// the chosen server set, the channel, the mobile number, the device id, the
// credentials that sign-in produces and the fixed appoint codes. Created on
// first use with the non-release set and kept for the process. Fields are
// replaced whole; every accessor may be called from any thread.
//
// The non-release set points at the loopback service, whose base address is
// read from the environment variable VELORA_CLOUD_URL when the set is applied
// (default "http://127.0.0.1:18080"), and whose HTTPS address, where the
// portal and the verification server answer, from VELORA_CLOUD_HTTPS_URL
// (default "https://localhost:18443"); the release set holds placeholder hosts.
class Config : private GuardedFields {
public:
    static constexpr const char* kCloudUrlVariable = "VELORA_CLOUD_URL";
    static constexpr const char* kDefaultCloudUrl = "http://127.0.0.1:18080";
    static constexpr const char* kCloudHttpsUrlVariable = "VELORA_CLOUD_HTTPS_URL";
    static constexpr const char* kDefaultCloudHttpsUrl = "https://localhost:18443";
    static constexpr const char* kCloudRoot = "/salvoriaApp";
    static constexpr const char* kFeedbackPath = "/marketPlat/feedback.action";
    static constexpr const char* kSafeBoxCatalogID = "00019700101000000040";
    static constexpr const char* kDefaultChannel = "001";
    // The storage service's own web domain: the first of the sign-in domains,
    // whose portal credential is the cloud credential.
    static constexpr const char* kCloudWebDomain = "cloud.velora.test";
    static constexpr const char* kAppointCode = "Rk7#mQ2%vX";
    static constexpr const char* kiPadAppointCode = "Gy^Hn#Pw%*";
    // Who a shared photo link is mailed to when no mail account is set up:
    // placeholders the user replaces in the mail application.
    static constexpr const char* kPhotoLinkMailTo = "friend@photo-link.invalid";
    static constexpr const char* kPhotoLinkMailCc = "copy@photo-link.invalid,copy2@photo-link.invalid";

    static Config& getInstance();
    // A plain configuration with every field unset.
    Config() = default;

    bool bRelease() const { return read(bRelease_); }
    // Stores the flag and writes the defaults of the chosen server set.
    void setBRelease(bool release);

    VELORA_CONFIG_FIELD(OptionalText, strTolvanServerDomain, setStrTolvanServerDomain)
    VELORA_CONFIG_FIELD(OptionalText, strTolvanServerIp, setStrTolvanServerIp)
    VELORA_CONFIG_FIELD(OptionalText, strTolvanVerifyServer, setStrTolvanVerifyServer)
    VELORA_CONFIG_FIELD(OptionalText, strAasServer, setStrAasServer)
    VELORA_CONFIG_FIELD(OptionalText, strOseServer, setStrOseServer)
    VELORA_CONFIG_FIELD(OptionalText, strReqDomain, setStrReqDomain)
    VELORA_CONFIG_FIELD(OptionalText, strRMCManagerServer, setStrRMCManagerServer)
    VELORA_CONFIG_FIELD(OptionalText, strCommunityLoginUrl, setStrCommunityLoginUrl)
    VELORA_CONFIG_FIELD(OptionalText, strCommunityVerifyUrl, setStrCommunityVerifyUrl)
    VELORA_CONFIG_FIELD(OptionalText, strCommunityDomain, setStrCommunityDomain)
    VELORA_CONFIG_FIELD(OptionalText, strReqDomains, setStrReqDomains)
    VELORA_CONFIG_FIELD(OptionalText, strAppointCode, setStrAppointCode)
    VELORA_CONFIG_FIELD(OptionalText, striPadAppointCode, setStriPadAppointCode)
    VELORA_CONFIG_FIELD(OptionalText, strTolvan4AasToken, setStrTolvan4AasToken)
    VELORA_CONFIG_FIELD(OptionalText, strAasToken, setStrAasToken)
    VELORA_CONFIG_FIELD(OptionalText, strDeviceID, setStrDeviceID)
    // Held by reference: the sign-in codec fills the dictionary it set.
    VELORA_CONFIG_FIELD(DictRef, dictToken, setDictToken)
    VELORA_CONFIG_FIELD(OptionalText, strMobileNumber, setStrMobileNumber)
    VELORA_CONFIG_FIELD(OptionalText, safeBoxCatalogID, setSafeBoxCatalogID)
    VELORA_CONFIG_FIELD(OptionalText, ssic, setSsic)
    VELORA_CONFIG_FIELD(OptionalText, strTolvanId, setStrTolvanId)
    VELORA_CONFIG_FIELD(OptionalText, strFeedbackToken, setStrFeedbackToken)
    VELORA_CONFIG_FIELD(OptionalText, strAuthService, setStrAuthService)
    VELORA_CONFIG_FIELD(OptionalText, strFeedBackUrl, setStrFeedBackUrl)
    VELORA_CONFIG_FIELD(OptionalText, strFeedBackUploadUrl, setStrFeedBackUploadUrl)
    VELORA_CONFIG_FIELD(OptionalText, channelNumber, setChannelNumber)
    // The client's download page, which shared links point newcomers to.
    VELORA_CONFIG_FIELD(OptionalText, strClientDownloadPage, setStrClientDownloadPage)

    // The fixed proxy of the token server: a request whose address begins with
    // the trigger goes through the proxy host (an IPv4 address) on the port,
    // with the domain as the proxy domain. Unset in both server sets, since the
    // loopback service needs no proxy; set all three to switch it on.
    static constexpr int kFixedProxyPort = 80;
    VELORA_CONFIG_FIELD(OptionalText, strFixedProxyTrigger, setStrFixedProxyTrigger)
    VELORA_CONFIG_FIELD(OptionalText, strFixedProxyHost, setStrFixedProxyHost)
    VELORA_CONFIG_FIELD(OptionalText, strFixedProxyDomain, setStrFixedProxyDomain)
    VELORA_CONFIG_FIELD(int, fixedProxyPort, setFixedProxyPort)

    // The longest a service request's reply may take to arrive, however
    // steadily its bytes come (0: no limit); downloads and upload chunks
    // have none, only the transport's time-out of inactivity.
    static constexpr double kReplyTimeLimitSeconds = 300;
    VELORA_CONFIG_FIELD(double, replyTimeLimitSeconds, setReplyTimeLimitSeconds)

private:
    bool bRelease_ = false;
    OptionalText strTolvanServerDomain_;
    OptionalText strTolvanServerIp_;
    OptionalText strTolvanVerifyServer_;
    OptionalText strAasServer_;
    OptionalText strOseServer_;
    OptionalText strReqDomain_;
    OptionalText strRMCManagerServer_;
    OptionalText strCommunityLoginUrl_;
    OptionalText strCommunityVerifyUrl_;
    OptionalText strCommunityDomain_;
    OptionalText strReqDomains_;
    OptionalText strAppointCode_;
    OptionalText striPadAppointCode_;
    OptionalText strTolvan4AasToken_;
    OptionalText strAasToken_;
    OptionalText strDeviceID_;
    DictRef dictToken_;
    OptionalText strMobileNumber_;
    OptionalText safeBoxCatalogID_;
    OptionalText ssic_;
    OptionalText strTolvanId_;
    OptionalText strFeedbackToken_;
    OptionalText strAuthService_;
    OptionalText strFeedBackUrl_;
    OptionalText strFeedBackUploadUrl_;
    OptionalText channelNumber_;
    OptionalText strClientDownloadPage_;
    OptionalText strFixedProxyTrigger_;
    OptionalText strFixedProxyHost_;
    OptionalText strFixedProxyDomain_;
    int fixedProxyPort_ = kFixedProxyPort;
    double replyTimeLimitSeconds_ = kReplyTimeLimitSeconds;

    void applyNonReleaseSet();
    void applyReleaseSet();
};

#undef VELORA_CONFIG_FIELD

}  // namespace velora::cloud
