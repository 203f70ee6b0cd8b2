#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Classes/cloudtree/CloudFileModel.h"
#include "Classes/cloudtree/NodeIDIndex.h"
#include "platform/foundation/Archivable.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "Classes/Namespace.h"

namespace velora::app {

class CloudFoldModel;
using CloudFoldModelRef = std::shared_ptr<CloudFoldModel>;

// One folder of the cached cloud folder tree: its texts, its sub-folders and
// files (owned through the two lists; no back pointers, a node finds its
// parent through its id path) and its paging state. Archived under the keys
// of its dictionary ("FoldID", ..., "SubFoldArray", "SubFileArray"). Main
// thread, but for a folder built apart from the tree, which belongs to the
// thread building it.
class CloudFoldModel : public Archivable {
public:
    static constexpr const char* kArchiveClassName = "CloudFoldModel";

    // A folder as plain init leaves it: empty texts and lists, paging all zero.
    CloudFoldModel() = default;

    // Builds a folder from its coder; nullptr when a list holds anything but nodes.
    static CloudFoldModelRef decoded(KeyedUnarchiver& coder);

    // Fills every field from node keys (absent keys by default); the lists
    // become copies of the given lists of nodes, the paging state that of a
    // folder never listed.
    void initWithDic(const Dict* dict);
    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override;

    // A list taken for changing drops its index: hold the reference no
    // longer than the change, and append through appendFold / appendFile
    // where the list is being merged into.
    std::vector<CloudFoldModelRef>& subFoldArray() {
        foldIndex_.forget();
        return subFoldArray_;
    }
    const std::vector<CloudFoldModelRef>& subFoldArray() const { return subFoldArray_; }
    std::vector<CloudFileModelRef>& subFileArray() {
        fileIndex_.forget();
        return subFileArray_;
    }
    const std::vector<CloudFileModelRef>& subFileArray() const { return subFileArray_; }
    void appendFold(CloudFoldModelRef folder) { subFoldArray_.push_back(std::move(folder)); }
    void appendFile(CloudFileModelRef file) { subFileArray_.push_back(std::move(file)); }
    // The first file with the same id takes the file's fields; a new id is appended.
    void mergeFile(const CloudFileModelRef& file);
    // Trades files with another folder, each list keeping its index: a folder
    // built apart from the tree hands over its files without a rebuild.
    void swapFiles(CloudFoldModel& other);
    // The first direct sub-folder (file) with the id, or nullptr.
    CloudFoldModelRef foldWithID(const std::string& foldID) const { return foldIndex_.find(subFoldArray_, foldID); }
    CloudFileModelRef fileWithID(const std::string& fileID) const { return fileIndex_.find(subFileArray_, fileID); }
    const NodeIDIndex<CloudFileModel>& fileIndex() const { return fileIndex_; }
    // Each of the seven texts in turn, in the archive's order of keys: how the
    // stored tree writes a folder and reads it back.
    static constexpr std::size_t kTextCount = 7;
    // `self` const or not, so the texts are read or written alike.
    template <class Self, class Visit>
    static void forEachText(Self& self, Visit visit) {
        for (const Field& field : kFields) visit(self.*field.member);
    }
    // The two lists as values holding the same nodes, as initWithDic takes them.
    Value subFoldList() const;
    Value subFileList() const;

#define VELORA_FOLD_FIELD(Type, getter, setter) \
    const Type& getter() const { return getter##_; } \
    void setter(Type value) { getter##_ = std::move(value); }
    VELORA_FOLD_FIELD(std::string, foldIDString, setFoldIDString)
    VELORA_FOLD_FIELD(std::string, foldStyleString, setFoldStyleString)
    VELORA_FOLD_FIELD(std::string, foldIsSystemFold, setFoldIsSystemFold)
    VELORA_FOLD_FIELD(std::string, foldPathString, setFoldPathString)
    VELORA_FOLD_FIELD(std::string, foldNameString, setFoldNameString)
    VELORA_FOLD_FIELD(std::string, foldCreateTimeString, setFoldCreateTimeString)
    VELORA_FOLD_FIELD(std::string, foldUpdateTimeString, setFoldUpdateTimeString)
    VELORA_FOLD_FIELD(bool, isHaveMoreDataToLoad, setIsHaveMoreDataToLoad)
    VELORA_FOLD_FIELD(std::int32_t, addBeginStartNum, setAddBeginStartNum)
    VELORA_FOLD_FIELD(bool, isHaveEverLoadData, setIsHaveEverLoadData)
#undef VELORA_FOLD_FIELD

private:
    struct Field {
        const char* key;
        std::string CloudFoldModel::*member;
        const char* absent;
    };
    static const Field kFields[kTextCount];

    bool readFrom(KeyedUnarchiver& coder);
    void forgetIndexes() {
        foldIndex_.forget();
        fileIndex_.forget();
    }

    std::string foldIDString_, foldStyleString_, foldIsSystemFold_, foldPathString_, foldNameString_,
        foldCreateTimeString_, foldUpdateTimeString_;
    std::vector<CloudFoldModelRef> subFoldArray_;
    std::vector<CloudFileModelRef> subFileArray_;
    mutable NodeIDIndex<CloudFoldModel> foldIndex_{&CloudFoldModel::foldIDString};
    mutable NodeIDIndex<CloudFileModel> fileIndex_{&CloudFileModel::fileIDString};
    bool isHaveMoreDataToLoad_ = false;
    std::int32_t addBeginStartNum_ = 0;
    bool isHaveEverLoadData_ = false;
};

}  // namespace velora::app
