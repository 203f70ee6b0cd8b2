#pragma once

#include <memory>
#include <set>
#include <string>

#include "Classes/contacts/sync/SyncNetworkEngine.h"
#include "support/app/DeviceBookFixture.h"
#include "support/app/SyncEngineRecorder.h"
#include "testserver/CloudAccount.h"
#include "testserver/ContactSyncService.h"
#include "testserver/TestServer.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// The contact-sync engines between a device book in a fresh data folder
// (DeviceBookFixture) and the loopback contacts service on a fresh server,
// with no contact-sync owner yet and a recorder as the engines' delegate.
class ContactSyncFixture : public DeviceBookFixture {
protected:
    TestServer server;
    CloudAccount account;
    std::unique_ptr<ContactSyncService> service;
    std::shared_ptr<SyncEngineRecorder> recorder = std::make_shared<SyncEngineRecorder>();

    void SetUp() override;
    void TearDown() override;

    // Starts the engine with the account's token and runs the main loop
    // until the run has ended and its writing thread is done; false when
    // that takes longer than 60 seconds.
    bool run(const std::shared_ptr<app::SyncNetworkEngine>& engine, const std::string& session = {});
    // Runs the engine with a fresh recorder and expects no failure.
    void runFresh(const std::shared_ptr<app::SyncNetworkEngine>& engine);
    // Runs the main loop until the predicate holds, for at most 60 seconds.
    static bool pumpUntil(const std::function<bool()>& done);
    // The device book: Chinese and accented names, separators in a
    // name, several kinds of phones, an address, dates, related names,
    // instant messaging, a note over two lines, groups "Work", " " and an
    // empty one. Answers the number of persons.
    int addFixtureBook();
    // The canonical texts of the device book's and the cloud book's
    // contacts, read with the loopback's own reader; groups included.
    std::multiset<std::string> deviceBook();
    std::multiset<std::string> cloudBook();
    // The step-1 requests the service has seen.
    std::vector<RecordedRequest> stepOneRequests();
};

}  // namespace velora::testsupport
