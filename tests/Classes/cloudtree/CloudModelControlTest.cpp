/*
 * Tests the cloud folder tree held by CloudModelControl: lookups, edits, moves, local file paths
 * and the archive on disk. Most tests build one small tree through createFold and createFile,
 * which place a node by its path, and then look nodes up by ID or path. The archive tests save a
 * tree and construct further CloudModelControl objects, which read the current user's archive as
 * they are constructed. User ID and data directory are shared state, so SetUp has to set them
 * before anything is saved or read.
 */
#include "Classes/cloudtree/CloudModelControl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "Classes/cloudtree/FolderTreeFile.h"
#include "Classes/session/core/AppContextManagement.h"
#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Paths.h"
#include "support/system/TempDirectory.h"

using namespace velora::app;
using velora::testsupport::TempDirectory;

namespace {

// Also names the user's directory under the caches, as archive() spells out.
constexpr const char* kUser = "13800138000";

// The name defaults to the ID. The path decides where createFold puts the node, so it has to end
// in the ID and begin with the parent's path.
CloudFoldModelRef folder(const std::string& id, const std::string& path, const std::string& name = "") {
    auto made = std::make_shared<CloudFoldModel>();
    const Dict keys{{"FoldID", id}, {"FoldPath", path}, {"FoldName", name.empty() ? id : name}};
    made->initWithDic(&keys);
    return made;
}

CloudFileModelRef file(const std::string& id, const std::string& path, const std::string& name = "f.txt",
                       const std::string& kind = "0") {
    auto made = std::make_shared<CloudFileModel>();
    // The local name joins path and web name, such as "/r/a/x+f.txt". A move has to rebuild it,
    // which the move test checks.
    made->initWithDic(Dict{{"FileID", id}, {"FilePath", path}, {"FileWebName", name}, {"FileStyle", kind},
                           {"FileLocalName", path + "+" + name}});
    return made;
}

class CloudModelControlTest : public ::testing::Test {
protected:
    TempDirectory data;
    // Constructed before SetUp chooses directory and user. Tests that want a tree read from disk
    // therefore construct another CloudModelControl.
    CloudModelControl store;

    void SetUp() override {
        Paths::setDataDirectory(data.path().string());
        AppContextManagement::shareAppContextManagement().setUserID(kUser);
        AppContextManagement::shareAppContextManagement().setLogOutIDString("u1");
    }
    void TearDown() override {
        // The session object outlives the test, so its user must not carry over into the next one.
        AppContextManagement::shareAppContextManagement().setUserID(std::nullopt);
        AppContextManagement::shareAppContextManagement().setLogOutIDString(std::nullopt);
    }

