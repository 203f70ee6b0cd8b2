#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/ArchiveRevision.h"
#include "platform/foundation/Archivable.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One file of an upload request: its path, cloud name and description
// (archived as "FILEPATH", "CONTENTNAME", "CONTENTDESC"). The tags and the
// complex-content fields are carried but set by nothing, and a record read
// back has them reset. The size is read from the file at each call. One
// thread at a time.
class UploadContentInfo : public Archivable {
public:
    static constexpr const char* kArchiveClassName = "UploadContentInfo";
    using TextList = std::optional<std::vector<std::string>>;

    UploadContentInfo(std::string filePath, std::string contentName, std::string contentDesc);
    explicit UploadContentInfo(KeyedUnarchiver& coder);

    // The file's current size; 0 when there is no file at the path.
    std::int64_t contentSize() const;

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    std::optional<std::uint64_t> archiveRevision() const override { return revision_.value(); }

    const std::string& filePath() const { return filePath_; }
    void setFilePath(std::string value) { filePath_ = std::move(value); revision_.renew(); }
    const std::string& contentName() const { return contentName_; }
    void setContentName(std::string value) { contentName_ = std::move(value); revision_.renew(); }
    const std::string& contentDesc() const { return contentDesc_; }
    void setContentDesc(std::string value) { contentDesc_ = std::move(value); revision_.renew(); }
    const TextList& contentTagList() const { return contentTagList_; }
    void setContentTagList(TextList value) { contentTagList_ = std::move(value); revision_.renew(); }
    std::int32_t comlexFlag() const { return comlexFlag_; }
    void setComlexFlag(std::int32_t value) { comlexFlag_ = value; revision_.renew(); }
    const std::optional<std::string>& comlexCID() const { return comlexCID_; }
    void setComlexCID(std::optional<std::string> value) { comlexCID_ = std::move(value); revision_.renew(); }
    const TextList& resID() const { return resID_; }
    void setResID(TextList value) { resID_ = std::move(value); revision_.renew(); }

private:
    std::string filePath_;
    std::string contentName_;
    std::string contentDesc_;
    TextList contentTagList_;
    std::int32_t comlexFlag_ = 0;
    std::optional<std::string> comlexCID_;
    TextList resID_;
    ArchiveRevision revision_;
};

}  // namespace velora::app
