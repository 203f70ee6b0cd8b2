/*
 * Exercises file operations against a real temporary folder, made afresh for each fixture test,
 * and reads the results back through the same manager or through plain system calls. The tests pin
 * down three promises in particular: a write either replaces the whole file or changes nothing,
 * new files and folders are closed to other users, and failures come back as errors carrying the
 * errno value. Helpers limit file size, change the umask or kill a writing process to bring about
 * states that ordinary calls would not reach. Path confinement is checked apart from the fixture,
 * since it needs no files.
 */
#include "platform/foundation/FileManager.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>

#include "support/file_limit/FileSizeLimit.h"
#include "support/system/KilledWriter.h"
#include "support/system/ScopedUmask.h"
#include "support/system/TempDirectory.h"

using namespace velora::platform;
using namespace velora::testsupport;

namespace {

Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

class FileManagerTest : public ::testing::Test {
protected:
    FileManager& files = FileManager::defaultManager();
    TempDirectory temp;

    // The assertion returns from this helper alone, which keeps a missing error from being
    // dereferenced while the calling test carries on.
    void expectPosixError(const ErrorRef& error, int code) {
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), FileManager::kErrorDomain);
        EXPECT_EQ(error->code(), code);
    }
};

}  // namespace

TEST_F(FileManagerTest, WritesReadsAndAppends) {
    std::string path = temp / "file.txt";
    ASSERT_TRUE(files.writeAtomically(path, std::string_view("hello world")));
    ASSERT_TRUE(files.appendData(path, bytes("!")));

    EXPECT_EQ(files.contentsAtPath(path), bytes("hello world!"));
    // Offset comes before length. Of the 12 bytes, 6 and 5 give "world", a length of 100 is cut to
    // the six bytes left, and an offset beyond the end gives empty bytes rather than a failure.
    EXPECT_EQ(files.contentsAtPath(path, 6, 5), bytes("world"));
    EXPECT_EQ(files.contentsAtPath(path, 6, 100), bytes("world!"));
    EXPECT_EQ(files.contentsAtPath(path, 100, 5), Bytes());
    EXPECT_EQ(files.fileSize(path), 12u);

    ASSERT_TRUE(files.writeAtomically(path, std::string_view("new")));
    EXPECT_EQ(files.contentsAtPath(path), bytes("new"));
    // Appending creates a file that is not there yet.
    ASSERT_TRUE(files.appendData(temp / "created-by-append", bytes("x")));
    EXPECT_EQ(files.contentsAtPath(temp / "created-by-append"), bytes("x"));
}

