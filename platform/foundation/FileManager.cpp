/*
 * Carries out file operations through POSIX calls and std::filesystem, turning each reported
 * failure into an Error through fail(). The atomic writers differ only in mode and in whether they
 * may replace; they meet in one private writeAtomically, which opens a temporary file, fills and
 * flushes it, names it, closes it and publishes it in that order. Content reaches it as a producer
 * function that is handed a sink, so whole buffers and piecewise output take the same path. Reads
 * go through readAt, and folder walks build on contentsOfDirectory and attributesOfItem. The class
 * keeps no state; the one lasting helper object is a random generator per thread.
 */
#include "platform/foundation/FileManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>

#include "platform/foundation/Format.h"

namespace velora::platform {

namespace fs = std::filesystem;

namespace {

// New files and folders are the user's alone, whatever the umask.
constexpr mode_t kPrivateFileMode = 0600;
// The owner needs the execute bit to enter a folder, hence 0700 where files get 0600.
constexpr mode_t kFolderMode = 0700;
// A temporary file of an atomic write is ".<name>." and six of these.
constexpr std::string_view kTemporaryNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Must equal the number of X characters in the mkostemp template, or isTemporaryNameOf would miss
// those files.
constexpr std::size_t kTemporarySuffixLength = 6;
constexpr int kTemporaryNameAttempts = 100;

// Returns false so that callers can write "return fail(...)" or chain it after "||". The code is
// passed by value, so errno is read before the formatting here can change it. With a null `error`
// nothing is built.
bool fail(ErrorRef* error, int code, const std::string& path) {
    if (error) *error = Error::make(FileManager::kErrorDomain, code, format("%s: %s", path, std::strerror(code)));
    return false;
}

// An error code whose value is 0 would read as success, so EIO stands in for it.
bool failWith(ErrorRef* error, const std::error_code& code, const std::string& path) {
    return fail(error, code.value() ? code.value() : EIO, path);
}

// Closes the descriptor it holds when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would make two owners close the same descriptor number.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now, so that a failing close is seen.
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

// write() may take only part of the buffer: if 4 of 10 bytes go out, the next round starts at byte
// 4 with 6 left. A signal before any byte was written (EINTR) just repeats the call.
bool writeAll(int fd, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Loops because pread may return less than asked. Reaching the end of the file is no failure: the
// buffer, allocated at full `length` first, is cut to what arrived, possibly to nothing. pread
// takes its own offset, so the descriptor's position plays no part.
std::optional<Bytes> readAt(int fd, std::uint64_t offset, std::size_t length) {
    Bytes data(length);
    std::size_t total = 0;
    while (total < length) {
        ssize_t got = ::pread(fd, data.data() + total, length - total, static_cast<off_t>(offset + total));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        total += static_cast<std::size_t>(got);
    }
    data.resize(total);
    return data;
}

// Joins seconds and nanoseconds into fractional seconds: 10 s and 500,000,000 ns give 10.5.
Date dateOf(const struct statx_timestamp& time) {
    return Date{static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9};
}

// A symbolic link shows up here only if the mode came from a call that does not follow links, as
// in attributesOfItem.
FileAttributes::Type typeOf(mode_t mode) {
    if (S_ISREG(mode)) return FileAttributes::Type::Regular;
    if (S_ISDIR(mode)) return FileAttributes::Type::Directory;
    if (S_ISLNK(mode)) return FileAttributes::Type::SymbolicLink;
    return FileAttributes::Type::Other;
}

// lstat looks at the link itself, so a link whose target is gone still counts as existing.
bool existsWithoutFollowing(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

std::string attributeName(const std::string& name) { return FileManager::kExtendedAttributePrefix + name; }

// Flushing the folder makes the new directory entry durable, which flushing the file alone does
// not promise. It is best effort and reports nothing back.
void syncFolder(const fs::path& folder) {
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) ::fsync(fd.get());
}

// A bare name such as "a.txt" has no parent path, so its folder is the current one.
fs::path folderOf(const fs::path& target) { return target.has_parent_path() ? target.parent_path() : fs::path("."); }

std::string temporaryPrefix(const fs::path& target) { return "." + target.filename().string() + "."; }

std::string temporaryName(const fs::path& target) {
    // One generator per thread needs no lock, which keeps the manager usable from several threads
    // at once.
    static thread_local std::mt19937 generator{std::random_device{}()};
    // Both bounds are inclusive, hence the size less one.
    std::uniform_int_distribution<std::size_t> pick(0, kTemporaryNameCharacters.size() - 1);
    std::string name = temporaryPrefix(target);
    for (std::size_t i = 0; i < kTemporarySuffixLength; ++i) name += kTemporaryNameCharacters[pick(generator)];
    return (folderOf(target) / name).string();
}

// For the target "notes.db" the prefix ".notes.db." has 10 characters, so only names of exactly 16
// can match, such as ".notes.db.a1B2c3". The last six must all come from the temporary alphabet.
bool isTemporaryNameOf(std::string_view entry, const fs::path& target) {
    const std::string prefix = temporaryPrefix(target);
    if (entry.size() != prefix.size() + kTemporarySuffixLength || !entry.starts_with(prefix)) return false;
    return entry.find_first_not_of(kTemporaryNameCharacters, prefix.size()) == std::string_view::npos;
}

// A file for the new content of `target`, in its folder: unnamed (an empty
// `name`) where the file system has O_TMPFILE, else created under a
// temporary name.
int openTemporaryFile(const fs::path& target, std::string& name) {
    // The file must be in the target's own folder, because neither rename nor link works across
    // file systems.
    int fd = ::open(folderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kPrivateFileMode);
    // These two codes mean that the file system or the kernel lacks O_TMPFILE; any other failure
    // is final and goes back to the caller as -1 with errno set.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return fd;
    name = (folderOf(target) / (temporaryPrefix(target) + "XXXXXX")).string();
    // mkostemp overwrites the X characters in place, so `name` then holds the real name.
    return ::mkostemp(name.data(), O_CLOEXEC);
}

// Sets the mode on the open descriptor, since the mode given to open is cut by the umask, and does
// so before any content is written. Content must be flushed before the file gets its final name;
// otherwise a crash could leave that name on incomplete data.
bool writeTemporaryFile(int fd, const std::function<bool(const FileManager::ContentSink&)>& produce, mode_t mode) {
    if (::fchmod(fd, mode) != 0) return false;
    const FileManager::ContentSink sink = [fd](std::string_view piece) {
        return writeAll(fd, reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size());
    };
    if (!produce(sink)) {
        // A producer that gives up by its own choice may leave errno at 0. ECANCELED then makes
        // the failure recognisable; an errno set by a failed write is kept. This relies on the
        // caller clearing errno beforehand.
        if (errno == 0) errno = ECANCELED;
        return false;
    }
    return ::fsync(fd) == 0;
}

// The function holds only a view, so the text must outlive it. The callers here use it up before
// they return.
std::function<bool(const FileManager::ContentSink&)> wholeContent(std::string_view text) {
    return [text](const FileManager::ContentSink& sink) { return sink(text); };
}

std::function<bool(const FileManager::ContentSink&)> wholeContent(const Bytes& data) {
    return wholeContent(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

// Gives the unnamed file a temporary name, which the rename then moves.
bool nameTemporaryFile(int fd, const fs::path& target, std::string& name) {
    // An unnamed file has no path to link from, so its entry under /proc stands in;
    // AT_SYMLINK_FOLLOW makes linkat link the file behind that entry and not the entry itself.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        std::string candidate = temporaryName(target);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            name = std::move(candidate);
            return true;
        }
        // Only a name already taken is worth another random try. After the last attempt errno is
        // still EEXIST for the caller to report.
        if (errno != EEXIST) return false;
    }
    return false;
}

// Gives the written file its name: over a file that is there, or, since a
// link fails where one is, only where there is none.
bool publishTemporaryFile(const std::string& temporary, const std::string& path, bool replace) {
    return (replace ? ::rename(temporary.c_str(), path.c_str()) : ::link(temporary.c_str(), path.c_str())) == 0;
}

// Makes `path` a folder for the user alone, when it is missing.
bool makeFolder(const fs::path& path) {
    // mkdir applies the umask, so chmod sets the exact mode afterwards. A folder that was already
    // there keeps its permissions.
    if (::mkdir(path.c_str(), kFolderMode) == 0) return ::chmod(path.c_str(), kFolderMode) == 0;
    return errno == EEXIST;
}

}  // namespace

FileManager& FileManager::defaultManager() {
    // Made on first use; the language guarantees that this happens once even when threads race.
    static FileManager manager;
    return manager;
}

bool FileManager::fileExists(const std::string& path) const {
    bool isDirectory = false;
    return fileExists(path, isDirectory);
}

// Follows links, so a link to a folder reports as a folder and a dangling link as missing.
// `isDirectory` is left untouched when the answer is false.
bool FileManager::fileExists(const std::string& path, bool& isDirectory) const {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return false;
    isDirectory = S_ISDIR(info.st_mode);
    return true;
}

bool FileManager::createDirectory(const std::string& path, bool withIntermediates, ErrorRef* error) const {
    if (!withIntermediates) {
        if (::mkdir(path.c_str(), kFolderMode) != 0) return fail(error, errno, path);
        return ::chmod(path.c_str(), kFolderMode) == 0 || fail(error, errno, path);
    }
    fs::path partial;
    // For "a/b/c" this makes "a", then "a/b", then "a/b/c". A trailing "/" yields an empty last
    // component, which is skipped.
    for (const fs::path& component : fs::path(path)) {
        partial /= component;
        if (!component.empty() && !makeFolder(partial)) return fail(error, errno, partial.string());
    }
    bool isDirectory = false;
    // makeFolder accepts whatever already has the name, even a file, so the end result is checked
    // to be a folder.
    return (fileExists(path, isDirectory) && isDirectory) || fail(error, ENOTDIR, path);
}

std::optional<std::vector<std::string>> FileManager::contentsOfDirectory(const std::string& path,
                                                                         ErrorRef* error) const {
    DIR* folder = ::opendir(path.c_str());
    if (!folder) {
        fail(error, errno, path);
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(folder)) {
        // The name is copied into `names` because the entry's storage may be overwritten by the
        // next readdir.
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(folder);
    return names;
}

std::optional<std::vector<FileManager::EnumeratedItem>> FileManager::enumeratorAtPath(const std::string& path,
                                                                                   ErrorRef* error) const {
    // Reads the top folder once just to report its error, since enumerate() treats a folder it
    // cannot read as empty.
    if (!contentsOfDirectory(path, error)) return std::nullopt;
    std::vector<EnumeratedItem> items;
    enumerate(path, {}, items);
    return items;
}

// Recurses with the path relative to `root`: inside "a", an entry "b" is recorded as "a/b". A
// subfolder that cannot be read is still listed, without contents.
void FileManager::enumerate(const std::string& root, const std::string& relative,
                            std::vector<EnumeratedItem>& items) const {
    std::string folder = relative.empty() ? root : root + "/" + relative;
    for (const std::string& name : contentsOfDirectory(folder).value_or(std::vector<std::string>{})) {
        std::string itemPath = relative.empty() ? name : relative + "/" + name;
        std::optional<FileAttributes> attributes = attributesOfItem(root + "/" + itemPath);
        if (!attributes) continue;
        items.push_back({itemPath, *attributes});
        // attributesOfItem does not follow links, so a link to a folder is never entered and
        // cannot cause an endless walk.
        if (attributes->type == FileAttributes::Type::Directory) enumerate(root, itemPath, items);
    }
}

std::optional<FileAttributes> FileManager::attributesOfItem(const std::string& path, ErrorRef* error) const {
    struct statx info;
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
        fail(error, errno, path);
        return std::nullopt;
    }
    FileAttributes attributes;
    attributes.type = typeOf(info.stx_mode);
    attributes.size = info.stx_size;
    attributes.modificationDate = dateOf(info.stx_mtime);
    // The kernel sets this mask bit only when it really filled in the birth time.
    if (info.stx_mask & STATX_BTIME) attributes.creationDate = dateOf(info.stx_btime);
    return attributes;
}

std::optional<std::uint64_t> FileManager::fileSize(const std::string& path, ErrorRef* error) const {
    auto attributes = attributesOfItem(path, error);
    if (!attributes) return std::nullopt;
    return attributes->size;
}

std::optional<FileSystemAttributes> FileManager::attributesOfFileSystem(const std::string& path,
                                                                       ErrorRef* error) const {
    struct statvfs info;
    if (::statvfs(path.c_str(), &info) != 0) {
        fail(error, errno, path);
        return std::nullopt;
    }
    // Both counts are in units of f_frsize and are widened to 64 bits before multiplying: 1000
    // blocks of 4096 bytes give 4,096,000. f_bavail leaves out blocks reserved for privileged
    // users.
    return FileSystemAttributes{std::uint64_t{info.f_blocks} * info.f_frsize, std::uint64_t{info.f_bavail} * info.f_frsize};
}

bool FileManager::removeItem(const std::string& path, ErrorRef* error) const {
    // remove_all treats a missing path as success, so absence has to be found here to be reported
    // as ENOENT.
    if (!existsWithoutFollowing(path)) return fail(error, ENOENT, path);
    std::error_code code;
    fs::remove_all(path, code);
    return !code || failWith(error, code, path);
}

bool FileManager::moveItem(const std::string& from, const std::string& to, ErrorRef* error) const {
    // RENAME_NOREPLACE makes the kernel check for an existing `to` and rename in a single step.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // A rename cannot cross file systems, so the item is copied and the source removed.
    if (errno == EXDEV) return copyThenRemove(from, to, error);
    // EINVAL is what a file system without support for the flag answers, so it leads to the plain
    // rename below. Otherwise the error names the path concerned: `to` when it is taken, else
    // `from`.
    if (errno != EINVAL) return fail(error, errno, errno == EEXIST ? to : from);
    // The file system cannot refuse to replace by itself.
    if (existsWithoutFollowing(to)) return fail(error, EEXIST, to);
    return std::rename(from.c_str(), to.c_str()) == 0 || fail(error, errno, from);
}

bool FileManager::copyThenRemove(const std::string& from, const std::string& to, ErrorRef* error) const {
    // The source is removed only after the copy succeeded in full, so a failed copy never costs
    // the original.
    return copyItem(from, to, error) && removeItem(from, error);
}

bool FileManager::copyItem(const std::string& from, const std::string& to, ErrorRef* error) const {
    if (!existsWithoutFollowing(from)) return fail(error, ENOENT, from);
    // Needed because a recursive copy onto an existing folder would merge into it without an
    // error.
    if (existsWithoutFollowing(to)) return fail(error, EEXIST, to);
    std::error_code code;
    // Links are copied as links; otherwise the copy would contain what they point to.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, code);
    return !code || failWith(error, code, from);
}

std::optional<Bytes> FileManager::contentsAtPath(const std::string& path, ErrorRef* error) const {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info;
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0) {
        fail(error, errno, path);
        return std::nullopt;
    }
    // Opening a folder read-only succeeds, so it has to be refused explicitly.
    if (S_ISDIR(info.st_mode)) {
        fail(error, EISDIR, path);
        return std::nullopt;
    }
    // The size is the one seen by fstat: bytes appended later are not included, and a file that
    // shrank gives fewer.
    auto data = readAt(fd.get(), 0, static_cast<std::size_t>(info.st_size));
    if (!data) fail(error, errno, path);
    return data;
}

std::optional<Bytes> FileManager::contentsOfRegularFile(const std::string& path, std::uint64_t maxLength,
                                                        ErrorRef* error) const {
    // O_NONBLOCK keeps the open from waiting for a writer on a FIFO. Type and size are then
    // checked on the descriptor and not the path, so the file checked is the file read.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat info;
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0) {
        fail(error, errno, path);
        return std::nullopt;
    }
    // The type is tested first, as the size matters only for a regular file. With a limit of 1024,
    // a file of 1024 bytes passes and one of 1025 is refused.
    const int refusal = !S_ISREG(info.st_mode)                                ? EINVAL
                        : static_cast<std::uint64_t>(info.st_size) > maxLength ? EFBIG
                                                                               : 0;
    if (refusal) {
        fail(error, refusal, path);
        return std::nullopt;
    }
    auto data = readAt(fd.get(), 0, static_cast<std::size_t>(info.st_size));
    if (!data) fail(error, errno, path);
    return data;
}

