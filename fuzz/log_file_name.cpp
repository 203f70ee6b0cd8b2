// The log folder read back: the input's lines are the names of the files in
// it. The manager must list exactly the log files among them, and marking
// each archived, by attribute or by name, must leave every file in the
// folder under a name the manager still lists.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "formats/log/ZLLogFileInfo.h"
#include "formats/log/ZLLogFileManagerDefault.h"
#include "fuzz/ScratchDataFolder.h"

using velora::formats::log::ZLLogFileManagerDefault;

namespace {

constexpr std::size_t kMostFiles = 8;
constexpr std::size_t kLongestName = 255;

std::filesystem::path logsFolder;

bool usableFileName(std::string_view name) {
    return !name.empty() && name.size() <= kLongestName && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::set<std::string> namesInFolder() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(logsFolder)) names.insert(entry.path().filename());
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    logsFolder = std::filesystem::path(velora::fuzz::useScratchDataFolder("log-file-name")) / "Logs";
    std::filesystem::create_directories(logsFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::filesystem::remove_all(logsFolder);
    std::filesystem::create_directories(logsFolder);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::set<std::string> logFiles;
    std::size_t files = 0;
    for (std::size_t start = 0; start <= input.size() && files < kMostFiles; ++files) {
        std::size_t end = std::min(input.find('\n', start), input.size());
        std::string name(input.substr(start, end - start));
        start = end + 1;
        if (!usableFileName(name)) continue;
        std::ofstream(logsFolder / name) << name;
        if (ZLLogFileManagerDefault::isLogFile(name)) logFiles.insert(name);
    }
    const std::set<std::string> before = namesInFolder();

    ZLLogFileManagerDefault manager(logsFolder.string());
    auto listed = manager.unsortedLogFileNames();
    if (std::set<std::string>(listed.begin(), listed.end()) != logFiles) std::abort();
    for (const auto& info : manager.sortedLogFileInfos()) {
        info->setIsArchived(true);
        if (!info->isArchived() || !ZLLogFileManagerDefault::isLogFile(info->fileName())) std::abort();
        if (std::filesystem::path(info->filePath()).parent_path() != logsFolder) std::abort();
    }
    if (namesInFolder().size() != before.size() || manager.unsortedLogFileNames().size() != logFiles.size()) std::abort();
    return 0;
}
