/*
 * Keeps the cached folder tree of the signed-in user in memory and on disk, and beside it the
 * thumbnails of files. The tree is read from its archive when first asked for, and saveFiles
 * writes it back. Nodes are addressed by paths of ids such as "/root/folder/file": look-ups by id
 * search the tree and build such a path, look-ups by path walk down it, and the changing methods
 * find the parent by path and alter its lists. Since nodes also store their path as text, a move
 * has to rewrite the paths of everything moved.
 */
#include "Classes/cloudtree/CloudModelControl.h"

#include <algorithm>
#include <set>

#include "Classes/cloudtree/FolderTreeFile.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/LocalFileName.h"
#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/UIImageRepresentation.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// The position in this table is the number systemFoldModelType returns, so the order must stay:
// the suffix ending in 41 gives 0, the one ending in 61 gives 10.
constexpr const char* kSystemFoldSuffixes[CloudModelControl::kSystemFoldCount] = {
    "00019700101000000041", "00019700101000000042", "00019700101000000043", "00019700101000000044",
    "00019700101000000045", "00019700101000000046", "00019700101000000047", "00019700101000000048",
    "00019700101000000049", "00019700101000000050", "00019700101000000061", "00019700101000000062",
    "00019700101000000063", "00019700101000000064", "00019700101000000065", "00019700101000000066",
};

// Removes one node at most; a later one with the same id stays. The id getter is passed in, so
// folders and files share the search.
template <class Node>
bool removeFirstWithID(std::vector<std::shared_ptr<Node>>& nodes, const std::string& id,
                       const std::string& (Node::*idOf)() const) {
    auto found = std::find_if(nodes.begin(), nodes.end(), [&](const auto& node) { return ((*node).*idOf)() == id; });
    if (found == nodes.end()) return false;
    nodes.erase(found);
    return true;
}

// The folder of a kind's local copies below the home directory, made when missing.
std::string documentsFolder(const char* name) {
    const std::string folder = Paths::homeDirectory() + "/Documents/" + name;
    FileManager::defaultManager().createDirectory(folder, true);
    return folder;
}

}  // namespace

CloudModelControl& CloudModelControl::defaultCloudModelControl() {
    static CloudModelControl* shared = new CloudModelControl();
    return *shared;
}

CloudModelControl::CloudModelControl() : signFoldModelFinish_(std::make_shared<CloudFoldModel>()) {}

CloudFoldModelRef CloudModelControl::getDropBox() {
    // Tried again on each call for as long as no tree is held. The result is null when there is no
    // readable archive, and callers have to check for that.
    if (!dropBoxModel_) readLocalDropBox();
    return dropBoxModel_;
}

// A leading slash gives an empty first part: "/A/B" becomes "", "A", "B", so the root's id is at
// index 1. Even an empty path gives one part, which is why callers may take back() unchecked.
std::vector<std::string> CloudModelControl::partsOf(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', start)) {
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    parts.push_back(path.substr(start));
    return parts;
}

// Searches depth first and builds the path on the way back up: for T inside S inside R it gives
// "/T", then "/S/T", then "/R/S/T". The stored path texts are not consulted, and of several
// folders with the same id the first one met wins.
CloudModelControl::Path CloudModelControl::pathOfFold(const CloudFoldModel& folder, const std::string& foldID) {
    if (folder.foldIDString() == foldID) return "/" + foldID;
    for (const auto& sub : folder.subFoldArray()) {
        if (Path below = pathOfFold(*sub, foldID)) return "/" + folder.foldIDString() + *below;
    }
    return std::nullopt;
}

CloudModelControl::Path CloudModelControl::pathOfFile(const CloudFoldModel& folder, const std::string& fileID) {
    // A folder's own files are tried before its sub-folders, through the id index and not by a
    // scan.
    if (getFileModelInSurfaceOfFoldModel(folder, fileID)) return "/" + folder.foldIDString() + "/" + fileID;
    for (const auto& sub : folder.subFoldArray()) {
        if (Path below = pathOfFile(*sub, fileID)) return "/" + folder.foldIDString() + *below;
    }
    return std::nullopt;
}

