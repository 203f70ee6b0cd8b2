#pragma once

#include <atomic>
#include <optional>

#include "formats/log/ZLLogFileManager.h"
#include "formats/log/Namespace.h"

namespace velora::formats::log {

// Log files in one folder ("Logs" in Documents unless given), named "log-",
// 6 upper-case hexadecimal digits and ".txt". Keeps the newest
// maximumNumberOfLogFiles archived files (5 unless set) besides the file being
// written; older ones are removed when a new file is made or the maximum
// changes. Lives in a std::shared_ptr; the maximum may be read and set from
// any thread, the rest runs on the file logger's side of the logging queue.
class ZLLogFileManagerDefault : public ZLLogFileManager,
                                public std::enable_shared_from_this<ZLLogFileManagerDefault> {
public:
    static constexpr const char* kLogsFolderName = "Logs";
    static constexpr const char* kFileNamePrefix = "log-";
    static constexpr const char* kFileNameExtension = ".txt";
    static constexpr std::uint32_t kDefaultMaximumNumberOfLogFiles = 5;

    explicit ZLLogFileManagerDefault(std::optional<std::string> logsDirectory = std::nullopt);

    static std::string defaultLogsDirectory();
    static bool isLogFile(const std::string& fileName);

    std::string logsDirectory() override;
    std::vector<std::string> unsortedLogFilePaths() override;
    std::vector<std::string> unsortedLogFileNames() override;
    std::vector<ZLLogFileInfoRef> unsortedLogFileInfos() override;
    std::vector<std::string> sortedLogFilePaths() override;
    std::vector<std::string> sortedLogFileNames() override;
    std::vector<ZLLogFileInfoRef> sortedLogFileInfos() override;
    std::string createNewLogFile() override;
    std::uint32_t maximumNumberOfLogFiles() const override { return maximumNumberOfLogFiles_; }
    // A new value removes the archived files beyond it, on the logging queue.
    void setMaximumNumberOfLogFiles(std::uint32_t maximum) override;

    void deleteOldLogFiles();

private:
    const std::string logsDirectory_;
    std::atomic<std::uint32_t> maximumNumberOfLogFiles_{kDefaultMaximumNumberOfLogFiles};

    std::string newLogFilePath();
};

}  // namespace velora::formats::log
