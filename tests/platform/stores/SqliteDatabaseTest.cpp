/*
 * Opens SQLite files under awkward conditions and checks what the caller gets back. One test races
 * several threads through open on the same new file; the other two go through openOrSetAside with
 * an intact file and with a damaged one. Its result carries the database together with setAsideTo
 * and damage, which tell whether a file was moved away. Both of those tests also capture stderr,
 * since the notice printed there is part of what is checked.
 */
#include "platform/stores/SqliteDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "platform/foundation/FileManager.h"
#include "support/foundation/Octets.h"
#include "support/system/TempDirectory.h"

namespace velora::platform::stores {
namespace {

using testsupport::TempDirectory;
using testsupport::bytesOf;

// Turning a new file to the write-ahead log while another connection reads it
// is refused at once by SQLite; every open must still succeed.
TEST(SqliteDatabaseTest, ManyFirstOpensOfOneNewFileAtOnceAllSucceedAndWrite) {
    constexpr int kThreads = 8;
    // Only the first opening of a file can show the race, so each pass takes a file name not used
    // before.
    constexpr int kFiles = 50;
    TempDirectory folder;
    for (int file = 0; file < kFiles; ++file) {
        const std::string path = folder / ("store" + std::to_string(file) + ".sqlite");
        // Holds every thread until the last has arrived, so that the opens overlap instead of
        // following one another.
        std::latch start(kThreads);
        std::atomic<int> opened = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                start.arrive_and_wait();
                ErrorRef error;
                auto database = SqliteDatabase::open(path, &error);
                EXPECT_TRUE(database) << (error ? error->description() : "");
                // A thread counts only if its connection also passes the integrity check and
                // writes a row. IF NOT EXISTS is needed because all eight run the same statement
                // on one file.
                if (database && database->checkIntegrity() &&
                    database->execute("CREATE TABLE IF NOT EXISTS t (x); INSERT INTO t VALUES (1);"))
                    ++opened;
            });
        }
        // Joining comes before the assertion: a failed ASSERT leaves the test, and destroying a
        // joinable std::thread ends the process.
        for (auto& thread : threads) thread.join();
        ASSERT_EQ(opened, kThreads) << path;
    }
}

// The first %@ takes the path of the damaged file, the second the path it is kept under.
constexpr const char* kNotice = "%@ damaged, kept as %@";

// Gives -1 when the query yields no row, which keeps a failed count apart from an empty table's 0.
std::int64_t rowsIn(SqliteDatabase& database) {
    auto count = database.prepare("SELECT count(*) FROM t");
    return count->step() ? count->integer(0) : -1;
}

TEST(SqliteDatabaseTest, AnIntactFileIsOpenedWhereItIs) {
    TempDirectory folder;
    const std::string path = folder / "store.sqlite";
    ASSERT_TRUE(SqliteDatabase::open(path)->execute("CREATE TABLE t (x); INSERT INTO t VALUES (1), (2);"));

    ::testing::internal::CaptureStderr();
    auto opened = SqliteDatabase::openOrSetAside(path, kNotice);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(opened.database);
    EXPECT_EQ(rowsIn(*opened.database), 2);
    EXPECT_EQ(opened.setAsideTo, "");
    EXPECT_FALSE(opened.damage);
    EXPECT_FALSE(FileManager::defaultManager().fileExists(path + ".damaged"));
}

// The log an earlier damaged file left aside is not this one's: SQLite
// would read it into this one when someone opens it to recover it.
TEST(SqliteDatabaseTest, ADamagedFileGoesAsideAloneWhereAnEarlierOneLeftItsLog) {
    TempDirectory folder;
    const std::string path = folder / "store.sqlite";
    const FileManager& files = FileManager::defaultManager();
    // Plain text lacks the header of a SQLite file, so opening it has to report damage.
    ASSERT_TRUE(files.writeAtomically(path, bytesOf("no database")));
    ASSERT_TRUE(files.writeAtomically(path + ".damaged-wal", bytesOf("an earlier file's log")));

    ::testing::internal::CaptureStderr();
    ErrorRef error;
    auto opened = SqliteDatabase::openOrSetAside(path, kNotice, &error);
    // Fetched before the first ASSERT, which could otherwise leave the test with stderr still
    // captured.
    const std::string said = ::testing::internal::GetCapturedStderr();

    ASSERT_TRUE(opened.database) << (error ? error->description() : "");
    EXPECT_EQ(opened.setAsideTo, path + ".damaged");
    ASSERT_TRUE(opened.damage);
    EXPECT_EQ(opened.damage->domain(), SqliteDatabase::kErrorDomain);
    EXPECT_NE(said.find(path + " damaged, kept as " + path + ".damaged"), std::string::npos) << said;
    // The damaged bytes must survive unchanged, as they are all that is left to recover from.
    EXPECT_EQ(files.contentsAtPath(path + ".damaged"), bytesOf("no database"));
    EXPECT_FALSE(files.fileExists(path + ".damaged-wal"));
    EXPECT_TRUE(opened.database->execute("CREATE TABLE t (x)")) << "a new, empty database";
}

}  // namespace
}  // namespace velora::platform::stores