CloudModelControl::Path CloudModelControl::getAbsolutePathByFoldID(const std::string& foldID) {
    const auto root = getDropBox();
    return root ? pathOfFold(*root, foldID) : std::nullopt;
}

CloudModelControl::Path CloudModelControl::getAbsolutePathByFileID(const std::string& fileID) {
    const auto root = getDropBox();
    return root ? pathOfFile(*root, fileID) : std::nullopt;
}

CloudFoldModelRef CloudModelControl::getParentFoldModelByFoldOrFilePath(const std::string& path) {
    const auto root = getDropBox();
    const auto parts = partsOf(path);
    // Fewer than three parts means the root itself or no path at all, and neither has a parent in
    // the tree.
    if (!root || parts.size() < 3 || root->foldIDString() != parts[1]) return nullptr;
    CloudFoldModelRef found = root;
    // Stops before the last part: for "/R/A/B" only A is looked up and returned. Whether B exists
    // is left open, which lets createFold and createFile use this for nodes not yet in the tree.
    for (std::size_t i = 2; found && i + 1 < parts.size(); ++i) found = found->foldWithID(parts[i]);
    return found;
}

CloudFoldModelRef CloudModelControl::getFoldModelByFoldPath(const std::string& path) {
    const auto parts = partsOf(path);
    // Two parts name the root, which the walk to a parent cannot return. This branch looks only at
    // a tree already in memory and does not load one.
    if (parts.size() == 2) {
        return dropBoxModel_ && dropBoxModel_->foldIDString() == parts[1] ? dropBoxModel_ : nullptr;
    }
    const auto parent = getParentFoldModelByFoldOrFilePath(path);
    return parent ? getFoldModelInSurfaceOfFoldModel(*parent, parts.back()) : nullptr;
}

CloudFileModelRef CloudModelControl::getFileModelByFildPath(const std::string& path) {
    const auto parent = getParentFoldModelByFoldOrFilePath(path);
    // The last part is taken as a file id; a folder with that id is not found here.
    return parent ? getFileModelInSurfaceOfFoldModel(*parent, partsOf(path).back()) : nullptr;
}

CloudFoldModelRef CloudModelControl::getFoldModelInSurfaceOfFoldModel(const CloudFoldModel& folder,
                                                                     const std::string& foldID) {
    return folder.foldWithID(foldID);
}

CloudFileModelRef CloudModelControl::getFileModelInSurfaceOfFoldModel(const CloudFoldModel& folder,
                                                                     const std::string& fileID) {
    return folder.fileWithID(fileID);
}

CloudModelControl::Path CloudModelControl::getFirstFoldID() {
    const auto root = getDropBox();
    // No tree and a root without sub-folders give the same empty answer. CloudManagerRequest uses
    // this id as its default folder.
    if (!root || root->subFoldArray().empty()) return std::nullopt;
    return root->subFoldArray().front()->foldIDString();
}

CloudModelControl::Path CloudModelControl::getFirstFoldPath() {
    const auto root = getDropBox();
    if (!root || root->subFoldArray().empty()) return std::nullopt;
    // This is the path text stored in the folder, not one worked out from its place in the tree.
    return root->subFoldArray().front()->foldPathString();
}

bool CloudModelControl::isFoldExist(const std::string& name, const std::string& parentFoldPath) {
    const auto parent = getFoldModelByFoldPath(parentFoldPath);
    if (!parent) return false;
    // Compares names exactly, among direct sub-folders only. An unknown parent also gives false,
    // so false does not prove that the parent is there.
    return std::any_of(parent->subFoldArray().begin(), parent->subFoldArray().end(),
                       [&](const auto& sub) { return sub->foldNameString() == name; });
}

int CloudModelControl::systemFoldModelType(const CloudFoldModel& folder) const {
    const auto owner = AppContextManagement::shareAppContextManagement().logOutIDString();
    if (!owner) return -1;
    const std::string& prefix = *owner;
    for (int index = 0; index < kSystemFoldCount; ++index) {
        // A system folder's id is the owner's id followed by one of the suffixes; without an owner
        // there is nothing to compare with, and the answer is -1.
        if (folder.foldIDString() == prefix + kSystemFoldSuffixes[index]) return index;
    }
    return -1;
}

