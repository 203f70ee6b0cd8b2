#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/stores/FolderWatcher.h"
#include "platform/stores/PhotoIndexFile.h"
#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

// The photo library's files: every photo (JPEG, PNG, GIF) and video (MOV,
// MP4, M4V) in a folder (the saved photos) and its immediate subfolders (one
// album each); names starting with "." are left out. The catalog lists them
// oldest first by the time they were taken (EXIF original date, else EXIF
// date, else the file's modification time). Each file keeps a stable id,
// made once from its identity (device, inode, path) and kept in the index
// file, which also spares later starts from reading every file's header. A
// damaged index is set aside as "<file>.damaged", saying so on the console,
// and the folder indexed anew.
//
// Files appearing or vanishing are seen by a folder watcher: the next catalog
// reads the folder again, and kChangedNotification goes out on the main run
// loop, from the first catalog or startWatching() on. Make it with
// std::make_shared. Thread-safe; catalogs are immutable snapshots.
class PhotoLibraryFolder : public std::enable_shared_from_this<PhotoLibraryFolder> {
public:
    static constexpr const char* kChangedNotification = "ALAssetsLibraryChangedNotification";
    enum class Kind { None, Photo, Video };

    struct Catalog {
        std::string folder;
        // Oldest first; equal times by path.
        std::vector<PhotoIndexFile::Entry> items;
        // Subfolder names, sorted.
        std::vector<std::string> albums;
    };

    // The library of DeviceStorePaths; a new one when those paths change.
    static std::shared_ptr<PhotoLibraryFolder> shared();
    PhotoLibraryFolder(std::string folder, std::string indexPath);

    const std::string& folder() const { return folder_; }
    void startWatching();
    std::shared_ptr<const Catalog> catalog();

    // Adds a file to the saved photos under the next free name "IMG_nnnn"
    // with the extension; answers its path relative to the folder. The file
    // appears whole or not at all.
    std::optional<std::string> addData(const Bytes& data, std::string_view extension, ErrorRef* error = nullptr);
    std::optional<std::string> addCopy(const std::string& source, std::string_view extension,
                                       ErrorRef* error = nullptr);

    static Kind kindOf(std::string_view path);
    // The file's extension in upper case, "JPEG" as "JPG".
    static std::string extensionOf(std::string_view path);
    // The album of a catalog path; empty for the saved photos.
    static std::string albumOf(std::string_view path);

private:
    const std::string folder_;
    const std::string indexPath_;
    std::mutex mutex_;
    std::shared_ptr<const Catalog> catalog_;
    bool indexRead_ = false;
    bool dirty_ = true;
    std::unique_ptr<FolderWatcher> watcher_;

    void markChanged();
    std::shared_ptr<const Catalog> scan();
    std::optional<std::string> place(const std::string& temporary, std::string_view extension, ErrorRef* error);
};

}  // namespace velora::platform::stores
