/*
 * Exercises the test server's cloud store through direct C++ calls and checks both the result
 * codes and the state left behind. Each test starts from the fixture's store, and those that need
 * a tree build it with folder() and file(), which hand back the ID of the new object for later
 * calls. Folders, files, upload tasks, share links and offline tasks are all addressed by such
 * string IDs, and an ID the store does not know gives a result code rather than an exception.
 * Calls that produce something return a code together with a value, while plain actions return the
 * code alone.
 */
#include "testserver/CloudStore.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/foundation/ManualClock.h"
#include "support/foundation/Octets.h"
#include "support/loopback/LoopbackCloudFixture.h"

using namespace velora::testserver;
using namespace velora::testsupport;

namespace {

// The upper-case MD5 of each text the tests upload.
std::string digestOf(const std::string& text) {
    // Built once, on first use. The lookup below uses at(), which throws for a text that is not in
    // the table, so a test that uploads a new text needs its digest added here first.
    static const std::map<std::string, std::string> digests = {
        {"0123456789abcdef", "4032AF8D61035123906E58E067140CC5"},
        {"picture", "5456FC54C74A297CE994998C2873B370"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
    };
    return digests.at(text);
}

// Adds to the loopback fixture a direct reference to its store and a way to read a folder's
// entries by name.
class CloudStoreTest : public LoopbackCloudFixture {
protected:
    // Can be bound here because the base class, with its cloud member, is constructed before the
    // members of this class.
    CloudStore& store = cloud.store();

    // Reads the whole folder, since an end of 0 leaves the range open, and puts folder names ahead
    // of file names in the result. The result code is dropped, so tests that care about a refusal
    // call list() themselves.
    std::vector<std::string> names(const std::string& catalogID) {
        std::vector<std::string> all;
        auto page = store.list(catalogID, 1, 0).value;
        for (const auto& catalog : page.catalogs) all.push_back(catalog.catalogName);
        for (const auto& content : page.contents) all.push_back(content.contentName);
        return all;
    }
};

TEST_F(CloudStoreTest, TreeHoldsTheSystemFoldersBelowTheTopFolder) {
    // A fresh tree has exactly one folder under the root, the top folder, and the system folders
    // hang below that one rather than below the root.
    auto root = store.wholeCatalog();
    EXPECT_EQ(root.catalogID, "700019700101000000000");
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0].catalogID, store.topCatalogID());
    EXPECT_EQ(root.children[0].children.size(), CloudStore::systemFolders().size());
    auto photos = store.catalog("700019700101000000061");
    ASSERT_TRUE(photos);
    EXPECT_TRUE(photos->isSystem);

    const std::string photoID = photos->catalogID;
    // Renaming, removing and moving a system folder are all refused with the same code. The root
    // is covered by the rule too, although it is not one of the listed system folders.
    EXPECT_EQ(store.renameCatalog(photoID, "x").code, CloudStore::kSystemCatalog);
    EXPECT_EQ(store.remove({}, {photoID}), CloudStore::kSystemCatalog);
    EXPECT_EQ(store.move({}, {photoID}, folder("a")), CloudStore::kSystemCatalog);
    EXPECT_EQ(store.remove({}, {store.rootCatalogID()}), CloudStore::kSystemCatalog);
}

TEST_F(CloudStoreTest, FoldersAreCreatedRenamedMovedCopiedAndRemovedWithTheirContents) {
    // Starts with a holding inner, inner holding t.txt, and b empty. The later steps depend on
    // this nesting.
    const std::string a = folder("a");
    const std::string b = folder("b");
    const std::string inner = folder("inner", a);
    const std::string text = file("t.txt", "hello", inner);

    EXPECT_EQ(store.renameCatalog(a, "renamed").value.catalogName, "renamed");
    // The target lies inside the folder being moved. Accepting it would make a its own descendant
    // and cut the branch off from the root, so the move is refused and the tree stays as it was
    // for the next line.
    EXPECT_EQ(store.move({}, {a}, inner), CloudStore::kCatalogLoop);
    EXPECT_EQ(store.move({}, {inner}, b), CloudStore::kOK);
    EXPECT_EQ(names(b), std::vector<std::string>{"inner"});
    EXPECT_TRUE(names(a).empty());

    // Files are given first, folders second and the target last. The text file is copied twice:
    // once directly, and once more inside the copy of inner. The returned IDs name just the two
    // requested objects, the file's copy at index 0 and the folder's at index 1.
    auto copies = store.copy({text}, {inner}, a);
    ASSERT_EQ(copies.code, CloudStore::kOK);
    ASSERT_EQ(copies.value.size(), 2u);
    EXPECT_EQ(names(a), (std::vector<std::string>{"inner", "t.txt"}));
    EXPECT_EQ(names(copies.value[1]), std::vector<std::string>{"t.txt"});
    // The file inside the copied folder has an ID of its own, so later changes to one copy can be
    // told apart from the other.
    EXPECT_NE(store.list(copies.value[1], 1, 0).value.contents[0].contentID, text);

    // By now inner sits in b, so removing b takes inner and the original text with it. The copy in
    // a has a separate ID and survives.
    EXPECT_EQ(store.remove({}, {b}), CloudStore::kOK);
    EXPECT_FALSE(store.catalog(inner));
    EXPECT_FALSE(store.content(text));
    EXPECT_TRUE(store.content(copies.value[0]));
    EXPECT_EQ(store.remove({"nothing"}, {}), CloudStore::kNoSuchContent);
}