CloudModelControl::Path CloudModelControl::getLocalFilePathOfFileModel(const CloudFileModel& file) const {
    const std::string& name = file.fileWebNameString();
    const std::string& id = file.fileIDString();
    // A style text that is not a number reads as 0 and takes the default branch. Asking for a path
    // in one of the document folders also creates that folder.
    switch (std::atoi(file.fileStyleString().c_str())) {
        case 1: return LocalFileName::cloudPathIn(Paths::cachesDirectory(), name, id);
        case 2: return LocalFileName::cloudPathIn(documentsFolder("musicDir"), name, id);
        // Named after the id and not the web name: id "7" is passed on as "7.mov".
        case 3: return LocalFileName::cloudPathIn(Paths::cachesDirectory(), id + ".mov", id);
        case 5:
        case 7:
        case 8:
        case 13: return LocalFileName::cloudPathIn(documentsFolder("docFile"), name, id);
        default: return LocalFileName::cloudPathIn(documentsFolder("unKnowFile"), name, id);
    }
}

void CloudModelControl::convertFileModelToContentModel(const CloudFileModel& file, ContentModel& content) {
    content.setContentName(file.fileWebNameString());
    content.setContentID(file.fileIDString());
    content.setContentDesc(file.fileDesString());
    content.setContentSuffix(file.fileSuffix());
    content.setThumbnailURL(file.fileThumbnailURL());
    content.setBigthumbnailURL(file.filebigthumbnailURL());
    content.setUpdateTime(file.fileUpdateTime());
    content.setUploadTime(file.fileTimeString());
    content.setContentType(std::atoi(file.fileStyleString().c_str()));
    content.setContentOrigin(file.fileOrigin());
    content.setIsShared(file.fileIsShared());
    content.setOpenType(file.fileOpenType());
    content.setContentSize(file.fileSizeString());
    content.setETagOprType(file.fileETagOprType());
    content.setPresentURL(file.filePresentURL());
}

// A value absent from the content becomes an empty text, so nothing the file held before survives
// the call.
void CloudModelControl::convertContentModelToCloudFileModel(const ContentModel& content, CloudFileModel& file) {
    file.setFileWebNameString(content.contentName().value_or(""));
    file.setFileIDString(content.contentID().value_or(""));
    file.setFileDesString(content.contentDesc().value_or(""));
    file.setFileSuffix(content.contentSuffix().value_or(""));
    file.setFileThumbnailURL(content.thumbnailURL().value_or(""));
    file.setFilebigthumbnailURL(content.bigthumbnailURL().value_or(""));
    file.setFileUpdateTime(content.updateTime().value_or(""));
    file.setFileTimeString(content.uploadTime().value_or(""));
    file.setFileOrigin(content.contentOrigin().value_or(""));
    file.setFileIsShared(content.isShared().value_or(""));
    file.setFileOpenType(content.openType().value_or(""));
    file.setFileSizeString(content.contentSize().value_or(""));
    file.setFileETagOprType(content.ETagOprType().value_or(""));
    file.setFilePresentURL(content.presentURL().value_or(""));
    // These four are emptied, not taken from the content. Until a path is set, updateFileModel and
    // createFile refuse the file, because an empty path has no parent; an empty style makes
    // getLocalFilePathOfFileModel take its default branch.
    file.setFileStyleString("");
    file.setFilePathString("");
    file.setFileTAGString("");
    file.setFileLocalNameString("");
}

bool CloudModelControl::createFold(const CloudFoldModelRef& folder) {
    // The path stored in the new folder decides where it goes, so it must be set beforehand and
    // its parent must be in the tree.
    const auto parent = getParentFoldModelByFoldOrFilePath(folder->foldPathString());
    if (!parent) return false;
    auto& subs = parent->subFoldArray();
    auto same = std::find_if(subs.begin(), subs.end(),
                             [&](const auto& sub) { return sub->foldPathString() == folder->foldPathString(); });
    // Replaces the whole node, so the sub-folders and files of the old one leave the tree with it.
    // updateFoldModel is the method that keeps them.
    if (same != subs.end()) *same = folder;
    else subs.push_back(folder);
    return true;
}