// From a file of 10 bytes, offset 8 and length 4 give 2 bytes; an offset past the end gives empty
// data, not nullopt.
std::optional<Bytes> FileManager::contentsAtPath(const std::string& path, std::uint64_t offset, std::size_t length,
                                                 ErrorRef* error) const {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::optional<Bytes> data;
    if (fd.valid()) data = readAt(fd.get(), offset, length);
    if (!data) fail(error, errno, path);
    return data;
}

bool FileManager::writeAtomically(const std::string& path, const Bytes& data, ErrorRef* error) const {
    return writeAtomicallyInPieces(path, wholeContent(data), error);
}

bool FileManager::writeAtomicallyInPieces(const std::string& path,
                                          const std::function<bool(const ContentSink&)>& produce,
                                          ErrorRef* error) const {
    struct stat existing;
    // Keeps all permission bits, including set-user-ID, set-group-ID and sticky.
    mode_t mode = ::stat(path.c_str(), &existing) == 0 ? existing.st_mode & 07777 : kPrivateFileMode;
    return writeAtomically(path, produce, mode, true, error);
}

bool FileManager::writePrivately(const std::string& path, const Bytes& data, ErrorRef* error) const {
    return writeAtomically(path, wholeContent(data), kPrivateFileMode, true, error);
}

