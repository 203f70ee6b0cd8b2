/*
 * Makes empty files under unused names, and removes or measures files by path, turning failures to
 * remove or measure into the request's file-management errors. Both naming methods end in one
 * mkstemp call, and removeAndForget works through removeFileAtPath. No list of the files is kept,
 * so a caller must remove, or rename away, what it asked for.
 */
#include "transport/TxTemporaryFiles.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "platform/foundation/Format.h"
#include "platform/net/StreamError.h"
#include "transport/TxHTTPRequestError.h"
#include "transport/Namespace.h"

namespace velora::transport {

std::string TxTemporaryFiles::uniquePathBeside(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = std::filesystem::temp_directory_path();
    std::string pattern = (folder / ".TxHTTPRequest-XXXXXX").string();
    // mkstemp replaces the six X in place and creates the file, so no other caller can pick the
    // same name. Just the name is handed on, hence the close.
    int fd = mkstemp(pattern.data());
    if (fd >= 0) close(fd);
    return pattern;
}

std::string TxTemporaryFiles::uniqueTemporaryPath() {
    // The name "body" serves just to carry the folder; it does not appear in the result.
    return uniquePathBeside((std::filesystem::temp_directory_path() / "body").string());
}

bool TxTemporaryFiles::removeFileAtPath(const std::string& path, ErrorRef* error) {
    std::error_code failure;
    // symlink_status does not follow a link, so a link whose target is gone still counts as
    // present and is itself removed.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, failure))) return true;
    if (std::filesystem::remove(path, failure)) return true;
    if (error) {
        *error = TxHTTPRequestError::make(TxErrorFileManagement, format(TxHTTPRequestError::kDeleteFileFormat, path),
                                          StreamError::fromErrno(failure.value()));
    }
    return false;
}

ErrorRef TxTemporaryFiles::sizeOfFile(const std::string& path, std::uint64_t& size) {
    std::error_code failure;
    auto measured = std::filesystem::file_size(path, failure);
    if (failure) {
        return TxHTTPRequestError::make(TxErrorFileManagement, format(TxHTTPRequestError::kFileAttributesFormat, path),
                                        StreamError::fromErrno(failure.value()));
    }
    size = measured;
    return nullptr;
}

ErrorRef TxTemporaryFiles::removeAndForget(std::string& path) {
    ErrorRef removeError;
    if (!path.empty()) removeFileAtPath(path, &removeError);
    path.clear();
    return removeError;
}

}  // namespace velora::transport