TEST_F(CloudStoreTest, ListingPagesNumberFoldersBeforeFilesFromOne) {
    const std::string a = folder("a");
    folder("sub1", a);
    folder("sub2", a);
    file("f1.txt", "1", a);
    file("f2.txt", "22", a);
    // Folders and files share one numbering: sub1 is 1, sub2 is 2, f1.txt is 3 and f2.txt is 4.
    // The range 2 to 3 includes both ends, so it returns one folder and one file, while total
    // still counts all 4 entries.
    auto page = store.list(a, 2, 3);
    ASSERT_EQ(page.code, CloudStore::kOK);
    EXPECT_EQ(page.value.total, 4);
    ASSERT_EQ(page.value.catalogs.size(), 1u);
    EXPECT_EQ(page.value.catalogs[0].catalogName, "sub2");
    ASSERT_EQ(page.value.contents.size(), 1u);
    EXPECT_EQ(page.value.contents[0].contentName, "f1.txt");
    // A range that begins past the last entry gives no files, whereas an unknown folder is
    // reported through the code.
    EXPECT_EQ(store.list(a, 9, 20).value.contents.size(), 0u);
    EXPECT_EQ(store.list("missing", 1, 10).code, CloudStore::kNoSuchCatalog);
}

// The service's times carry no zone: they are written in the local time the
// client reads them in (the tests run at UTC+8), so that a file listed by
// the service and one the client just added show the same clock.
TEST_F(CloudStoreTest, TimesAreWrittenInLocalTime) {
    // Has to be installed before the folder and the file are made, because their times are taken
    // when they are stored.
    const auto clock = velora::platform::ManualClock::install();  // 2023-11-14 22:13:20 UTC
    const std::string a = folder("timed");
    file("f.txt", "1", a);
    const auto content = store.list(a, 1, 0).value.contents.at(0);
    // The listing has already been read into a local value, so the manual clock can be taken out
    // before the checks and does not stay installed for later tests.
    velora::platform::Clock::install(nullptr);
    // 22:13:20 UTC plus eight hours passes midnight and becomes 06:13:20 on the 15th.
    EXPECT_EQ(content.uploadTime, "20231115061320");
    EXPECT_EQ(content.updateTime, "20231115061320");
}

TEST_F(CloudStoreTest, ChunksInAnyOrderCompleteTheFileWithItsDigest) {
    const std::string text = "0123456789abcdef";
    const std::string a = folder("a");
    // The entry gives name, size, digest, description and tags. The nullopt means that no new
    // folder is wanted, so the file goes straight into a. Its content ID is assigned now, before a
    // single byte has arrived.
    auto task = store.createUploadTask(a, std::nullopt, {{"n.bin", 16, digestOf(text), "desc", {"重要"}}}).value;
    ASSERT_TRUE(task.files[0].needUpload);
    const std::string id = task.files[0].contentID;

    // These are the last 6 of the 16 bytes, at offsets 10 to 15. They are kept, yet receivedBytes
    // stays 0 because it counts the unbroken run from the start of the file.
    EXPECT_EQ(store.storeChunk(task.taskID, "n.bin", 10, bytesOf(text.substr(10))), CloudStore::kOK);
    EXPECT_EQ(store.uploadTask(task.taskID)->files[0].receivedBytes, 0);
    // Offsets 0 to 3 begin that run, so the count becomes 4 and not 10: the bytes from 10 on are
    // still cut off by the gap. Until the gap is closed, the content cannot be found under its ID.
    EXPECT_EQ(store.storeChunk(task.taskID, "n.bin", 0, bytesOf(text.substr(0, 4))), CloudStore::kOK);
    EXPECT_EQ(store.uploadTask(task.taskID)->files[0].receivedBytes, 4);
    EXPECT_FALSE(store.content(id));
    // Offset 12 plus 6 bytes ends at 18, beyond the declared size of 16, so the chunk is refused.
    // A file name that is not in the task gives the same code, but an unknown task has its own.
    EXPECT_EQ(store.storeChunk(task.taskID, "n.bin", 12, bytesOf("xxxxxx")), CloudStore::kBadChunk);
    EXPECT_EQ(store.storeChunk(task.taskID, "other", 0, bytesOf("x")), CloudStore::kBadChunk);
    EXPECT_EQ(store.storeChunk("no task", "n.bin", 0, bytesOf("x")), CloudStore::kNoSuchTask);
    // A resent chunk overlapping what is held is taken again.
    EXPECT_EQ(store.storeChunk(task.taskID, "n.bin", 2, bytesOf(text.substr(2, 8))), CloudStore::kOK);

    // The last chunk covered offsets 2 to 9 and closed the gap between 0 to 3 and 10 to 15. With
    // all 16 bytes held, the file appears under the ID announced at the start, with the
    // description's neighbours, folder and tags, taken from the task.
    auto content = store.content(id);
    ASSERT_TRUE(content);
    EXPECT_EQ(std::string(content->bytes->begin(), content->bytes->end()), text);
    EXPECT_EQ(content->digest, digestOf(text));
    EXPECT_EQ(content->parentCatalogID, a);
    EXPECT_EQ(content->contentSuffix, "bin");
    EXPECT_EQ(content->tags, std::vector<std::string>{"重要"});
    // The task can still be queried after its file is complete.
    EXPECT_EQ(store.uploadTask(task.taskID)->files[0].receivedBytes, 16);
}

