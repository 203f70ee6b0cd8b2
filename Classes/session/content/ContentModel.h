#pragma once

#include <optional>
#include <string>

#include "Classes/session/content/BasicModel.h"
#include "platform/foundation/Archivable.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One cloud file as the content and catalog replies list it. Keyed archives
// keep the name, the ids, the addresses, the size and the tombstone mark
// (under "CONTENTNAME" ... "TOMBSTONED"); the times, type, origin and flags
// are not archived. Texts are empty (nothing) until given; the two numbers
// are 0. One thread at a time.
class ContentModel : public Archivable, public BasicModel {
public:
    using Text = std::optional<std::string>;
    static constexpr const char* kArchiveClassName = "ContentModel";

    ContentModel() = default;
    explicit ContentModel(KeyedUnarchiver& coder);

    // The reply's name, whose characters stand for the bytes of UTF-8 text,
    // read as that UTF-8; a name that does not make UTF-8 stays as it came.
    static std::string redecodedName(const std::string& name);
    // One model per item of a reply's "contentList"; empty without one.
    static ArrayRef modelsOfReply(const DictRef& reply);

    void parseFromDictionary(const Dict& dict) override;
    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override;

    const Text& contentName() const { return contentName_; }
    void setContentName(Text value) { contentName_ = std::move(value); }
    const Text& contentID() const { return contentID_; }
    void setContentID(Text value) { contentID_ = std::move(value); }
    const Text& contentDesc() const { return contentDesc_; }
    void setContentDesc(Text value) { contentDesc_ = std::move(value); }
    const Text& contentSuffix() const { return contentSuffix_; }
    void setContentSuffix(Text value) { contentSuffix_ = std::move(value); }
    const Text& thumbnailURL() const { return thumbnailURL_; }
    void setThumbnailURL(Text value) { thumbnailURL_ = std::move(value); }
    const Text& bigthumbnailURL() const { return bigthumbnailURL_; }
    void setBigthumbnailURL(Text value) { bigthumbnailURL_ = std::move(value); }
    const Text& presentURL() const { return presentURL_; }
    void setPresentURL(Text value) { presentURL_ = std::move(value); }
    const Text& contentSize() const { return contentSize_; }
    void setContentSize(Text value) { contentSize_ = std::move(value); }
    int tombstoned() const { return tombstoned_; }
    void setTombstoned(int value) { tombstoned_ = value; }
    const Text& updateTime() const { return updateTime_; }
    void setUpdateTime(Text value) { updateTime_ = std::move(value); }
    const Text& uploadTime() const { return uploadTime_; }
    void setUploadTime(Text value) { uploadTime_ = std::move(value); }
    int contentType() const { return contentType_; }
    void setContentType(int value) { contentType_ = value; }
    const Text& contentOrigin() const { return contentOrigin_; }
    void setContentOrigin(Text value) { contentOrigin_ = std::move(value); }
    const Text& isShared() const { return isShared_; }
    void setIsShared(Text value) { isShared_ = std::move(value); }
    const Text& openType() const { return openType_; }
    void setOpenType(Text value) { openType_ = std::move(value); }
    const Text& ETagOprType() const { return ETagOprType_; }
    void setETagOprType(Text value) { ETagOprType_ = std::move(value); }

private:
    Text contentName_;
    Text contentID_;
    Text contentDesc_;
    Text contentSuffix_;
    Text thumbnailURL_;
    Text bigthumbnailURL_;
    Text presentURL_;
    Text contentSize_;
    int tombstoned_ = 0;
    Text updateTime_;
    Text uploadTime_;
    int contentType_ = 0;
    Text contentOrigin_;
    Text isShared_;
    Text openType_;
    Text ETagOprType_;
};

}  // namespace velora::app
