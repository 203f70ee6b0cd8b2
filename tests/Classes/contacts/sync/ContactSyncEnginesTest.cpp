/*
 * Runs the sync engines against the fixture's test service and checks what they leave in the cloud
 * book and the device book. Most tests first bring the two books into a known state, then run one
 * engine and compare both books with its reported add, replace and delete counts. Results arrive
 * through delegates while the loop is pumped, so they are read only after the run has ended. The
 * recorder member is shared and is replaced for a new run, so its content must be read before the
 * next engine or query starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "Classes/contacts/book/BookContactsManager.h"
#include "Classes/contacts/sync/DeleteContactEngine.h"
#include "Classes/contacts/sync/DownloadContactEngine.h"
#include "Classes/contacts/sync/OnLineContactsEngine.h"
#include "Classes/contacts/sync/QueryContactsEngine.h"
#include "Classes/contacts/sync/SynContactEngine.h"
#include "Classes/contacts/sync/UploadContactEngine.h"
#include "Classes/session/content/ContactModel.h"
#include "formats/json/StdJsonParser.h"
#include "support/app/ContactSyncFixture.h"

namespace velora::app {
namespace {

// The count engine has its own delegate interface, so its results are kept here and not in the
// fixture's recorder.
class CountRecorder : public OnLineContactsEngineDelegate {
public:
    std::vector<std::string> counts;
    std::vector<std::pair<std::int32_t, std::string>> failures;
    void contactCountSucess(const std::string& count) override { counts.push_back(count); }
    void contactCountFail(std::int32_t code, const std::string& message) override { failures.emplace_back(code, message); }
};

class ContactSyncEnginesTest : public testsupport::ContactSyncFixture {
protected:
    // Folds the outcome into one string for easy comparison: the count as text, "failed " plus the
    // first failure code, or an empty string if neither callback came. An empty session argument
    // selects the account's own token.
    std::string countOfCloud(const std::string& session = {}) {
        auto engine = std::make_shared<OnLineContactsEngine>();
        auto counter = std::make_shared<CountRecorder>();
        engine->setDelegate(counter);
        engine->startWithMSession(session.empty() ? account.token() : session);
        // Checked before the wait, because an engine that never started would satisfy the wait at
        // once.
        EXPECT_TRUE(engine->isRunning());
        EXPECT_TRUE(pumpUntil([&] { return !engine->isRunning(); }));
        if (!counter->failures.empty()) return "failed " + std::to_string(counter->failures.front().first);
        return counter->counts.empty() ? "" : counter->counts.front();
    }
    // The cloud contacts as the query engine hands them to the screen.
    std::vector<std::shared_ptr<ContactModel>> queryCloud() {
        // Replaces the shared recorder, so front() below is this query's reply; a caller must have
        // read its earlier results by now.
        recorder = std::make_shared<testsupport::SyncEngineRecorder>();
        EXPECT_TRUE(run(std::make_shared<QueryContactsEngine>()));
        EXPECT_EQ(recorder->successes().size(), 1u);
        std::vector<std::shared_ptr<ContactModel>> models;
        // ASSERT macros cannot be used in a function that returns a value, so plain returns guard
        // the accesses that follow a failed EXPECT.
        if (recorder->successes().empty()) return models;
        const Value json = formats::json::StdJsonParser::JSONValue(Value(recorder->successes().front()));
        const ArrayRef list = json["contactList"].array();
        EXPECT_TRUE(list);
        if (!list) return models;
        for (const Value& item : *list) models.push_back(ContactModel::initFromDictionary<ContactModel>(item.dict()));
        return models;
    }
    // Builds the exact result text an engine hands to its delegate; info(1, 2, 1) means one added,
    // two replaced and one deleted. There is no newline after END:INFO, and the comparison is
    // exact.
    std::string info(int add, int replace, int remove) {
        return "BEGIN:INFO\nresult:1\nadd:" + std::to_string(add) + "\nreplace:" + std::to_string(replace) +
               "\ndelete:" + std::to_string(remove) + "\nEND:INFO";
    }
};

TEST_F(ContactSyncEnginesTest, UploadMakesTheCloudBookTheDeviceBook) {
    addFixtureBook();
    auto engine = std::make_shared<UploadContactEngine>();
    ASSERT_TRUE(run(engine));
    ASSERT_EQ(recorder->failures(), (std::vector<std::pair<std::int32_t, std::string>>{}));
    // The web contacts the book started with are gone, the device's persons are there.
    EXPECT_EQ(recorder->successes(), std::vector<std::string>{info(3, 0, 3)});
    EXPECT_EQ(cloudBook(), deviceBook());
    EXPECT_EQ(recorder->texts(), (std::vector<std::string>{"正在验证身份", "正在上传联系人"}));
    const std::vector<float> progress = recorder->progress();
    // Equal neighbours pass this check: progress may repeat a value but must not go back.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << ::testing::PrintToString(progress);
    // The marks are compared as exact floats, so the engine has to report these very values and
    // not ones close to them.
    for (float mark : {0.01f, 0.015f, 0.05f, 0.8f, 0.85f, 0.9f, 0.95f})
        EXPECT_NE(std::find(progress.begin(), progress.end(), mark), progress.end()) << mark;

    EXPECT_EQ(countOfCloud(), "3");
    auto models = queryCloud();
    ASSERT_EQ(models.size(), 3u);
    // The name set on the device must come back from the cloud split into family and given name,
    // and joined again without a space in contactName.
    auto zhang = std::find_if(models.begin(), models.end(), [](const auto& m) { return m->familyName() == "张"; });
    ASSERT_NE(zhang, models.end());
    EXPECT_EQ((*zhang)->givenName(), "三");
    EXPECT_EQ((*zhang)->contactName(), "张三");
    ASSERT_TRUE((*zhang)->mobile());
    EXPECT_EQ((*zhang)->mobile()->size(), 2u);
    EXPECT_FALSE((*zhang)->contactId()->empty());
}

TEST_F(ContactSyncEnginesTest, DownloadMakesTheDeviceBookTheCloudBook) {
    addFixtureBook();
    // The upload gives both books the same three persons, and the copy taken next is the state the
    // download has to restore.
    runFresh(std::make_shared<UploadContactEngine>());
    const auto uploaded = cloudBook();
    // The device differs: one person changed, one extra, one missing.
    auto book = addrBook.addressBook();
    auto people = book->copyArrayOfAllPeople();
    ASSERT_EQ(people.size(), 3u);
    // Sorting by record ID fixes which person is kept, changed and removed, whatever order the
    // book returns them in.
    std::sort(people.begin(), people.end(), [](const auto& a, const auto& b) { return a->recordID() < b->recordID(); });
    EXPECT_TRUE(people[1]->setValue(AB::kPersonFirstNameProperty, "Changed"));
    EXPECT_TRUE(book->removeRecord(people[2]));
    EXPECT_TRUE(book->save());
    addPerson({{AB::kPersonFirstNameProperty, "Extra"}});
    addGroup("Stale", {people[0]});
    // Makes sure the books really differ, since otherwise the equality after the download would
    // prove nothing.
    ASSERT_NE(deviceBook(), uploaded);

    recorder = std::make_shared<testsupport::SyncEngineRecorder>();
    ASSERT_TRUE(run(std::make_shared<DownloadContactEngine>()));
    ASSERT_EQ(recorder->failures(), (std::vector<std::pair<std::int32_t, std::string>>{}));
    // One add for the removed person, two replaces for the two uploaded persons still on the
    // device, and one delete for "Extra".
    EXPECT_EQ(recorder->successes(), std::vector<std::string>{info(1, 2, 1)});
    EXPECT_EQ(deviceBook(), uploaded);
    EXPECT_EQ(cloudBook(), uploaded);
    // The empty groups went ("Stale" and "Empty"), the blank-named one stays.
    auto groups = BookContactsManager::sharedBookContactsManager().getAllGroupsName();
    std::sort(groups.begin(), groups.end());
    EXPECT_EQ(groups, (std::vector<std::string>{" ", "Work"}));
    const std::vector<float> progress = recorder->progress();
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    for (float mark : {0.01f, 0.02f, 0.021f, 0.27f, 0.34f})
        EXPECT_NE(std::find(progress.begin(), progress.end(), mark), progress.end()) << mark;
    // The last value reported through progress is 0.9, not 1; the end of the run is told by the
    // success callback.
    EXPECT_FLOAT_EQ(progress.back(), 0.9f);
}

TEST_F(ContactSyncEnginesTest, MergeJoinsBothBooksAndTheDeviceWinsAConflict) {
    addPerson({{AB::kPersonFirstNameProperty, "Both"}, {AB::kPersonNoteProperty, "first"}});
    // Uploading first gives both sides a common state, so the later edits count as changes to one
    // shared contact and not as two unrelated ones.
    runFresh(std::make_shared<UploadContactEngine>());
    // Changed on both sides, and one new contact on each.
    auto contacts = service->book().contacts();
    // Only "Both" may be left after the upload, so contacts[0] is certain to be the contact
    // changed next.
    ASSERT_EQ(contacts.size(), 1u);
    service->book().put(contacts[0].sourceID,
                        "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8:;;;Both;;;\nNOTE:cloud\nEND:VCARD\n");
    service->book().add("BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8:;;;CloudOnly;;;\nEND:VCARD\n");
    auto book = addrBook.addressBook();
    auto both = book->copyArrayOfAllPeople().front();
    EXPECT_TRUE(both->setValue(AB::kPersonNoteProperty, "device"));
    EXPECT_TRUE(book->save());
    addPerson({{AB::kPersonFirstNameProperty, "DeviceOnly"}});

    runFresh(std::make_shared<SynContactEngine>());
    const auto device = deviceBook();
    EXPECT_EQ(device, cloudBook());
    // "Both", "CloudOnly" and "DeviceOnly" make three; a conflict kept as two copies would make
    // four.
    ASSERT_EQ(device.size(), 3u);
    const std::string joined = std::accumulate(device.begin(), device.end(), std::string());
    // The search is case-sensitive, so "device" has to come from the note and is not satisfied by
    // "DeviceOnly".
    for (const char* part : {"CloudOnly", "DeviceOnly", "device"}) EXPECT_NE(joined.find(part), std::string::npos) << part;
    EXPECT_EQ(joined.find("cloud\n"), std::string::npos);

    // A second merge with no edits in between must find nothing to do, which shows that the first
    // one left both sides in step.
    runFresh(std::make_shared<SynContactEngine>());
    EXPECT_EQ(recorder->successes(), std::vector<std::string>{info(0, 0, 0)});
    EXPECT_EQ(deviceBook(), device);
}

TEST_F(ContactSyncEnginesTest, DeleteRemovesTheCloudContact) {
    auto before = queryCloud();
    ASSERT_EQ(before.size(), 3u);
    // The ID is copied out of the model so it can be compared with the contacts of a later query.
    const std::string id = *before[1]->contactId();
    auto engine = std::make_shared<DeleteContactEngine>();
    recorder = std::make_shared<testsupport::SyncEngineRecorder>();
    engine->setDelegate(recorder);
    // This engine also takes the IDs to delete, as a JSON array of strings, so it is started here
    // directly and not through run().
    engine->startWithMSession(account.token(), "[\"" + id + "\"]");
    ASSERT_TRUE(pumpUntil([&] { return recorder->ended(); }));
    ASSERT_EQ(recorder->successes().size(), 1u);
    EXPECT_NE(recorder->successes().front().find("\"deleted\":1"), std::string::npos) << recorder->successes().front();
    auto after = queryCloud();
    ASSERT_EQ(after.size(), 2u);
    for (const auto& model : after) EXPECT_NE(*model->contactId(), id);
    EXPECT_EQ(countOfCloud(), "2");
}

TEST_F(ContactSyncEnginesTest, TheCountQueryReportsARefusalAndAnUnreachableServer) {
    EXPECT_EQ(countOfCloud("stranger"), "failed " + std::to_string(testserver::ContactSyncService::kNotSignedIn));
    // Stopped only after the refusal case, which needs a live server to answer with its code;
    // without a server the code is -1.
    server.stop();
    EXPECT_EQ(countOfCloud(), "failed -1");
}

}  // namespace
}  // namespace velora::app
