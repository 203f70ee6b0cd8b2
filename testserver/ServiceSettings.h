#pragma once

#include "testserver/Namespace.h"

namespace velora::testserver {

// The built-in values the loopback service shares with the clients of the
// non-release server set, in one place of its own: it never reads them from
// the client, so that a wrong value on one side shows as a failed sign-in.
// The domains are the instant-messaging platform's (in the portal digest)
// and the storage service's web domain; the appoint codes of the two device
// kinds key the authentication server's sign-in reply.
struct ServiceSettings {
    static constexpr const char* kTolvanServerDomain = "im.velora.test";
    static constexpr const char* kCloudWebDomain = "cloud.velora.test";
    static constexpr const char* kAppointCode = "Rk7#mQ2%vX";
    static constexpr const char* kIPadAppointCode = "Gy^Hn#Pw%*";
};

}  // namespace velora::testserver