// What a document names is read only when it is a regular file no longer
// than asked, and never waited on.
TEST_F(FileManagerTest, ARegularFileIsReadWholeWithinItsLimitAndNothingElseIsRead) {
    ASSERT_TRUE(files.writeAtomically(temp / "file", std::string_view("twelve bytes")));
    std::filesystem::create_symlink(temp / "file", temp / "link");
    // Nobody opens this pipe for writing, so a blocking open for reading would hang the test
    // instead of returning EINVAL.
    ASSERT_EQ(::mkfifo((temp / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(files.contentsOfRegularFile(temp / "file", 12), bytes("twelve bytes"));
    const std::pair<std::string, int> refusals[] = {
        {"file", EFBIG}, {"link", ELOOP}, {"fifo", EINVAL}, {".", EINVAL}, {"missing", ENOENT}};
    for (const auto& [name, code] : refusals) {
        ErrorRef error;
        // The limit is one byte short of the 12-byte file, which makes "file" too long here
        // although the same file was read at a limit of 12. The other names fail for what they
        // are, not for their size.
        EXPECT_EQ(files.contentsOfRegularFile(temp / name, 11, &error), std::nullopt) << name;
        expectPosixError(error, code);
    }
}

TEST_F(FileManagerTest, AttributesGiveTypeSizeAndDates) {
    std::string path = temp / "file";
    // The clock is read in whole seconds and file timestamps may lag it slightly, so one second of
    // slack keeps a fresh file from seeming older than the test.
    double before = static_cast<double>(std::time(nullptr)) - 1;
    ASSERT_TRUE(files.writeAtomically(path, std::string_view("12345")));

    auto attributes = files.attributesOfItem(path);
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->type, FileAttributes::Type::Regular);
    EXPECT_EQ(attributes->size, 5u);
    EXPECT_GE(attributes->modificationDate.secondsSince1970, before);
    // The creation date is optional. When it is absent the dictionary must leave its key out too,
    // which the contains check below compares.
    if (attributes->creationDate) {
        EXPECT_GE(attributes->creationDate->secondsSince1970, before);
    }
    DictRef dict = attributes->dictionary();
    EXPECT_EQ(dict->get(FileAttributes::kSizeKey).intValue(), 5);
    EXPECT_EQ(dict->get(FileAttributes::kTypeKey).string(), "NSFileTypeRegular");
    EXPECT_EQ(dict->contains(FileAttributes::kCreationDateKey), attributes->creationDate.has_value());

    EXPECT_EQ(files.attributesOfItem(temp.path().string())->type, FileAttributes::Type::Directory);
}

TEST_F(FileManagerTest, FileSystemAttributesGiveSizeAndFreeSpace) {
    auto attributes = files.attributesOfFileSystem(temp.path().string());
    ASSERT_TRUE(attributes);
    std::filesystem::space_info space = std::filesystem::space(temp.path());
    EXPECT_EQ(attributes->size, space.capacity);
    // Free space can change between two queries while other processes write, so it is only
    // bounded, whereas the capacity is compared exactly.
    EXPECT_GT(attributes->freeSize, 0u);
    EXPECT_LE(attributes->freeSize, attributes->size);

    ErrorRef error;
    EXPECT_FALSE(files.attributesOfFileSystem(temp / "missing/below", &error));
    expectPosixError(error, ENOENT);
}

TEST_F(FileManagerTest, FailedAtomicWriteKeepsOldContentAndLeavesNoTemporaryFile) {
    std::string path = temp / "archive";
    ASSERT_TRUE(files.writeAtomically(path, std::string_view("old content")));
    ErrorRef error;
    {
        // The 4096 bytes run into the 1024-byte limit part way, so the write fails after it has
        // begun. The block ends the limit's lifetime before the checks that follow.
        FileSizeLimit limit(1024);
        EXPECT_FALSE(files.writeAtomically(path, Bytes(4096, 'x'), &error));
    }
    expectPosixError(error, EFBIG);
    EXPECT_EQ(files.contentsAtPath(path), bytes("old content"));
    // A listing with just the target shows that the partly written temporary file was removed.
    EXPECT_EQ(files.contentsOfDirectory(temp.path().string()), std::vector<std::string>{"archive"});
}

// Content written in pieces is the pieces in order; a writer that gives up
// halfway replaces nothing and leaves no temporary file.
TEST_F(FileManagerTest, ContentWrittenInPiecesReplacesTheFileOnlyWhenWhole) {
    std::string path = temp / "archive";
    ASSERT_TRUE(files.writeAtomically(path, std::string_view("old content")));
    // Builds a writer that hands its content to the sink in two pieces. With giveUp set it
    // delivers "new " and then returns false, which must count as failure even though the sink
    // accepted that piece. The chain also stops if the sink itself refuses.
    const auto pieces = [](bool giveUp) {
        return [giveUp](const FileManager::ContentSink& sink) { return sink("new ") && !giveUp && sink("content"); };
    };
    ErrorRef error;
    EXPECT_FALSE(files.writeAtomicallyInPieces(path, pieces(true), &error));
    // The writer gave up without a failing system call, so an error is required here but no
    // particular code.
    EXPECT_TRUE(error);
    EXPECT_EQ(files.contentsAtPath(path), bytes("old content"));
    EXPECT_EQ(files.contentsOfDirectory(temp.path().string()), std::vector<std::string>{"archive"});
    EXPECT_TRUE(files.writeAtomicallyInPieces(path, pieces(false)));
    EXPECT_EQ(files.contentsAtPath(path), bytes("new content"));
}

TEST_F(FileManagerTest, WhatItCreatesIsForTheUserAloneWhateverTheUmask) {
    // A umask of 0 strips no permission bits, so the modes seen below are the ones the manager
    // asked for and owe nothing to the environment.
    ScopedUmask open(0);
    ASSERT_TRUE(files.createDirectory(temp / "a/b", true));
    ASSERT_TRUE(files.createDirectory(temp / "a/c", false));
    // The intermediate folder "a" is checked along with the folders named in the calls, because it
    // is created on the way to "a/b".
    for (const char* folder : {"a", "a/b", "a/c"}) EXPECT_EQ(ScopedUmask::permissionsOf(temp / folder), 0700u) << folder;
    ASSERT_TRUE(files.writeAtomically(temp / "written", std::string_view("x")));
    ASSERT_TRUE(files.appendData(temp / "appended", bytes("x")));
    for (const char* file : {"written", "appended"}) EXPECT_EQ(ScopedUmask::permissionsOf(temp / file), 0600u) << file;

    // A folder that was there already keeps its permissions.
    ::chmod((temp / "a").c_str(), 0755);
    ASSERT_TRUE(files.createDirectory(temp / "a/d", true));
    EXPECT_EQ(ScopedUmask::permissionsOf(temp / "a"), 0755u);
}

TEST_F(FileManagerTest, AtomicWriteKeepsThePermissionsOfTheReplacedFile) {
    std::string path = temp / "shared";
    // A new file gets 0600, so the 0640 set next can survive the second write only if the mode is
    // carried over from the replaced file.
    ASSERT_TRUE(files.writeAtomically(path, std::string_view("a")));
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(files.writeAtomically(path, std::string_view("b")));
    EXPECT_EQ(ScopedUmask::permissionsOf(path), 0640u);
}

TEST_F(FileManagerTest, TemporaryFilesOfInterruptedWritesAreFoundByTheirNaming) {
    const std::string path = temp / "store.plist";
    // A temporary name is a dot, the target's name, another dot and exactly six letters or digits.
    // The first two names fit. The rest miss by one thing each: five characters, seven characters,
    // a hyphen, another target, no leading dot, and the target itself.
    for (const char* name : {".store.plist.aB3xY9", ".store.plist.ZZZZZZ", ".store.plist.aB3xY", ".store.plist.aB3xY9z",
                             ".store.plist.aB3-Y9", ".other.plist.aB3xY9", "store.plist.aB3xY9", "store.plist"}) {
        ASSERT_TRUE(files.writeAtomically(temp / name, std::string_view("x")));
    }
    files.removeTemporaryFiles(path);
    auto left = *files.contentsOfDirectory(temp.path().string());
    // Directory listings come in no promised order, so the names are sorted before they are
    // compared with the sorted list.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".other.plist.aB3xY9", ".store.plist.aB3-Y9", ".store.plist.aB3xY",
                                              ".store.plist.aB3xY9z", "store.plist", "store.plist.aB3xY9"}));
}

