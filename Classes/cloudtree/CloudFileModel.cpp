/*
 * Fills, archives and copies the texts of a cloud file entry through one table that pairs each key
 * with a member. Reading from a dictionary, decoding, encoding and copying all walk that table, so
 * a field added there takes part in all of them. Only initWithDic adds defaults, deriving the
 * suffix from the name and the kind from the suffix. The kind helpers work on extensions alone and
 * never open a file.
 */
#include "Classes/cloudtree/CloudFileModel.h"

#include <algorithm>
#include <vector>

#include "platform/foundation/CloudContentKind.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/TextEncoding.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// Runs during static initialization, so the class is registered under its archive name without any
// call from elsewhere; the value itself only gives the lambda a place to run.
[[maybe_unused]] const bool kFileModelRegistered = [] {
    Archivable::registerClass<CloudFileModel>(CloudFileModel::kArchiveClassName);
    return true;
}();

bool listed(const std::vector<const char*>& list, const std::string& extension) {
    // extension is a std::string, so this compares characters and not pointers, and case counts.
    return std::any_of(list.begin(), list.end(), [&](const char* item) { return extension == item; });
}

// Takes what follows the last dot: "a.tar.gz" gives "gz", while "notes" and "notes." both give an
// empty text.
std::string extensionOfName(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

}  // namespace

// The order matters as well as the keys: forEachText hands out the texts without their keys, so
// moving a row would put texts stored earlier into the wrong members. The number of rows must stay
// equal to kTextCount, as a missing row would leave a null key and member.
const std::array<CloudFileModel::Field, CloudFileModel::kTextCount> CloudFileModel::kFields = {{
    {"FileSize", &CloudFileModel::fileSizeString_},
    {"FileTime", &CloudFileModel::fileTimeString_},
    {"FileID", &CloudFileModel::fileIDString_},
    {"FileStyle", &CloudFileModel::fileStyleString_},
    {"FilePath", &CloudFileModel::filePathString_},
    {"FileTAG", &CloudFileModel::fileTAGString_},
    {"FileDes", &CloudFileModel::fileDesString_},
    {"OutUrlPath", &CloudFileModel::outUrlPathString_},
    {"DownLoadUrlPath", &CloudFileModel::downLoadUrlPathString_},
    {"FileWebName", &CloudFileModel::fileWebNameString_},
    {"FileLocalName", &CloudFileModel::fileLocalNameString_},
    {"fileSuffix", &CloudFileModel::fileSuffix_},
    {"fileThumbnailURL", &CloudFileModel::fileThumbnailURL_},
    {"filebigthumbnailURL", &CloudFileModel::filebigthumbnailURL_},
    {"fileUpdateTime", &CloudFileModel::fileUpdateTime_},
    {"fileOrigin", &CloudFileModel::fileOrigin_},
    {"fileIsShared", &CloudFileModel::fileIsShared_},
    {"fileOpenType", &CloudFileModel::fileOpenType_},
    {"fileETagOprType", &CloudFileModel::fileETagOprType_},
    {"filePresentURL", &CloudFileModel::filePresentURL_},
    {"fileLocalThumbnailPath", &CloudFileModel::fileLocalThumbnailPath_},
}};

std::string CloudFileModel::deviceTimeNow() { return DateFormatter(kDeviceTimePattern).stringFromNow(); }

std::string CloudFileModel::kindOfExtension(const std::string& extension) {
    static const std::vector<const char*> images = {"png", "jpg", "bmp", "gif"};
    static const std::vector<const char*> music = {"mp3", "amr", "midi"};
    static const std::vector<const char*> videos = {"mov", "3gp"};
    static const std::vector<const char*> documents = {"csv", "doc", "docx", "html", "odp", "ods",
                                                       "odt", "pdf", "pps", "ppsx", "rtf", "sxc",
                                                       "xls", "xlsx", "apk", "rar", "txt", "ppt"};
    // "png" gives "1", but "PNG" and "jpeg" match no list and give "0".
    if (listed(images, extension)) return "1";
    if (listed(music, extension)) return "2";
    if (listed(videos, extension)) return "3";
    if (listed(documents, extension)) return "4";
    return "0";
}

// Uses the service's numbering, in which a document is "5" and not the "4" of kindOfExtension, so
// the two results are not interchangeable.
std::string CloudFileModel::kindTheServiceGives(const std::string& name) {
    return std::to_string(CloudContentKind::ofExtension(extensionOfName(name)));
}

std::string CloudFileModel::textOf(const Value& value) { return value.isNil() ? std::string() : value.stringValue(); }

std::string CloudFileModel::redecoded(const std::string& text) {
    return TextEncoding::latin1TextAsUtf8(text).value_or(text);
}

CloudFileModel::CloudFileModel(KeyedUnarchiver& coder) {
    for (const Field& field : kFields) this->*field.member = textOf(coder.decodeObjectForKey(field.key));
}

void CloudFileModel::initWithDic(const Dict& dict) {
    for (const Field& field : kFields) {
        // A key that is present with a nil value gives an empty text and still counts as present,
        // so it gets no default below.
        const Value* value = dict.find(field.key);
        this->*field.member = value ? textOf(*value) : std::string();
    }
    // A reply's entry gives both times: no formatter is opened for it.
    const bool timed = dict.contains("FileTime"), updated = dict.contains("fileUpdateTime");
    // The clock is read once, so when both times are absent they come out equal.
    const std::string now = timed && updated ? std::string() : deviceTimeNow();
    if (!timed) fileTimeString_ = now;
    if (!updated) fileUpdateTime_ = now;
    // Needs the web name filled by the loop above, and the kind below needs this suffix:
    // "song.mp3" alone gives "mp3" and then "2".
    if (!dict.contains("fileSuffix")) fileSuffix_ = extensionOfName(fileWebNameString_);
    if (!dict.contains("FileStyle")) fileStyleString_ = kindOfExtension(fileSuffix_);
}

void CloudFileModel::encodeWithCoder(KeyedArchiver& coder) const {
    for (const Field& field : kFields) coder.encodeObject(this->*field.member, field.key);
}

void CloudFileModel::takeFieldsOf(const CloudFileModel& other) {
    for (const Field& field : kFields) {
        // These two stay as they are, so the entry keeps its own id and local thumbnail while it
        // takes over the rest.
        if (field.member == &CloudFileModel::fileIDString_ ||
            field.member == &CloudFileModel::fileLocalThumbnailPath_)
            continue;
        this->*field.member = other.*field.member;
    }
}

}  // namespace velora::app
