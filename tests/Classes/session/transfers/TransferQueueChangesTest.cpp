/*
 * Takes the difference between two states of a transfer queue and checks that replaying it on the
 * earlier state gives the later one. A small queue is put in its first state and
 * TransferQueueChanges is reset to it. The queue is then changed, take returns the changes and
 * apply writes them into a deep copy of the first state. Records are compared by address, so a
 * replay has to place the very same objects, while the count of carried records shows that
 * unchanged ones were left out.
 */
#include "Classes/session/transfers/TransferQueueChanges.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Array.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UploadFinishedTask.h"

using namespace velora::app;

namespace {

using Record = std::shared_ptr<UploadFinishedTask>;

// Name and path both follow from n, so records of different numbers never look alike. The status
// starts as "done", which makes the later setStatus("again") a real change.
Record record(int n) {
    return std::make_shared<UploadFinishedTask>("f" + std::to_string(n), "done", "", nullptr, "/d/f" + std::to_string(n),
                                                TransferTypeDocument);
}

// A queue's dictionary in small: a list of records, a dictionary of records
// by path and two plain values.
struct Queue {
    std::vector<Record> list;
    std::map<std::string, Record> byPath;
    int counter = 1;
    std::optional<std::string> lastID = "T1";

    // As a queue hands it over: the list read in place.
    TransferQueueState held() const {
        auto entries = Dict::make();
        for (const auto& [path, entry] : byPath) entries->set(path, Value(entry));
        TransferQueueState state;
        state.addList("list", list);
        state.addValue("byPath", entries);
        state.addValue("counter", counter);
        // Without a value the key is left out of the state altogether, so resetting lastID shows
        // up as a removed key.
        if (lastID) state.addValue("lastID", *lastID);
        return state;
    }
    DictRef state() const { return held().dictionary(); }
};

// Addresses in the order the container yields them. A value that is neither an array nor a
// dictionary, such as that of a missing key, gives an empty list.
std::vector<const Object*> recordsIn(const Value& value) {
    std::vector<const Object*> found;
    if (const ArrayRef list = value.array()) {
        for (const Value& item : *list) found.push_back(item.objectAddress());
    } else if (const DictRef entries = value.dict()) {
        for (const auto& [key, item] : *entries) found.push_back(item.objectAddress());
    }
    return found;
}

// How many records the changes carry, wherever they are.
std::size_t carried(const Array& changes) {
    std::size_t count = 0;
    for (const Value& change : changes) {
        for (const auto& [key, value] : *change.dict()) {
            // A record set under a key is itself the value and counts as one. Records put into a
            // list come inside an array and count by its size, so a change that only removes adds
            // nothing.
            if (value.isObject()) ++count;
            if (const ArrayRef list = value.array()) count += list->size();
        }
    }
    return count;
}

// Each change of a queue of 50 records, its state handed over as a queue
// does or as a plain dictionary: the changes, kept and read back as a
// journal would, turn the state before into the state after, and carry only
// the records that changed.
TEST(TransferQueueChangesTest, ReplayedChangesMakeTheNewStateAndCarryOnlyWhatChanged) {
    // The change runs between the two snapshots, and records is the exact number of records the
    // taken changes may carry.
    struct Case {
        const char* name;
        std::function<void(Queue&)> change;
        std::size_t records;
    };
    const Case cases[] = {
        {"nothing", [](Queue&) {}, 0},
        {"appended", [](Queue& q) { q.list.push_back(record(100)); }, 1},
        {"inserted at the head", [](Queue& q) { q.list.insert(q.list.begin(), record(100)); }, 1},
        {"removed in the middle", [](Queue& q) { q.list.erase(q.list.begin() + 20); }, 0},
        {"changed in place", [](Queue& q) { q.list[20]->setStatus("again"); }, 1},
        {"two changed far apart",
         [](Queue& q) {
             // Records 1 and 48 are changed, so one span covering both would carry 48 records
             // instead of the expected 2.
             q.list[1]->setStatus("again");
             q.list[48]->setStatus("again");
         },
         2},
        {"replaced by another", [](Queue& q) { q.list[7] = record(100); }, 1},
        {"changed at the head and appended",
         [](Queue& q) {
             q.list[5]->setStatus("again");
             q.list.push_back(record(100));
         },
         2},
        {"inserted at the head and changed in the tail",
         [](Queue& q) {
             // The changed record moves from index 45 to 46 through the insertion, so a comparison
             // by position, or one span from the head to it, would carry far more than 2.
             q.list[45]->setStatus("again");
             q.list.insert(q.list.begin(), record(100));
         },
         2},
        {"emptied", [](Queue& q) { q.list.clear(); }, 0},
        {"an entry put", [](Queue& q) { q.byPath["/d/new"] = record(100); }, 1},
        {"an entry changed", [](Queue& q) { q.byPath.begin()->second->setType(TransferTypePhoto); }, 1},
        {"an entry dropped", [](Queue& q) { q.byPath.erase(q.byPath.begin()); }, 0},
        {"a value set and another removed",
         [](Queue& q) {
             // Plain values travel without any record, hence the expected count of 0.
             q.counter = 7;
             q.lastID.reset();
         },
         0},
    };
    for (const Case& c : cases) {
        for (const bool inPlace : {true, false}) {
            const std::string name = std::string(c.name) + (inPlace ? "" : ", as a dictionary");
            Queue queue;
            for (int n = 0; n < 50; ++n) queue.list.push_back(record(n));
            for (int n = 50; n < 53; ++n) queue.byPath["/d/f" + std::to_string(n)] = record(n);
            // This snapshot shares its record objects with the queue. A setStatus therefore shows
            // through it too, and a record changed in place can't be found by comparing with it
            // afterwards.
            const DictRef before = queue.state();
            TransferQueueChanges changes;
            changes.reset(*before);
            c.change(queue);
            const DictRef after = queue.state();

            // Builds the state anew at each call, so the second take gets a fresh state of an
            // unchanged queue.
            const auto now = [&] { return inPlace ? queue.held() : TransferQueueState(after); };

            const ArrayRef taken = changes.take(now(), 1);
            EXPECT_EQ(carried(*taken), c.records) << name;
            // The first take also moves the remembered state forward; otherwise the same changes
            // would come out again under number 2.
            EXPECT_EQ(changes.take(now(), 2)->size(), 0u) << name << ": taken once";
            const auto kept = KeyedArchiver::archivedDataWithRootObject(Value(taken));
            ASSERT_TRUE(kept) << name;
            const Value readBack = KeyedUnarchiver::unarchiveObjectWithData(*kept);
            ASSERT_TRUE(readBack.isArray()) << name;

            // Changes are applied in place, so a copy keeps the earlier state intact for the
            // second replay below. The copy has new containers but must still hold the same record
            // objects for the address comparison to succeed.
            const DictRef replayed = before->deepCopy();
            ASSERT_TRUE(TransferQueueChanges::apply(*replayed, *taken)) << name;
            for (const char* key : {"list", "byPath"}) {
                EXPECT_EQ(recordsIn(replayed->get(key)), recordsIn(after->get(key))) << name << ", " << key;
            }
            EXPECT_EQ(replayed->get("counter"), after->get("counter")) << name;
            EXPECT_EQ(replayed->get("lastID"), after->get("lastID")) << name;
            // Records read back from the archive are new objects whose addresses can't match, so
            // this checks only that the changes still fit.
            EXPECT_EQ(TransferQueueChanges::apply(*before->deepCopy(), *readBack.array()), true) << name;
        }
    }
}

// A record remembers the change that carried it last, so that a caller can
// tell whether that change is durable.
TEST(TransferQueueChangesTest, ARecordIsOfTheChangeThatCarriedItLast) {
    Queue queue;
    queue.list = {record(1), record(2)};
    TransferQueueChanges changes;
    // Records present at the reset belong to change 0, whatever number the first take is given.
    changes.reset(*queue.state());
    EXPECT_EQ(changes.changeOf(*queue.list[0]), 0u);
    queue.list.push_back(record(3));
    changes.take(queue.held(), 1);
    queue.list[0]->setStatus("again");
    changes.take(queue.held(), 2);
    EXPECT_EQ(changes.changeOf(*queue.list[0]), 2u);
    EXPECT_EQ(changes.changeOf(*queue.list[1]), 0u);
    EXPECT_EQ(changes.changeOf(*queue.list[2]), 1u);
    // A record that was never in the queue has no change at all, which differs from the 0 of one
    // known since the reset.
    EXPECT_EQ(changes.changeOf(*record(4)), std::nullopt);
}

TEST(TransferQueueChangesTest, ChangesThatDoNotFitAreRefused) {
    // With one record in the list, position 1 is its end. Position 2 lies beyond it, and removing
    // 2 from position 0 asks for more than there is.
    const DictRef state = Dict::make({{"list", Array::make({Value(record(1))})}, {"counter", 1}});
    const Value tooFar = Value(Dict::make({{"list", "list"}, {"at", 2}, {"remove", 0}, {"insert", Array::make()}}));
    const Value tooMany = Value(Dict::make({{"list", "list"}, {"at", 0}, {"remove", 2}, {"insert", Array::make()}}));
    const Value notAList = Value(Dict::make({{"list", "counter"}, {"at", 0}, {"remove", 0}, {"insert", Array::make()}}));
    // Each change gets its own copy of the state, so nothing a refused one may have done can
    // influence the next.
    for (const Value& change : {tooFar, tooMany, notAList, Value("a text"), Value(Dict::make())}) {
        EXPECT_FALSE(TransferQueueChanges::apply(*state->deepCopy(), *Array::make({change}))) << change.description();
    }
}

}  // namespace
