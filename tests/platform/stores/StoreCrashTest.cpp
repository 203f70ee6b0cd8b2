// Each store must stay readable, with either the old or the new state of every
// change, when the process dies at any moment: a child saves into all of them
// in a loop and is killed with SIGKILL at random moments after it reports
// its first round saved.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "platform/foundation/FileManager.h"
#include "platform/stores/AddressBook.h"
#include "platform/stores/ImageHeader.h"
#include "platform/stores/Keychain.h"
#include "platform/stores/ManagedObjectContext.h"
#include "platform/stores/PhotoLibraryFolder.h"
#include "support/system/KillSeed.h"
#include "support/stores/SamplePhotos.h"
#include "support/system/StartReport.h"
#include "support/system/TempDirectory.h"

namespace velora::platform::stores {
namespace {

using testsupport::KillSeed;
using testsupport::TempDirectory;

// Documents saved together in one round; a stored batch with any other count means a save was
// split.
constexpr int kBatch = 5;
constexpr int kPhonesPerPerson = 3;

struct StorePaths {
    std::string objects, addressBook, keychain, pictures, index;
};

// Used by the child and by the checking parent, so both open the file with the same model. Gives
// null when the store cannot be added.
std::shared_ptr<PersistentStoreCoordinator> openObjects(const std::string& path) {
    auto model = std::make_shared<ManagedObjectModel>("QuindlePlanCoreData");
    model->addEntity("DocumentEntity", {"userID", "contentID"});
    auto coordinator = std::make_shared<PersistentStoreCoordinator>(model);
    return coordinator->addSQLiteStore(path, true) ? coordinator : nullptr;
}

// The attributes that identify the one item all children share; used as the query for update and
// copyMatching and as the base of a new item.
Dict keychainItem() {
    return Dict{{Keychain::kClass, Keychain::kClassGenericPassword},
                {Keychain::kAttrService, "TC_WeiBoServiceName"},
                {Keychain::kAttrAccount, "access_token"}};
}

// The child's endless work: every round changes each store once.
[[noreturn]] void saveForever(const StorePaths& paths, const testsupport::StartReport& report) {
    auto coordinator = openObjects(paths.objects);
    auto library = std::make_shared<PhotoLibraryFolder>(paths.pictures, paths.index);
    Keychain keychain(paths.keychain);
    Bytes photo = testsupport::jpegTakenAt("2013:06:10 12:00:00");
    // An upper limit for a child that nobody kills, for instance because the test process itself
    // has died.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Batches of one child are told from those of the children before it.
    std::string batch = "batch" + std::to_string(getpid()) + "-";
    for (int round = 0; std::chrono::steady_clock::now() < deadline; ++round) {
        ManagedObjectContext context(coordinator);
        for (int i = 0; i < kBatch; ++i) {
            auto document = context.insertNewObject("DocumentEntity");
            document->setValue("userID", batch + std::to_string(round));
            document->setValue("contentID", std::to_string(i));
        }
        // Removes the batch of three rounds ago in the same save that adds the new one: round 3
        // adds batch 3 and deletes batch 0. Rounds 0 to 2 ask for -3 to -1 and find nothing.
        // Deletions are thus exposed to the kill as well as insertions, and the file stays small.
        if (auto old = context.executeFetch(
                FetchRequest{"DocumentEntity", Predicate::withFormat("userID = %@", {batch + std::to_string(round - 3)})}))
            for (const auto& document : *old) context.deleteObject(document);
        context.save();

        // Opened afresh every round, so each change starts from what the file holds.
        auto book = AddressBook::create(paths.addressBook);
        RecordRef person = AddressBookRecord::createPerson();
        person->setValue(AB::kPersonFirstNameProperty, "P" + std::to_string(round));
        auto phones = MultiValue::createMutable(AB::kMultiStringPropertyType);
        for (int i = 0; i < kPhonesPerPerson; ++i) phones->addValueAndLabel(std::to_string(i), AB::kPersonPhoneMobileLabel);
        person->setValue(AB::kPersonPhoneProperty, phones);
        book->addRecord(person);
        // The group is made only when the book has none; later rounds and later children add their
        // person to the first one found.
        auto groups = book->copyArrayOfAllGroups();
        RecordRef group = groups.empty() ? AddressBookRecord::createGroup() : groups.front();
        if (groups.empty()) {
            group->setValue(AB::kGroupNameProperty, "Everyone");
            book->addRecord(group);
        }
        // The new person and the membership go into one save. If they could be stored apart, a
        // kill might leave a group pointing at a person who does not exist.
        group->addMember(person);
        book->save();

        // Label and data carry the same text, so an item with the label of one round and the data
        // of another can be recognised afterwards.
        std::string value = "value-" + std::to_string(round);
        Dict changes{{Keychain::kAttrLabel, value}, {Keychain::kValueData, Bytes(value.begin(), value.end())}};
        Dict added = keychainItem();
        added.merge(changes);
        // Update comes first and add only follows when there is no item yet, so the rounds keep
        // rewriting a single item.
        if (keychain.update(keychainItem(), changes) == Keychain::kItemNotFound) keychain.add(added);

        // Pictures are added in rounds 0, 4, 8 and so on. Round 0 has to be among them: the parent
        // expects a picture even from a child killed right after its first round.
        if (round % 4 == 0) {
            library->addData(photo, "JPG");
            library->catalog();
        }
        // A round takes what the machine gives it: the kill moments count
        // from the end of the first, so every child saves something.
        if (round == 0) report.started();
    }
    // Leaves without running exit handlers or the destructors of objects copied from the parent,
    // such as the temporary folder the parent still uses.
    _exit(0);
}

// Reads every store as a new process would and accepts the old or the new state of a change, but
// no mixture. The ASSERTs leave only this function, so the caller has to ask for failures itself.
void expectConsistent(const StorePaths& paths, std::size_t expectedPhotoSize) {
    auto coordinator = openObjects(paths.objects);
    ASSERT_TRUE(coordinator);
    ManagedObjectContext context(coordinator);
    auto documents = context.executeFetch(FetchRequest{"DocumentEntity"});
    ASSERT_TRUE(documents);
    std::map<std::string, int> perBatch;
    // A document without a userID is counted under the empty name, so it shows up as a batch of
    // the wrong size instead of being passed over.
    for (const auto& document : *documents) ++perBatch[document->value("userID").value_or("")];
    for (const auto& [batch, count] : perBatch) EXPECT_EQ(count, kBatch) << batch;

    auto book = AddressBook::create(paths.addressBook);
    ASSERT_TRUE(book);
    for (const RecordRef& person : book->copyArrayOfAllPeople()) {
        auto phones = person->copyValue(AB::kPersonPhoneProperty).objectAs<MultiValue>();
        ASSERT_TRUE(phones);
        // A person and their phones are saved together, so a person with fewer than three numbers
        // is a half-written one.
        EXPECT_EQ(phones->count(), std::size_t{kPhonesPerPerson});
        EXPECT_TRUE(person->copyValue(AB::kPersonFirstNameProperty).isString());
    }
    // Each member of a group must still be found in the book by its record ID.
    for (const RecordRef& group : book->copyArrayOfAllGroups())
        for (const RecordRef& member : group->copyArrayOfAllMembers())
            EXPECT_NE(book->personWithRecordID(member->recordID()), nullptr);

    Keychain keychain(paths.keychain);
    Value item;
    Dict query = keychainItem();
    query.set(Keychain::kReturnAttributes, true);
    query.set(Keychain::kReturnData, true);
    Keychain::OSStatus status = keychain.copyMatching(query, &item);
    // A missing item is accepted as a state before the first add; any other status means the
    // keychain could not be read.
    EXPECT_TRUE(status == Keychain::kSuccess || status == Keychain::kItemNotFound) << status;
    if (status == Keychain::kSuccess) {
        Bytes data = item[Keychain::kValueData].data();
        EXPECT_EQ(item[Keychain::kAttrLabel], Value(std::string(data.begin(), data.end())));
    }

    // With an error code passed in, a folder that cannot be opened gives an empty loop instead of
    // an exception.
    std::error_code ignored;
    for (const auto& file : std::filesystem::directory_iterator(paths.pictures, ignored)) {
        std::string name = file.path().filename().string();
        if (name.front() == '.') continue;  // an unfinished write, never listed
        // The size shows that the file was written to its end, the header below that it reads as
        // the 16 pixel wide sample picture.
        EXPECT_EQ(file.file_size(), expectedPhotoSize) << name;
        EXPECT_EQ(ImageHeader::readFile(file.path().string()).width, 16u) << name;
    }
    // No index at all is allowed, but one that exists must parse.
    if (auto text = FileManager::defaultManager().contentsAtPath(paths.index)) {
        EXPECT_TRUE(PhotoIndexFile::parse(std::string(text->begin(), text->end()))) << "index";
    }
}

TEST(StoreCrashTest, StoresKilledAtRandomMomentsStayConsistent) {
    // The seed determines the whole series of delays, so the same seed asks for the same delays
    // again, though the machine's timing still varies.
    std::mt19937 random(KillSeed::chosen("VELORA_CRASH_SEED"));
    std::uniform_int_distribution<int> delayMs(5, 120);

    // One folder serves all twelve rounds, so each child opens what the killed one before it left
    // behind.
    TempDirectory folder;
    StorePaths paths{folder / "quindleplancoredata.sqlite", folder / "AddressBook.sqlite", folder / "Keychain.sqlite",
                     folder / "Pictures", folder / "PhotoLibrary.index"};
    std::filesystem::create_directory(paths.pictures);
    std::size_t photoSize = testsupport::jpegTakenAt("2013:06:10 12:00:00").size();

    for (int round = 0; round < 12; ++round) {
        // Made before the fork, so that parent and child hold the two sides of the same report.
        testsupport::StartReport report;
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) saveForever(paths, report);
        const bool began = report.awaitStart(std::chrono::minutes(1));
        if (began) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        ::kill(child, SIGKILL);
        // The child is killed even if it never reported, so this wait cannot hang. Once it
        // returns, the process is gone with its file locks, and the stores can be opened for
        // checking. Whether the child began is asserted only after that, so a failure leaves no
        // process behind.
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(began) << "the child never began saving";
        expectConsistent(paths, photoSize);
        // Stops at the first inconsistent state; another child would write over it and blur what
        // went wrong.
        if (HasFailure()) return;
    }
    // The children got far enough to have saved into every store.
    EXPECT_GT(AddressBook::create(paths.addressBook)->personCount(), 0u);
    EXPECT_FALSE(std::filesystem::is_empty(paths.pictures));
}

}  // namespace
}  // namespace velora::platform::stores
