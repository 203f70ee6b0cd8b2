/*
 * Exercises the record store end to end: records made through Document wait in a per-thread
 * context and reach a SQLite file when Document::commit saves them. The fixture points the
 * process-wide paths and resource bundle at a temporary folder, and the first record operation
 * opens the store there. The tests follow that opening, with a shipped or a damaged file, and then
 * the life of pending changes through mass updates, background saves and failed saves. Because the
 * context manager is shared through Document, the fixture calls Document::deleteStore before and
 * after a test.
 */
#include "Classes/session/store/CdManagedObjectContextManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "Classes/session/store/Document.h"
#include "Classes/session/store/SynchTask.h"
#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ResourceBundle.h"
#include "support/system/TempDirectory.h"

using namespace velora::app;
using velora::testsupport::TempDirectory;

namespace {

// Gives a test its own data folder and the path where the store is expected. Nothing is opened
// here: the paths must be in place before the first record operation, because that operation
// creates the file.
class CdManagedObjectContextManagerTest : public ::testing::Test {
protected:
    TempDirectory data;
    std::string storeFile;

    void SetUp() override {
        // A store an earlier test left open (in its own folder) goes first.
        Document::deleteStore();
        Paths::setDataDirectory(data.path().string());
        ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        // Must follow setDataDirectory; computed earlier it would name a file under the previous
        // data folder.
        storeFile = Paths::documentsDirectory() + "/quindleplancoredata.sqlite";
    }
    void TearDown() override {
        Document::deleteStore();
        ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    }

    // A store of many records, closed: its file alone holds them all.
    Bytes wholeStore() const {
        std::filesystem::create_directories(Paths::documentsDirectory());
        {
            auto model = ManagedObjectModel::modelWithContentsOfFile(
                "QuindlePlanCoreData", std::string(VELORA_RESOURCES_DIR) + "/QuindlePlanCoreData.momd");
            PersistentStoreCoordinator writer(model);
            EXPECT_TRUE(writer.addSQLiteStore(storeFile, true));
            std::vector<PersistentStoreCoordinator::Insert> records;
            // Each value has over 100 characters, so 100 records come to more than 10,000 bytes,
            // enough to pass the 8,192 that the page-overwriting case needs.
            for (int i = 0; i < 100; ++i)
                records.push_back({"DocumentEntity", {{"contentID", "content " + std::to_string(i) + std::string(100, 'x')}}});
            EXPECT_TRUE(writer.save(records, {}, {}));
        }
        return *FileManager::defaultManager().contentsAtPath(storeFile);
    }

