#include "platform/ui/picker/PickedMovieCopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

PickedMovieCopy::PickedMovieCopy(const std::string& source, std::string target) : target_(std::move(target)) {
    source_ = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    // Exclusive, so that a copy never writes into a file it did not make.
    if (source_ >= 0) copy_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    failed_ = copy_ < 0;
}

PickedMovieCopy::~PickedMovieCopy() {
    if (source_ >= 0) ::close(source_);
    if (copy_ >= 0) {
        ::close(copy_);
        ::unlink(target_.c_str());
    }
}

PickedMovieCopy::Progress PickedMovieCopy::copyPiece() {
    if (failed_) return Progress::Failed;
    piece_.resize(kPieceSize);
    ssize_t read = 0;
    do {
        read = ::read(source_, piece_.data(), piece_.size());
    } while (read < 0 && errno == EINTR);
    if (read == 0) return Progress::Copied;
    if (read < 0 || !writeWhole(piece_.data(), static_cast<std::size_t>(read))) {
        failed_ = true;
        return Progress::Failed;
    }
    return Progress::Copying;
}

bool PickedMovieCopy::writeWhole(const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(copy_, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace velora::platform::ui