// Archives and every other file written through writeAtomically.
TEST_F(FileManagerTest, AKilledAtomicWriteLeavesTheOldOrTheNewContentAndNothingOthersCanRead) {
    const std::string path = temp / "archive";
    // Each round fills 256 KiB with one letter, 'a' for round 0, 'b' for round 1 and 'a' again for
    // round 26. A cut-off write then shows in the length and a mixture of two rounds shows as
    // differing bytes.
    auto contentOf = [](int round) { return Bytes(256 * 1024, static_cast<std::uint8_t>('a' + round % 26)); };
    for (int kill = 0; kill < 20; ++kill) {
        KilledWriter::killWhileWriting([&](int round) { files.writeAtomically(path, contentOf(round)); },
                                       std::chrono::milliseconds(30));
        for (const std::string& leftover : KilledWriter::temporaryFilesOf(path)) {
            // The mask 077 keeps the bits for group and others, so 0600 gives 0 while 0640 would
            // give 040.
            EXPECT_EQ(ScopedUmask::permissionsOf(leftover) & 077, 0u) << leftover;
        }
        // Leftovers are cleared in every pass, so the next pass looks only at what its own killed
        // writer left.
        files.removeTemporaryFiles(path);
        EXPECT_TRUE(KilledWriter::temporaryFilesOf(path).empty());
        const auto content = files.contentsAtPath(path);
        if (!content) continue;  // killed before the first write ended
        ASSERT_EQ(content->size(), contentOf(0).size());
        // Content taken from a single round consists of its first byte repeated throughout.
        EXPECT_EQ(std::count(content->begin(), content->end(), content->front()), std::ptrdiff_t(content->size()));
    }
}

TEST_F(FileManagerTest, PrivateWriteLeavesAFileOnlyItsOwnerMayRead) {
    std::string path = temp / "secrets";
    ASSERT_TRUE(files.writeAtomically(path, std::string_view("old")));
    ASSERT_TRUE(files.writePrivately(path, Bytes{'n', 'e', 'w'}));
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also holds, leaving just the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(files.contentsAtPath(path), (Bytes{'n', 'e', 'w'}));
}

