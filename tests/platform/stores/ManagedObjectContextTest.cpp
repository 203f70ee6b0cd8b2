/*
 * Exercises managed object contexts over a real SQLite file in a temporary folder. Objects are
 * inserted or changed in one context, fetched there before the save, and then read through a
 * second context to see what reached the store. Contexts on one coordinator share its store, while
 * a second coordinator on the same path rereads the file. The last two tests carry a save from one
 * context to another through the did-save notification, which the receiver must merge itself.
 */
#include "platform/stores/ManagedObjectContext.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/RunLoop.h"
#include "support/system/TempDirectory.h"

namespace velora::platform::stores {
namespace {

using namespace std::chrono_literals;
using testsupport::TempDirectory;

std::shared_ptr<ManagedObjectModel> documentModel() {
    auto model = std::make_shared<ManagedObjectModel>("QuindlePlanCoreData");
    model->addEntity("DocumentEntity", {"userID", "contentID", "photoURL", "picDocumentPath"});
    model->addEntity("SynchTaskEntity", {"userID", "contentID", "oldSyncToken", "newSyncToken"});
    return model;
}

FetchRequest documentsWhere(std::string_view format, std::vector<Value> arguments) {
    // A refused format would leave the request without a predicate, and such a request matches
    // every document, so the formats passed here must parse.
    return FetchRequest{"DocumentEntity", Predicate::withFormat(format, std::move(arguments))};
}

class ManagedObjectContextTest : public ::testing::Test {
protected:
    TempDirectory folder;
    std::string storePath = folder / "quindleplancoredata.sqlite";
    // Declaration order matters: this initializer calls openCoordinator, which reads storePath,
    // which in turn is built from folder.
    std::shared_ptr<PersistentStoreCoordinator> coordinator = openCoordinator();

    // Each call opens the same path with a coordinator of its own, so a test can look at the file
    // independently of the first one.
    std::shared_ptr<PersistentStoreCoordinator> openCoordinator() {
        auto opened = std::make_shared<PersistentStoreCoordinator>(documentModel());
        EXPECT_TRUE(opened->addSQLiteStore(storePath, true));
        return opened;
    }

    static std::shared_ptr<ManagedObject> insertDocument(ManagedObjectContext& context, std::string user,
                                                         std::string content) {
        auto document = context.insertNewObject("DocumentEntity");
        document->setValue("userID", std::move(user));
        document->setValue("contentID", std::move(content));
        return document;
    }
};

TEST_F(ManagedObjectContextTest, FetchesSeeUnsavedInsertsAndSavesReachTheStoreFile) {
    ManagedObjectContext context(coordinator);
    insertDocument(context, "13800000000", "c1");
    insertDocument(context, "13800000000", "c2");
    insertDocument(context, "13900000000", "c3");

    auto mine = context.executeFetch(documentsWhere("userID = %@", {"13800000000"}));
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->size(), 2u);
    // The fetch found two unsaved documents without saving them: all three inserts are still
    // pending.
    EXPECT_EQ(context.pendingChangesCount(), 3u);
    ASSERT_TRUE(context.save());
    EXPECT_FALSE(context.hasChanges());
    // Saving replaces the temporary ID inside the object the test already holds; no new fetch is
    // needed.
    EXPECT_FALSE(mine->front()->objectID().isTemporary());

    // A second coordinator has nothing in memory from the first, so finding c3 shows that it was
    // written to the file.
    ManagedObjectContext later(openCoordinator());
    auto found = later.executeFetch(documentsWhere("contentID == %@", {"c3"}));
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ(found->front()->value("userID"), "13900000000");
    EXPECT_EQ(later.count(FetchRequest{"DocumentEntity"}), 3u);
}

TEST_F(ManagedObjectContextTest, ChangesAndDeletionsCountAsPendingAndShapeFetchesBeforeTheSave) {
    ManagedObjectContext context(coordinator);
    auto first = insertDocument(context, "u", "c1");
    auto second = insertDocument(context, "u", "c2");
    ASSERT_TRUE(context.save());

    first->setValue("userID", "someone else");
    context.deleteObject(second);
    // One changed object and one deleted object make 2. The store still holds both rows under "u",
    // yet the counts below follow the pending state: 0 for "u" and 1 for the new value.
    EXPECT_EQ(context.pendingChangesCount(), 2u);
    EXPECT_EQ(context.count(documentsWhere("userID = %@", {"u"})), 0u);
    EXPECT_EQ(context.count(documentsWhere("userID = %@", {"someone else"})), 1u);
    ASSERT_TRUE(context.save());

    ManagedObjectContext fresh(coordinator);
    auto all = fresh.executeFetch(FetchRequest{"DocumentEntity"});
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 1u);
    EXPECT_EQ(all->front()->value("userID"), "someone else");
}

TEST_F(ManagedObjectContextTest, ValuesThatLookLikeSqlAreComparedAsText) {
    ManagedObjectContext context(coordinator);
    // Pasted into SQL text, this value would make the condition true for every row and the count
    // below would be 2. Compared as text it matches only its own document, giving 1.
    insertDocument(context, "x' OR '1'='1", "c1");
    insertDocument(context, "y", "c2");
    ASSERT_TRUE(context.save());

    ManagedObjectContext fresh(coordinator);
    EXPECT_EQ(fresh.count(documentsWhere("userID = %@", {"x' OR '1'='1"})), 1u);
    EXPECT_EQ(fresh.count(documentsWhere("userID = %@", {"' OR 1=1 --"})), 0u);
    // Neither document has a photoURL, and an empty Value matches both. A plain SQL "= NULL" would
    // match none, so absence needs its own treatment.
    EXPECT_EQ(fresh.count(documentsWhere("photoURL = %@", {Value()})), 2u);
}