bool CloudModelControl::createFile(const CloudFileModelRef& file) {
    const auto parent = getParentFoldModelByFoldOrFilePath(file->filePathString());
    if (!parent) return false;
    auto& files = parent->subFileArray();
    // Matches by the full stored path, whereas updateFileModel matches by id within the parent.
    auto same = std::find_if(files.begin(), files.end(),
                             [&](const auto& known) { return known->filePathString() == file->filePathString(); });
    if (same != files.end()) *same = file;
    else files.push_back(file);
    return true;
}

bool CloudModelControl::updateFoldModel(const CloudFoldModelRef& folder) {
    const auto parent = getParentFoldModelByFoldOrFilePath(folder->foldPathString());
    if (!parent) return false;
    const auto known = getFoldModelInSurfaceOfFoldModel(*parent, folder->foldIDString());
    if (!known) {
        // Appends through appendFold, which leaves the id index in place, so merging a long
        // listing does not drop it for each new folder.
        parent->appendFold(folder);
        return true;
    }
    // Only the texts are taken over. The known folder keeps its sub-folders, files and paging
    // state, and pointers to it stay good.
    known->setFoldPathString(folder->foldPathString());
    known->setFoldNameString(folder->foldNameString());
    known->setFoldStyleString(folder->foldStyleString());
    known->setFoldIsSystemFold(folder->foldIsSystemFold());
    known->setFoldCreateTimeString(folder->foldCreateTimeString());
    known->setFoldUpdateTimeString(folder->foldUpdateTimeString());
    return true;
}

bool CloudModelControl::updateFileModel(const CloudFileModelRef& file) {
    const auto parent = getParentFoldModelByFoldOrFilePath(file->filePathString());
    if (!parent) return false;
    parent->mergeFile(file);
    return true;
}

bool CloudModelControl::removeFoldByFoldPath(const std::string& path) {
    const auto parent = getParentFoldModelByFoldOrFilePath(path);
    // Only the last part of the path picks the folder among its siblings. Everything below it
    // leaves the tree too, since a folder owns its contents through its lists.
    return parent && removeFirstWithID(parent->subFoldArray(), partsOf(path).back(), &CloudFoldModel::foldIDString);
}

bool CloudModelControl::removeFileByFilePath(const std::string& path) {
    const auto parent = getParentFoldModelByFoldOrFilePath(path);
    return parent && removeFirstWithID(parent->subFileArray(), partsOf(path).back(), &CloudFileModel::fileIDString);
}

CloudFoldModelRef CloudModelControl::takeFold(const std::string& foldID) {
    const Path path = getAbsolutePathByFoldID(foldID);
    const auto parent = path ? getParentFoldModelByFoldOrFilePath(*path) : nullptr;
    // Held before the removal, as the list may own the last other reference. The root has no
    // parent, so it cannot be taken and gives null.
    const auto folder = parent ? getFoldModelInSurfaceOfFoldModel(*parent, foldID) : nullptr;
    if (folder) removeFirstWithID(parent->subFoldArray(), foldID, &CloudFoldModel::foldIDString);
    return folder;
}

CloudFileModelRef CloudModelControl::takeFile(const std::string& fileID) {
    const Path path = getAbsolutePathByFileID(fileID);
    const auto parent = path ? getParentFoldModelByFoldOrFilePath(*path) : nullptr;
    const auto file = parent ? getFileModelInSurfaceOfFoldModel(*parent, fileID) : nullptr;
    // The file still carries its old path after this; whoever puts it back has to set a new one,
    // as moveFileFoldToNewFold does.
    if (file) removeFirstWithID(parent->subFileArray(), fileID, &CloudFileModel::fileIDString);
    return file;
}

void CloudModelControl::placeBelow(CloudFoldModel& folder, const std::string& parentPath) {
    // The folder's own path comes first, because the paths of its files and sub-folders are built
    // from it. Folder B put below "/R/A" becomes "/R/A/B", and its file F becomes "/R/A/B/F".
    folder.setFoldPathString(parentPath + "/" + folder.foldIDString());
    for (const auto& file : folder.subFileArray()) {
        file->setFilePathString(folder.foldPathString() + "/" + file->fileIDString());
        // A local name is the file's path, a plus sign and the web name, so it has to follow the
        // path. An empty one stays empty.
        if (!file->fileLocalNameString().empty())
            file->setFileLocalNameString(file->filePathString() + "+" + file->fileWebNameString());
    }
    for (const auto& sub : folder.subFoldArray()) placeBelow(*sub, folder.foldPathString());
}

