#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/foundation/Archivable.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One file of the cached cloud folder tree. Every field is a text, filled
// from a dictionary of node keys ("FileID", "FilePath", ...) and archived
// under the same keys. Main thread.
class CloudFileModel : public Archivable {
public:
    static constexpr const char* kArchiveClassName = "CloudFileModel";
    // Times made on the device; "YYYY" is the week-based year, as the peers
    // that read these times expect.
    static constexpr const char* kDeviceTimePattern = "YYYYMMddHHmmss";

    CloudFileModel() = default;
    explicit CloudFileModel(KeyedUnarchiver& coder);

    static std::string deviceTimeNow();
    // The kind the extension gives ("1" image ... "4" document, else "0");
    // case-sensitive.
    static std::string kindOfExtension(const std::string& extension);
    // The kind the service lists a file of this name under ("1" image, "2"
    // music, "3" video, "5" document, "13" e-book, else "0"), by its
    // extension in any case: a file the device has just uploaded is known
    // before any listing names it.
    static std::string kindTheServiceGives(const std::string& name);
    // A server name or tag whose characters carry UTF-8 bytes, read as that
    // UTF-8; text that cannot be read so stays as it came.
    static std::string redecoded(const std::string& text);
    // A value's text form ("%@"); empty for nil.
    static std::string textOf(const Value& value);

    // Fills every field: present keys as their text, absent ones by default.
    void initWithDic(const Dict& dict);
    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    // Every field except the id and the local thumbnail path, from `other`.
    void takeFieldsOf(const CloudFileModel& other);
    // Each of the 21 texts in turn, in the archive's order of keys: how the
    // stored tree writes a file and reads it back.
    static constexpr std::size_t kTextCount = 21;
    // `self` const or not, so the texts are read or written alike.
    template <class Self, class Visit>
    static void forEachText(Self& self, Visit visit) {
        for (const Field& field : kFields) visit(self.*field.member);
    }

#define VELORA_FILE_FIELD(getter, setter) \
    const std::string& getter() const { return getter##_; } \
    void setter(std::string value) { getter##_ = std::move(value); }
    VELORA_FILE_FIELD(fileIDString, setFileIDString)
    VELORA_FILE_FIELD(fileStyleString, setFileStyleString)
    VELORA_FILE_FIELD(filePathString, setFilePathString)
    VELORA_FILE_FIELD(fileTAGString, setFileTAGString)
    VELORA_FILE_FIELD(fileDesString, setFileDesString)
    VELORA_FILE_FIELD(outUrlPathString, setOutUrlPathString)
    VELORA_FILE_FIELD(downLoadUrlPathString, setDownLoadUrlPathString)
    VELORA_FILE_FIELD(fileWebNameString, setFileWebNameString)
    VELORA_FILE_FIELD(fileLocalNameString, setFileLocalNameString)
    VELORA_FILE_FIELD(fileTimeString, setFileTimeString)
    VELORA_FILE_FIELD(fileSizeString, setFileSizeString)
    VELORA_FILE_FIELD(fileSuffix, setFileSuffix)
    VELORA_FILE_FIELD(fileThumbnailURL, setFileThumbnailURL)
    VELORA_FILE_FIELD(filebigthumbnailURL, setFilebigthumbnailURL)
    VELORA_FILE_FIELD(fileUpdateTime, setFileUpdateTime)
    VELORA_FILE_FIELD(fileOrigin, setFileOrigin)
    VELORA_FILE_FIELD(fileIsShared, setFileIsShared)
    VELORA_FILE_FIELD(fileOpenType, setFileOpenType)
    VELORA_FILE_FIELD(fileETagOprType, setFileETagOprType)
    VELORA_FILE_FIELD(filePresentURL, setFilePresentURL)
    VELORA_FILE_FIELD(fileLocalThumbnailPath, setFileLocalThumbnailPath)
#undef VELORA_FILE_FIELD

private:
    struct Field {
        const char* key;
        std::string CloudFileModel::*member;
    };
    static const std::array<Field, kTextCount> kFields;

    std::string fileIDString_, fileStyleString_, filePathString_, fileTAGString_, fileDesString_, outUrlPathString_,
        downLoadUrlPathString_, fileWebNameString_, fileLocalNameString_, fileTimeString_, fileSizeString_,
        fileSuffix_, fileThumbnailURL_, filebigthumbnailURL_, fileUpdateTime_, fileOrigin_, fileIsShared_,
        fileOpenType_, fileETagOprType_, filePresentURL_, fileLocalThumbnailPath_;
};

using CloudFileModelRef = std::shared_ptr<CloudFileModel>;

}  // namespace velora::app