// Made once: a second maker finds the first's file whole and leaves no
// temporary file behind.
TEST_F(FileManagerTest, APrivateCreationNeverReplacesAFile) {
    std::string path = temp / "key";
    ASSERT_TRUE(files.createPrivately(path, bytes("first")));
    ErrorRef error;
    // The error must be EEXIST, which lets a caller that lost the race tell it apart from other
    // failures and read the existing file instead.
    EXPECT_FALSE(files.createPrivately(path, bytes("second"), &error));
    expectPosixError(error, EEXIST);
    EXPECT_EQ(files.contentsAtPath(path), bytes("first"));
    EXPECT_EQ(files.contentsOfDirectory(temp.path().string()), std::vector<std::string>{"key"});
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FileManagerTest, DirectoriesAreCreatedListedCopiedMovedAndRemoved) {
    std::string tree = temp / "a/b/c";
    ErrorRef error;
    // Without the flag for intermediate folders, the missing parent "a/b" makes the call fail.
    EXPECT_FALSE(files.createDirectory(tree, false, &error));
    expectPosixError(error, ENOENT);
    ASSERT_TRUE(files.createDirectory(tree, true));
    ASSERT_TRUE(files.createDirectory(tree, true)) << "an existing folder is fine";
    ASSERT_TRUE(files.writeAtomically(tree + "/leaf", std::string_view("leaf")));

    bool isDirectory = false;
    EXPECT_TRUE(files.fileExists(tree, isDirectory));
    EXPECT_TRUE(isDirectory);
    EXPECT_EQ(files.contentsOfDirectory(temp / "a"), std::vector<std::string>{"b"});

    // The copy takes the whole tree. The leaf three levels down is read from the copy and, after
    // the move, from the new place.
    ASSERT_TRUE(files.copyItem(temp / "a", temp / "copy"));
    EXPECT_EQ(files.contentsAtPath(temp / "copy/b/c/leaf"), bytes("leaf"));
    ASSERT_TRUE(files.moveItem(temp / "copy", temp / "moved"));
    EXPECT_FALSE(files.fileExists(temp / "copy"));
    EXPECT_EQ(files.contentsAtPath(temp / "moved/b/c/leaf"), bytes("leaf"));

    ASSERT_TRUE(files.removeItem(temp / "a"));
    EXPECT_FALSE(files.fileExists(temp / "a"));
    EXPECT_FALSE(files.removeItem(temp / "a", &error));
    expectPosixError(error, ENOENT);
}

// An existing target is an error for both calls, unlike a plain POSIX rename, which would silently
// replace the file.
TEST_F(FileManagerTest, MoveAndCopyRefuseToReplace) {
    ASSERT_TRUE(files.writeAtomically(temp / "from", std::string_view("from")));
    ASSERT_TRUE(files.writeAtomically(temp / "to", std::string_view("to")));
    ErrorRef error;
    EXPECT_FALSE(files.moveItem(temp / "from", temp / "to", &error));
    expectPosixError(error, EEXIST);
    EXPECT_FALSE(files.copyItem(temp / "from", temp / "to", &error));
    expectPosixError(error, EEXIST);
    EXPECT_EQ(files.contentsAtPath(temp / "to"), bytes("to"));
    EXPECT_FALSE(files.moveItem(temp / "missing", temp / "elsewhere", &error));
    expectPosixError(error, ENOENT);
}

TEST_F(FileManagerTest, FailuresArePosixErrors) {
    ErrorRef error;
    EXPECT_FALSE(files.contentsAtPath(temp / "missing", &error));
    expectPosixError(error, ENOENT);
    // A folder can be opened for reading on Linux but not read as a file, hence EISDIR rather than
    // ENOENT.
    EXPECT_FALSE(files.contentsAtPath(temp.path().string(), &error));
    expectPosixError(error, EISDIR);
    EXPECT_FALSE(files.contentsOfDirectory(temp / "missing", &error));
    expectPosixError(error, ENOENT);
    // An atomic write does not create missing parent folders, and the error text names the path
    // that was asked for.
    EXPECT_FALSE(files.writeAtomically(temp / "missing/file", std::string_view("x"), &error));
    expectPosixError(error, ENOENT);
    EXPECT_NE(error->localizedDescription().find("missing/file"), std::string::npos);
}