bool CloudModelControl::moveFileFoldToNewFold(const std::string& destinationID,
                                              const std::vector<std::string>& fileIDs,
                                              const std::vector<std::string>& foldIDs) {
    // The search by id loads the tree if need be, so the look-up by path that follows finds the
    // root as well.
    const Path destinationPath = getAbsolutePathByFoldID(destinationID);
    const auto destination = destinationPath ? getFoldModelByFoldPath(*destinationPath) : nullptr;
    for (const std::string& id : fileIDs) {
        const auto file = takeFile(id);
        // An id the tree does not hold is skipped, and the others still move.
        if (!file || !destination) continue;
        file->setFilePathString(destination->foldPathString() + "/" + file->fileIDString());
        if (!file->fileLocalNameString().empty())
            file->setFileLocalNameString(file->filePathString() + "+" + file->fileWebNameString());
        destination->subFileArray().push_back(file);
    }
    for (const std::string& id : foldIDs) {
        // A folder cannot go below itself; the service refuses that move too.
        const Path moving = getAbsolutePathByFoldID(id);
        // The closing slashes make whole ids compare: without them, moving "/R/A" into "/R/AB"
        // would look like a move below itself. A folder moved onto itself is skipped too. As no
        // ancestor of the destination is ever taken out, destinationPath stays right throughout
        // the loop.
        if (destinationPath && moving && (*destinationPath + "/").starts_with(*moving + "/")) continue;
        const auto folder = takeFold(id);
        if (!folder || !destination) continue;
        // Paths are rewritten through the whole subtree, since each node below stores its full
        // path.
        placeBelow(*folder, destination->foldPathString());
        destination->subFoldArray().push_back(folder);
    }
    // Tells whether the destination was found, not whether each id was moved.
    return destination != nullptr;
}

// The folders themselves stay; their files go, and the flags again say that nothing was loaded and
// more is to come, down through every level.
void CloudModelControl::clearFoldModel(CloudFoldModel& folder) {
    folder.setIsHaveEverLoadData(false);
    folder.setIsHaveMoreDataToLoad(true);
    folder.subFileArray().clear();
    for (const auto& sub : folder.subFoldArray()) clearFoldModel(*sub);
}

void CloudModelControl::delRepeatModelFile(std::vector<CloudFileModelRef>& files) {
    std::set<std::string> seen;
    // insert reports false for an id already seen, so the first file of each id stays and the
    // order is kept: ids 1, 2, 1 become 1, 2.
    std::erase_if(files, [&](const auto& file) { return !seen.insert(file->fileIDString()).second; });
}

CloudModelControl::Path CloudModelControl::userDirectory() {
    // Worked out anew on each call, so it follows whoever is signed in at that moment.
    return LocalFileName::pathIn(Paths::cachesDirectory(), AppContextManagement::shareAppContextManagement().userID());
}

CloudModelControl::Path CloudModelControl::archivePath() {
    const Path folder = userDirectory();
    return folder ? Path(*folder + "/" + kArchiveName) : std::nullopt;
}

bool CloudModelControl::readLocalDropBox() {
    const Path path = archivePath();
    if (!path) return false;
    FileManager::defaultManager().removeTemporaryFiles(*path);
    if (!FileManager::defaultManager().fileExists(*path)) return false;
    const auto root = readTree(*path);
    // A file that exists but gives no tree is set aside instead of being read again. dropBoxModel_
    // is assigned only after a successful read, so a failure leaves it unchanged.
    if (!root) {
        DamagedFile::setAside(*path);
        return false;
    }
    dropBoxModel_ = root;
    return true;
}

// A tree stored before the compact form came is a keyed archive: it is read
// as one, and saved in the compact form next time.
CloudFoldModelRef CloudModelControl::readTree(const std::string& path) {
    if (FolderTreeFile::isInThisForm(path)) return FolderTreeFile::read(path);
    ErrorRef error;
    // The error is not looked at: an unreadable archive or a root of another class ends in a null
    // folder, which the caller checks.
    return KeyedUnarchiver::unarchiveObjectWithFile(path, kArchiveRootKey, &error).objectAs<CloudFoldModel>();
}

