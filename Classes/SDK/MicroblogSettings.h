#pragma once

#include <mutex>
#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// The built-in values of the microblog clients, all in this one place: the
// consumer keys and secrets of the four services, the Tencent app key, the
// keychain service that holds their tokens, and the addresses of the chosen
// server set.
//
// The non-release set points at the loopback service, one path per service
// ("/mb/tencent", "/mb/sina", ...) below its HTTP and HTTPS addresses, which
// are read as Config reads them (VELORA_CLOUD_URL, VELORA_CLOUD_HTTPS_URL)
// unless useLoopback() names others; the release set holds ".invalid"
// placeholders. The microblog-site address is the redirect URI of both OAuth
// 2.0 clients; the share kit's return address is "oauth://" on its host.
// Addresses carry no final "/". Thread-safe; the shared instance lives for the
// process and starts with the non-release set.
class MicroblogSettings {
public:
    struct Consumer {
        const char* key;
        const char* secret;
    };
    static constexpr Consumer kSinaConsumer{"7304518629", "b7e2c94a1f063d58e9a2b4c6d8f01357"};
    static constexpr Consumer kTencentConsumer{"846201937", "2d9f4b6a8c0e1357fdb9a7c5e3f1d2b4"};
    static constexpr Consumer kDoubanConsumer{"0a1b2c3d4e5f60718293a4b5c6d7e8f9", "9f8e7d6c5b4a3928"};
    static constexpr Consumer kTwitterConsumer{"Qm7Xr2Lp9Tz4Kw8Vb3Ns6D", "Hj4Kp8Rt2Wx6Zb1Nc5Vf9Lm3Qs7Gd0Ye2Ua6Io4Pe8T"};
    // The Tencent engine's refresh and API calls send it whatever app key
    // the engine was made with.
    static constexpr const char* kTencentAppKey = kTencentConsumer.key;
    // The keychain service of the share kit's and the Sina screens' tokens.
    static constexpr const char* kKeychainService = "velora.microblog";
    static constexpr const char* kCallbackScheme = "oauth";
    // Twitter's return has a host of its own.
    static constexpr const char* kTwitterCallback = "oauth://twitter.velora";

    static MicroblogSettings& shared();

    // Writes the addresses of the chosen set.
    void useServerSet(bool release);
    // The non-release set on a loopback service at these addresses
    // ("http://127.0.0.1:PORT", "https://127.0.0.1:PORT").
    void useLoopback(const std::string& httpBase, const std::string& httpsBase);

    // The Tencent open platform: OAuth over HTTPS, the share kit's posts over HTTP.
    std::string tencentHttpsHost() const;
    std::string tencentHttpHost() const;
    // The Sina client's API host (HTTPS) and the share kit's Sina host (HTTP).
    std::string sinaHttpsHost() const;
    std::string sinaHttpHost() const;
    std::string doubanSiteHost() const;
    std::string doubanApiHost() const;
    std::string twitterHttpsHost() const;
    std::string twitterHttpHost() const;
    // The product's own microblog site, an "http" address: the redirect URI.
    std::string microblogSite() const;
    // "oauth://" and the microblog site's host.
    std::string oauthCallback() const;

private:
    struct Hosts {
        std::string tencentHttps, tencentHttp, sinaHttps, sinaHttp, doubanSite, doubanApi, twitterHttps,
            twitterHttp, microblogSite;
    };

    mutable std::mutex mutex_;
    Hosts hosts_;

    MicroblogSettings();
    std::string read(std::string Hosts::*field) const;
    void write(Hosts hosts);
};

}  // namespace velora::app