TEST_F(FileManagerTest, ExtendedAttributesRoundTrip) {
    std::string path = temp / "log-3F2A9C.txt";
    ASSERT_TRUE(files.writeAtomically(path, std::string_view("line\n")));
    ErrorRef error;
    // Only ENOTSUP skips the test. Any other failure leaves the error set and is caught by the
    // assertion below, which also requires that success leaves the error empty.
    if (!files.setExtendedAttribute(path, "zlog.log.archived", Bytes(), &error) && error->code() == ENOTSUP)
        GTEST_SKIP() << "the file system of " << temp.path() << " does not take user extended attributes";
    ASSERT_FALSE(error) << error->description();

    // An attribute set to empty bytes works as a marker: it reads back as present and empty, while
    // an absent one fails with ENODATA.
    EXPECT_EQ(files.extendedAttribute(path, "zlog.log.archived"), Bytes());
    ASSERT_TRUE(files.setExtendedAttribute(path, "other", bytes("value")));
    EXPECT_EQ(files.extendedAttribute(path, "other"), bytes("value"));

    ASSERT_TRUE(files.removeExtendedAttribute(path, "zlog.log.archived"));
    EXPECT_FALSE(files.extendedAttribute(path, "zlog.log.archived", &error));
    expectPosixError(error, ENODATA);
    EXPECT_FALSE(files.removeExtendedAttribute(path, "zlog.log.archived", &error));
    expectPosixError(error, ENODATA);
}

TEST(FileManagerIsInsideTest, ConfinesPathsLexically) {
    // Relative paths are joined to the root and dots resolved on the text alone, so none of these
    // paths has to exist. From /data/Documents, "a/../../Documents/b" climbs to /data and comes
    // back inside, while "a/../../../etc/passwd" ends at /etc/passwd. DocumentsX shows that a
    // shared prefix must end at a whole path component.
    struct Case {
        const char* root;
        const char* path;
        bool inside;
    } cases[] = {
        {"/data/Documents", "/data/Documents/a.txt", true},
        {"/data/Documents", "a/b.txt", true},
        {"/data/Documents/", "a.txt", true},
        {"/data/Documents", "/data/Documents", true},
        {"/data/Documents", "a/../../Documents/b", true},
        {"/data/Documents", "../secret", false},
        {"/data/Documents", "a/../../../etc/passwd", false},
        {"/data/Documents", "/etc/passwd", false},
        {"/data/Documents", "/data/DocumentsX/a", false},
        {"/data/Documents", "/data/./Documents/../Caches", false},
        {"/data/Documents", "//data//Documents//a", true},
    };
    for (const auto& c : cases) EXPECT_EQ(FileManager::isInside(c.root, c.path), c.inside) << c.root << " " << c.path;
}

TEST_F(FileManagerTest, EnumeratorWalksEveryLevelWithModificationDates) {
    ASSERT_TRUE(files.createDirectory(temp / "a/b", true));
    ASSERT_TRUE(files.writeAtomically(temp / "top", bytes("1")));
    ASSERT_TRUE(files.writeAtomically(temp / "a/b/deep", bytes("22")));
    // This link points back to the folder being walked. It must be listed as an item but not
    // followed, or the walk would go round through it.
    std::filesystem::create_symlink(temp.path(), temp / "a/loop");
    // The first entry leaves the access time alone, and the second sets the modification time to a
    // fixed value that a fresh file could not have by chance.
    timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (temp / "a/b/deep").c_str(), times, AT_SYMLINK_NOFOLLOW), 0);

    auto items = files.enumeratorAtPath(temp.path().string());
    ASSERT_TRUE(items);
    std::vector<std::string> paths;
    for (const auto& item : *items) paths.push_back(item.relativePath);
    // The sort works on a copy of the paths, so the items keep their walking order for the
    // comparison at the end.
    std::ranges::sort(paths);
    EXPECT_EQ(paths, (std::vector<std::string>{"a", "a/b", "a/b/deep", "a/loop", "top"}));
    auto deep = std::ranges::find(*items, std::string("a/b/deep"), &FileManager::EnumeratedItem::relativePath);
    EXPECT_EQ(deep->attributes.modificationDate.secondsSince1970, 1'000'000'000);
    EXPECT_EQ(deep->attributes.size, 2u);
    auto folder = std::ranges::find(*items, std::string("a"), &FileManager::EnumeratedItem::relativePath);
    auto inside = std::ranges::find(*items, std::string("a/b"), &FileManager::EnumeratedItem::relativePath);
    // These are positions in the walk: a folder must come before what it holds.
    EXPECT_LT(folder, inside);

    ErrorRef error;
    EXPECT_FALSE(files.enumeratorAtPath(temp / "missing", &error));
    expectPosixError(error, ENOENT);
}