void CloudModelControl::saveFiles() {
    const Path folder = userDirectory();
    // With no tree in memory nothing is written, so an archive on disk is not replaced by an empty
    // one.
    if (!folder || !dropBoxModel_) return;
    ErrorRef error;
    // The folder has to exist before the tree can be written into it; if creating it fails, the
    // write is not tried. Either failure is only logged.
    const bool written = FileManager::defaultManager().createDirectory(*folder, true, &error) &&
                         FolderTreeFile::write(*dropBoxModel_, *archivePath(), &error);
    if (!written) ConsoleLog::write("the folder tree was not saved: " + (error ? error->description() : std::string()));
}

void CloudModelControl::clearLocalSave() {
    const Path path = archivePath();
    // Only the file goes. A tree still in memory stays, and the next saveFiles writes it out
    // again.
    if (path && FileManager::defaultManager().fileExists(*path)) FileManager::defaultManager().removeItem(*path);
}

void CloudModelControl::reduceMemory() {
    if (dropBoxModel_) {
        // Saved before it is let go, since the next getDropBox reads the tree back from disk.
        // Folder pointers taken earlier then belong to the old nodes, and changes made through
        // them do not reach the new tree.
        saveFiles();
        dropBoxModel_.reset();
    }
    thumbnailDic_.clear();
}

CloudModelControl::Path CloudModelControl::thumbnailDirectory() {
    return LocalFileName::pathIn(Paths::documentsDirectory(), AppContextManagement::shareAppContextManagement().userID(),
                                 kThumbnailFolderSuffix);
}

CloudModelControl::Path CloudModelControl::thumbnailPath(const std::string& contentID, const std::string& suffix) {
    const Path folder = thumbnailDirectory();
    // The file name joins id and suffix: "12" and "png" give "12.png".
    return folder ? LocalFileName::cloudPathIn(*folder, contentID + "." + suffix, contentID) : std::nullopt;
}

void CloudModelControl::createThumbnailImage(const UIImageRef& image, const std::string& contentID,
                                             const std::string& suffix) {
    const Path path = thumbnailPath(contentID, suffix);
    if (!path || !image) return;
    // Held in memory before the file is written, so the image can be shown even when writing
    // fails.
    thumbnailDic_[*path] = image;
    // Only the exact suffix "png" gives PNG data; any other is written as JPEG at full quality.
    const auto encoded = suffix == "png" ? UIImagePNGRepresentation(image) : UIImageJPEGRepresentation(image, 1.0);
    const FileManager& files = FileManager::defaultManager();
    ErrorRef error;
    const bool written = encoded && files.createDirectory(*thumbnailDirectory(), true, &error) &&
                         files.writeAtomically(*path, *encoded, &error);
    if (!written) ConsoleLog::write("a file thumbnail was not saved: " + (error ? error->description() : std::string()));
    // Posted whether or not the file was written, as the image is in memory by now.
    NotificationCenter::defaultCenter().post(kSaveThumbnailImageNotification);
}

void CloudModelControl::clearThumbnailImages() {
    // Memory is emptied first, even when there is no folder on disk to remove.
    thumbnailDic_.clear();
    const Path folder = thumbnailDirectory();
    if (folder && FileManager::defaultManager().fileExists(*folder)) FileManager::defaultManager().removeItem(*folder);
}

UIImageRef CloudModelControl::getThumbnailImageBContentID(const std::string& contentID, const std::string& suffix) {
    const Path path = thumbnailPath(contentID, suffix);
    if (!path) return nullptr;
    // Images are held by full path, so the same id with two suffixes makes two entries.
    const auto held = thumbnailDic_.find(*path);
    if (held != thumbnailDic_.end()) return held->second;
    UIImageRef image = UIImage::imageWithContentsOfFile(*path);
    // Only a found image is remembered; a missing file is looked for again on the next call, so
    // one saved later turns up.
    if (image) thumbnailDic_[*path] = image;
    return image;
}

}  // namespace velora::app
