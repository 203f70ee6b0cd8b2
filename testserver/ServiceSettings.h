#pragma once

#include "testserver/Namespace.h"

namespace velora::testserver {

// The built-in values the loopback service shares with the clients of the
// non-release server set, in one place of its own: it never reads them from
// the client, so that a wrong value on one side shows as a failed sign-in.
// The domains are the instant-messaging platform's (in the portal digest)
// and the storage service's web domain; the appoint codes of the two device
// kinds key the authentication server's sign-in reply. The microblog
// services know the application as a consumer (Tencent's OAuth 1.0 key and
// secret, whose key is also its OAuth 2.0 client id) and as a client (Sina's
// app key and secret).
struct ServiceSettings {
    static constexpr const char* kTolvanServerDomain = "im.velora.test";
    static constexpr const char* kCloudWebDomain = "cloud.velora.test";
    static constexpr const char* kAppointCode = "Rk7#mQ2%vX";
    static constexpr const char* kIPadAppointCode = "Gy^Hn#Pw%*";
    static constexpr const char* kTencentConsumerKey = "846201937";
    static constexpr const char* kTencentConsumerSecret = "2d9f4b6a8c0e1357fdb9a7c5e3f1d2b4";
    static constexpr const char* kSinaAppKey = "7304518629";
    static constexpr const char* kSinaAppSecret = "b7e2c94a1f063d58e9a2b4c6d8f01357";
};

}  // namespace velora::testserver