bool FileManager::createPrivately(const std::string& path, const Bytes& data, ErrorRef* error) const {
    return writeAtomically(path, wholeContent(data), kPrivateFileMode, false, error);
}

// The common path of the atomic writers. Until the publishing step succeeds, nothing at `path` has
// changed.
bool FileManager::writeAtomically(const std::string& path, const std::function<bool(const ContentSink&)>& produce,
                                  mode_t mode, bool replace, ErrorRef* error) const {
    const fs::path target(path);
    std::string temporary;
    Descriptor fd(openTemporaryFile(target, temporary));
    if (!fd.valid()) return fail(error, errno, path);

    // Lets writeTemporaryFile tell a producer that merely gave up from a call that failed.
    errno = 0;
    // The order matters: the content is flushed before the file gets a name, and closing comes
    // before publishing so that an error reported by close still stops the replacement. A file
    // that mkostemp already named skips the naming step.
    bool written = writeTemporaryFile(fd.get(), produce, mode) &&
                   (!temporary.empty() || nameTemporaryFile(fd.get(), target, temporary)) && fd.close() &&
                   publishTemporaryFile(temporary, path, replace);
    if (!written) {
        // Saved first, because unlink may change errno. A file still unnamed needs no unlink: it
        // disappears when its descriptor closes.
        int code = errno;
        if (!temporary.empty()) ::unlink(temporary.c_str());
        return fail(error, code, path);
    }
    // A link leaves the temporary name behind.
    if (!replace) ::unlink(temporary.c_str());
    syncFolder(folderOf(target));
    return true;
}