    // The record stays a pending change of the calling thread's context until Document::commit, so
    // callers can check both sides of a save.
    static Document::RecordRef insert(const std::string& user, const std::string& content) {
        auto record = Document::newEntity();
        record->setUserID(user);
        record->setContentID(content);
        return record;
    }
};

TEST_F(CdManagedObjectContextManagerTest, TheFirstOperationCreatesTheStoreFileInDocuments) {
    ASSERT_FALSE(std::filesystem::exists(storeFile));
    EXPECT_EQ(Document::count(), 0u);
    EXPECT_EQ(SynchTask::count(), 0u);
    EXPECT_TRUE(std::filesystem::is_regular_file(storeFile));
    EXPECT_EQ(Document::managedObjectContextManager()->storePath(), storeFile);
}

TEST_F(CdManagedObjectContextManagerTest, AnInitialStoreAmongTheResourcesIsCopiedWhenThereIsNone) {
    TempDirectory resources;
    // The resource path moves to this folder below, so the model has to lie there beside the
    // initial store.
    std::filesystem::copy_file(std::string(VELORA_RESOURCES_DIR) + "/QuindlePlanCoreData.momd",
                               resources / "QuindlePlanCoreData.momd");
    {
        auto model = ManagedObjectModel::modelWithContentsOfFile(
            "QuindlePlanCoreData", std::string(VELORA_RESOURCES_DIR) + "/QuindlePlanCoreData.momd");
        ASSERT_TRUE(model);
        PersistentStoreCoordinator initial(model);
        ASSERT_TRUE(initial.addSQLiteStore(resources / "quindleplancoredata.sqlite", true));
        ASSERT_TRUE(initial.save({{"DocumentEntity", {{"contentID", "shipped"}}}}, {}, {}));
    }
    ResourceBundle::mainBundle().setResourcePath(resources.path().string());

    // This first operation finds no file in Documents and copies the shipped one, so the record
    // written above by another coordinator is found through Document.
    auto shipped = Document::getWithPredicate(*Predicate::withFormat("contentID = %@", {"shipped"}));
    ASSERT_TRUE(shipped);
    EXPECT_TRUE(std::filesystem::exists(storeFile));
}

// A store with a broken page opens and answers from the others: it is found
// damaged all the same, kept aside whole with its log under the name SQLite
// pairs them by, and a fresh one started.
TEST_F(CdManagedObjectContextManagerTest, ADamagedStoreIsSetAsideWithItsLogAndAFreshOneStarted) {
    struct Damage {
        const char* name;
        Bytes (*of)(Bytes whole);
    };
    const Damage damages[] = {
        {"no database",
         [](Bytes) {
             const std::string_view text = "not a store, damaged";
             return Bytes(text.begin(), text.end());
         }},
        {"cut short", [](Bytes whole) { return Bytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)); }},
        {"a page overwritten",
         [](Bytes whole) {
             // Overwrites offsets 4,096 to 8,191 and leaves the start of the file, with the SQLite
             // header, as it was.
             std::fill(whole.begin() + 4096, whole.begin() + 8192, 0xA5);
             return whole;
         }},
    };
    for (const Damage& damage : damages) {
        const Bytes whole = wholeStore();
        // std::fill writes up to offset 8,192, so a smaller file would be overrun.
        ASSERT_GT(whole.size(), 8192u);
        const Bytes damaged = damage.of(whole);
        const std::string_view logText = "the damaged store's log";
        const Bytes log(logText.begin(), logText.end());
        ASSERT_TRUE(FileManager::defaultManager().writeAtomically(storeFile, damaged));
        ASSERT_TRUE(FileManager::defaultManager().writeAtomically(storeFile + "-wal", log));

        ::testing::internal::CaptureStderr();
        // The first use after the files were replaced, so the store is opened here or in the
        // commit and the message falls within the capture.
        insert("13800138000", "c1");
        EXPECT_TRUE(Document::commit()) << damage.name;
        const std::string said = ::testing::internal::GetCapturedStderr();

        const std::string aside = storeFile + DamagedFile::kSuffix;
        EXPECT_NE(said.find("The store " + storeFile + " is damaged: it is kept as " + aside), std::string::npos)
            << damage.name << ": " << said;
        EXPECT_EQ(FileManager::defaultManager().contentsAtPath(aside), damaged) << damage.name;
        EXPECT_EQ(FileManager::defaultManager().contentsAtPath(aside + "-wal"), log) << damage.name;
        EXPECT_EQ(Document::count(), 1u) << damage.name;
        // Ends the use of the fresh store, because the next round writes another file under the
        // same path.
        Document::deleteStore();
    }
}

// Checks both sides of the limit: 10 pending changes are saved without the notification, 11 post
// it once.
TEST_F(CdManagedObjectContextManagerTest, OnlyMoreThanTenPendingChangesAreAMassUpdate) {
    struct Case {
        int changes;
        bool massUpdate;
    };
    for (const Case& each : {Case{10, false}, Case{11, true}}) {
        int posted = 0;
        // The observer holds a reference to this round's counter, so it must be removed before the
        // round ends; the reference would otherwise dangle.
        NotificationCenter::defaultCenter().addObserver(this, CdManagedObjectContextManager::kMassUpdateNotification,
                                                        nullptr, [&](const Notification&) { ++posted; });
        for (int i = 0; i < each.changes; ++i) insert("u", std::to_string(i));
        EXPECT_EQ(Document::managedObjectContextManager()->pendingChangesCount(), std::size_t(each.changes));
        EXPECT_TRUE(Document::commit());
        NotificationCenter::defaultCenter().removeObserver(this);
        EXPECT_EQ(posted, each.massUpdate ? 1 : 0) << each.changes << " changes";
        EXPECT_EQ(Document::managedObjectContextManager()->pendingChangesCount(), 0u);
    }
}

