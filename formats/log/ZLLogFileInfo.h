#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/FileAttributes.h"
#include "formats/log/Namespace.h"

namespace velora::formats::log {

class ZLLogFileInfo;
using ZLLogFileInfoRef = std::shared_ptr<ZLLogFileInfo>;

// One log file: its path, the attributes read from the file system on first
// request and kept, and its archived mark (closed for writing). The mark is
// an extended attribute; where the file system has none, the file is renamed
// with ".archived" before its extension instead, and either form counts.
// One thread at a time.
class ZLLogFileInfo {
public:
    static constexpr const char* kArchivedAttributeName = "zlog.log.archived";
    static constexpr const char* kArchivedNameMarker = ".archived";

    explicit ZLLogFileInfo(std::string filePath) : filePath_(std::move(filePath)) {}
    static ZLLogFileInfoRef logFileWithPath(std::string filePath);

    const std::string& filePath() const { return filePath_; }
    std::string fileName();
    // Empty when the file cannot be read.
    DictRef fileAttributes();
    // The file's birth time; empty (and tried again next time) when the file
    // system cannot tell.
    std::optional<Date> creationDate();
    std::optional<Date> modificationDate();
    std::uint64_t fileSize();
    // Seconds since creation; 0 without a creation date.
    double age();

    bool isArchived();
    void setIsArchived(bool archived);
    bool hasExtendedAttributeWithName(const std::string& name) const;
    void addExtendedAttributeWithName(const std::string& name);
    void removeExtendedAttributeWithName(const std::string& name);

    // Moves the file to `newName` in its folder and forgets what was read,
    // but the size.
    void renameFile(const std::string& newName);
    void reset();

    bool operator==(const ZLLogFileInfo& other) const { return filePath_ == other.filePath_; }
    // True when `a` is newer than `b`, so sorting puts the newest first.
    static bool reverseCompareByCreationDate(ZLLogFileInfo& a, ZLLogFileInfo& b);
    static bool reverseCompareByModificationDate(ZLLogFileInfo& a, ZLLogFileInfo& b);
    std::string description();

private:
    std::string filePath_;
    std::optional<FileAttributes> attributes_;
    std::optional<Date> creationDate_;
    std::uint64_t fileSize_ = 0;

    const std::optional<FileAttributes>& attributes();
    bool hasArchivedNameMarker();
    // Answers the errno of a failed attempt, 0 on success.
    int addExtendedAttribute(const std::string& name) const;
    void setArchivedNameMarker(bool archived);
};

}  // namespace velora::formats::log
