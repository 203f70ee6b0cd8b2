#include "platform/stores/SqliteDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "support/system/TempDirectory.h"

namespace velora::platform::stores {
namespace {

using testsupport::TempDirectory;

// Turning a new file to the write-ahead log while another connection reads it
// is refused at once by SQLite; every open must still succeed.
TEST(SqliteDatabaseTest, ManyFirstOpensOfOneNewFileAtOnceAllSucceedAndWrite) {
    constexpr int kThreads = 8;
    constexpr int kFiles = 50;
    TempDirectory folder;
    for (int file = 0; file < kFiles; ++file) {
        const std::string path = folder / ("store" + std::to_string(file) + ".sqlite");
        std::latch start(kThreads);
        std::atomic<int> opened = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                start.arrive_and_wait();
                ErrorRef error;
                auto database = SqliteDatabase::open(path, &error);
                EXPECT_TRUE(database) << (error ? error->description() : "");
                if (database && database->checkIntegrity() &&
                    database->execute("CREATE TABLE IF NOT EXISTS t (x); INSERT INTO t VALUES (1);"))
                    ++opened;
            });
        }
        for (auto& thread : threads) thread.join();
        ASSERT_EQ(opened, kThreads) << path;
    }
}

}  // namespace
}  // namespace velora::platform::stores
