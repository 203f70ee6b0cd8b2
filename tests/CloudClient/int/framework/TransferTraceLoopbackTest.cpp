// A chunk's upload traces its file info, headers and progress into the log
// file; the terminal shows them only when the console's log level asks, and
// the console and system-log loggers never do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "CloudClient/int/framework/ClientLog.h"
#include "formats/log/ZLLog.h"
#include "formats/log/ZLTTYLogger.h"
#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/SystemLog.h"
#include "support/cloud/ClientLoopbackFixture.h"

using namespace velora::cloud;
using namespace velora::formats::log;
using namespace velora::platform;
using namespace velora::testserver;
using namespace velora::testsupport;

namespace {

// All three markers contain "Track#", which lets the system-log check at the end cover them with a
// single search.
constexpr const char* kUploadInfo = "#UploadTrack# UploadFileInfo";
constexpr const char* kHeaderInfo = "#UploadTrack# Header Info";
constexpr const char* kUploadProgress = "#FileTransferTrack# UploadProgress";

// Uploads through the loopback cloud with all three zzLogInit flags on, collecting the system log
// in memory and the log files in a temporary directory.
class TransferTraceLoopbackTest : public ClientLoopbackFixture {
protected:
    TempDirectory data;
    // Guards systemLogged: the sink appends under this lock and the test reads under it.
    std::mutex mutex;
    std::string systemLogged;

    void SetUp() override {
        ClientLoopbackFixture::SetUp();
        Paths::setDataDirectory(data.path().string());
        SystemLog::setSink([this](const std::string&, int, const std::string& message) {
            std::lock_guard lock(mutex);
            systemLogged += message + "\n";
        });
        // Logging starts last, once the directory and the sink are in place, so its output goes to
        // both from the first line.
        zzLogInit(true, true, true);
    }
    void TearDown() override {
        // The loggers are removed and flushed before the sink is cleared, because the sink writes
        // into members of this fixture.
        ZLLog::removeAllLoggers();
        ZLLog::flushLog();
        SystemLog::setSink(nullptr);
        // The console level outlives the test, so it is put back for whichever test runs next.
        ConsoleLog::setLevel(ConsoleLog::Level::Failures);
        Paths::setDataDirectory("");
        ClientLoopbackFixture::TearDown();
    }

    // Sends a 5000-byte file as one chunk, from 0 to 5000, matching the size declared for the
    // task. A failed ASSERT in here leaves only this helper, and the calling test carries on.
    void uploadAChunk(const std::string& name) {
        const std::string path = folder / name;
        ASSERT_TRUE(FileManager::defaultManager().writeAtomically(path, patterned(5000)));
        CloudStore& store = cloud->store();
        const std::string taskID =
            store.createUploadTask(store.topCatalogID(), std::nullopt, {{name, 5000, "", "", {}}}).value.taskID;
        auto uploader = std::make_shared<TransferCollector>();
        // The collector is registered under the task's ID before the request is posted, so it is
        // there when the completion arrives.
        client.registerFileUpLoadHandler(uploader, taskID);
        client.postFileUpLoadRequest(Dict::make({{"upTaskID", taskID}, {"filePath", path}, {"upUrl", cloud->uploadUrl()},
                                                 {"contentName", name}, {"beginPos", 0}, {"endPos", 5000}}));
        // Completions arrive while the loop is pumped; waiting for the first one also makes sure
        // the chunk's traces have been issued.
        ASSERT_TRUE(pumpUntil([&] { return !uploader->completions.empty(); }));
        client.unregisterFileHander(uploader, taskID);
        EXPECT_EQ(uploader->completions, std::vector<int>{0});
    }

    std::string logFiles() {
        ZLLog::flushLog();
        std::string texts;
        for (const auto& entry : std::filesystem::directory_iterator(data / "Documents/Logs")) {
            std::ifstream file(entry.path());
            std::ostringstream text;
            text << file.rdbuf();
            texts += text.str();
        }
        return texts;
    }
};

// Runs the same upload at both console levels. The terminal must show every trace at Debug and
// none at Failures, while the log file must have them in either case.
TEST_F(TransferTraceLoopbackTest, TracesGoToTheLogFileAndToTheTerminalOnlyWhenAsked) {
    for (const ConsoleLog::Level level : {ConsoleLog::Level::Failures, ConsoleLog::Level::Debug}) {
        const bool asked = level == ConsoleLog::Level::Debug;
        ConsoleLog::setLevel(level);
        ::testing::internal::CaptureStderr();
        // Different file names tell the two passes apart in the shared log files.
        uploadAChunk(asked ? "asked.bin" : "quiet.bin");
        // Flushed while standard error is still captured, so that pending lines count towards this
        // pass and not the next.
        ZLLog::flushLog();
        const std::string terminal = ::testing::internal::GetCapturedStderr();
        for (const char* trace : {kUploadInfo, kHeaderInfo, kUploadProgress}) {
            EXPECT_EQ(terminal.find(trace) != std::string::npos, asked) << trace << " in:\n" << terminal;
        }
    }
    const std::string logged = logFiles();
    for (const char* trace : {kUploadInfo, kHeaderInfo, kUploadProgress}) {
        EXPECT_NE(logged.find(trace), std::string::npos) << trace;
    }
    // This name belongs to the pass with the silent terminal, so finding it shows that the file is
    // written regardless of the console level.
    EXPECT_NE(logged.find("quiet.bin"), std::string::npos);
    std::lock_guard lock(mutex);
    EXPECT_EQ(systemLogged.find("Track#"), std::string::npos) << systemLogged;
}

// What a console would show, whether or not this run's standard error is one.
TEST_F(TransferTraceLoopbackTest, TheConsoleLoggerLeavesOutOnlyTheTraces) {
    const ZLLogFormatterRef formatter = ZLTTYLogger::sharedInstance()->logFormatter();
    ASSERT_TRUE(formatter);
    // The trace carries kTraceContext where the plain line below carries 0. The formatter leaves a
    // message out by returning null and hands the plain one back with its text unchanged.
    const ZLLogMessage trace("#FileTransferTrack# UploadProgress: {---1---}", 0, ClientLog::kVerbose,
                             ClientLog::kTraceContext, __FILE__, __func__, __LINE__);
    const ZLLogMessage line("an info line", ClientLog::kInfo, ClientLog::kInfo, 0, __FILE__, __func__, __LINE__);
    EXPECT_EQ(formatter->formatLogMessage(trace), nullptr);
    EXPECT_EQ(formatter->formatLogMessage(line), line.logMsg);
}

}  // namespace
