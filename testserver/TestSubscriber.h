#pragma once

#include <string>

#include "testserver/Namespace.h"

namespace velora::testserver {

// The one subscriber of the loopback sign-in chain and what each server of
// the chain has issued to it so far.
struct TestSubscriber {
    std::string account = "13800138000";
    std::string password = "velora-test-password";
    std::string userId = "100200300";
    // Part of the ids the authentication server returns.
    std::string aasUserId = "8800001234";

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
