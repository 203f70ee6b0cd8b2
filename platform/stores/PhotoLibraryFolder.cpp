/*
 * Lists the photos and videos of a folder and its direct subfolders as a catalog, and adds new
 * files under numbered names. A call for the catalog starts the watcher, then hands out the last
 * result or scans again if something changed. A scan compares each file with what was known of it,
 * reads headers only for new or altered files, and rewrites the index when the result differs.
 * Adding a file writes it under a hidden name first, then moves it to a free number and marks the
 * catalog as out of date.
 */
#include "platform/stores/PhotoLibraryFolder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <unordered_map>

#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/stores/DeviceStorePaths.h"
#include "platform/stores/ExifMetadata.h"
#include "platform/stores/ImageHeader.h"

namespace velora::platform::stores {

namespace fs = std::filesystem;

namespace {

// The highest number place hands out, the last that fits the four digits of its names.
constexpr int kLargestNumber = 9999;
constexpr const char* kDamagedIndex =
    "The photo library index %@ is damaged: it is kept as %@ and the library is read anew.";

std::string upper(std::string_view text) {
    std::string result(text);
    // The cast matters: toupper is undefined for the negative values a plain char can have.
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// A UUID-shaped text made from the file's identity, as the platform's ids look.
std::string stableID(const struct stat& info, const std::string& path) {
    std::string identity = format("%llu:%llu:%s", static_cast<unsigned long long>(info.st_dev),
                                  static_cast<unsigned long long>(info.st_ino), path);
    // SHA-1 gives 40 hexadecimal digits, of which the first 32 are used. They must be upper case,
    // since PhotoIndexFile refuses an id with small letters and with it the whole index.
    std::string hex = Hex::encode(Digest::sha1(Digest::bytesOf(identity)), Hex::Case::Upper);
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
           hex.substr(20, 12);
}

std::int64_t modifiedNs(const struct stat& info) {
    // Nanoseconds let a scan notice two writes within one second: 5 s and 20 ns become 5000000020.
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// Also keeps the ".incoming-" files of addData and addCopy out of the catalog while they are being
// written.
bool hidden(std::string_view name) { return name.empty() || name.front() == '.'; }

// What the file's header says: its size and the time it was taken.
void readHeader(const std::string& file, const struct stat& info, PhotoIndexFile::Entry& entry) {
    // The modification time stands in first, so videos and photos without a usable date still sort
    // by time. Videos return on the next line and keep a width and height of 0.
    entry.date = static_cast<double>(info.st_mtim.tv_sec);
    if (PhotoLibraryFolder::kindOf(file) != PhotoLibraryFolder::Kind::Photo) return;
    ImageHeader header = ImageHeader::readFile(file);
    entry.width = header.width;
    entry.height = header.height;
    if (auto taken = ExifMetadata::dateTaken(header.exif))
        if (auto seconds = ExifMetadata::secondsOf(*taken)) entry.date = *seconds;
}

// Nothing when there is no index; a damaged one is set aside as well, so
// that the index written after the scan does not destroy it.
std::optional<PhotoIndexFile::Contents> readIndex(const std::string& path) {
    const auto text = FileManager::defaultManager().contentsAtPath(path);
    if (!text) return std::nullopt;
    auto index = PhotoIndexFile::parse(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
    if (!index) DamagedFile::setAside(path, kDamagedIndex);
    return index;
}

}  // namespace

std::shared_ptr<PhotoLibraryFolder> PhotoLibraryFolder::shared() {
    static std::mutex mutex;
    static std::shared_ptr<PhotoLibraryFolder> library;
    std::string folder = DeviceStorePaths::picturesDirectory();
    std::string index = DeviceStorePaths::photoIndexPath();
    std::lock_guard lock(mutex);
    // When either path has changed a new library replaces the old one; callers that still hold the
    // old one go on using it with its own paths.
    if (!library || library->folder_ != folder || library->indexPath_ != index)
        library = std::make_shared<PhotoLibraryFolder>(folder, index);
    return library;
}

PhotoLibraryFolder::PhotoLibraryFolder(std::string folder, std::string indexPath)
    : folder_(std::move(folder)), indexPath_(std::move(indexPath)) {}

void PhotoLibraryFolder::startWatching() {
    std::lock_guard lock(mutex_);
    if (watcher_) return;
    // The library owns the watcher, so a strong pointer in its callback would form a cycle and
    // keep both alive. weak_from_this works only while a shared_ptr owns the library; otherwise
    // the callback would find nothing to mark.
    std::weak_ptr<PhotoLibraryFolder> weak = weak_from_this();
    watcher_ = std::make_unique<FolderWatcher>(
        folder_, [](std::string_view name) { return !hidden(name) && kindOf(name) != Kind::None; },
        [weak] {
            if (auto library = weak.lock()) library->markChanged();
        });
}

void PhotoLibraryFolder::markChanged() {
    {
        // The lock covers only the flag and is released before the post, so an observer that asks
        // for the catalog does not run into a lock held here.
        std::lock_guard lock(mutex_);
        dirty_ = true;
    }
    NotificationCenter::defaultCenter().post(kChangedNotification);
}

PhotoLibraryFolder::Kind PhotoLibraryFolder::kindOf(std::string_view path) {
    std::string extension = extensionOf(path);
    if (extension == "JPG" || extension == "PNG" || extension == "GIF") return Kind::Photo;
    if (extension == "MOV" || extension == "MP4" || extension == "M4V") return Kind::Video;
    return Kind::None;
}

std::string PhotoLibraryFolder::extensionOf(std::string_view path) {
    std::size_t dot = path.rfind('.');
    std::size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a folder: "trip.2/readme" has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return "";
    std::string extension = upper(path.substr(dot + 1));
    // Folding JPEG into JPG spares kindOf a second spelling.
    return extension == "JPEG" ? "JPG" : extension;
}

std::string PhotoLibraryFolder::albumOf(std::string_view path) {
    // "Trip/IMG_0001.JPG" gives "Trip"; a file directly in the folder gives an empty name.
    std::size_t slash = path.find('/');
    return slash == std::string_view::npos ? "" : std::string(path.substr(0, slash));
}

std::shared_ptr<const PhotoLibraryFolder::Catalog> PhotoLibraryFolder::catalog() {
    // Called before the lock below, because startWatching takes mutex_ itself.
    startWatching();
    std::lock_guard lock(mutex_);
    // Without a watcher nothing tells of changes: read the folder every time.
    if (catalog_ && !dirty_ && watcher_->watching()) return catalog_;
    // markChanged has to wait for this lock, so a change reported during the scan sets dirty_
    // again afterwards and the next call reads the folder once more.
    dirty_ = false;
    // A new catalog replaces the pointer and the old one is not edited, so callers can go on
    // reading the one they hold without the lock.
    catalog_ = scan();
    return catalog_;
}

// Runs under mutex_, held by catalog(), since it uses indexRead_ and the last catalog.
std::shared_ptr<const PhotoLibraryFolder::Catalog> PhotoLibraryFolder::scan() {
    // What is known of the files: the index file at the first scan (entries
    // of it are moved over), the last catalog afterwards (entries copied).
    std::vector<PhotoIndexFile::Entry> loaded;
    bool owned = !indexRead_;
    if (!indexRead_) {
        indexRead_ = true;
        auto index = readIndex(indexPath_);
        // An index written for another folder is ignored, as its paths and ids describe files
        // elsewhere; the scan then starts from nothing.
        if (index && index->folder == folder_) loaded = std::move(index->entries);
    }
    const std::vector<PhotoIndexFile::Entry>& known = owned ? loaded : catalog_->items;
    // The keys view the paths inside known, so those strings must stay put as long as their keys
    // are in the map.
    std::unordered_map<std::string_view, std::size_t> byPath;
    std::unordered_map<std::uint64_t, std::size_t> byInode;
    for (std::size_t i = 0; i < known.size(); ++i) {
        byPath.emplace(known[i].path, i);
        // emplace keeps the first entry for an inode, so of several hard links to one file only
        // the first is found by it.
        byInode.emplace(known[i].inode, i);
    }

    auto catalog = std::make_shared<Catalog>();
    catalog->folder = folder_;
    catalog->items.reserve(known.size());
    // The empty name stands for the folder itself. Only its direct subfolders join it, so files
    // nested deeper are not listed.
    std::vector<std::string> folders{""};
    std::error_code ignored;
    for (const auto& item : fs::directory_iterator(folder_, ignored)) {
        std::string name = item.path().filename().string();
        if (!hidden(name) && item.is_directory(ignored)) {
            folders.push_back(name);
            catalog->albums.push_back(name);
        }
    }
    std::sort(catalog->albums.begin(), catalog->albums.end());

    // A first scan that had no entries to start from writes an index even if it finds no files.
    bool changed = owned && loaded.empty();
    std::size_t kept = 0;
    for (const std::string& album : folders) {
        fs::path directory = album.empty() ? fs::path(folder_) : fs::path(folder_) / album;
        for (const auto& item : fs::directory_iterator(directory, ignored)) {
            std::string name = item.path().filename().string();
            std::string path = album.empty() ? name : album + "/" + name;
            // stat follows symbolic links, so a link to a regular file counts as one, while a
            // directory named like a photo is passed over.
            struct stat info {};
            if (hidden(name) || kindOf(name) == Kind::None || ::stat(item.path().c_str(), &info) != 0 ||
                !S_ISREG(info.st_mode))
                continue;
            auto found = byPath.find(path);
            const PhotoIndexFile::Entry* same = found == byPath.end() ? nullptr : &known[found->second];
            // The same path, inode, size and modification time mean the file is taken as
            // unchanged, and its header is not read again.
            if (same && same->inode == info.st_ino && same->size == static_cast<std::uint64_t>(info.st_size) &&
                same->modified == modifiedNs(info)) {
                ++kept;
                // After the first scan the known entries belong to a catalog that callers may
                // still be reading, so they are copied and not moved.
                if (!owned) {
                    catalog->items.push_back(*same);
                    continue;
                }
                // Its key views the entry's path: out of the maps before the move.
                std::size_t at = found->second;
                byPath.erase(found);
                // A hard link may have put another index under this inode, so the key goes only if
                // it stands for this entry. Left in, it would lead a later file to an entry whose
                // id has been moved out. Testing count first keeps operator[] from adding a key.
                if (byInode.count(info.st_ino) && byInode[info.st_ino] == at) byInode.erase(info.st_ino);
                catalog->items.push_back(std::move(loaded[at]));
                continue;
            }
            changed = true;
            PhotoIndexFile::Entry entry{stableID(info, path), path, info.st_ino,
                                        static_cast<std::uint64_t>(info.st_size), modifiedNs(info)};
            // A file moved or renamed keeps the id it had.
            auto moved = byInode.find(info.st_ino);
            // A file edited in place keeps its id though size and time changed. Under a new path
            // the inode alone is not enough, because a file system can give the inode of a deleted
            // file to a new one, so the size must match as well. Otherwise the id from stableID
            // stays, which depends on the path.
            if (same && same->inode == info.st_ino) entry.id = same->id;
            else if (moved != byInode.end() && known[moved->second].size == entry.size) entry.id = known[moved->second].id;
            readHeader(item.path().string(), info, entry);
            catalog->items.push_back(std::move(entry));
        }
    }
    // Catches files that are gone: with 5 known and 4 kept the index is rewritten, even if no file
    // was new.
    changed = changed || kept != known.size();
    // The maps go before loaded, whose strings the remaining keys still view.
    byPath.clear();
    byInode.clear();
    loaded = {};
    // Directory order is not fixed; the path settles equal dates, so the same files come out in
    // the same order each time.
    std::sort(catalog->items.begin(), catalog->items.end(),
              [](const auto& a, const auto& b) { return a.date != b.date ? a.date < b.date : a.path < b.path; });
    if (changed) {
        std::string text = PhotoIndexFile::serialize({folder_, catalog->items});
        FileManager::defaultManager().writePrivately(indexPath_, Bytes(text.begin(), text.end()));
    }
    return catalog;
}

std::optional<std::string> PhotoLibraryFolder::addData(const Bytes& data, std::string_view extension,
                                                       ErrorRef* error) {
    // The file is written inside the folder itself, so the later move does not cross file systems.
    // The random part keeps two additions at once from sharing a name.
    std::string temporary =
        (fs::path(folder_) / (".incoming-" + Hex::encode(SecureRandom::bytes(8), Hex::Case::Lower))).string();
    if (!FileManager::defaultManager().writeAtomically(temporary, data, error)) return std::nullopt;
    return place(temporary, extension, error);
}

std::optional<std::string> PhotoLibraryFolder::addCopy(const std::string& source, std::string_view extension,
                                                       ErrorRef* error) {
    // The source is copied and stays where it is; only the copy is handed to place.
    std::string temporary =
        (fs::path(folder_) / (".incoming-" + Hex::encode(SecureRandom::bytes(8), Hex::Case::Lower))).string();
    if (!FileManager::defaultManager().copyItem(source, temporary, error)) return std::nullopt;
    return place(temporary, extension, error);
}

// Takes over the temporary file: it is either moved to its final name or removed, so callers have
// nothing to tidy up after a failure here.
std::optional<std::string> PhotoLibraryFolder::place(const std::string& temporary, std::string_view extension,
                                                     ErrorRef* error) {
    int number = 1;
    std::error_code ignored;
    for (const auto& item : fs::directory_iterator(folder_, ignored)) {
        int taken = 0;
        // The scan counts a name as soon as a number follows "IMG_", whatever its extension. With
        // IMG_0001.JPG and IMG_0007.MOV the search starts at 8; gaps are not filled, which also
        // keeps a photo and a video from sharing a number.
        if (std::sscanf(item.path().filename().c_str(), "IMG_%d.", &taken) == 1) number = std::max(number, taken + 1);
    }
    for (; number <= kLargestNumber; ++number) {
        std::string name = format("IMG_%04d.%s", number, extension);
        ErrorRef failure;
        // Fails when the name was taken meanwhile; the next one is tried.
        if (FileManager::defaultManager().moveItem(temporary, (fs::path(folder_) / name).string(), &failure)) {
            {
                // Marked here directly, so that the next catalog() shows the file without waiting
                // for the watcher.
                std::lock_guard lock(mutex_);
                dirty_ = true;
            }
            return name;
        }
        // Only a taken name is worth another number; any other failure is passed to the caller and
        // ends the search.
        if (failure->code() != EEXIST) {
            if (error) *error = failure;
            break;
        }
    }
    // Reached after such a failure and also when the numbers have run out.
    FileManager::defaultManager().removeItem(temporary);
    return std::nullopt;
}

}  // namespace velora::platform::stores
