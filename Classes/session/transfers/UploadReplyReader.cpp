/*
 * Turns the dictionaries of upload replies into task and file objects. All reading goes through
 * the small helpers below, which give an empty text or an empty array for an absent or mistyped
 * value, so the parsers need no checks of their own for single fields. List entries that are not
 * dictionaries are skipped rather than failing the whole reply. A file's progress stays text in
 * the parsed task until heldBytes() checks it against the file's size.
 */
#include "Classes/session/transfers/UploadReplyReader.h"

#include "Classes/session/content/ContentModel.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/DecimalNumber.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// Numbers are accepted as well as strings, so an id sent as 12 reads the same as one sent as "12";
// arrays, dictionaries and other kinds give the empty text.
std::string scalarText(const Value& value) { return value.isString() || value.isNumber() ? value.stringValue() : ""; }

std::string textAt(const DictRef& dict, const char* key) { return dict ? scalarText(dict->get(key)) : ""; }

// The replies declare no character set, so their names arrive as Latin-1
// readings of UTF-8 bytes; tasks are matched by the names as they were sent.
std::string nameAt(const DictRef& dict, const char* key) { return ContentModel::redecodedName(textAt(dict, key)); }

// Never null, so callers can loop over the result directly, even when the reply itself is null.
ArrayRef arrayAt(const DictRef& dict, const char* key) {
    auto array = dict ? dict->get(key).array() : nullptr;
    return array ? array : Array::make();
}

}  // namespace

std::string UploadReplyReader::resultCode(const DictRef& reply) { return textAt(reply, kResultCodeKey); }

std::shared_ptr<UploadTaskInfo_Content> UploadReplyReader::parseContentTaskInfo(const DictRef& reply) {
    UploadTaskInfo_Content::ContentInfos contents;
    const ArrayRef entries = arrayAt(reply, kResultArrayKey);
    for (const auto& entry : *entries) {
        auto file = entry.dict();
        if (!file) continue;
        auto content = std::make_shared<ContentInfo>();
        content->setContentID(textAt(file, "contentID"));
        content->setContentName(nameAt(file, "contentName"));
        content->setIsNeedUpload(file->get("IsNeedUpload").intValue());
        contents.push_back(std::move(content));
    }
    // Judged by the entries that could be read, not by the length of the array: a list holding
    // only non-dictionaries also gives nothing. Past this point the reply is known to be non-null.
    if (contents.empty()) return nullptr;
    auto info = std::make_shared<UploadTaskInfo_Content>();
    info->setTaskID(textAt(reply, "uploadTaskID"));
    info->setUploadURL(textAt(reply, "redirectionUrl"));
    info->setContentInfos(std::move(contents));
    return info;
}

// Unlike the registration, the task id and address are read from each entry, not from the reply
// itself. A reply without entries gives an empty list, and a task without readable files is still
// kept, with an empty file list.
std::vector<std::shared_ptr<UploadTaskInfo_File>> UploadReplyReader::parseFileTaskInfo(const DictRef& reply) {
    std::vector<std::shared_ptr<UploadTaskInfo_File>> tasks;
    const ArrayRef entries = arrayAt(reply, kResultArrayKey);
    for (const auto& entry : *entries) {
        auto dict = entry.dict();
        if (!dict) continue;
        auto task = std::make_shared<UploadTaskInfo_File>();
        task->setTaskID(textAt(dict, "taskID"));
        task->setUploadURL(textAt(dict, "uploadURL"));
        UploadTaskInfo_File::FileUploadInfos files;
        const ArrayRef fileEntries = arrayAt(dict, "UploadInfos");
        for (const auto& fileEntry : *fileEntries) {
            auto fileDict = fileEntry.dict();
            if (!fileDict) continue;
            auto file = std::make_shared<FileUploadInfo>();
            file->setFileName(nameAt(fileDict, "fName"));
            file->setPgs(textAt(fileDict, "pgs"));
            file->setContentID(textAt(fileDict, "contentID"));
            files.push_back(std::move(file));
        }
        task->setFileUploadInfos(std::move(files));
        tasks.push_back(std::move(task));
    }
    return tasks;
}

std::optional<std::int64_t> UploadReplyReader::heldBytes(const std::string& pgs, std::int64_t fileSize) {
    auto bytes = DecimalNumber::parse<std::int64_t>(pgs);
    // Both ends are allowed. For a file of 100 bytes "0" and "100" are accepted, while "-1" and
    // "101" give nothing, so a caller can tell an unusable value from a real 0.
    if (!bytes || *bytes < 0 || *bytes > fileSize) return std::nullopt;
    return bytes;
}

}  // namespace velora::app