    // r { a { a1 { a11 } x }, b { y }, c }, with files x in a and y in b.
    void buildTree() {
        // The root is set directly, since createFold needs a parent. The list then names parents
        // before their children; with a11 ahead of a1 the creation would be refused.
        store.setDropBox(folder("r", "/r"));
        for (const auto& made : {folder("a", "/r/a"), folder("b", "/r/b"), folder("c", "/r/c"),
                                 folder("a1", "/r/a/a1"), folder("a11", "/r/a/a1/a11")})
            ASSERT_TRUE(store.createFold(made));
        ASSERT_TRUE(store.createFile(file("x", "/r/a/x")));
        ASSERT_TRUE(store.createFile(file("y", "/r/b/y")));
        // Lies three folders below the root, so tests can see whether an operation reaches deep
        // nodes.
        ASSERT_TRUE(store.createFile(file("z", "/r/a/a1/a11/z")));
    }
    // Spelt out here and not asked of CloudModelControl, so the archive tests notice if the place
    // on disk changes.
    std::string archive() const { return Paths::cachesDirectory() + "/" + kUser + "/dropBox.dropBox"; }
};

TEST_F(CloudModelControlTest, LookupsByIdAndPath) {
    buildTree();
    EXPECT_EQ(store.getAbsolutePathByFoldID("r"), "/r");
    EXPECT_EQ(store.getAbsolutePathByFoldID("a11"), "/r/a/a1/a11");
    EXPECT_EQ(store.getAbsolutePathByFileID("y"), "/r/b/y");
    EXPECT_EQ(store.getAbsolutePathByFoldID("nope"), std::nullopt);
    // The same ID now occurs twice, at /r/a and /r/c/a. A lookup by ID gives one path only, so
    // callers that mean a certain copy have to use its path.
    ASSERT_TRUE(store.createFold(folder("a", "/r/c/a")));
    EXPECT_EQ(store.getAbsolutePathByFoldID("a"), "/r/a") << "the first met depth-first";

    EXPECT_EQ(store.getParentFoldModelByFoldOrFilePath("/r"), nullptr);
    EXPECT_EQ(store.getParentFoldModelByFoldOrFilePath("/r/a"), store.getDropBox());
    // The first part of a path has to be the root itself, so a path from another tree finds no
    // parent.
    EXPECT_EQ(store.getParentFoldModelByFoldOrFilePath("/q/a"), nullptr);
    EXPECT_EQ(store.getFoldModelByFoldPath("/r"), store.getDropBox());
    EXPECT_EQ(store.getFoldModelByFoldPath("/r/a/a1")->foldIDString(), "a1");
    EXPECT_EQ(store.getFileModelByFildPath("/r/b/y")->fileIDString(), "y");
    // The path exists but belongs to a folder, and the lookup for files does not return it.
    EXPECT_EQ(store.getFileModelByFildPath("/r"), nullptr);
    // The first folder is the root's first child, not the root.
    EXPECT_EQ(store.getFirstFoldID(), "a");
    EXPECT_EQ(store.getFirstFoldPath(), "/r/a");
    EXPECT_TRUE(store.isFoldExist("a1", "/r/a"));
    // IDs are compared with regard to upper and lower case.
    EXPECT_FALSE(store.isFoldExist("A1", "/r/a"));
}

TEST_F(CloudModelControlTest, TreeChanges) {
    buildTree();
    EXPECT_FALSE(store.createFold(folder("n", "/r/missing/n"))) << "no parent";
    EXPECT_EQ(store.getDropBox()->subFoldArray().size(), 3u);

    const auto a = store.getFoldModelByFoldPath("/r/a");
    // Sets paging values that the replacement below does not have, to see whether an update wipes
    // them.
    a->setAddBeginStartNum(4);
    a->setIsHaveEverLoadData(true);
    // Has a new name and style but no children. The update has to take the first two and leave the
    // children and paging state of the existing node alone.
    auto renamed = folder("a", "/r/a", "新名字");
    renamed->setFoldStyleString("2");
    ASSERT_TRUE(store.updateFoldModel(renamed));
    EXPECT_EQ(store.getFoldModelByFoldPath("/r/a"), a) << "updated in place";
    EXPECT_EQ(a->foldNameString(), "新名字");
    EXPECT_EQ(a->foldStyleString(), "2");
    EXPECT_EQ(a->subFoldArray().size(), 1u);
    EXPECT_EQ(a->subFileArray().size(), 1u);
    EXPECT_EQ(a->addBeginStartNum(), 4);
    EXPECT_TRUE(a->isHaveEverLoadData());

    const auto x = store.getFileModelByFildPath("/r/a/x");
    // Only the node in the tree has this path. An update that copied the replacement's empty value
    // would lose it.
    x->setFileLocalThumbnailPath("/thumb");
    ASSERT_TRUE(store.updateFileModel(file("x", "/r/a/x", "new.png", "1")));
    EXPECT_EQ(x->fileWebNameString(), "new.png");
    EXPECT_EQ(x->fileLocalThumbnailPath(), "/thumb");

    EXPECT_FALSE(store.removeFileByFilePath("/r"));
    // The root cannot be removed by either call, since it has no parent to be taken out of.
    EXPECT_FALSE(store.removeFoldByFoldPath("/r"));
    EXPECT_TRUE(store.removeFoldByFoldPath("/r/a/a1"));
    EXPECT_EQ(store.getAbsolutePathByFileID("z"), std::nullopt) << "gone with its subtree";
    EXPECT_TRUE(store.removeFileByFilePath("/r/b/y"));
    // The second removal finds nothing and says so with false.
    EXPECT_FALSE(store.removeFileByFilePath("/r/b/y"));
}

TEST_F(CloudModelControlTest, MovedNodesTakePathsBelowTheDestination) {
    buildTree();
    // y comes from b and a1 from a. The unknown ID is passed over, and the call still succeeds for
    // the others.
    ASSERT_TRUE(store.moveFileFoldToNewFold("c", {"y", "unknown"}, {"a1"}));
    EXPECT_EQ(store.getFileModelByFildPath("/r/c/y")->filePathString(), "/r/c/y");
    // The local name follows the new path, so it changes from "/r/b/y+f.txt".
    EXPECT_EQ(store.getFileModelByFildPath("/r/c/y")->fileLocalNameString(), "/r/c/y+f.txt");
    const auto a11 = store.getFoldModelByFoldPath("/r/c/a1/a11");
    ASSERT_TRUE(a11);
    EXPECT_EQ(a11->foldPathString(), "/r/c/a1/a11") << "two levels away, recomputed";
    EXPECT_EQ(a11->subFileArray()[0]->filePathString(), "/r/c/a1/a11/z");
    EXPECT_TRUE(store.getFoldModelByFoldPath("/r/b")->subFileArray().empty());
    // createFile finds the parent through its stored path. It would fail if the move had only
    // changed a1 and left a11 with its old one.
    ASSERT_TRUE(store.createFile(file("w", "/r/c/a1/a11/w"))) << "the stored paths place new nodes";

    // At this point c holds a1 and a1 holds a11, so the move would make a ring and cut c off from
    // the root. The call returns true all the same and leaves c in place, so the result does not
    // tell callers that a folder was moved.
    EXPECT_TRUE(store.moveFileFoldToNewFold("a11", {}, {"c"}));
    EXPECT_EQ(store.getAbsolutePathByFoldID("c"), "/r/c") << "a folder never goes below itself";

    // A false result does not mean that nothing happened: x has left the tree by then. Callers
    // that want to keep the nodes have to check the destination first.
    EXPECT_FALSE(store.moveFileFoldToNewFold("missing", {"x"}, {}));
    EXPECT_EQ(store.getAbsolutePathByFileID("x"), std::nullopt) << "only removed when the destination is unknown";
}

TEST_F(CloudModelControlTest, ClearAndRepeats) {
    buildTree();
    // Both flags are set to the opposite of what clearing gives, so the checks below show that
    // they were really reset.
    store.getFoldModelByFoldPath("/r/a")->setIsHaveEverLoadData(true);
    store.getFoldModelByFoldPath("/r/a")->setIsHaveMoreDataToLoad(false);
    // Takes the files out at every depth, keeps the folders and makes each look unlisted again,
    // with more to load.
    CloudModelControl::clearFoldModel(*store.getDropBox());
    EXPECT_EQ(store.getAbsolutePathByFileID("x"), std::nullopt);
    EXPECT_EQ(store.getAbsolutePathByFileID("z"), std::nullopt);
    EXPECT_EQ(store.getAbsolutePathByFoldID("a11"), "/r/a/a1/a11");
    EXPECT_FALSE(store.getFoldModelByFoldPath("/r/a")->isHaveEverLoadData());
    EXPECT_TRUE(store.getFoldModelByFoldPath("/r/a")->isHaveMoreDataToLoad());

    std::vector<CloudFileModelRef> files;
    // The files differ in ID only. The first of each ID stays and the order is kept: A, B, A, C, B
    // becomes A, B, C.
    for (const char* id : {"A", "B", "A", "C", "B"}) files.push_back(file(id, ""));
    CloudModelControl::delRepeatModelFile(files);
    std::vector<std::string> ids;
    for (const auto& kept : files) ids.push_back(kept->fileIDString());
    EXPECT_EQ(ids, (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(CloudModelControlTest, SystemFolders) {
    // An ID counts as a system folder's when it is the logged-in user's ID, "u1" here, followed by
    // a known number. Endings 41, 61 and 66 give 0, 10 and 15, so the type is not a plain offset
    // of the number.
    EXPECT_EQ(store.systemFoldModelType(*folder("u100019700101000000041", "")), 0);
    EXPECT_EQ(store.systemFoldModelType(*folder("u100019700101000000061", "")), 10);
    EXPECT_EQ(store.systemFoldModelType(*folder("u100019700101000000066", "")), 15);
    // Another user's prefix gives -1, and the next line shows that a number without a prefix is no
    // system folder either.
    EXPECT_EQ(store.systemFoldModelType(*folder("u200019700101000000041", "")), -1);
    EXPECT_FALSE(store.isSystemFoldModel(*folder("00019700101000000041", "")));
}

TEST_F(CloudModelControlTest, LocalCopiesStayInsideTheirFolderAndNeverCollide) {
    const std::string caches = Paths::cachesDirectory();
    const std::string documents = Paths::homeDirectory() + "/Documents/";
    // Pairs a file kind with the directory its local copies belong in. Two kinds share the caches
    // directory; the others have directories under Documents.
    const struct {
        const char* kind;
        std::string folder;
    } kinds[] = {{"1", caches}, {"2", documents + "musicDir"}, {"3", caches}, {"4", documents + "unKnowFile"},
                 {"13", documents + "docFile"}};
    // The explicit length 7 keeps the zero byte inside the name, where a plain literal would end
    // after "a". The long names have 304 and 257 bytes, and the last has lone \xe4 bytes that are
    // not valid UTF-8, so cutting it has to cope with broken characters.
    const std::string hostile[] = {"../../x",           "a/b", "..", "", std::string("a\0b.txt", 7),
                                   std::string(300, 'n') + ".txt", "ok.txt", "\x01tab\t.mp3",
                                   std::string(200, 'a') + std::string(50, '\xe4') + "文.pdf"};
    for (const auto& kind : kinds) {
        // Collisions are counted within one kind, and each name gets a file ID of its own.
        std::set<std::string> paths;
        int n = 0;
        for (const std::string& name : hostile) {
            const auto copy = store.getLocalFilePathOfFileModel(*file("id" + std::to_string(n++), "", name, kind.kind));
            ASSERT_TRUE(copy) << name;
            const std::filesystem::path placed(*copy);
            // The parent has to be exactly the kind's directory, so a name with a slash may not
            // open a subdirectory either.
            EXPECT_EQ(placed.parent_path().string(), kind.folder) << name;
            // Common file systems allow 255 bytes for one name, and bytes are what size() counts,
            // not characters.
            EXPECT_LE(placed.filename().string().size(), 255u) << name;
            EXPECT_TRUE(FileManager::isInside(kind.folder, *copy)) << name;
            EXPECT_TRUE(paths.insert(*copy).second) << "collides: " << name;
        }
    }
    EXPECT_EQ(store.getLocalFilePathOfFileModel(*file("9", "", "ok.txt", "13")), documents + "docFile/ok.txt");
    // A harmless name is kept as it is. One that had to be changed also gets the file ID before
    // its extension, so "a/b.txt" of file 9 becomes "a_b-9.txt" and cannot meet a file really
    // called "a_b.txt".
    EXPECT_EQ(store.getLocalFilePathOfFileModel(*file("9", "", "a/b.txt", "13")), documents + "docFile/a_b-9.txt");
    // For this kind the name is left out altogether: the ID and a fixed extension make the file
    // name, even where the name says .mp3.
    EXPECT_EQ(store.getLocalFilePathOfFileModel(*file("9", "", "x.mp3", "3")), caches + "/9.mov");
    // No file was written here, so asking for a path is what created the directory.
    EXPECT_TRUE(std::filesystem::is_directory(documents + "musicDir"));
}

TEST_F(CloudModelControlTest, ArchiveRoundTripPerUser) {
    // Without a tree a save does nothing, so it does not leave an empty archive for the next start
    // to read.
    store.saveFiles();
    EXPECT_FALSE(std::filesystem::exists(archive())) << "no tree, nothing written";
    buildTree();
    store.getFoldModelByFoldPath("/r/a")->setAddBeginStartNum(2);
    // An upload into a listed folder takes its file back out of the count.
    store.getFoldModelByFoldPath("/r/b")->setAddBeginStartNum(-1);
    store.saveFiles();

    CloudModelControl fresh;
    ASSERT_TRUE(fresh.getDropBox());
    EXPECT_EQ(fresh.getAbsolutePathByFileID("z"), "/r/a/a1/a11/z");
    EXPECT_EQ(fresh.getFoldModelByFoldPath("/r/a")->addBeginStartNum(), 2);
    EXPECT_EQ(fresh.getFoldModelByFoldPath("/r/b")->addBeginStartNum(), -1);

    // The user is read from the session when an archive is opened, so a change between two
    // constructions leads to another file.
    AppContextManagement::shareAppContextManagement().setUserID("13900139000");
    CloudModelControl other;
    EXPECT_EQ(other.getDropBox(), nullptr) << "a second user has an archive of their own";
    other.setDropBox(folder("q", "/q"));
    other.saveFiles();
    EXPECT_TRUE(std::filesystem::exists(Paths::cachesDirectory() + "/13900139000/dropBox.dropBox"));
    AppContextManagement::shareAppContextManagement().setUserID(kUser);
    // The second user's save went to its own directory and left the first user's tree as it was.
    CloudModelControl again;
    EXPECT_EQ(again.getDropBox()->foldIDString(), "r");

    AppContextManagement::shareAppContextManagement().setUserID(std::nullopt);
    CloudModelControl nobody;
    // Without a user there is no archive to read, and the call reports that with false.
    EXPECT_FALSE(nobody.readLocalDropBox());
}

// A tree stored as a keyed archive, before the compact form, is read as it
// was, and stored in the compact form from the next save on.
TEST_F(CloudModelControlTest, ATreeStoredAsAKeyedArchiveIsReadAndSavedCompact) {
    buildTree();
    store.getFoldModelByFoldPath("/r/b")->setIsHaveEverLoadData(true);
    // Nothing has been saved in this test yet, so the user's directory is made by hand before the
    // archiver writes into it.
    std::filesystem::create_directories(std::filesystem::path(archive()).parent_path());
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(Value(store.getDropBox()), archive(), CloudModelControl::kArchiveRootKey));

    CloudModelControl reader;
    ASSERT_TRUE(reader.getDropBox());
    EXPECT_EQ(reader.getAbsolutePathByFileID("z"), "/r/a/a1/a11/z");
    EXPECT_TRUE(reader.getFoldModelByFoldPath("/r/b")->isHaveEverLoadData());
    // Saving replaces the old form at the same path, so the change of form needs no step of its
    // own.
    reader.saveFiles();
    EXPECT_TRUE(FolderTreeFile::isInThisForm(archive()));
    // Reads once more, now from the compact form, to show that names and flags came through both
    // forms.
    CloudModelControl again;
    ASSERT_TRUE(again.getDropBox());
    EXPECT_EQ(again.getFileModelByFildPath("/r/a/x")->fileLocalNameString(), "/r/a/x+f.txt");
    EXPECT_TRUE(again.getFoldModelByFoldPath("/r/b")->isHaveEverLoadData());
}

// Every cut of a compact tree, and forms no writer makes, count as no tree
// and are set aside, as a damaged keyed archive is.
TEST_F(CloudModelControlTest, DamagedCompactTreesGiveNoTree) {
    buildTree();
    store.saveFiles();
    const auto good = FileManager::defaultManager().contentsAtPath(archive());
    ASSERT_TRUE(good);
    const std::string text(good->begin(), good->end());
    const std::string heading(FolderTreeFile::kHeading), ending(FolderTreeFile::kEnding);
    const std::string emptyTexts(CloudFoldModel::kTextCount, '\0');
    std::string nested = heading;
    for (int depth = 0; depth <= FolderTreeFile::kDeepestFolder + 1; ++depth) nested += emptyTexts + "\0\0\x01\0";
    nested += emptyTexts + "\0\0\0\0" + ending;
    // The first two entries add one byte after the ending and change its last byte. A tree counts
    // only if the ending is intact and is the last thing in the file.
    std::vector<std::string> damaged = {text + "x", text.substr(0, text.size() - 1) + "?", nested,
                                        heading + emptyTexts + "\0\0\0\xff\xff\xff\xff\x0f" + ending,
                                        heading + "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01"};
    // Runs from the empty file, cut 0, to the file short of its last byte. The whole text is left
    // out, since it is the one valid form.
    for (std::size_t cut = 0; cut < text.size(); ++cut) damaged.push_back(text.substr(0, cut));
    for (const std::string& bytes : damaged) {
        // Removes the file set aside in the previous round. Left there, it would satisfy the last
        // check even if this round set nothing aside.
        std::filesystem::remove(archive() + DamagedFile::kSuffix);
        // The stream is a temporary and closes at the end of the statement, so the bytes are on
        // disk before the reader opens the file.
        std::ofstream(archive(), std::ios::binary | std::ios::trunc) << bytes;
        CloudModelControl reader;
        EXPECT_EQ(reader.getDropBox(), nullptr) << bytes.size();
        // The damaged file is moved and not copied, so the next start finds no archive instead of
        // the same damage again.
        EXPECT_FALSE(std::filesystem::exists(archive()));
        EXPECT_TRUE(std::filesystem::exists(archive() + DamagedFile::kSuffix));
    }
}

// The same rule for the older keyed form: damage gives no tree, and the file is set aside. The
// archive is written with KeyedArchiver directly, because saveFiles writes the compact form.
TEST_F(CloudModelControlTest, DamagedArchivesGiveNoTree) {
    buildTree();
    std::filesystem::create_directories(std::filesystem::path(archive()).parent_path());
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(Value(store.getDropBox()), archive(), CloudModelControl::kArchiveRootKey));
    const auto good = FileManager::defaultManager().contentsAtPath(archive());
    ASSERT_TRUE(good);
    const std::string text(good->begin(), good->end());
    std::string deep;
    // Ten thousand arrays are opened and none is closed, so the reader has to give up on the depth
    // or on the missing ends.
    for (int i = 0; i < 10000; ++i) deep += "<array>";
    const std::string wrongClass = [&] {
        std::string changed = text;
        // 14 is the length of "CloudFoldModel". The archive stays well formed and only names a
        // class that does not belong there, so the class check has to catch it.
        changed.replace(changed.find("CloudFoldModel"), 14, "ContentModel");
        return changed;
    }();
    const std::string fileInFolderList = [&] {
        std::string changed = text;
        // The first sub-folder's class is a file's now: a non-folder in a folder list.
        const auto first = changed.find("CloudFoldModel", changed.find("SubFoldArray"));
        changed.replace(first, 14, "CloudFileModel");
        return changed;
    }();
    // The damage goes from coarse to fine: half a file, bytes that are no XML, a wrong class, a
    // file where a folder belongs, and nesting without end.
    const std::string damaged[] = {text.substr(0, text.size() / 2), std::string("\x9c\x01\xff garbage", 12), wrongClass,
                                   fileInFolderList, "<?xml version=\"1.0\"?><plist>" + deep};
    for (const std::string& bytes : damaged) {
        std::filesystem::remove(archive() + DamagedFile::kSuffix);
        std::ofstream(archive(), std::ios::binary | std::ios::trunc) << bytes;
        CloudModelControl reader;
        EXPECT_EQ(reader.getDropBox(), nullptr);
        EXPECT_FALSE(std::filesystem::exists(archive()));
        EXPECT_TRUE(std::filesystem::exists(archive() + DamagedFile::kSuffix));
    }
}

}  // namespace
