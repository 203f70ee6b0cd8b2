/*
 * Runs the file logger against a temporary folder and checks which files exist, what they hold and
 * which are archived. Most tests attach a ZLFileLogger to ZLLog, write through logToFile and then
 * ask the shared manager for its files, which come newest first. A file is archived once it
 * reaches the size or age limit, and the next message starts a new one. Loggers, clock, data
 * directory and system log sink are shared by the whole process, so each test that sets them has
 * to put them back.
 */
#include "formats/log/ZLFileLogger.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "formats/log/ZLASLLogger.h"
#include "formats/log/ZLLog.h"
#include "formats/log/ZLLogFileManagerDefault.h"
#include "formats/log/ZLTTYLogger.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/SystemClock.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "support/foundation/QuietLoops.h"
#include "support/system/ScopedUmask.h"
#include "support/system/TempDirectory.h"

using namespace velora::formats::log;
using namespace velora::platform;
using namespace velora::testsupport;

namespace {

constexpr double kDay = 86400;

std::string contentsOf(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Passes false for asynchronous, so the line is in the file when the call returns and tests can
// read it without a flush. The text goes in as an argument to %@, so a percent sign in it is not
// taken as a format.
void logToFile(const std::string& text) {
    ZLLog::log(false, 4, ZLLogFlagInfo, 0, __FILE__, __func__, __LINE__, "%@", text);
}

class ZLFileLoggerTest : public testing::Test {
protected:
    TempDirectory temp;
    std::string folder = temp / "Logs";
    std::shared_ptr<ZLLogFileManagerDefault> manager = std::make_shared<ZLLogFileManagerDefault>(folder);

    // The loggers go first and the flush waits for their remaining work; only then is the
    // installed clock taken away.
    void TearDown() override {
        ZLLog::removeAllLoggers();
        ZLLog::flushLog();
        Clock::install(nullptr);
    }

    // Each call makes a new logger on the same manager, which is how the tests imitate a restart
    // over existing files.
    std::shared_ptr<ZLFileLogger> attachLogger() {
        auto logger = std::make_shared<ZLFileLogger>(manager);
        ZLLog::addLogger(logger);
        return logger;
    }

    std::vector<ZLLogFileInfoRef> files() { return manager->sortedLogFileInfos(); }

    long archivedCount() {
        auto infos = files();
        return std::count_if(infos.begin(), infos.end(), [](const ZLLogFileInfoRef& f) { return f->isArchived(); });
    }

    std::string allText() {
        std::string text;
        for (const auto& info : files()) text += contentsOf(info->filePath());
        return text;
    }

    // Starts from the real time, read from SystemClock directly, because files made by the tests
    // get their dates from the real file system. An offset of kDay + 1 therefore makes a file
    // written just now look more than a day old.
    static std::shared_ptr<ManualClock> installClockAt(double secondsFromNow) {
        return ManualClock::install(Date{SystemClock().wallNow().secondsSince1970 + secondsFromNow});
    }
};

TEST_F(ZLFileLoggerTest, NothingIsCreatedBeforeTheFirstMessage) {
    auto logger = attachLogger();
    // Waits until the logger has really been added, so that a folder made at that point would be
    // noticed.
    ZLLog::flushLog();
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(ZLFileLoggerTest, FirstMessageCreatesTheFolderAndOneFileWithOneLine) {
    attachLogger();
    logToFile("hello");
    logToFile("ends in a newline\n");

    auto infos = files();
    ASSERT_EQ(infos.size(), 1u);
    // The name carries six upper-case hex digits, which differ from run to run, so only its shape
    // is compared.
    EXPECT_TRUE(std::regex_match(infos[0]->fileName(), std::regex("log-[0-9A-F]{6}\\.txt")));
    EXPECT_FALSE(infos[0]->isArchived());
    // The second message brings its own newline, and the pattern allows no second one after it.
    EXPECT_TRUE(std::regex_match(contentsOf(infos[0]->filePath()),
                                 std::regex("\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3}  hello\n"
                                            "\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3}  ends in a newline\n")));
}

TEST_F(ZLFileLoggerTest, DefaultsAndTheDefaultFolderInDocuments) {
    // Must be set before the logger is made, since its default manager takes the Documents folder
    // from here.
    Paths::setDataDirectory(temp.path().string());
    ZLFileLogger logger;
    EXPECT_EQ(logger.maximumFileSize(), 1048576u);
    EXPECT_EQ(logger.rollingFrequency(), kDay);
    EXPECT_EQ(logger.logFileManager()->maximumNumberOfLogFiles(), 5u);
    EXPECT_EQ(logger.logFileManager()->logsDirectory(), Paths::documentsDirectory() + "/Logs");
    Paths::setDataDirectory("");
}

TEST_F(ZLFileLoggerTest, RollsBySizeAndKeepsFiveArchivedFiles) {
    std::filesystem::create_directories(folder);
    // Names that come close to a log file's: lower-case hex, only five digits, and no log prefix
    // at all. They must be neither counted nor deleted.
    for (const char* stranger : {"log-3f2a9c.txt", "log-3F2A9", "notes.txt"}) std::ofstream(temp / ("Logs/" + std::string(stranger)));
    auto logger = attachLogger();
    logger->setMaximumFileSize(60);
    for (int i = 0; i < 20; ++i) logToFile(format("message %02i", i));

    // Each line is 37 bytes, so every second write reaches the limit; old
    // files go only when the next file is made.
    EXPECT_EQ(files().size(), 6u);
    // One line stays under 60 bytes and two go over, so 20 messages fill ten files. Making the
    // tenth cut the older nine down to five, and message 19 then archived the tenth as well, which
    // gives six archived files and no open one.
    EXPECT_EQ(archivedCount(), 6);
    logToFile("message 20");
    EXPECT_EQ(files().size(), 6u);
    // Message 20 needs an eleventh file, and making it removes the oldest archived one, leaving
    // five archived files and the open one.
    EXPECT_EQ(archivedCount(), 5);
    EXPECT_FALSE(files().front()->isArchived());
    std::string text = allText();
    // Files hold messages in pairs. The five archived files kept are those with 10 and 11 up to 18
    // and 19, so 09 went with the pair before them.
    EXPECT_EQ(text.find("message 09"), std::string::npos);
    EXPECT_NE(text.find("message 10"), std::string::npos);
    EXPECT_NE(text.find("message 20"), std::string::npos);
    for (const char* stranger : {"log-3f2a9c.txt", "log-3F2A9", "notes.txt"}) {
        EXPECT_TRUE(std::filesystem::exists(temp / ("Logs/" + std::string(stranger)))) << stranger;
    }
}

TEST_F(ZLFileLoggerTest, LoweringTheMaximumRemovesOlderArchivedFiles) {
    auto logger = attachLogger();
    // With a limit of one byte each message fills its file at once, so four messages give four
    // archived files.
    logger->setMaximumFileSize(1);
    for (int i = 0; i < 4; ++i) logToFile(format("message %i", i));
    ASSERT_EQ(archivedCount(), 4);

    // No further message is logged: lowering the maximum has to remove files by itself. Of
    // messages 0 to 3, the files with 2 and 3 stay.
    manager->setMaximumNumberOfLogFiles(2);
    ZLLog::flushLog();
    EXPECT_EQ(archivedCount(), 2);
    EXPECT_EQ(allText().find("message 1"), std::string::npos);
    EXPECT_NE(allText().find("message 3"), std::string::npos);
}

TEST_F(ZLFileLoggerTest, RollsByAgeOnTheClock) {
    auto clock = installClockAt(0);
    attachLogger();
    logToFile("first");
    ZLLogFileInfoRef first = files().front();

    // One second short of the rolling age, the file must still be open. The two seconds added
    // below bring its age to a day and one second.
    clock->advanceSeconds(kDay - 1);
    QuietLoops::settle();
    ZLLog::flushLog();
    EXPECT_FALSE(first->isArchived());
    clock->advanceSeconds(2);
    // The roll must come without a new message. The predicate flushes on each try, so a roll
    // already waiting on the logging queue is done before the mark is read; the five seconds only
    // bound a failing run.
    EXPECT_TRUE(RunLoop::main().runUntil(
        [&] {
            ZLLog::flushLog();
            return first->isArchived();
        },
        seconds(5)));
    logToFile("second");
    EXPECT_EQ(files().size(), 2u);
    EXPECT_FALSE(files().front()->isArchived());
}

TEST_F(ZLFileLoggerTest, NewLoggerResumesTheNewestFileWithinItsLimits) {
    attachLogger();
    logToFile("one");
    ZLLog::removeAllLoggers();
    attachLogger();
    logToFile("two");
    auto infos = files();
    // A second file would mean that the new logger ignored the open one, which is neither full nor
    // too old.
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_NE(contentsOf(infos[0]->filePath()).find("one"), std::string::npos);
    EXPECT_NE(contentsOf(infos[0]->filePath()).find("two"), std::string::npos);
}

TEST_F(ZLFileLoggerTest, LogFilesAreTheUsersAloneWhateverTheUmask) {
    // With a umask of 0 nothing is masked out, so the modes read below are exactly those the
    // logger asked for. Under a strict umask the test would pass even if it asked for too much.
    ScopedUmask open(0);
    attachLogger();
    logToFile("one");
    ASSERT_EQ(files().size(), 1u);
    const std::string path = files().front()->filePath();
    EXPECT_EQ(ScopedUmask::permissionsOf(folder), 0700u);
    EXPECT_EQ(ScopedUmask::permissionsOf(path), 0600u);

    ZLLog::removeAllLoggers();
    ::chmod(path.c_str(), 0644);
    // The file now has mode 0644. Resuming it must bring back 0600, and the path check makes sure
    // it is the same file and not a fresh one.
    attachLogger();
    logToFile("two");
    ASSERT_EQ(files().front()->filePath(), path);
    EXPECT_EQ(ScopedUmask::permissionsOf(path), 0600u);
}

TEST_F(ZLFileLoggerTest, NewLoggerArchivesANewestFileOverALimit) {
    attachLogger();
    logToFile("one");
    ZLLog::removeAllLoggers();
    // Only the clock moves: the file was written at the real time, and the next logger sees it as
    // older than the rolling frequency.
    installClockAt(kDay + 1);
    attachLogger();
    logToFile("two");
    auto infos = files();
    ASSERT_EQ(infos.size(), 2u);
    // Newest first, so the file with the second message comes before the archived one.
    EXPECT_FALSE(infos[0]->isArchived());
    EXPECT_TRUE(infos[1]->isArchived());
    EXPECT_NE(contentsOf(infos[1]->filePath()).find("one"), std::string::npos);
}

TEST(ZLLogFileManagerDefaultTest, RecognisesLogFileNames) {
    struct Case {
        const char* name;
        bool isLogFile;
    };
    // The extension is optional and may follow an archived part. The digits must be upper-case
    // hex, five are too few, G is not one, and the prefix must stand at the very start.
    for (const Case& c : std::vector<Case>{{"log-3F2A9C.txt", true},
                                           {"log-3F2A9C", true},
                                           {"log-3F2A9C.archived.txt", true},
                                           {"log-3f2a9c.txt", false},
                                           {"log-3F2A9", false},
                                           {"log-3F2G9C.txt", false},
                                           {"blog-3F2A9C.txt", false}}) {
        EXPECT_EQ(ZLLogFileManagerDefault::isLogFile(c.name), c.isLogFile) << c.name;
    }
}

TEST(ZLLogSetUpTest, SettingUpTheThreeLoggersTwiceLeavesOneOfEach) {
    TempDirectory temp;
    Paths::setDataDirectory(temp.path().string());
    std::vector<std::string> systemLog;
    SystemLog::setSink([&](const std::string&, int, const std::string& text) { systemLog.push_back(text); });
    // The second round must drop the loggers of the first. A file logger left over from it would
    // write the same message again, and the newline count below would be 2.
    for (int round = 0; round < 2; ++round) {
        ZLLog::removeAllLoggers();
        ZLLog::addLogger(ZLTTYLogger::sharedInstance());
        ZLLog::addLogger(ZLASLLogger::sharedInstance());
        ZLLog::addLogger(std::make_shared<ZLFileLogger>());
    }
    logToFile("once");

    EXPECT_EQ(systemLog, std::vector<std::string>{"once"});
    ZLLogFileManagerDefault manager;
    auto paths = manager.sortedLogFilePaths();
    ASSERT_EQ(paths.size(), 1u);
    std::string text = contentsOf(paths[0]);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);

    // This test has no fixture to clean up after it. The sink refers to the local vector, so it
    // may go only after the loggers are removed and flushed, and before the vector is destroyed.
    ZLLog::removeAllLoggers();
    ZLLog::flushLog();
    SystemLog::setSink(nullptr);
    Paths::setDataDirectory("");
}

}  // namespace
