#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/log/ZLLogFileInfo.h"
#include "formats/log/Namespace.h"

namespace velora::formats::log {

// Where a file logger keeps its files: the folder, the files in it, new files
// and how many archived files are kept.
class ZLLogFileManager {
public:
    virtual ~ZLLogFileManager() = default;

    virtual std::string logsDirectory() = 0;
    virtual std::vector<std::string> unsortedLogFilePaths() = 0;
    virtual std::vector<std::string> unsortedLogFileNames() = 0;
    virtual std::vector<ZLLogFileInfoRef> unsortedLogFileInfos() = 0;
    // Newest first.
    virtual std::vector<std::string> sortedLogFilePaths() = 0;
    virtual std::vector<std::string> sortedLogFileNames() = 0;
    virtual std::vector<ZLLogFileInfoRef> sortedLogFileInfos() = 0;
    // Creates an empty file and answers its path.
    virtual std::string createNewLogFile() = 0;
    virtual std::uint32_t maximumNumberOfLogFiles() const = 0;
    virtual void setMaximumNumberOfLogFiles(std::uint32_t maximum) = 0;

    // Optional: told when a file logger archives a file it found over a limit,
    // and when it rolls its current file.
    virtual void didArchiveLogFile(const std::string&) {}
    virtual void didRollAndArchiveLogFile(const std::string&) {}
};
using ZLLogFileManagerRef = std::shared_ptr<ZLLogFileManager>;

}  // namespace velora::formats::log