TEST_F(CdManagedObjectContextManagerTest, ABackgroundSaveIsMergedIntoTheMainContextOnTheMainThread) {
    insert("13800138000", "c1")->setPhotoURL("library://old");
    ASSERT_TRUE(Document::commit());
    auto mine = Document::getWithPredicate(*Predicate::withFormat("contentID = %@", {"c1"}));
    ASSERT_TRUE(mine);

    bool workerSaved = false;
    // Starts at 1 so that the check for 0 fails if the worker returns before it reaches the count.
    std::size_t workerContextsLeft = 1;
    std::thread worker([&] {
        // A record belongs to the context of the thread that fetched it, so the worker asks for
        // its counterpart instead of changing mine directly.
        auto theirs = mine->objectInCurrentThreadContext();
        ASSERT_TRUE(theirs);
        theirs->setPhotoURL("library://new");
        insert("13800138000", "c2");
        workerSaved = Document::commit();
        // The worker's next use starts from a fresh context.
        workerContextsLeft = Document::managedObjectContextManager()->pendingChangesCount();
        Document::managedObjectContextManager()->discardManagedObjectContext();
    });
    // join blocks without turning the main run loop, so the merge has not been applied when the
    // old address is checked.
    worker.join();
    ASSERT_TRUE(workerSaved);
    EXPECT_EQ(workerContextsLeft, 0u);
    EXPECT_EQ(mine->photoURL(), "library://old") << "merged only by the main run loop";

    ASSERT_TRUE(RunLoop::main().runUntil([&] { return mine->photoURL() == "library://new"; }, std::chrono::seconds(10)));
    auto inserted = Document::getWithPredicate(*Predicate::withFormat("contentID = %@", {"c2"}));
    ASSERT_TRUE(inserted);
    EXPECT_EQ(inserted->userID(), "13800138000");
    EXPECT_EQ(Document::count(), 2u);
}

TEST_F(CdManagedObjectContextManagerTest, AFailedSaveIsLoggedAndItsChangesWaitForTheNextCommit) {
    // Opens the store first, so that there is one to remove.
    EXPECT_EQ(Document::count(), 0u);
    auto manager = Document::managedObjectContextManager();
    // With no store behind the coordinator the save has nowhere to go, while the context and its
    // pending record stay.
    manager->persistentStoreCoordinator()->removeStore();
    insert("13800138000", "kept");

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(Document::commit());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Unresolved error"), std::string::npos);
    EXPECT_EQ(manager->pendingChangesCount(), 1u);

    // Same manager and same file: the second commit saves the kept record without it being
    // inserted again.
    ASSERT_TRUE(manager->persistentStoreCoordinator()->addSQLiteStore(storeFile, true));
    EXPECT_TRUE(Document::commit());
    EXPECT_EQ(manager->pendingChangesCount(), 0u);
    EXPECT_EQ(Document::countWithPredicate(*Predicate::withFormat("contentID = %@", {"kept"})), 1u);
}

// The counts add up as follows: three inserted records, one made by
// newOrExistingEntityWithPredicate and one clone make five, and deleting the two of user a leaves
// three.
TEST_F(CdManagedObjectContextManagerTest, RecordOperationsOfTheEntityLayer) {
    insert("a", "1");
    insert("a", "2");
    insert("b", "3")->setPhotoURL("library://3");
    ASSERT_TRUE(Document::commit());
    const auto ofA = *Predicate::withFormat("userID = %@", {"a"});

    EXPECT_EQ(Document::distinctValuesWithAttribute("userID", *Predicate::withFormat("userID != %@", {"z"})),
              (std::vector<std::string>{"a", "b"}));
    // Records 1 and 2 both match; sorting by contentID and the limit of 1 leave record 1.
    auto sorted = Document::fetchWithPredicate(ofA, std::string("contentID"), 1);
    ASSERT_TRUE(sorted && sorted->size() == 1);
    EXPECT_EQ(sorted->front()->contentID(), "1");
    EXPECT_EQ(Document::newOrExistingEntityWithPredicate(ofA)->userID(), "a");
    // No record matches c, and the new one does not take its userID from the predicate.
    EXPECT_EQ(Document::newOrExistingEntityWithPredicate(*Predicate::withFormat("userID = %@", {"c"}))->userID(),
              std::nullopt) << "a new record";

    auto third = Document::getWithPredicate(*Predicate::withFormat("contentID = %@", {"3"}));
    ASSERT_TRUE(third);
    EXPECT_EQ(third->serialize(), (Dict{{"contentID", "3"}, {"photoURL", "library://3"}, {"userID", "b"}}));
    auto copy = third->clone();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->photoURL(), "library://3");

    EXPECT_EQ(Document::deleteWithPredicate(ofA), 2u);
    ASSERT_TRUE(Document::commit());
    EXPECT_EQ(Document::count(), 3u) << "b, its copy and the new record";
    Document::deleteAll();
    ASSERT_TRUE(Document::commit());
    EXPECT_EQ(Document::count(), 0u);
}

}  // namespace