TEST_F(CloudStoreTest, KnownDigestsAndEmptyFilesNeedNoUpload) {
    const std::string a = folder("a");
    const std::string first = file("one.jpg", "picture", a);
    // Three cases in one task: a digest the store already holds from one.jpg, a file of size 0 and
    // a digest it has not seen. Only the third has to be sent. The name "new" asks for a folder to
    // be created below a, and the task reports that folder's ID.
    auto again = store.createUploadTask(a, std::string("new"), {{"two.JPG", 7, digestOf("picture"), "", {}},
                                                                {"empty.txt", 0, "", "", {}},
                                                                {"other.txt", 3, digestOf("abc"), "", {}}});
    ASSERT_EQ(again.code, CloudStore::kOK);
    EXPECT_FALSE(again.value.files[0].needUpload);
    EXPECT_FALSE(again.value.files[1].needUpload);
    EXPECT_TRUE(again.value.files[2].needUpload);
    // Content that needs no upload exists as soon as the task is created, with the known bytes in
    // place although no chunk was stored.
    auto copy = store.content(again.value.files[0].contentID);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->bytes, store.content(first)->bytes);
    EXPECT_EQ(copy->contentType, CloudContentKind::kImage);
    EXPECT_EQ(store.catalog(again.value.catalogID)->catalogName, "new");
    EXPECT_EQ(store.catalog(again.value.catalogID)->parentCatalogID, a);
    EXPECT_EQ(store.createUploadTask("missing", std::nullopt, {{"x", 1, "", "", {}}}).code, CloudStore::kNoSuchCatalog);
    // Deleting a task also forgets its ID, so the second attempt no longer finds it.
    EXPECT_EQ(store.deleteUploadTask(again.value.taskID), CloudStore::kOK);
    EXPECT_EQ(store.deleteUploadTask(again.value.taskID), CloudStore::kNoSuchTask);
}

TEST_F(CloudStoreTest, FilesAreFoundByTypeTagAndSuffix) {
    const std::string a = folder("a");
    const std::string b = folder("b");
    // The five files differ in kind, folder and letter case of the suffix, so that each filter
    // below selects a different set.
    file("p.jpg", "p", a);
    file("q.PNG", "q", b);
    file("s.mp3", "s", a);
    const std::string doc = file("d.pdf", "d", a);
    file("e.epub", "e", b);
    store.updateContent(doc, std::nullopt, std::nullopt, std::vector<std::string>{"重要"});

    // With no tag given, kOther does not narrow the search and matches all five files. Together
    // with a tag it leaves the tag as the sole filter.
    EXPECT_EQ(store.contentsByType(CloudContentKind::kOther, "", 1, 0).total, 5);
    EXPECT_EQ(store.contentsByType(CloudContentKind::kImage, "", 1, 0).total, 2);
    // Counts d.pdf and e.epub, one in each folder.
    EXPECT_EQ(store.contentsByType(CloudStore::kAllDocuments, "", 1, 0).total, 2);
    EXPECT_EQ(store.contentsByType(CloudContentKind::kOther, "重要", 1, 0).contents.at(0).contentID, doc);
    // Two images match, and the range 2 to 2 returns just the second.
    EXPECT_EQ(store.contentsByType(CloudContentKind::kImage, "", 2, 2).contents.size(), 1u);
    // Suffixes match without regard to case, so "png" finds q.PNG. An empty folder ID searches
    // everywhere, which gives 2.
    EXPECT_EQ(store.contentsBySuffix({"jpg", "png"}, "", 1, 0).value.total, 2);
    // Folder b holds q.PNG and e.epub, so no jpg is found there, while an empty suffix list
    // accepts both.
    EXPECT_EQ(store.contentsBySuffix({"JPG"}, b, 1, 0).value.total, 0);
    EXPECT_EQ(store.contentsBySuffix({}, b, 1, 0).value.total, 2);
}