void FileManager::removeTemporaryFiles(const std::string& path) const {
    const fs::path target(path);
    const fs::path folder = folderOf(target);
    for (const std::string& entry : contentsOfDirectory(folder.string()).value_or(std::vector<std::string>{})) {
        // Unlinking is best effort; a file that cannot be removed stays for a later call.
        if (isTemporaryNameOf(entry, target)) ::unlink((folder / entry).c_str());
    }
}

bool FileManager::writeAtomically(const std::string& path, std::string_view text, ErrorRef* error) const {
    // Written as it is: a copy would double what an archive of thousands of records holds.
    return writeAtomicallyInPieces(path, wholeContent(text), error);
}

bool FileManager::appendData(const std::string& path, const Bytes& data, ErrorRef* error) const {
    // O_APPEND makes each write go to the current end of the file. The creation mode applies only
    // to a new file.
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kPrivateFileMode));
    bool written = fd.valid() && writeAll(fd.get(), data.data(), data.size()) && fd.close();
    return written || fail(error, errno, path);
}

// Asks for the size first, then reads into a buffer of that size. A value that shrank in between
// is trimmed to the length read; a failure of either call leaves the loop with its errno intact
// for the report.
std::optional<Bytes> FileManager::extendedAttribute(const std::string& path, const std::string& name,
                                                    ErrorRef* error) const {
    std::string fullName = attributeName(name);
    for (;;) {
        ssize_t size = ::getxattr(path.c_str(), fullName.c_str(), nullptr, 0);
        if (size < 0) break;
        Bytes value(static_cast<std::size_t>(size));
        ssize_t got = ::getxattr(path.c_str(), fullName.c_str(), value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return value;
        }
        if (errno != ERANGE) break;  // ERANGE: the value grew in between; ask again
    }
    fail(error, errno, path);
    return std::nullopt;
}

