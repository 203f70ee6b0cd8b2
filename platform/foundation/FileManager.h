#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/FileAttributes.h"
#include "platform/foundation/FileSystemAttributes.h"

namespace velora::platform {

// The platform's file manager over POSIX calls. Every operation that can fail
// answers false, nullopt or nothing and, when `error` is given, fills it with
// an Error of kErrorDomain whose code is the errno value. Operations work on
// paths as given: a path built from server or user input must be confined by
// its caller (isInside) first. What it creates is for the user alone: folders
// 0700 and files 0600, whatever the umask. Stateless, so usable from any
// thread.
class FileManager {
public:
    // One item found below a folder by enumeratorAtPath.
    struct EnumeratedItem {
        // From the enumerated folder, "a/b" for a file b in its subfolder a.
        std::string relativePath;
        FileAttributes attributes;
    };

    static constexpr const char* kErrorDomain = "NSPOSIXErrorDomain";
    // Extended-attribute names live in this namespace on Linux.
    static constexpr const char* kExtendedAttributePrefix = "user.";

    static FileManager& defaultManager();

    bool fileExists(const std::string& path) const;
    bool fileExists(const std::string& path, bool& isDirectory) const;

    bool createDirectory(const std::string& path, bool withIntermediates, ErrorRef* error = nullptr) const;
    // Entry names, without "." and "..", in directory order.
    std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& path,
                                                                ErrorRef* error = nullptr) const;
    // Every item below `path` at any depth, each folder before its contents;
    // links are listed, not followed. Items that vanish while it walks are
    // skipped; nullopt when `path` itself cannot be read.
    std::optional<std::vector<EnumeratedItem>> enumeratorAtPath(const std::string& path,
                                                                ErrorRef* error = nullptr) const;
    std::optional<FileAttributes> attributesOfItem(const std::string& path, ErrorRef* error = nullptr) const;
    std::optional<std::uint64_t> fileSize(const std::string& path, ErrorRef* error = nullptr) const;
    // The size and free space of the file system that holds `path`.
    std::optional<FileSystemAttributes> attributesOfFileSystem(const std::string& path,
                                                               ErrorRef* error = nullptr) const;

    // Removes a file, or a folder with everything in it.
    bool removeItem(const std::string& path, ErrorRef* error = nullptr) const;
    // Both fail with EEXIST when something is already at `to`; folders are
    // copied with their contents, and moves across file systems copy first.
    bool moveItem(const std::string& from, const std::string& to, ErrorRef* error = nullptr) const;
    bool copyItem(const std::string& from, const std::string& to, ErrorRef* error = nullptr) const;

    std::optional<Bytes> contentsAtPath(const std::string& path, ErrorRef* error = nullptr) const;
    // Up to `length` bytes from `offset`; fewer at the end of the file.
    std::optional<Bytes> contentsAtPath(const std::string& path, std::uint64_t offset, std::size_t length,
                                        ErrorRef* error = nullptr) const;
    // The whole of a regular file of at most `maxLength` bytes, for files a
    // document names: a link at the end of the path is not followed (ELOOP),
    // anything but a regular file (a FIFO, a device) fails with EINVAL
    // without waiting on it, a longer file with EFBIG without being read.
    std::optional<Bytes> contentsOfRegularFile(const std::string& path, std::uint64_t maxLength,
                                               ErrorRef* error = nullptr) const;
    // Writes a temporary file in the same folder, flushes it to storage and
    // renames it over `path`, so readers see the old content or the new one,
    // never a part. A replaced file keeps its permissions; a new one is 0600.
    // The temporary file has no name while it is written (O_TMPFILE) where
    // the file system allows; it is named ".<name>.XXXXXX" only for the
    // moment before the rename, or, where O_TMPFILE is missing, for the whole
    // write. A crash can leave such a file behind, readable by its owner only:
    // a store removes them when it opens (removeTemporaryFiles).
    bool writeAtomically(const std::string& path, const Bytes& data, ErrorRef* error = nullptr) const;
    bool writeAtomically(const std::string& path, std::string_view text, ErrorRef* error = nullptr) const;
    // The same for content made a piece at a time, never whole in memory:
    // `produce` hands each piece to the sink it is given, which says whether
    // it was written, and answers false to give the write up (nothing is
    // then replaced).
    using ContentSink = std::function<bool(std::string_view piece)>;
    bool writeAtomicallyInPieces(const std::string& path, const std::function<bool(const ContentSink&)>& produce,
                                 ErrorRef* error = nullptr) const;
    // As writeAtomically, but only the owner may read or write the file
    // afterwards, whatever its permissions were: for secrets.
    bool writePrivately(const std::string& path, const Bytes& data, ErrorRef* error = nullptr) const;
    // As writePrivately, but never over a file that is there (EEXIST): of
    // two writers racing to make the file, one wins and the other can read
    // the winner's whole file.
    bool createPrivately(const std::string& path, const Bytes& data, ErrorRef* error = nullptr) const;
    // Removes the temporary files an interrupted atomic write of `path` left
    // behind. Only for a path no other process writes at the same time.
    void removeTemporaryFiles(const std::string& path) const;
    // Appends, creating the file when missing.
    bool appendData(const std::string& path, const Bytes& data, ErrorRef* error = nullptr) const;

    // Extended attributes; `name` is given without the "user." prefix. A file
    // system without user attributes fails with ENOTSUP, an absent attribute
    // with ENODATA.
    std::optional<Bytes> extendedAttribute(const std::string& path, const std::string& name,
                                           ErrorRef* error = nullptr) const;
    bool setExtendedAttribute(const std::string& path, const std::string& name, const Bytes& value,
                              ErrorRef* error = nullptr) const;
    bool removeExtendedAttribute(const std::string& path, const std::string& name, ErrorRef* error = nullptr) const;

    // True when `path`, normalised lexically (".", ".." and repeated "/"; a
    // relative path counts from `root`), is `root` or lies below it. Links are
    // not followed.
    static bool isInside(const std::string& root, const std::string& path);

private:
    void enumerate(const std::string& root, const std::string& relative, std::vector<EnumeratedItem>& items) const;
    bool copyThenRemove(const std::string& from, const std::string& to, ErrorRef* error) const;
    bool writeAtomically(const std::string& path, const std::function<bool(const ContentSink&)>& produce, mode_t mode,
                         bool replace, ErrorRef* error) const;
};

}  // namespace velora::platform