TEST_F(CloudStoreTest, ContentChangesRenameAndKeepWhatIsNotGiven) {
    const std::string id = file("a.txt", "text", folder("a"));
    // An argument of nullopt leaves that field unchanged. A new name also updates the suffix, here
    // from txt to doc.
    auto changed = store.updateContent(id, std::string("b.doc"), std::nullopt, std::nullopt).value;
    EXPECT_EQ(changed.contentName, "b.doc");
    EXPECT_EQ(changed.contentSuffix, "doc");
    // An empty name counts as not given, so the file keeps "b.doc" while the description changes
    // in the same call.
    EXPECT_EQ(store.updateContent(id, std::string(), std::string("about"), std::nullopt).value.contentName, "b.doc");
    EXPECT_EQ(store.content(id)->contentDesc, "about");
    EXPECT_EQ(store.updateContent("none", std::nullopt, std::nullopt, std::nullopt).code, CloudStore::kNoSuchContent);
}

TEST_F(CloudStoreTest, ChangesSinceATokenAreOnlyTheLaterOnesInsideTheFolders) {
    const std::string a = folder("a");
    const std::string b = folder("b");
    // Taken after a and b exist, so their own creation is not among the changes reported later.
    const std::int64_t token = store.revision();
    const std::string inA = folder("inA", a);
    const std::string fileInB = file("f.txt", "f", b);

    // Restricting the query to a reports inA, created inside it, and leaves out the file in b.
    auto inside = store.changesSince(token, {a}).value;
    ASSERT_EQ(inside.catalogs.size(), 1u);
    EXPECT_EQ(inside.catalogs[0].catalogID, inA);
    EXPECT_TRUE(inside.contents.empty());
    // An empty folder list means no restriction. Asking with the current revision gives nothing,
    // since a change must be later than the token to count.
    auto everywhere = store.changesSince(token, {}).value;
    ASSERT_EQ(everywhere.contents.size(), 1u);
    EXPECT_EQ(everywhere.contents[0].contentID, fileInB);
    EXPECT_TRUE(store.changesSince(store.revision(), {}).value.contents.empty());
}

TEST_F(CloudStoreTest, ShareLinksAreStablePerObject) {
    const std::string a = folder("a");
    const std::string id = file("a.txt", "text", a);
    // Files and folders may be mixed in one request, and the links come back in the order of the
    // IDs. Asking for the file again returns the link it already has.
    auto links = store.shareLinks({id, a}).value;
    ASSERT_EQ(links.size(), 2u);
    EXPECT_NE(links[0].linkID, links[1].linkID);
    EXPECT_EQ(store.shareLinks({id}).value[0].linkID, links[0].linkID);
    EXPECT_EQ(store.sharedObject(links[1].linkID), a);
    EXPECT_EQ(store.shareLinks({"missing"}).code, CloudStore::kNoSuchContent);
    // An empty request is an error of its own, distinct from an ID that does not exist.
    EXPECT_EQ(store.shareLinks({}).code, CloudStore::kBadRequest);
}

TEST_F(CloudStoreTest, OfflineTasksAreAddedAndUpdated) {
    // The task's name is taken from the last part of the address path, here movie.mp4.
    auto added = store.addOfflineTask("http://example.org/files/movie.mp4");
    EXPECT_EQ(added.fields.at("ctnName"), "movie.mp4");
    // The contentID selects the task to change and the other fields are written to it. The second
    // argument of updateOfflineTasks() sets the state of the tasks listed.
    CloudStore::OfflineTask change{{{"contentID", added.fields.at("contentID")}, {"priority", "3"}}};
    EXPECT_EQ(store.updateOfflineTasks({change}, "2"), CloudStore::kOK);
    EXPECT_EQ(store.offlineTasks()[0].fields.at("priority"), "3");
    EXPECT_EQ(store.offlineTasks()[0].fields.at("state"), "2");
    CloudStore::OfflineTask unknown{{{"contentID", "none"}}};
    EXPECT_EQ(store.updateOfflineTasks({unknown}, "1"), CloudStore::kNoSuchOffline);
}

}  // namespace