TEST_F(ManagedObjectContextTest, RequestsNamingOtherKeysOrEntitiesFailWithoutResult) {
    ManagedObjectContext context(coordinator);
    ErrorRef error;
    // An unknown key makes the whole fetch fail, which differs from an empty result, and fills the
    // error. The error argument may be left out, as the next fetch does.
    EXPECT_FALSE(context.executeFetch(documentsWhere("nosuchKey = %@", {"v"}), &error));
    ASSERT_TRUE(error);
    EXPECT_FALSE(context.executeFetch(FetchRequest{"NoSuchEntity"}));
    EXPECT_EQ(context.insertNewObject("NoSuchEntity"), nullptr);
    EXPECT_FALSE(context.insertNewObject("DocumentEntity")->setValue("nosuchKey", "v"));
}

TEST_F(ManagedObjectContextTest, SortAndLimitApplyToSavedAndUnsavedObjectsAlike) {
    ManagedObjectContext context(coordinator);
    insertDocument(context, "u", "b");
    ASSERT_TRUE(context.save());
    insertDocument(context, "u", "c");
    insertDocument(context, "u", "a");
    // Sorts by contentID descending with a limit of 2. The store holds b while c and a are
    // unsaved, so the merged order is c, b, a and the limit leaves c and b. The limit has to count
    // both kinds together.
    FetchRequest request{"DocumentEntity", std::nullopt, "contentID", false, 2};
    auto found = context.executeFetch(request);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 2u);
    EXPECT_EQ(found->at(0)->value("contentID"), "c");
    EXPECT_EQ(found->at(1)->value("contentID"), "b");
}

TEST_F(ManagedObjectContextTest, ABackgroundSaveIsMergedIntoTheMainContextOnTheMainThread) {
    ManagedObjectContext mainContext(coordinator);
    auto shown = insertDocument(mainContext, "u", "c1");
    ASSERT_TRUE(mainContext.save());
    // Taken after the save, when the ID is permanent; the background context uses it to find the
    // same row.
    ManagedObjectID id = shown->objectID();

    int merges = 0;
    NotificationCenter::defaultCenter().addObserver(
        this, ManagedObjectContext::kDidSaveNotification, nullptr, [&](const Notification& didSave) {
            // The main context already holds what it saved itself, so only saves by other contexts
            // are merged.
            if (didSave.sender == &mainContext) return;
            // The notification is captured by value because the merge runs after this callback has
            // returned. Both the merge and the counter stay on the main thread, so neither needs a
            // lock.
            performOnMain([&, didSave] {
                mainContext.mergeChanges(didSave);
                ++merges;
            });
        });
    std::thread background([&] {
        ManagedObjectContext mine(coordinator);
        auto same = mine.objectWithID(id);
        same->setValue("photoURL", "assets-library://asset/asset.JPG?id=1&ext=JPG");
        insertDocument(mine, "u", "c2");
        EXPECT_TRUE(mine.save());
    });
    // The main thread is blocked here, so performOnMain must queue its work and not wait for it,
    // or the join would never end. The queued merge runs in the loop below.
    background.join();
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return merges == 1; }, 5s));
    // The observer refers to locals of this test and must be gone before they are.
    NotificationCenter::defaultCenter().removeObserver(this);

    EXPECT_EQ(shown->value("photoURL"), "assets-library://asset/asset.JPG?id=1&ext=JPG");
    // Values taken over by a merge are not edits of the receiving context, so nothing is pending
    // afterwards.
    EXPECT_FALSE(mainContext.hasChanges());
    EXPECT_EQ(mainContext.count(documentsWhere("userID = %@", {"u"})), 2u);
}

TEST_F(ManagedObjectContextTest, AMergeKeepsTheReceivingContextsOwnChangesAndDropsDeletedObjects) {
    ManagedObjectContext mainContext(coordinator);
    auto kept = insertDocument(mainContext, "u", "c1");
    auto gone = insertDocument(mainContext, "u", "c2");
    ASSERT_TRUE(mainContext.save());
    // Left unsaved on purpose, so that it competes with the other context's value for the same
    // attribute.
    kept->setValue("userID", "edited here");

    Notification didSave;
    NotificationCenter::defaultCenter().addObserver(this, ManagedObjectContext::kDidSaveNotification, nullptr,
                                                    [&](const Notification& n) { didSave = n; });
    ManagedObjectContext other(coordinator);
    other.objectWithID(kept->objectID())->setValue("userID", "edited there");
    other.objectWithID(kept->objectID())->setValue("contentID", "c9");
    other.deleteObject(other.objectWithID(gone->objectID()));
    ASSERT_TRUE(other.save());
    // Removing the observer straight after the save works only if the notification is delivered
    // before save returns.
    NotificationCenter::defaultCenter().removeObserver(this);

    // Merging goes attribute by attribute: userID has a local edit and keeps it, contentID has
    // none and takes c9, and the object deleted elsewhere can no longer be looked up.
    mainContext.mergeChanges(didSave);
    EXPECT_EQ(kept->value("userID"), "edited here");
    EXPECT_EQ(kept->value("contentID"), "c9");
    EXPECT_EQ(mainContext.objectWithID(gone->objectID()), nullptr);
}

}  // namespace
}  // namespace velora::platform::stores