bool FileManager::setExtendedAttribute(const std::string& path, const std::string& name, const Bytes& value,
                                       ErrorRef* error) const {
    // Flag 0 both creates a new attribute and replaces an existing one.
    return ::setxattr(path.c_str(), attributeName(name).c_str(), value.data(), value.size(), 0) == 0 ||
           fail(error, errno, path);
}

bool FileManager::removeExtendedAttribute(const std::string& path, const std::string& name, ErrorRef* error) const {
    return ::removexattr(path.c_str(), attributeName(name).c_str()) == 0 || fail(error, errno, path);
}

// Compares whole components, not characters: with root "/data/app", the path "../application"
// becomes "/data/application" and is outside, though the text begins alike.
bool FileManager::isInside(const std::string& root, const std::string& path) {
    fs::path base = fs::path(root).lexically_normal();
    // Joining an absolute path discards the base, so "/etc/x" is judged as it stands. Normalising
    // after the join resolves ".." before the comparison.
    fs::path candidate = (base / path).lexically_normal();
    auto [baseEnd, candidateAt] = std::mismatch(base.begin(), base.end(), candidate.begin(), candidate.end());
    // A trailing "/" on the root normalises to an empty last component.
    return baseEnd == base.end() || (baseEnd->empty() && std::next(baseEnd) == base.end());
}

}  // namespace velora::platform
