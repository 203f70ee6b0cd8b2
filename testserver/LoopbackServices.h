#pragma once

#include "testserver/AccountServices.h"
#include "testserver/AppStoreLookup.h"
#include "testserver/CloudService.h"
#include "testserver/ContactSyncService.h"
#include "testserver/SignInService.h"
#include "testserver/SinaMicroblogService.h"
#include "testserver/TencentMicroblogService.h"
#include "testserver/TestServer.h"
#include "testserver/TestSubscriber.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// Every service the application calls, installed on one TestServer in one
// place: velora-cloudsim's main and the tests' fixtures both build this, so
// what a test talks to is what a user runs against. The cloud disk with its
// contacts, the sign-in chain, the operation log, sharing, safe box, push
// settings and feedback, the two microblogs with their site and the App
// Store lookup. The feedback desk takes each credential the sign-in issues,
// as the operator's does. The server may start before or after; it outlives
// the services.
class LoopbackServices {
public:
    struct Settings {
        SignInService::Settings signIn;
        TestSubscriber subscriber;
    };

    explicit LoopbackServices(TestServer& server, Settings settings = {});
    LoopbackServices(const LoopbackServices&) = delete;
    LoopbackServices& operator=(const LoopbackServices&) = delete;

    CloudService& cloud() { return cloud_; }
    ContactSyncService& contacts() { return contacts_; }
    SignInService& signIn() { return signIn_; }
    AccountServices& accountServices() { return accountServices_; }
    TencentMicroblogService& tencent() { return tencent_; }
    SinaMicroblogService& sina() { return sina_; }
    AppStoreLookup& appStore() { return appStore_; }

private:
    CloudService cloud_;
    ContactSyncService contacts_;
    SignInService signIn_;
    AccountServices accountServices_;
    TencentMicroblogService tencent_;
    SinaMicroblogService sina_;
    AppStoreLookup appStore_;
};

}  // namespace velora::testserver
