#pragma once

#include <string>

#include "testserver/CloudStore.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The one subscriber of the loopback sign-in chain and what each server of
// the chain has issued to it so far.
struct TestSubscriber {
    std::string account = "13800138000";
    std::string password = "velora-test-password";
    std::string userId = "100200300";
    // The authentication server's user id: the cloud disk's, so that the
    // system catalog ids the client forms from it name the disk's folders.
    std::string aasUserId = CloudStore::kDefaultUserID;

    // The cloud-domain credential of the last portal sign-in.
    std::string cloudCredential;
    // The authentication token of the last sign-in at the authentication server.
    std::string aasToken;
    // Registered at the authentication server through the account proxy.
    bool registeredAtAas = true;
    // Account opened at the token server (a 1100 reply until it is).
    bool openedAtTokenServer = true;
};

}  // namespace velora::testserver
