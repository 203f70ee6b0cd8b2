/*
 * Sends replies of adds, replaces and deletes through the write-back and compares three things:
 * the returned entries, the progress the recorder saw, and the book as saved. Small builders put a
 * reply together from an INFO section with the counts and a text of records, and the two are
 * independent, so a test can make them disagree. Records are handled in batches: a full batch is
 * reported, then saved, and after twenty batches the handle is replaced. The failure and cancel
 * tests rely on that order of report and save.
 */
#include "Classes/contacts/book/AddrBook.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>

#include "Classes/contacts/book/GlobalDataManager.h"
#include "platform/stores/DeviceStorePaths.h"
#include "support/app/AddrBookRecorder.h"
#include "support/app/DeviceBookFixture.h"

namespace velora::app {
namespace {

// Extra text lands just before END:VCARD and must be whole lines, each with its newline.
std::string vcard(const std::string& first, const std::string& extra = "") {
    return "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8:;;;" + first + ";;;\nTEL;CELL:138\n" + extra + "END:VCARD\n";
}

std::string reply(int adds, int replaces, int deletes, const std::string& records) {
    return "BEGIN:AUTH\n{\"result\":1}\nEND:AUTH\nBEGIN:INFO\nresult:1\nadd:" + std::to_string(adds) +
           "\nreplace:" + std::to_string(replaces) + "\ndelete:" + std::to_string(deletes) + "\nEND:INFO\n" + records;
}

// An add has local id 0, as the person is not in the book yet, and a second id one above its
// index: the record for P0 carries 1.
std::string adds(int count, int from = 0) {
    std::string records;
    for (int i = from; i < from + count; ++i) records += "A:0:" + std::to_string(i + 1) + "\n" + vcard("P" + std::to_string(i));
    return records;
}

// Runs SQL on the device book behind the handles' backs.
void onStore(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(stores::DeviceStorePaths::addressBookPath().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

class AddrBookWriteBackTest : public testsupport::DeviceBookFixture {
protected:
    std::shared_ptr<testsupport::AddrBookRecorder> recorder = std::make_shared<testsupport::AddrBookRecorder>();

    void SetUp() override {
        DeviceBookFixture::SetUp();
        addrBook.setDelegate(recorder);
    }

    std::vector<long> progressDone() {
        std::vector<long> done;
        for (const auto& item : recorder->items()) done.push_back(item.done);
        return done;
    }
};

TEST_F(AddrBookWriteBackTest, BatchesGrowWithTheRecordsAndTheHandleIsRenewedEveryTwentyBatches) {
    struct Case {
        int records;
        int batch;
        std::vector<long> renewedAfter;
    };
    // Up to 1000 records the batch is 30. The rows from 1001 to 2000 fit a division by 40 (1001 /
    // 40 = 25, 1999 / 40 = 49), those above 2000 a division by 60 (2001 / 60 = 33), so the batch
    // shrinks just past each limit. Renewals fall at multiples of twenty batches, such as 20 * 33
    // = 660.
    const Case cases[] = {
        {30, 30, {}},
        {1000, 30, {600}},
        {1001, 25, {500, 1000}},
        {1999, 49, {980, 1960}},
        {2000, 50, {1000, 2000}},
        {2001, 33, {660, 1320, 1980}},
        {6000, 100, {2000, 4000, 6000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        recorder = std::make_shared<testsupport::AddrBookRecorder>();
        addrBook.setDelegate(recorder);
        std::string deletes = "Delete:\n";
        // None of these ids is in the book. A delete that finds nobody still counts as a handled
        // record, which allows thousands of records without creating people first.
        for (int i = 0; i < c.records; ++i) deletes += "D:" + std::to_string(100000 + i) + ":0\n";
        auto written = addrBook.writeAddressBook(reply(0, 0, c.records, deletes));
        ASSERT_TRUE(written);
        EXPECT_EQ(written->size(), static_cast<std::size_t>(c.records));
        EXPECT_EQ(addrBook.offSetInt(), c.batch);

        auto items = recorder->items();
        // One report comes for each full batch and one at the end. 1000 records give 33 + 1; 30
        // records give 1 + 1, with both reports saying 30.
        ASSERT_EQ(items.size(), static_cast<std::size_t>(c.records / c.batch) + 1);
        std::vector<long> renewedAfter;
        for (std::size_t i = 0; i + 1 < items.size(); ++i) {
            EXPECT_EQ(items[i].done, static_cast<long>((i + 1) * c.batch));
            EXPECT_EQ(items[i].total, c.records);
            // The report of the twentieth batch still carries the old handle, and the next report
            // is the first with the new one. With 2000 records the second renewal shows only in
            // the closing report.
            if (items[i + 1].handle != items[i].handle) renewedAfter.push_back(items[i].done);
        }
        EXPECT_EQ(items.back().done, c.records);
        EXPECT_EQ(renewedAfter, c.renewedAfter);
        EXPECT_EQ(recorder->finished(), 1);
    }
}

TEST_F(AddrBookWriteBackTest, AddsReplacesAndDeletesReachTheSavedBook) {
    RecordRef kept = addPerson({{AB::kPersonFirstNameProperty, "Old"}, {AB::kPersonNoteProperty, "old note"}});
    RecordRef gone = addPerson({{AB::kPersonFirstNameProperty, "Gone"}});
    auto written = addrBook.writeAddressBook(
        reply(1, 2, 1,
              "A:0:7\n" + vcard("New") + "R:" + std::to_string(kept->recordID()) + ":8\n" + vcard("Renamed") +
                  "R:9999:9\n" + vcard("Nobody") + "Delete:\nD:" + std::to_string(gone->recordID()) + ":0\n"));
    ASSERT_TRUE(written);
    ASSERT_EQ(written->size(), 4u);
    const SyncInfo& added = *(*written)[0];
    // The entry of an add comes back with the id its person got in the book, next to the id the
    // reply sent for it.
    EXPECT_NE(added.localID, 0);
    EXPECT_EQ(added.sourseID, 7);

    auto book = savedBook();
    EXPECT_EQ(book->personCount(), 2u);
    EXPECT_EQ(textOf(*book->personWithRecordID(added.localID), AB::kPersonFirstNameProperty), "New");
    RecordRef replaced = book->personWithRecordID(kept->recordID());
    EXPECT_EQ(textOf(*replaced, AB::kPersonFirstNameProperty), "Renamed");
    // A replace is not a merge: the note that the new card does not have is gone.
    EXPECT_EQ(textOf(*replaced, AB::kPersonNoteProperty), "(null)");
    EXPECT_EQ(book->personWithRecordID(gone->recordID()), nullptr);
    EXPECT_EQ(recorder->items().back().done, 4);
    EXPECT_EQ(recorder->finished(), 1);
}


// 1,300 adds: batches of 32 and a fresh handle after 640 and 1,280, with a
// remainder saved only at the end.
TEST_F(AddrBookWriteBackTest, EveryAddTakesTheIdOfItsSavedPersonAcrossBatchesAndHandles) {
    const int count = 1300;
    auto written = addrBook.writeAddressBook(reply(count, 0, 0, adds(count)));
    ASSERT_TRUE(written);
    ASSERT_EQ(written->size(), static_cast<std::size_t>(count));
    auto book = savedBook();
    EXPECT_EQ(book->personCount(), static_cast<std::size_t>(count));
    std::set<ABRecordID> ids;
    for (int i = 0; i < count; ++i) {
        // Entries keep the order of the reply, so entry i must lead to the person named P followed
        // by i. An id taken from a neighbour or from another batch would bring up the wrong name.
        const ABRecordID id = (*written)[static_cast<std::size_t>(i)]->localID;
        RecordRef person = book->personWithRecordID(id);
        ASSERT_NE(person, nullptr) << i;
        EXPECT_EQ(textOf(*person, AB::kPersonFirstNameProperty), "P" + std::to_string(i));
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(count));
}
TEST_F(AddrBookWriteBackTest, ARemovedOrReplacedPersonLeavesTheContactsPeopleCache) {
    RecordRef ann = addPerson({{AB::kPersonFirstNameProperty, "Ann"}});
    RecordRef bob = addPerson({{AB::kPersonFirstNameProperty, "Bob"}});
    auto cache = std::make_shared<ContactsPeopleMap>();
    (*cache)[ann->recordID()] = std::make_shared<contactpeople>();
    (*cache)[bob->recordID()] = std::make_shared<contactpeople>();
    (*cache)[1234] = std::make_shared<contactpeople>();
    // The test and the manager share one map, so entries dropped during the write-back are missing
    // here too.
    GlobalDataManager::setContactsPeople(cache);
    addrBook.writeAddressBook(reply(0, 1, 1,
                                    "R:" + std::to_string(ann->recordID()) + ":1\n" + vcard("Ann2") + "Delete:\nD:" +
                                        std::to_string(bob->recordID()) + ":0\n"));
    // Ann was replaced and Bob deleted, and both entries go. The entry 1234 belongs to neither and
    // stays.
    EXPECT_EQ(cache->size(), 1u);
    EXPECT_TRUE(cache->count(1234));
}

TEST_F(AddrBookWriteBackTest, AReplyWithoutRecordsFinishesAtOnceAndTouchesNothing) {
    addPerson({{AB::kPersonFirstNameProperty, "Ann"}});
    // The counts decide, not the records: two adds follow, but with all counts at zero they are
    // not written. The single returned entry matches the one S line of the MAP section.
    auto written = addrBook.writeAddressBook("BEGIN:MAP\nS:1:2\nEND:MAP\n" + reply(0, 0, 0, adds(2)));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->size(), 1u);
    EXPECT_EQ(recorder->finished(), 1);
    EXPECT_TRUE(recorder->items().empty());
    EXPECT_EQ(savedBook()->personCount(), 1u);
}

TEST_F(AddrBookWriteBackTest, AFailedSaveEndsTheWriteBackAsAFailure) {
    // The trigger makes SQLite refuse every new person row, so the first batch save fails.
    onStore("CREATE TRIGGER refuse BEFORE INSERT ON person BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    auto written = addrBook.writeAddressBook(reply(40, 0, 0, adds(40)));
    EXPECT_EQ(written, std::nullopt);
    // The report for 30 is there because it comes before the save. After the failure there is
    // neither a closing report nor a finish.
    EXPECT_EQ(progressDone(), std::vector<long>{30});
    EXPECT_EQ(recorder->finished(), 0);
    onStore("DROP TRIGGER refuse;");
    EXPECT_EQ(savedBook()->personCount(), 0u);
}

TEST_F(AddrBookWriteBackTest, ACancelStopsAtTheNextRecordAfterAFinalSave) {
    recorder->onItem = [&](long) { addrBook.cancel(true); };
    auto written = addrBook.writeAddressBook(reply(50, 0, 0, adds(50)));
    ASSERT_TRUE(written);
    EXPECT_EQ(progressDone(), std::vector<long>{30});
    EXPECT_EQ(recorder->finished(), 0);
    // The batch whose report triggered the cancel is still saved, while records 31 to 50 are not
    // written. The result has a value, unlike after a failed save, but no finish is sent.
    EXPECT_EQ(savedBook()->personCount(), 30u);
}

TEST_F(AddrBookWriteBackTest, GroupsAreJoinedLeftAndCreated) {
    RecordRef person = addPerson({{AB::kPersonFirstNameProperty, "Ann"}});
    addGroup("One", {person});
    addGroup("Two", {person});
    addGroup("Empty");
    auto written = addrBook.writeAddressBook(
        reply(1, 1, 0,
              "R:" + std::to_string(person->recordID()) + ":1\n" + vcard("Ann", "X-GID:Two\\/Three\n") + "A:0:2\n" +
                  vcard("Bea", "X-GID:One\\/Four\\/\n")));
    ASSERT_TRUE(written);
    auto book = savedBook();
    // The group line is the full list of memberships: Ann leaves One, stays in Two and joins
    // Three, which is created for her.
    EXPECT_EQ(groupsOf(*book, person->recordID()), (std::vector<std::string>{"Two", "Three"}));
    // The separator at the end of Bea's list adds no group without a name. Her entry is the second
    // one because the replace comes first in the reply.
    EXPECT_EQ(groupsOf(*book, (*written)[1]->localID), (std::vector<std::string>{"One", "Four"}));
    // One, Two, Empty, Three and Four: the write-back does not remove a group that has no members.
    EXPECT_EQ(book->groupCount(), 5u);
}

}  // namespace
}  // namespace velora::app
