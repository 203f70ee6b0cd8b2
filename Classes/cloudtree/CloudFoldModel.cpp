/*
 * Fills a folder node from an archive or from a dictionary of node keys, writes it back to an
 * archive, and merges or trades its files. One table pairs each text with its key, so reading,
 * defaulting and writing all go through the same rows. Both ways of filling write the two lists
 * directly and therefore drop the id indexes themselves, which the list accessors of the class do
 * for callers that change a list.
 */
#include "Classes/cloudtree/CloudFoldModel.h"

#include <utility>

#include "platform/foundation/Array.h"
#include "platform/foundation/KeyedArchiver.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kSubFoldKey = "SubFoldArray";
constexpr const char* kSubFileKey = "SubFileArray";
constexpr const char* kMoreKey = "isHaveMoreDataToLoad";
constexpr const char* kStartKey = "addBeginStartNum";
constexpr const char* kEverKey = "isHaveEverLoadData";

// Registration is a side effect of initialising this constant: it gives the unarchiver the way
// from the stored class name to decoded().
[[maybe_unused]] const bool kFolderModelRegistered = [] {
    Archivable::registerClass(CloudFoldModel::kArchiveClassName,
                              [](KeyedUnarchiver& coder) -> std::shared_ptr<Archivable> {
                                  return CloudFoldModel::decoded(coder);
                              });
    return true;
}();

// The nodes of a list value; false when an element is not a node of that class.
template <class Node>
bool nodesOf(const Value& list, std::vector<std::shared_ptr<Node>>& nodes) {
    nodes.clear();
    // A nil value counts as an empty list, not as a failure.
    if (list.isNil()) return true;
    const ArrayRef items = list.array();
    if (!items) return false;
    for (const Value& item : *items) {
        auto node = item.objectAs<Node>();
        // On failure the nodes gathered so far stay in the output: decoded() then gives up the
        // whole folder, and initWithDic empties both lists.
        if (!node) return false;
        nodes.push_back(std::move(node));
    }
    return true;
}

template <class Node>
Value listOf(const std::vector<std::shared_ptr<Node>>& nodes) {
    ArrayRef list = Array::make();
    for (const auto& node : nodes) list->push(Value(node));
    return list;
}

}  // namespace

// The row order is the order in which forEachText visits the texts, so moving a row changes how a
// stored tree reads back. The third column is used by initWithDic alone, for a key the dictionary
// does not have.
const CloudFoldModel::Field CloudFoldModel::kFields[kTextCount] = {
    {"FoldID", &CloudFoldModel::foldIDString_, ""},
    {"FoldStyle", &CloudFoldModel::foldStyleString_, "0"},
    {"FoldIsSystemFold", &CloudFoldModel::foldIsSystemFold_, "0"},
    {"FoldPath", &CloudFoldModel::foldPathString_, ""},
    {"FoldName", &CloudFoldModel::foldNameString_, ""},
    {"FoldCreateTime", &CloudFoldModel::foldCreateTimeString_, ""},
    {"FoldUpdateTime", &CloudFoldModel::foldUpdateTimeString_, ""},
};

CloudFoldModelRef CloudFoldModel::decoded(KeyedUnarchiver& coder) {
    auto folder = std::make_shared<CloudFoldModel>();
    return folder->readFrom(coder) ? folder : nullptr;
}

bool CloudFoldModel::readFrom(KeyedUnarchiver& coder) {
    addBeginStartNum_ = coder.decodeInt32ForKey(kStartKey);
    isHaveMoreDataToLoad_ = coder.decodeBoolForKey(kMoreKey);
    isHaveEverLoadData_ = coder.decodeBoolForKey(kEverKey);
    for (const Field& field : kFields) this->*field.member = CloudFileModel::textOf(coder.decodeObjectForKey(field.key));
    forgetIndexes();
    return nodesOf(coder.decodeObjectForKey(kSubFoldKey), subFoldArray_) &&
           nodesOf(coder.decodeObjectForKey(kSubFileKey), subFileArray_);
}

void CloudFoldModel::initWithDic(const Dict* dict) {
    for (const Field& field : kFields) {
        const Value* value = dict ? dict->find(field.key) : nullptr;
        this->*field.member = value ? CloudFileModel::textOf(*value) : std::string(field.absent);
    }
    forgetIndexes();
    // One bad list, or no dictionary at all, leaves both lists empty, so the folder never keeps
    // half of its contents.
    const bool listsAreNodes = dict && nodesOf(dict->get(kSubFoldKey), subFoldArray_) &&
                               nodesOf(dict->get(kSubFileKey), subFileArray_);
    if (!listsAreNodes) {
        subFoldArray_.clear();
        subFileArray_.clear();
    }
    isHaveEverLoadData_ = false;
    addBeginStartNum_ = 0;
    isHaveMoreDataToLoad_ = true;
}

void CloudFoldModel::encodeWithCoder(KeyedArchiver& coder) const {
    coder.encodeInt32(addBeginStartNum_, kStartKey);
    coder.encodeBool(isHaveMoreDataToLoad_, kMoreKey);
    coder.encodeBool(isHaveEverLoadData_, kEverKey);
    for (const Field& field : kFields) coder.encodeObject(this->*field.member, field.key);
    coder.encodeObject(subFoldList(), kSubFoldKey);
    coder.encodeObject(subFileList(), kSubFileKey);
}

void CloudFoldModel::mergeFile(const CloudFileModelRef& file) {
    // The known object is changed in place, so whoever already holds it sees the new fields.
    if (const auto known = fileWithID(file->fileIDString())) known->takeFieldsOf(*file);
    else appendFile(file);
}

void CloudFoldModel::swapFiles(CloudFoldModel& other) {
    // An index describes the list it was built from, so the two travel together; sub-folders and
    // paging state stay where they are.
    subFileArray_.swap(other.subFileArray_);
    std::swap(fileIndex_, other.fileIndex_);
}

Value CloudFoldModel::subFoldList() const { return listOf(subFoldArray_); }

Value CloudFoldModel::subFileList() const { return listOf(subFileArray_); }

}  // namespace velora::app
